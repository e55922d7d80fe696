#pragma once
// A multigame tab: one project's games, its disc size and used space, its theme (MenuX) or skin
// (MXM), and its buttons. One class serves both tabs; its controls carry the object names of the tab
// it is (lvMenuX or LvMXM, btnMenuXEdit or btnMXMEdit, ...). The list mirrors the project through the
// project's procedures. Its buttons add, edit and remove games, open the menu preview and start the
// disc writers; folders and images dropped on the list become games.
#include <QWidget>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class AppPaths;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TExDragDrop;
class TJobListPopup;
class TListView;

namespace uMultigame {
struct TGame;
class TGameHolder;
}  // namespace uMultigame

class TMultigameTab : public QWidget {
  Q_OBJECT
 public:
  enum TKind { MenuX, MXM };
  // SaveJob is the Save Job item that follows the Create ISO button; Paths is the program folder of
  // the menu media, the themes and the menu-index writer.
  TMultigameTab(TKind kind, uMultigame::TGameHolder& project, const AppPaths& paths, TJobListPopup& listPopup,
                QAction* saveJob, QWidget* parent = nullptr);

  TKind Kind() const { return FKind; }
  uMultigame::TGameHolder& Project() const { return FProject; }

  // Puts the tab's five procedures into the project and connects the controls.
  void WireModel();
  // Refills the theme list with the names that can be themes, selecting Wanted (ignoring case) or
  // the first entry; no handler runs.
  void FillThemes(const std::vector<std::string>& themes, const QString& wanted);

  // Project procedures.
  void GameAdded(uMultigame::TGame& game);
  void GameRemoved();
  void UsedChanged(int64_t sizeMB);
  void DiscSizeChanged(int64_t sizeMB);
  void SkinChanged(const std::string& skin);

  // Handlers shared by both tabs.
  void btnMenuXAddFolderClick();
  void btnMenuXAddISOClick();
  void btnMenuXEditClick();
  void btnMenuXRemoveClick();
  void btnMenuXPreviewClick();
  // MenuX only: the menu into a folder, and the MenuX disc image.
  void btnMenuXCreateFilesClick();
  void btnMenuXCreateISOClick();
  // MXM only: the MXM disc image.
  void btnMXMCreateISOClick();
  // Folders and images dropped on the list (the drop's first Count paths), on either tab.
  void ddMenuXDropped(int count);
  void lvMenuXChange();
  void cbxMenuXDiscSizeChange();
  void cbxMenuXThemeChange();
  // MenuX: true when every game is a folder.
  bool CanCreateMenuXFiles() const;
  // Asks, then empties the project (the popup's Remove All).
  void ClearJobList();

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
  const AppPaths& FPaths;
  QAction* FSaveJob;
  // The disc-size index remembered when the disc-size list gets the focus.
  int FDiscSizeIndex = -1;
};
