/*
 * Lists the themes FDownload offers and downloads the ticked ones on the window's own thread. The
 * window passes itself to Download as the work display, so progress comes back through SetLabel,
 * SetBar and Pump. Pump processes events in the middle of the work, which lets a click on Abort
 * reach btnCancelClick; that sets FAbortConfirmed, which the work reads through AbortRequested.
 * FBusy keeps the window from closing until Download has returned.
 */
#include "app/dialogs/fThemedownload.h"

#include "app/dialogs/ModalResult.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialogs.h"
#include "app/seams/LangText.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"

#include "ui_fThemedownload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <algorithm>

using themes::TThemeStep;

TfThemedownload::TfThemedownload(const AppPaths& paths, QWidget* parent, THttpOptions options)
    : QDialog(parent), ui(std::make_unique<Ui::TfThemedownload>()), FDownload(paths, Config, options) {
  ui->setupUi(this);
  ui->ListView1->SetCheckBoxes(true);
  ui->ListView1->SetMultiSelect(true);
  ui->ListView1->SetColumns({{QStringLiteral("Theme"), 175}, {QStringLiteral("Installed"), 75}});
  connect(ui->btnDownload, &QPushButton::clicked, this, Guard([this] { btnDownloadClick(); }));
  connect(ui->btnCancel, &QPushButton::clicked, this, Guard([this] { btnCancelClick(); }));
  FormCreate();
}

TfThemedownload::~TfThemedownload() = default;

void TfThemedownload::FormCreate() {
  ui->btnCancel->setText(Tx("Cancel"));
  ui->ListView1->SetColumnCaption(1, Tx("Installed"));
  ui->Label1->clear();
  ui->pProgress->hide();
  layout()->activate();
  // The design height of 269 includes the progress panel, which is hidden now: a panel of 60 would
  // leave 209.
  resize(QSize(425, 269 - ui->pProgress->minimumHeight()).expandedTo(minimumSizeHint()));

  ui->lNoServer->setVisible(!FDownload.HasServer());
  if (!FDownload.HasServer()) {
    // Nothing to offer until a server is set: the text where to set it, and Cancel.
    ui->lNoServer->setText(QString::fromStdString(FDownload.NoServerText()));
    ui->ListView1->hide();
    ui->btnDownload->setEnabled(false);
    ui->lNoServer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TThemeStep opened = FDownload.Open();
  QApplication::restoreOverrideCursor();
  // Rows are added even when Open failed, and in the order of FDownload.Rows, because
  // btnDownloadClick matches ticks to themes by index.
  for (const themes::TThemeRow& row : FDownload.Rows)
    ui->ListView1->AddRow(QString::fromStdString(row.Name), {Tx(row.Installed ? "Yes" : "No")});
  if (!opened.Ok) ShowMessageBox(opened.Message, TMsgKind::Error, mbOK);
}

void TfThemedownload::btnDownloadClick() {
  for (int i = 0; i < ui->ListView1->Count() && i < int(FDownload.Rows.size()); ++i)
    FDownload.Rows[i].Selected = ui->ListView1->Checked(ui->ListView1->Row(i));
  const TThemeStep selection = FDownload.CheckSelection();
  if (!selection.Ok) throw EZevroError(selection.Message);
  const QString folder = FileDialogs().BrowseFolder(this, QString(), QString());
  if (folder.isEmpty()) return;

  // Must come before Download, since events handled during the work rely on FBusy to refuse
  // closing and to turn Cancel into Abort.
  SetBusy(true);
  const themes::TThemeDownloadResult result = FDownload.Download(folder.toStdString(), *this);
  SetBusy(false);
  // An outcome that is neither finished nor failed shows no message and leaves the window open for
  // another try.
  if (result.Outcome.IsFinished()) {
    ShowMessageBox(result.Message, TMsgKind::Information, mbOK);
    done(mrOk);
  } else if (result.Outcome.IsFailed()) {
    // The archives saved before the failure stay; the window is idle again.
    ShowMessageBox(result.Outcome.Message, TMsgKind::Error, mbOK);
  }
}

void TfThemedownload::btnCancelClick() {
  if (!FBusy) {
    done(mrCancel);
    return;
  }
  // Once confirmed, further clicks do not ask again while the work winds down.
  if (FAbortConfirmed) return;
  if (ShowMessageBox(Lang.Text("Do you want to abort?"), TMsgKind::Confirmation, mbYes | mbNo) == idYes)
    FAbortConfirmed = true;
}

void TfThemedownload::SetBusy(bool busy) {
  FBusy = busy;
  // Cleared on both changes, so a confirmed abort cannot carry over and stop the next download.
  FAbortConfirmed = false;
  ui->ListView1->setEnabled(!busy);
  ui->btnDownload->setEnabled(!busy);
  ui->btnCancel->setText(Tx(busy ? "Abort" : "Cancel"));
  // Measured before the panel shows: showing it may already stretch the window to its new minimum.
  const int panel = ui->pProgress->minimumHeight();
  // With a panel of 60, a height of 209 becomes 269 when busy and returns to 209 when idle.
  const int target = height() + (busy ? panel : -panel);
  ui->pProgress->setVisible(busy);
  // The window's least size follows the panel before the new size is set.
  layout()->activate();
  resize(width(), target);
  if (!busy) {
    ui->Label1->clear();
    ui->ProgressBar1->setValue(0);
  }
}

void TfThemedownload::SetLabel(std::string_view control, const std::string& text) {
  // Text meant for a control other than kLabel is ignored; SetBar does the same for kBar.
  if (control == themes::TThemeDownload::kLabel) ui->Label1->setText(QString::fromStdString(text));
}

void TfThemedownload::SetBar(std::string_view control, int percent) {
  if (control == themes::TThemeDownload::kBar) ui->ProgressBar1->setValue(std::clamp(percent, 0, 100));
}

void TfThemedownload::Pump(bool force) {
  // FPace decides whether a call is due, so frequent calls need not each process events; FPumps
  // counts those that did.
  if (!FPace.Due(force)) return;
  ++FPumps;
  QCoreApplication::processEvents();
}

void TfThemedownload::reject() {
  if (FBusy) return;
  done(mrCancel);
}

void TfThemedownload::closeEvent(QCloseEvent* event) {
  // Refused here before QDialog's handler runs; when idle, that handler closes through reject,
  // giving mrCancel.
  if (FBusy) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

int ShowThemeDownload(const AppPaths& paths, QWidget* parent) {
  TfThemedownload window(paths, parent);
  return window.exec() == mrOk ? mrOk : mrCancel;
}
