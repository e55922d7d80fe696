/*
 * Gathers theme folders in a list and imports them on Ok. FImport holds the rows and the list is
 * drawn from it, so a list position serves directly as an index into FImport.Rows and the two must
 * keep the same order. Handlers change FImport first and refresh the list afterwards; a refused
 * step leaves the handler as an EZevroError carrying the step's message. The selected row drives
 * the buttons, the name field and both pictures.
 */
#include "app/dialogs/fInstallTheme.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/ModalResult.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialogs.h"
#include "app/seams/LangText.h"
#include "app/widgets/PopupMenu.h"
#include "core/uConfig.h"
#include "core/uTools2.h"
#include "multigame/ThemeName.h"
#include "picture/PictureQt.h"
#include "platform/Errors.h"

#include "ui_fInstallTheme.h"

#include <QDir>
#include <QPixmap>

using themes::TThemeStep;

namespace {

// Throws before the caller's next lines run. After a refused folder, btnAddClick therefore leaves
// both the list and the remembered folder as they were.
void Check(const TThemeStep& step) {
  if (!step.Ok) throw EZevroError(step.Message);
}

// Shows the picture stretched over the label; a file that cannot be read shows why instead.
void ShowPicture(QLabel* view, const std::string& file) {
  // Cleared first, so that a row without this picture does not go on showing the one of the row
  // before.
  view->clear();
  if (file.empty()) return;
  try {
    const QImage image = zt::picture::ToQImage(zt::picture::TPicture::LoadFromFile(file));
    view->setPixmap(
        QPixmap::fromImage(image.scaled(view->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  } catch (const std::exception& e) {
    // Caught here so that one unreadable picture does not stop the selection handler, which still
    // has to show the other one.
    view->setText(QString::fromStdString(e.what()));
  }
}

}  // namespace

TfInstallTheme::TfInstallTheme(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfInstallTheme>()), FImport(paths, Config) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  ui->lvThemes->SetColumns({{QStringLiteral("Theme"), 150},
                            {QStringLiteral("Installed"), 75},
                            {QStringLiteral("Source Folder"), 225}});
  ui->eNewname->setMaxLength(themes::kThemeNameMaxLength);

  // The menu and its actions belong to the dialog through Qt parenting and need no delete. The
  // actions start without text; PopupMenu1Popup supplies it each time the menu is about to show.
  PopupMenu1 = new TPopupMenu(QStringLiteral("PopupMenu1"), this);
  mnuAddTheme = PopupMenu1->addAction(QString());
  mnuAddTheme->setObjectName(QStringLiteral("mnuAddTheme"));
  mnuEdit = PopupMenu1->addAction(QString());
  mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
  mnuRemove = PopupMenu1->addAction(QString());
  mnuRemove->setObjectName(QStringLiteral("mnuRemove"));
  PopupMenu1->Attach(ui->lvThemes);
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });

  // FormCreate.
  ui->btnAdd->setText(Tx("Add"));
  ui->btnEdit->setText(Tx("Edit"));
  ui->btnOk->setText(Tx("Ok"));
  ui->btnCancel->setText(Tx("Cancel"));
  ui->btnRemove->setText(Tx("Remove"));
  ui->lvThemes->SetColumnCaption(1, Tx("Installed"));
  ui->lvThemes->SetColumnCaption(2, Tx("Source Folder"));
  ui->lThemename->setText(Tx("Name"));
  ui->lMainScreen->setText(Tx("View Main"));
  ui->lLoadingScreen->setText(Tx("View Loading"));
  // Nothing is selected yet, so this puts the row buttons and the name field into their disabled
  // state.
  lvThemesSelectItem();
  // The dialog opens with the preview hidden.
  btnPreviewClick();

  connect(ui->btnAdd, &QPushButton::clicked, this, Guard([this] { btnAddClick(); }));
  connect(ui->btnEdit, &QPushButton::clicked, this, Guard([this] { btnEditClick(); }));
  connect(ui->btnRemove, &QPushButton::clicked, this, Guard([this] { btnRemoveClick(); }));
  connect(ui->btnPreview, &QPushButton::clicked, this, Guard([this] { btnPreviewClick(); }));
  connect(ui->btnOk, &QPushButton::clicked, this, Guard([this] { btnOkClick(); }));
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(mnuAddTheme, &QAction::triggered, this, Guard([this] { btnAddClick(); }));
  connect(mnuEdit, &QAction::triggered, this, Guard([this] { btnEditClick(); }));
  connect(mnuRemove, &QAction::triggered, this, Guard([this] { btnRemoveClick(); }));
  connect(ui->lvThemes, &QTreeWidget::itemSelectionChanged, this, Guard([this] { lvThemesSelectItem(); }));
}

TfInstallTheme::~TfInstallTheme() = default;

// Gives -1 when no row is selected; callers test for that before indexing FImport.Rows.
int TfInstallTheme::SelectedRow() const {
  QTreeWidgetItem* row = ui->lvThemes->Selected();
  return row ? ui->lvThemes->IndexOf(row) : -1;
}

// Rebuilds the whole list. A selected value of -1, or one past the end, leaves no row selected.
void TfInstallTheme::ShowRows(int selected) {
  {
    // Clearing and selecting would emit itemSelectionChanged and run lvThemesSelectItem on a
    // half-built list. The blocker ends with the inner braces, and the handler is then called
    // once, by hand, on the finished list.
    QSignalBlocker quiet(ui->lvThemes);
    ui->lvThemes->clear();
    for (const themes::TImportRow& row : FImport.Rows)
      ui->lvThemes->AddRow(QString::fromStdString(row.Name),
                           {Tx(row.Installed ? "Yes" : "No"), QString::fromStdString(row.SourceFolder)});
    if (selected >= 0 && selected < ui->lvThemes->Count())
      ui->lvThemes->SelectRow(ui->lvThemes->Row(selected), true);
  }
  lvThemesSelectItem();
}

void TfInstallTheme::btnAddClick() {
  const QString folder = FileDialogs().BrowseFolder(this, FLastFolder, QString());
  if (folder.isEmpty()) return;
  // cleanPath makes different spellings of a folder equal: "/themes/a/" and "/themes/x/../a" both
  // become "/themes/a".
  const TThemeStep step = FImport.Add(QDir::cleanPath(folder).toStdString());
  Check(step);
  // Remembered only once the folder is accepted; the next browse starts here.
  FLastFolder = folder;
  ShowRows(step.Row);
  ui->lvThemes->setFocus();
}

void TfInstallTheme::btnEditClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  Check(FImport.Rename(row, ui->eNewname->text().toStdString()));
  // The name is read back from the import, not from the edit field, so the list shows what is
  // really held. Only column 0 changes, so the list is not rebuilt and the selection stays.
  ui->lvThemes->Row(row)->setText(0, QString::fromStdString(FImport.Rows[row].Name));
  lvThemesSelectItem();
}

void TfInstallTheme::btnRemoveClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (ShowMessageBox(FImport.RemoveQuestion(row), TMsgKind::Confirmation, mbYes | mbNo) != idYes) return;
  FImport.Remove(row);
  // A full rebuild brings the list positions back in line with FImport.Rows, and the row buttons
  // go disabled until another row is picked.
  ShowRows(-1);
}

void TfInstallTheme::btnPreviewClick() {
  // isVisibleTo asks whether the panel would show if the dialog did. Plain isVisible is false
  // until the dialog is on screen, so the constructor's call would then show the panel instead of
  // hiding it.
  const bool show = !ui->pPreview->isVisibleTo(this);
  ui->pPreview->setVisible(show);
  ui->btnPreview->setText(Tx(show ? "Hide Preview" : "Show Preview"));
}

void TfInstallTheme::lvThemesSelectItem() {
  const int row = SelectedRow();
  const bool selected = row >= 0;
  ui->btnEdit->setEnabled(selected);
  ui->eNewname->setEnabled(selected);
  ui->btnRemove->setEnabled(selected);
  if (!selected) {
    ui->eNewname->clear();
    ui->imgMain->clear();
    ui->imgLoading->clear();
    return;
  }
  ui->eNewname->setText(QString::fromStdString(FImport.Rows[row].Name));
  ShowPicture(ui->imgMain, FImport.MainScreenFile(row));
  ShowPicture(ui->imgLoading, FImport.LoadingScreenFile(row));
}

// Copies captions and enabled states from the buttons, so lvThemesSelectItem remains the one place
// that decides what a selection allows.
void TfInstallTheme::PopupMenu1Popup() {
  mnuAddTheme->setText(ui->btnAdd->text());
  mnuEdit->setText(ui->btnEdit->text());
  mnuRemove->setText(ui->btnRemove->text());
  mnuAddTheme->setEnabled(true);
  mnuEdit->setEnabled(ui->btnEdit->isEnabled());
  mnuRemove->setEnabled(ui->btnRemove->isEnabled());
}

// Imports all rows in one step. On failure the list is redrawn with the step's row selected before
// the throw, since nothing after the throw runs, and the dialog stays open. On success the message
// is shown first and the dialog closes after it.
void TfInstallTheme::btnOkClick() {
  const TThemeStep step = FImport.Import();
  // Rows installed before a failure have left the list.
  ShowRows(step.Ok ? -1 : step.Row);
  if (!step.Ok) {
    ui->lvThemes->setFocus();
    throw EZevroError(step.Message);
  }
  ShowMessageBox(step.Message, TMsgKind::Information, mbOK);
  done(mrOk);
}

int ShowInstallThemes(const AppPaths& paths, QWidget* parent) {
  TfInstallTheme dialog(paths, parent);
  // This dialog does not override reject, so Escape and the close box end exec with Qt's own 0;
  // everything but mrOk is turned into mrCancel here.
  return dialog.exec() == mrOk ? mrOk : mrCancel;
}
