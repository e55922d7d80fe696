#pragma once
// The menu preview: the console's boot menu as a multigame project would show it, the theme's main
// screen behind a list of the games (names and descriptions in lime, the highlighted game black on a
// lime bar), the highlighted game's picture beside the list, arrows that scroll it four rows at a time
// into view, and a second page with the theme's wait picture.
#include <QDialog>
#include <memory>
#include <string>

class AppPaths;
class QAbstractButton;
class TGameLabel;
class TPGameHolder;

namespace uMultigame {
class TGameHolder;
}

namespace Ui {
class TfPreview;
}

class TfPreview : public QDialog {
  Q_OBJECT
 public:
  explicit TfPreview(const AppPaths& paths, QWidget* parent = nullptr);
  ~TfPreview() override;

  // Fills the preview with the project's games and its theme's pictures, then shows it modally. A
  // screen or wait picture that cannot be loaded raises its error, and the window is not shown.
  int ShowProject(const uMultigame::TGameHolder& project);
  // The filling alone.
  void Fill(const uMultigame::TGameHolder& project);

  // The handlers, as the controls run them.
  void rbMainClick(QAbstractButton* sender);
  // A click on a game's name or description selects that game.
  void SomeThing(QObject* sender);
  void iDownClick();
  void iUpClick();
  // Highlights Row, shows its picture and the arrows that can move the list.
  void Select(TGameLabel& row);

  TPGameHolder& Rows() const { return *FRows; }
  // The highlighted row, or -1.
  int Highlighted() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyLanguage();
  void PlaceGameLabel(TGameLabel& row);
  // The theme's picture of that name (the media folder's for the default theme).
  std::string ThemePicture(const std::string& name) const;
  void ScrollRows(int dy);

  std::unique_ptr<Ui::TfPreview> ui;
  const AppPaths& FPaths;
  const uMultigame::TGameHolder* FProject = nullptr;
  std::unique_ptr<TPGameHolder> FRows;
};

// Opens the preview of Project with Caption ("MenuX" or "Media X Menu") over Parent.
int ShowMenuPreview(const uMultigame::TGameHolder& project, const AppPaths& paths, const QString& caption,
                    QWidget* parent = nullptr);
