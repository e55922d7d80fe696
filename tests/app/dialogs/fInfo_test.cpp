// The about box: the program's name, the version the build gives it, the credits with the offered
// languages, Close from the texts, and Donate opening the donation window over it.
#include "support/DialogScript.h"
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/TempDir.h"

#include "app/dialogs/fDonate.h"
#include "app/dialogs/fInfo.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "platform/AppPaths.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <fstream>
#include <sstream>

namespace {

// The version the project's build declares.
QString ProjectVersion() {
  // Reads the build file itself, so the test follows a new version number without being edited.
  std::ifstream in(QT_TESTCASE_SOURCEDIR "/../../CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  // For "project(Name VERSION 1.2.3" the group captures "1.2.3". VERSION must come right after the
  // name, with only white space between; line breaks count as such.
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral(R"(project\(\w+\s+VERSION\s+([0-9.]+))"))
          .match(QString::fromStdString(text.str()));
  // Without a match this is an empty string, which the caller checks for before comparing.
  return m.captured(1);
}

}  // namespace

class TfInfoTest : public QObject {
  Q_OBJECT
 private slots:
  void showsNameVersionAndCredits() {
    TTempDir dir("info");
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    dir.Write("Lang.zlf", "[Deutsch]\nClose=Schließen\n");
    // German is active only while the box is built. The button must still read "Schließen" after
    // the switch back, so the captions are taken in the constructor.
    LoadLanguage(paths, "Deutsch");
    TfInfo box(paths);
    LoadLanguage(paths, "English");
    QCOMPARE(box.windowTitle(), QStringLiteral("Info"));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Zevro Tool"));
    const QString version = ProjectVersion();
    QVERIFY(!version.isEmpty());
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Version ") + version);
    QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("btnClose"))->text(), QStringLiteral("Schließen"));
    // Not from the texts.
    QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("RzButton1"))->text(), QStringLiteral("Donate"));
    auto* memo = box.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The credits have to name each offered language, so adding one to the list without a credit
    // fails here with the language's name.
    for (const std::string& language : OfferedLanguages())
      QVERIFY2(memo->toPlainText().contains(QString::fromStdString(language)), language.c_str());
    QVERIFY(!box.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    QCOMPARE(box.palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
    QVERIFY(box.width() >= 378 && box.height() >= 323);
    SaveScreenshot(box, QStringLiteral("about"));
  }

  void donateOpensTheDonationWindowOverTheBox() {
    TTempDir dir("info-donate");
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    // Sets the global Config to known defaults, so that this test does not depend on what ran
    // before it.
    Config = DefaultConfig(paths);
    TfInfo box(paths);
    QWidget* donationParent = nullptr;
    const TDialogRun run = RunDialogScript(
        box,
        [&] {
          // Registered before the click that opens the donation window, because that window is
          // modal and something has to be waiting to close it.
          WhenModal<TfDonate>([&](TfDonate& donate) {
            donationParent = donate.parentWidget();
            donate.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
          });
          box.findChild<QPushButton*>(QStringLiteral("RzButton1"))->click();
          // Closes the about box itself once the donation window is gone.
          box.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        },
        [&] { return box.exec(); });
    QCOMPARE(donationParent, static_cast<QWidget*>(&box));
    QVERIFY(!run.LeftOpen);
    // Close ends the box with 2, the result Cancel gives in the other dialogs.
    QCOMPARE(run.Result, 2);
  }
};

ZT_QTEST(TfInfoTest)

#include "fInfo_test.moc"
