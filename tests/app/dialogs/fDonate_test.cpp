// The donation window: the page's address from the settings as a link handed to the web browser;
// without an address, or with one that is not a web page, the window says so and offers no link.
#include "support/DialogScript.h"
#include "support/QtTestMain.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/dialogs/fDonate.h"
#include "core/uConfig.h"
#include "platform/AppPaths.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

// Takes the addresses the desktop would open in the browser, for its lifetime.
class TBrowserStandIn : public QObject {
  Q_OBJECT
 public:
  // Qt calls the receiving slot by its name, so "Open" has to stay a slot of a Q_OBJECT class with
  // a single QUrl argument. "file" and "javascript" are taken as well, so a wrongly opened address
  // of that kind would land in Opened and fail the test instead of reaching the desktop.
  TBrowserStandIn() {
    for (const char* scheme : {"http", "https", "file", "javascript"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
  }
  // Handlers are registered for the whole process, not for one test, so this list has to match the
  // one in the constructor.
  ~TBrowserStandIn() override {
    for (const char* scheme : {"http", "https", "file", "javascript"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  QList<QUrl> Opened;

 public slots:
  void Open(const QUrl& url) { Opened << url; }
};

}  // namespace

// Each test sets the global Config first and builds the dialog afterwards: the constructor
// receives just the paths, and the texts are already in place before the window is shown.
class TfDonateTest : public QObject {
  Q_OBJECT
 private slots:
  void anAddressIsALinkOpenedInTheBrowser() {
    TTempDir dir("donate");
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    Config = DefaultConfig(paths);
    Config.DonationPage = "https://pay.example/donate?to=zevro&amount=5";
    TBrowserStandIn browser;
    TfDonate d(paths);
    QCOMPARE(d.windowTitle(), QStringLiteral("Make a donation"));
    auto* link = d.findChild<QPushButton*>(QStringLiteral("btnPage"));
    // The dialog is not on screen yet, so isVisible() would be false here; isVisibleTo() asks
    // whether the button would show together with its window.
    QVERIFY(link->isVisibleTo(&d));
    // Shown as it is: the "&" is no shortcut mark.
    QCOMPARE(link->text(), QStringLiteral("https://pay.example/donate?to=zevro&&amount=5"));
    QVERIFY(link->font().underline());
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("lPage"))->textFormat(), Qt::PlainText);
    SaveScreenshot(d, QStringLiteral("donate-address"));
    TScriptedMessageBox boxes;
    link->click();
    // The doubled "&" belongs to the button's text alone; the browser gets the address with its
    // single "&".
    QCOMPARE(browser.Opened,
             (QList<QUrl>{QUrl(QStringLiteral("https://pay.example/donate?to=zevro&amount=5"))}));
    QVERIFY(boxes.Boxes().empty());
    // Runs the window modally; LeftOpen would be set if the click on Close had not ended it.
    const TDialogRun run = RunDialogScript(
        d, [&] { d.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); }, [&] { return d.exec(); });
    QVERIFY(!run.LeftOpen);
  }

  void aLongAddressIsShownCutWithItsWholeTextAsTip() {
    TTempDir dir("donate-long");
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    Config = DefaultConfig(paths);
    // Makes an address of 327 characters, 27 before the run of x, far too wide for a window under
    // 700 pixels.
    Config.DonationPage = "https://pay.example/donate?" + std::string(300, 'x');
    TfDonate d(paths);
    auto* link = d.findChild<QPushButton*>(QStringLiteral("btnPage"));
    // U+2026 is the ellipsis that marks the cut.
    QVERIFY(link->text().contains(QChar(0x2026)));
    QVERIFY(link->toolTip().contains(QString::fromStdString(Config.DonationPage)));
    QVERIFY(d.width() < 700);
  }

  void noWebAddressOffersNoLink() {
    TTempDir dir("donate-none");
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    struct Case {
      std::string page;
      std::string says;
    };
    const std::string where =
        "Enter its address as Page= in section [Donate] of \"" + paths.ConfigIni() + "\".";
    const Case cases[] = {
        {"", "No donation page is set. " + where},
        {"file:///usr/bin/xterm", "\"file:///usr/bin/xterm\" is not a web address (http or https). " + where},
        {"javascript:alert(1)", "\"javascript:alert(1)\" is not a web address (http or https). " + where},
        {"https://pay.example/a b",
         "\"https://pay.example/a b\" is not a web address (http or https). " + where},
    };
    TBrowserStandIn browser;
    // The last case has a proper https scheme but a blank in its path, so looking at the scheme
    // alone would not pass this test.
    for (const Case& c : cases) {
      Config = DefaultConfig(paths);
      Config.DonationPage = c.page;
      TfDonate d(paths);
      QVERIFY(d.PageAddress().isEmpty());
      QVERIFY(!d.findChild<QPushButton*>(QStringLiteral("btnPage"))->isVisibleTo(&d));
      QCOMPARE(d.findChild<QLabel*>(QStringLiteral("lPage"))->text().toStdString(), c.says);
      // Called directly because the hidden button cannot be clicked by a user; even then nothing
      // may reach the browser, which the check after the loop confirms for all cases together.
      d.btnPageClick();
      if (c.page.empty()) SaveScreenshot(d, QStringLiteral("donate-none"));
    }
    QVERIFY(browser.Opened.isEmpty());
  }
};

ZT_QTEST(TfDonateTest)

#include "fDonate_test.moc"
