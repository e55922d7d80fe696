#include "app/dialogs/fOptions.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/ModalResult.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/LangText.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "multigame/DiscSizes.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"

#include "ui_fOptions.h"

#include <QSignalBlocker>
#include <climits>

namespace {

// The longest time-out the FTP connections take, in seconds (its milliseconds must fit).
constexpr int kMaxTimeoutSeconds = INT_MAX / 1000;

QString FromStd(const std::string& text) {
  return QString::fromStdString(text);
}

// Selects the entry equal to Text ignoring case; -1 (no selection) when there is none.
int SelectEqual(QComboBox* list, const QString& text) {
  list->setCurrentIndex(list->findText(text, Qt::MatchFixedString));
  return list->currentIndex();
}

std::string SelectedText(const QComboBox* list) {
  return list->currentIndex() < 0 ? std::string() : list->currentText().toStdString();
}

std::string Trimmed(const QLineEdit* field) {
  return field->text().trimmed().toStdString();
}

}  // namespace

TfOptions::TfOptions(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfOptions>()), FPaths(paths) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  for (const std::string& name : OfferedLanguages()) ui->cbLanguage->addItem(FromStd(name));
  for (const uMultigame::TDiscSize& size : uMultigame::DiscSizes())
    ui->cbDefDisc->addItem(QString::fromLatin1(size.Text));
  ui->cbDefSkin->addItem(QStringLiteral("Default"));
  ui->deImageFolder->SetKind(TPathEdit::Folder);
  ui->ceTimeout->setRange(-1, kMaxTimeoutSeconds);
  FormCreate();
  connect(ui->btnOk, &QPushButton::clicked, this, Guard([this] { btnOkClick(); }));
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // A dialog border: as large as the design, larger where the texts need it.
  setFixedSize(sizeHint().expandedTo(QSize(518, 216)));
}

TfOptions::~TfOptions() = default;

void TfOptions::FormCreate() {
  // 1. Captions from the texts.
  setWindowTitle(Tx("Preferences"));
  ui->lUsername->setText(Tx("Username"));
  ui->lPassword->setText(Tx("Password"));
  ui->lDefaultFolder->setText(Tx("Default (XBox) Directory"));
  ui->btnOk->setText(Tx("Ok"));
  ui->btnCancel->setText(Tx("Cancel"));
  // 2. FTP values.
  const TFTPConfig& ftp = Config.FTP;
  ui->eHost->setText(FromStd(ftp.Host));
  ui->eUsername->setText(FromStd(ftp.Username));
  ui->ePassword->setText(FromStd(ftp.Password));
  ui->eDefaultXboxDir->setText(FromStd(ftp.DefaultXboxDir));
  ui->ePort->setText(QString::number(ftp.Port));
  ui->cbPassiveMode->setChecked(ftp.PassiveMode);
  // Every value below 1 means no time-out; the field shows them all as -1.
  ui->ceTimeout->setValue(ftp.Timeout);
  ui->cbBoostMode->setChecked(ftp.AllowBoostMode);
  // 3. Language: the settings' entry, else the first.
  ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->tabLanguage), Tx("Language"));
  ui->lLang->setText(Tx("Language"));
  if (SelectEqual(ui->cbLanguage, FromStd(Config.Language)) < 0) ui->cbLanguage->setCurrentIndex(0);
  // 4. The installed themes, or "Default" when there are none.
  ui->cbDefTheme->clear();
  for (const std::string& theme : Config.Themes) ui->cbDefTheme->addItem(FromStd(theme));
  if (Config.Themes.empty()) ui->cbDefTheme->addItem(QStringLiteral("Default"));
  // 5.-6.
  ui->deImageFolder->setText(FromStd(Config.Multigame.ImageDir));
  SelectEqual(ui->cbDefDisc, FromStd(Config.Multigame.DiscSize));
  SelectEqual(ui->cbDefTheme, FromStd(Config.Multigame.Theme));
  SelectEqual(ui->cbDefSkin, FromStd(Config.Multigame.Skin));
  // 7.-8. The job options.
  ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->tabISOCreation), Tx("ISO Creation"));
  ui->cbRemoveAfterCreation->setChecked(Config.RemoveSource);
  ui->cbRemoveAfterCreation->setText(Tx("Remove-source folder after creation"));
  ui->cbRemoveFileAfterExtraction->setChecked(Config.RemoveISO);
  ui->cbRemoveFileAfterExtraction->setText(Tx("Remove ISO-file after extraction"));
  ui->cbAutopatch->setChecked(Config.AutoPatch);
  // 9.
  ui->PageControl1->setCurrentWidget(ui->tabLanguage);
}

TConfig TfOptions::EditedConfig() const {
  TConfig edited = Config;
  // A field that holds no value is refused before anything is taken.
  const QString port = ui->ePort->text().trimmed();
  bool number = false;
  const int portNumber = port.toInt(&number, 10);
  if (!number || portNumber < kMinPort || portNumber > kMaxPort)
    throw EZevroError(Quoted(port.toStdString()) + " is not a valid port: enter a whole number from " +
                      std::to_string(kMinPort) + " to " + std::to_string(kMaxPort) + ".");
  // A time-out typed but not yet taken by the field counts as what it shows.
  ui->ceTimeout->interpretText();

  TFTPConfig& ftp = edited.FTP;
  ftp.Host = Trimmed(ui->eHost);
  ftp.Username = Trimmed(ui->eUsername);
  ftp.Password = Trimmed(ui->ePassword);
  ftp.DefaultXboxDir = Trimmed(ui->eDefaultXboxDir);
  ftp.Port = portNumber;
  ftp.PassiveMode = ui->cbPassiveMode->isChecked();
  ftp.Timeout = ui->ceTimeout->value();
  ftp.AllowBoostMode = ui->cbBoostMode->isChecked();
  edited.Language = ui->cbLanguage->currentText().toStdString();
  edited.Multigame.Theme = SelectedText(ui->cbDefTheme);
  edited.Multigame.Skin = SelectedText(ui->cbDefSkin);
  edited.Multigame.DiscSize = SelectedText(ui->cbDefDisc);
  edited.Multigame.ImageDir = ui->deImageFolder->text().toStdString();
  edited.RemoveSource = ui->cbRemoveAfterCreation->isChecked();
  edited.RemoveISO = ui->cbRemoveFileAfterExtraction->isChecked();
  edited.AutoPatch = ui->cbAutopatch->isChecked();
  return edited;
}

void TfOptions::btnOkClick() {
  TConfig edited;
  try {
    edited = EditedConfig();
  } catch (const EZevroError&) {
    ui->PageControl1->setCurrentWidget(ui->tabFTP);
    ui->ePort->setFocus();
    ui->ePort->selectAll();
    throw;
  }
  const TConfig before = Config;
  Config = edited;
  try {
    SaveConfig(FPaths);
  } catch (...) {
    // Settings the file does not hold are not kept in memory either.
    Config = before;
    throw;
  }
  done(mrOk);
}

int ShowOptions(const AppPaths& paths, QWidget* parent) {
  TfOptions dialog(paths, parent);
  return dialog.exec() == mrOk ? mrOk : mrCancel;
}
