#pragma once
// The theme import dialog: theme folders the user picks, each a row that can be renamed or removed,
// their main and loading screens, and Ok, which copies them into the installed themes and adds them
// to the settings.
#include "multigame/ThemeImport.h"

#include <QDialog>
#include <memory>
#include <string>

class AppPaths;
class QAction;
class QLabel;
class TPopupMenu;

namespace Ui {
class TfInstallTheme;
}

class TfInstallTheme : public QDialog {
  Q_OBJECT
 public:
  explicit TfInstallTheme(const AppPaths& paths, QWidget* parent = nullptr);
  ~TfInstallTheme() override;

  // The handlers, as the controls run them.
  void btnAddClick();
  void btnEditClick();
  void btnRemoveClick();
  void btnPreviewClick();
  void btnOkClick();
  void lvThemesSelectItem();
  void PopupMenu1Popup();

  const themes::TThemeImport& Import() const { return FImport; }

  std::unique_ptr<Ui::TfInstallTheme> ui;
  TPopupMenu* PopupMenu1;
  QAction *mnuAddTheme, *mnuEdit, *mnuRemove;

 private:
  // The rows of the list from the import's rows; Selected is selected and made current.
  void ShowRows(int selected);
  int SelectedRow() const;

  themes::TThemeImport FImport;
  QString FLastFolder;
};

// Imports theme folders into the installed themes over Parent: 1 after an import, 2 on Cancel.
int ShowInstallThemes(const AppPaths& paths, QWidget* parent = nullptr);
