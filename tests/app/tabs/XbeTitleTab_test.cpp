// The Edit XBE-Title tab: the new title written into "renamed.xbe" or in place, read back and checked.
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"
#include "support/XbeFixture.h"

#include "app/seams/FileDialog.h"
#include "app/tabs/XbeTitleTab.h"
#include "app/widgets/PathEdit.h"
#include "core/uTools2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

// Runs the title editor on generated executables. The first test loads a file through the scripted
// dialog, types a title, clicks Edit and compares the result with an executable built afresh with
// that title; the second feeds it input it must refuse and then checks that the files are
// untouched. Every tab is made anew, so the state carried between cases is at most what lies on
// disk.
class TXbeTitleTabTest : public QObject {
  Q_OBJECT
 private slots:
  void writesTheTrimmedTitleWithOrWithoutANewFile() {
    struct Case {
      bool keep;
      QString typed;
      std::u16string written;
    };
    // The first two pairs differ only in where the result goes. The third has characters outside
    // ASCII, which must come back as UTF-8. The fourth is 40 units long and must be written
    // without losing its last one.
    const Case cases[] = {
        {true, QStringLiteral("  New Title \t"), u"New Title"},
        {false, QStringLiteral("  New Title \t"), u"New Title"},
        {false, QString::fromUtf8("Ça ゲーム"), u"Ça ゲーム"},
        {true, QStringLiteral("0123456789012345678901234567890123456789"),
         u"0123456789012345678901234567890123456789"},
    };
    for (const Case& c : cases) {
      TTempDir dir("xbe-title");
      // The old title has 23 characters and "New Title" has 9, so leftovers of the old text behind
      // the new one would break the comparison below.
      const std::string original =
          MakeTestXbe({u"An Old And Longer Title", 0x1000, 0x180, 0, 0x1234, 0x5678});
      const std::string file = dir.Write("Game/default.xbe", original);
      TScriptedMessageBox boxes;
      TScriptedDialogs dialogs;
      TFileDialog openXBEdialog;
      TXbeTitleTab tab(openXBEdialog);
      tab.cbRenameXBEMakeBackup->setChecked(c.keep);
      dialogs.answers << QString::fromStdString(file);
      tab.ceRenameXBEFile->Button()->click();
      QCOMPARE(tab.eRenameXBETitle->text(), QStringLiteral("An Old And Longer Title"));
      tab.eRenameXBENewTitle->setText(c.typed);
      // True for the first case only, so the screenshot is taken once.
      if (c.keep && c.typed.startsWith(QLatin1Char(' ')))
        SaveScreenshot(tab, QStringLiteral("tab-edit-xbe-title"), QSize(640, 300));
      tab.btnRenameXBEEdit->click();

      QCOMPARE(boxes.Boxes().size(), size_t(1));
      QCOMPARE(boxes.Last().text, std::string("Finished"));
      const std::string renamed = dir / "Game/renamed.xbe";
      // Built with the same numbers as the original and only another title, so equality covers
      // every byte outside the title as well.
      const std::string expected = MakeTestXbe({c.written, 0x1000, 0x180, 0, 0x1234, 0x5678});
      // The whole title field is rewritten; the rest of the file is the original's.
      QVERIFY(ReadWholeFile(c.keep ? renamed : file) == expected);
      QCOMPARE(std::filesystem::exists(renamed), c.keep);
      if (c.keep) QVERIFY(ReadWholeFile(file) == original);
      QCOMPARE(tab.eRenameXBETitle->text(), Trimmed(c.typed));
      QCOMPARE(ReadXbeTitle(c.keep ? renamed : file), Trimmed(c.typed).toStdString());
    }
  }

  void refusalsComeInOrderAndWriteNothing() {
    TTempDir dir("xbe-title");
    const std::string good = dir.Write("good.xbe", MakeTestXbe({u"Good"}));
    const std::string text = dir.Write("notes.xbe", std::string(300, 'a'));
    struct Case {
      std::string field;
      QString title;
      std::string message;
    };
    // Some cases have two things wrong, which fixes the order of the checks: a missing file with
    // an empty title complains about the file, so existence is tested before the title. Only a
    // path and a title that both pass get as far as the file's content.
    const Case cases[] = {
        {"", QString(), "Select an xbe-file"},
        {" ", QStringLiteral("T"), "Select an xbe-file"},
        {dir / "missing.xbe", QString(), "\"" + (dir / "missing.xbe") + "\" does not exists!"},
        {good, QStringLiteral("  \t "), "Select a new xbe-title"},
        {text, QStringLiteral("T"), "\"" + text + "\" is not an executable of the console"},
    };
    for (bool keep : {true, false})
      for (const Case& c : cases) {
        TScriptedMessageBox boxes;
        TFileDialog openXBEdialog;
        TXbeTitleTab tab(openXBEdialog);
        tab.cbRenameXBEMakeBackup->setChecked(keep);
        tab.ceRenameXBEFile->setText(QString::fromStdString(c.field));
        // A marker text, so that a refusal that cleared or refreshed the current title would be
        // noticed.
        tab.eRenameXBETitle->setText(QStringLiteral("shown before"));
        tab.eRenameXBENewTitle->setText(c.title);
        tab.btnRenameXBEEdit->click();
        QCOMPARE(boxes.Boxes().size(), size_t(1));
        QCOMPARE(boxes.Last().text, c.message);
        QCOMPARE(boxes.Last().kind, TMsgKind::Error);
        QCOMPARE(tab.eRenameXBETitle->text(), QStringLiteral("shown before"));
      }
    QVERIFY(ReadWholeFile(good) == MakeTestXbe({u"Good"}));
    QVERIFY(ReadWholeFile(text) == std::string(300, 'a'));
    QVERIFY(!std::filesystem::exists(dir / "renamed.xbe"));
  }

  void theNewTitleFieldTakesFortyUnits() {
    TFileDialog openXBEdialog;
    TXbeTitleTab tab(openXBEdialog);
    // QLineEdit cuts longer text at this length, and blanks around the title count towards it
    // because they are trimmed only afterwards.
    QCOMPARE(tab.eRenameXBENewTitle->maxLength(), kXbeTitleUnits);
  }

 private:
  // Removes white space at both ends and keeps it inside: "  New Title \t" becomes "New Title".
  static QString Trimmed(const QString& s) { return s.trimmed(); }
};

ZT_QTEST(TXbeTitleTabTest)

#include "XbeTitleTab_test.moc"
