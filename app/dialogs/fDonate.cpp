/*
 * Judges the configured donation address once, in the constructor, and builds the window around
 * the outcome. An accepted address is kept in FAddress and shown as a link button; otherwise
 * FAddress stays empty, the button is hidden and the label tells where to set one. A click goes
 * through Guard to btnPageClick, which passes the address to the desktop.
 */
#include "app/dialogs/fDonate.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/ModalResult.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/LangText.h"
#include "app/widgets/PlainTip.h"
#include "core/uConfig.h"
#include "core/uTools2.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "platform/HttpClient.h"

#include "ui_fDonate.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// An address longer than this many average characters is shown cut short (whole as its tip).
constexpr int kShownCharacters = 60;

std::string WhereToSet(const AppPaths& paths) {
  return "Enter its address as Page= in section [Donate] of " + Quoted(paths.ConfigIni()) + ".";
}

}  // namespace

TfDonate::TfDonate(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfDonate>()) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  // FormCreate.
  setWindowTitle(QStringLiteral("Make a donation"));
  ui->btnClose->setText(Tx("Close"));

  const std::string page = Config.DonationPage;
  std::string text;
  if (page.empty()) {
    text = "No donation page is set. " + WhereToSet(paths);
  } else if (!IsHttpUrl(page) || !QUrl(QString::fromStdString(page), QUrl::StrictMode).isValid()) {
    // Only a web page is handed to the desktop: any other address could start any program.
    text = Quoted(page) + " is not a web address (http or https). " + WhereToSet(paths);
  } else {
    FAddress = QString::fromStdString(page);
    text = "Thank you for supporting Zevro Tool. The donation page opens in your web browser:";
  }
  ui->lPage->setText(QString::fromStdString(text));
  ui->btnPage->setVisible(!FAddress.isEmpty());
  if (!FAddress.isEmpty()) {
    QFont link = ui->btnPage->font();
    link.setUnderline(true);
    ui->btnPage->setFont(link);
    QPalette blue = ui->btnPage->palette();
    blue.setColor(QPalette::ButtonText, blue.color(QPalette::Link));
    ui->btnPage->setPalette(blue);
    // Measured with the underlined font the button draws with. The text is cut before each "&" is
    // doubled, since a later cut could split a pair: "a=1&b=2" becomes "a=1&&b=2".
    const QFontMetrics metrics(link);
    // A button takes "&" for a shortcut mark.
    ui->btnPage->setText(
        metrics.elidedText(FAddress, Qt::ElideMiddle, kShownCharacters * metrics.averageCharWidth())
            .replace(QLatin1Char('&'), QStringLiteral("&&")));
    ui->btnPage->setToolTip(PlainTip(FAddress));
  }
  connect(ui->btnPage, &QPushButton::clicked, this, Guard([this] { btnPageClick(); }));
  connect(ui->btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
  ui->lPage->setMinimumWidth(420);
  // Comes last because the size hint depends on the texts, the button's visibility and the label's
  // minimum width set above.
  setFixedSize(sizeHint());
}

TfDonate::~TfDonate() = default;

void TfDonate::btnPageClick() {
  // The method is public, so it can be called while the button is hidden and there is no address.
  if (FAddress.isEmpty()) return;
  if (!QDesktopServices::openUrl(QUrl(FAddress, QUrl::StrictMode)))
    throw EZevroError("The web browser could not be started for " + Quoted(FAddress.toStdString()) + ".");
}

int ShowDonate(const AppPaths& paths, QWidget* parent) {
  TfDonate dialog(paths, parent);
  dialog.exec();
  // The window offers no choice to report, so the result of exec is not used.
  return mrCancel;
}
