#pragma once
// A multigame tab: one project's games, its disc size and used space, its theme (MenuX) or skin
// (MXM), and its buttons. One class serves both tabs; its controls carry the object names of the tab
// it is (lvMenuX or LvMXM, btnMenuXEdit or btnMXMEdit, ...). The list mirrors the project through the
// project's procedures.
#include <QWidget>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TExDragDrop;
class TListView;
class TPopupMenu;

namespace uMultigame {
struct TGame;
class TGameHolder;
}  // namespace uMultigame

class TMultigameTab : public QWidget {
  Q_OBJECT
 public:
  enum TKind { MenuX, MXM };
  // SaveJob is the Save Job item that follows the Create ISO button.
  TMultigameTab(TKind kind, uMultigame::TGameHolder& project, TPopupMenu& listPopup, QAction* saveJob,
                QWidget* parent = nullptr);

  TKind Kind() const { return FKind; }
  uMultigame::TGameHolder& Project() const { return FProject; }

  // Puts the tab's five procedures into the project.
  void WireModel();

  // Project procedures.
  void GameAdded(uMultigame::TGame& game);
  void GameRemoved();
  void UsedChanged(int64_t sizeMB);
  void DiscSizeChanged(int64_t sizeMB);
  void SkinChanged(const std::string& skin);

  // Handlers shared by both tabs.
  void lvMenuXChange();
  void cbxMenuXDiscSizeChange();
  void cbxMenuXThemeChange();
  // MenuX: true when every game is a folder.
  bool CanCreateMenuXFiles() const;

  TListView* lvGames;
  QPushButton *btnAddFolder, *btnAddISO, *btnEdit, *btnRemove, *btnPreview, *btnCreateFiles, *btnCreateISO;
  QLabel *lSelectSkin, *lDiscSize, *lUsedDiscSpace, *lUsedDiscSpaceShow;
  QComboBox *cbxSkin, *cbxDiscSize;
  QGroupBox* gbDisc;
  QProgressBar* pbUsed;
  TExDragDrop* ddGames;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TKind FKind;
  uMultigame::TGameHolder& FProject;
  QAction* FSaveJob;
  // The disc-size index remembered when the disc-size list gets the focus.
  int FDiscSizeIndex = -1;
};
