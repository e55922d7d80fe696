// The XBE-Patch tab: browse, the retail/debug conversion in place or into a copy, and its refusals.
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"
#include "support/XbeFixture.h"

#include "app/seams/FileDialog.h"
#include "app/tabs/XbePatchTab.h"
#include "app/widgets/PathEdit.h"
#include "core/uTools2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

namespace {

// Every byte differs within and between the two values, so a swapped byte order or a mix-up of the
// two fields cannot pass unnoticed.
constexpr uint32_t kEntry = 0x11223344, kThunk = 0x55667788;

// Reads a little-endian number by starting at the highest byte: 44 33 22 11 gives 0x11, 0x1122,
// 0x112233, then 0x11223344. The cast to uint8_t keeps bytes from 0x80 up from being
// sign-extended. There is no bounds check, so at + 3 must lie inside the string.
uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(bytes[at + i]);
  return v;
}

}  // namespace

// The fixtures are built in memory and written to a temporary folder, so a test can compare a file
// byte for byte with what it started from.
class TXbePatchTabTest : public QObject {
  Q_OBJECT
 private slots:
  void patchesInPlaceOrIntoACopy() {
    // Each round gets a fresh folder and file, since the round without a backup changes the file
    // itself.
    for (bool backup : {true, false}) {
      TTempDir dir("xbe-patch");
      const std::string original = MakeTestXbe({u"Halo", 0x1000, 0x180, 0, kEntry, kThunk});
      const std::string file = dir.Write("Halo/default.xbe", original);
      TScriptedMessageBox boxes;
      TScriptedDialogs dialogs;
      TFileDialog openXBEdialog(TFileDialog::Open, QStringLiteral("xbe files (*.xbe)|*.xbe"));
      TXbePatchTab tab(openXBEdialog);
      tab.cbPatchBackup->setChecked(backup);
      dialogs.answers << QString::fromStdString(file);
      tab.cbePatchXBEFile->Button()->click();
      QCOMPARE(dialogs.asked.size(), 1);
      QVERIFY(dialogs.asked[0].startsWith(QStringLiteral("open xbe files (*.xbe)|*.xbe")));
      QCOMPARE(tab.cbePatchXBEFile->text(), QString::fromStdString(file));
      QCOMPARE(tab.ePatchCurrentTitle->text(), QStringLiteral("Halo"));
      if (backup) SaveScreenshot(tab, QStringLiteral("tab-xbe-patch"), QSize(640, 300));

      tab.btnPatchApplyPatch->click();
      QCOMPARE(boxes.Boxes().size(), size_t(1));
      QCOMPARE(boxes.Last().text, std::string("Finished"));
      QCOMPARE(boxes.Last().kind, TMsgKind::Information);
      const std::string copy = dir / "Halo/Patcheddefault.xbe";
      // The copy must exist exactly when the box was ticked; patching in place may not leave one
      // behind.
      QCOMPARE(std::filesystem::exists(copy), backup);
      const std::string patched = ReadWholeFile(backup ? copy : file);
      if (backup) QVERIFY(ReadWholeFile(file) == original);
      // Both fields flipped to the other encoding, nothing else touched; the tool turns it back.
      QCOMPARE(U32At(patched, 0x128), kEntry ^ kXbeEntryMask);
      QCOMPARE(U32At(patched, 0x158), kThunk ^ kXbeThunkMask);
      QCOMPARE(ReadXbeTitle(backup ? copy : file), std::string("Halo"));
      // With an empty second argument PatchXbe rewrites the file it is given. Comparing the whole
      // file with the original afterwards also proves that the first pass changed nothing that the
      // second did not restore.
      PatchXbe(backup ? copy : file, "");
      QVERIFY(ReadWholeFile(backup ? copy : file) == original);
    }
  }

  void typedPathIsUsedAsItStands() {
    TTempDir dir("xbe-patch");
    const std::string original = MakeTestXbe({u"Typed", 0x1000, 0x180, 0, kEntry, kThunk});
    const std::string file = dir.Write("typed.xbe", original);
    TScriptedMessageBox boxes;
    TFileDialog openXBEdialog;
    TXbePatchTab tab(openXBEdialog);
    tab.cbePatchXBEFile->setText(QString::fromStdString(file));
    tab.btnPatchApplyPatch->click();
    // Typing does not read the title; the copy is made beside the typed file.
    QVERIFY(tab.ePatchCurrentTitle->text().isEmpty());
    QCOMPARE(boxes.Last().text, std::string("Finished"));
    // The backup box was not touched in this test, so a copy also shows that a new tab has it
    // ticked.
    QCOMPARE(U32At(ReadWholeFile(dir / "Patchedtyped.xbe"), 0x128), kEntry ^ kXbeEntryMask);
  }

  void refusalsNameTheirCauseAndWriteNothing() {
    TTempDir dir("xbe-patch");
    const std::string text = dir.Write("notes.xbe", std::string(300, 'a'));
    std::filesystem::create_directories(dir / "folder.xbe");
    struct Case {
      std::string field;
      std::string message;
    };
    // A field of blanks counts as empty, and a folder is reported like a missing file even though
    // the path exists. The last case is a real file that fails only on its content.
    const Case cases[] = {
        {"", "Select an xbe-file"},
        {"  \t", "Select an xbe-file"},
        {dir / "missing.xbe", "\"" + (dir / "missing.xbe") + "\" does not exists!"},
        {dir / "folder.xbe", "\"" + (dir / "folder.xbe") + "\" does not exists!"},
        {text, "\"" + text + "\" is not an executable of the console"},
    };
    for (bool backup : {true, false})
      for (const Case& c : cases) {
        TScriptedMessageBox boxes;
        TFileDialog openXBEdialog;
        TXbePatchTab tab(openXBEdialog);
        tab.cbPatchBackup->setChecked(backup);
        tab.cbePatchXBEFile->setText(QString::fromStdString(c.field));
        tab.btnPatchApplyPatch->click();
        // One box in total means the refusal is not followed by "Finished".
        QCOMPARE(boxes.Boxes().size(), size_t(1));
        QCOMPARE(boxes.Last().text, c.message);
        QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      }
    // Checked once after all ten rounds, five cases with and without backup; a single write in one
    // of them would show here.
    QVERIFY(ReadWholeFile(text) == std::string(300, 'a'));
    QVERIFY(!std::filesystem::exists(dir / "Patchednotes.xbe"));
  }

  void browseRefusesAFileThatIsNoExecutable() {
    TTempDir dir("xbe-patch");
    const std::string good = dir.Write("good.xbe", MakeTestXbe({u"Good"}));
    const std::string text = dir.Write("notes.xbe", std::string(300, 'a'));
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    TFileDialog openXBEdialog;
    TXbePatchTab tab(openXBEdialog);
    // Three answers for three clicks, used up in order: an executable, a text file, and an empty
    // string that stands for Cancel.
    dialogs.answers << QString::fromStdString(good) << QString::fromStdString(text) << QString();
    tab.cbePatchXBEFile->Button()->click();
    tab.cbePatchXBEFile->Button()->click();
    QCOMPARE(boxes.Last().text, "\"" + text + "\" is not an executable of the console");
    // The refused choice leaves what was shown; a cancelled dialog changes nothing either.
    QCOMPARE(tab.cbePatchXBEFile->text(), QString::fromStdString(good));
    QCOMPARE(tab.ePatchCurrentTitle->text(), QStringLiteral("Good"));
    tab.cbePatchXBEFile->Button()->click();
    // Still the one box of the refused file: neither the accepted file nor the cancelled dialog
    // brought up a message.
    QCOMPARE(boxes.Boxes().size(), size_t(1));
    QCOMPARE(tab.cbePatchXBEFile->text(), QString::fromStdString(good));
    QVERIFY(ReadWholeFile(text) == std::string(300, 'a'));
  }
};

ZT_QTEST(TXbePatchTabTest)

#include "XbePatchTab_test.moc"
