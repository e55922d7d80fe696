/*
 * Fills the about box once, while it is constructed; after that its buttons only close it or open
 * the donation window over it. The version and credits texts are static and built around the
 * compile-time ZT_VERSION, so they can be had without a dialog. ShowInfo keeps the dialog on the
 * stack for one modal run and returns a fixed result.
 */
#include "app/dialogs/fInfo.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fDonate.h"
#include "app/seams/LangText.h"
#include "app/widgets/ProgramIcon.h"
#include "core/uLanguage.h"

#include "ui_fInfo.h"

namespace {

// The about box's "money green".
const QColor kBackground(0xC0, 0xDC, 0xC0);

}  // namespace

// FPaths is only a reference, kept for the donation window, so the AppPaths given must outlive the
// dialog.
TfInfo::TfInfo(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfInfo>()), FPaths(paths) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  QPalette green = palette();
  green.setColor(QPalette::Window, kBackground);
  setPalette(green);
  setAutoFillBackground(true);

  ui->Image1->setPixmap(ProgramIcon().pixmap(ui->Image1->minimumSize()));
  QFont name = ui->Label1->font();
  // Qt takes the first family the system has, so the second stands in where the first is not
  // installed.
  name.setFamilies({QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans")});
  name.setPixelSize(32);
  name.setWeight(QFont::Black);
  ui->Label1->setFont(name);
  QPalette red = ui->Label1->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  ui->Label1->setPalette(red);

  // FormCreate.
  ui->btnClose->setText(Tx("Close"));
  ui->Label2->setText(VersionText());
  ui->Memo1->setPlainText(Credits());

  connect(ui->btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(ui->RzButton1, &QPushButton::clicked, this, [this] { RzButton1Click(); });
  // This comes after the texts and fonts are set because the size hint depends on them. The larger
  // value wins in each direction: a hint of 400 x 300 gives a window of 400 x 323.
  setFixedSize(sizeHint().expandedTo(QSize(378, 323)));
}

// Defined here because the unique_ptr needs the complete Ui::TfInfo to delete it, and the header
// only declares that type.
TfInfo::~TfInfo() = default;

QString TfInfo::VersionText() {
  return QStringLiteral("Version " ZT_VERSION);
}

QString TfInfo::Credits() {
  QStringList languages;
  for (const std::string& name : OfferedLanguages()) languages << QString::fromStdString(name);
  return QStringLiteral(
             "Zevro Tool " ZT_VERSION
             "\n\nDisc images of the first Xbox console: extract and build them, browse them, patch and "
             "retitle their executables, write multigame discs, and send games to the console over FTP."
             "\n\nBuilt on Qt 6, libcurl and libsodium."
             "\n\nLanguages: ") +
         languages.join(QStringLiteral(", ")) + QStringLiteral(".");
}

void TfInfo::RzButton1Click() {
  ShowDonate(FPaths, this);
}

int ShowInfo(const AppPaths& paths, QWidget* parent) {
  TfInfo dialog(paths, parent);
  dialog.exec();
  return mrCancel;
}
