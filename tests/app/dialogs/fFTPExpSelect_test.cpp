// The name prompt: what it shows, and the trimmed answer with its modal result.
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ShippedLanguages.h"

#include "app/dialogs/fFTPExpSelect.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Drives the modal name prompt from inside while ShowFTPExpSelect blocks the test. A handler is
// armed with WhenModal first, then the call opens the dialog, and the handler reads the widgets,
// types an answer and closes it. What it saw is kept in locals and compared after the call
// returns. The result is 1 for Ok and 2 for Cancel or Escape, and the trimmed text is written back
// in either case.
class TfFTPExpSelectTest : public QObject {
  Q_OBJECT
 private slots:
  void answersAreTrimmedWhateverClosesIt() {
    struct {
      const char* button;
      int result;
    } cases[] = {{"btnOk", 1}, {"btnCancel", 2}};
    for (const auto& c : cases) {
      QString label, caption, shownDefault;
      Qt::TextFormat format = Qt::AutoText;
      // Has to be armed before ShowFTPExpSelect, which does not return until the dialog is closed.
      WhenModal<TfFTPExpSelect>([&](TfFTPExpSelect& shown) {
        TfFTPExpSelect* d = &shown;
        auto* l = d->findChild<QLabel*>(QStringLiteral("Label1"));
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("eNew"));
        label = l->text();
        format = l->textFormat();
        caption = d->windowTitle();
        shownDefault = edit->text();
        if (c.result == 1) SaveScreenshot(*d, QStringLiteral("ftp-name-prompt"));
        // Blanks and a tab surround the name, and the markup inside must survive as plain
        // characters.
        edit->setText(QStringLiteral("  New <b>Folder</b>\t "));
        d->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
      });
      // A value that neither button may leave behind: Cancel overwrites it too.
      std::string text = "unchanged";
      const int result = ShowFTPExpSelect("Make folder", "Name of <i>the</i> folder:", text, "Default");
      QCOMPARE(result, c.result);
      QCOMPARE(text, std::string("New <b>Folder</b>"));
      QCOMPARE(caption, QStringLiteral("Make folder"));
      QCOMPARE(label, QStringLiteral("Name of <i>the</i> folder:"));
      QCOMPARE(format, Qt::PlainText);
      QCOMPARE(shownDefault, QStringLiteral("Default"));
    }
    // Escape cancels too.
    WhenModal<TfFTPExpSelect>([](TfFTPExpSelect& shown) {
      TfFTPExpSelect* d = &shown;
      QTest::keyClick(d, Qt::Key_Escape);
    });
    std::string text;
    // Nothing is typed here, so the default itself comes back, trimmed from " /E/apps " to
    // "/E/apps".
    QCOMPARE(ShowFTPExpSelect("Move", "Target:", text, " /E/apps "), 2);
    QCOMPARE(text, std::string("/E/apps"));
  }

  void captionsFitInEveryLanguage() {
    const QStringList problems = CutOffCaptionsInEveryLanguage(
        QT_TESTCASE_SOURCEDIR "/../..", [] { return std::make_unique<TfFTPExpSelect>(); });
    // The collected problems become the failure message, one per line.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
  }
};

ZT_QTEST(TfFTPExpSelectTest)

#include "fFTPExpSelect_test.moc"
