// The target dialog of the multigame tabs: the image file (".iso" for a file picked in the dialog, a
// typed name as typed) or the folder for the menu files, and the question that creates a missing
// folder one level deep.
#include "support/DialogScript.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/ShippedLanguages.h"
#include "support/TempDir.h"

#include "app/dialogs/fSelectMGTarget.h"
#include "app/widgets/PathEdit.h"

#include <QPushButton>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Holds one dialog with a folder of its own. Value starts with a text that must neither appear in
// the field nor survive the run, and Dialog has to be declared before the pointers that are looked
// up in it.
struct TFixture {
  TTempDir Dir{"target-dialog"};
  std::string Value = "left over";
  TfSelectMGTarget Dialog;
  TPathEdit* File = Dialog.findChild<TPathEdit*>(QStringLiteral("FilenameEdit1"));
  TPathEdit* Folder = Dialog.findChild<TPathEdit*>(QStringLiteral("DirectoryEdit1"));
  QPushButton* Ok = Dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));

  TDialogRun Run(bool file, const std::function<void()>& script) {
    return RunDialogScript(Dialog, script,
                           [&] { return file ? Dialog.ExecuteFile(Value) : Dialog.ExecuteFolder(Value); });
  }
  // "@" stands for the test folder.
  std::string At(std::string text) const {
    // The search goes on behind the inserted path, so an "@" in the folder's own name is not
    // replaced again, which could otherwise go on without end.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + Dir.Path().size()))
      text.replace(at, 1, Dir.Path());
    return text;
  }
};

}  // namespace

// Runs the dialog in its file and folder modes with scripted picks and answers, then compares the
// result, the value handed back, the questions asked and the folders on disk.
class TfSelectMGTargetTest : public QObject {
  Q_OBJECT
 private slots:
  void aPickedImageIsAnIsoAndATypedNameKeepsItsOwn() {
    TFixture f;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    // Each Browse() below takes the next answer: first "disc.img", whose ending becomes ".iso",
    // then "Disc.ISO", which already has the right ending in capitals and stays as it is.
    dialogs.answers << QString::fromStdString(f.Dir / "disc.img")
                    << QString::fromStdString(f.Dir / "Disc.ISO");
    const TDialogRun run = f.Run(true, [&] {
      QCOMPARE(f.Dialog.windowTitle(), QStringLiteral("Select a filename"));
      QVERIFY(!f.Folder->isVisible() && f.File->isVisible());
      QCOMPARE(f.File->text(), QString());
      f.File->Browse();
      QCOMPARE(f.File->text(), QString::fromStdString(f.Dir / "disc.iso"));
      f.File->Browse();
      QCOMPARE(f.File->text(), QString::fromStdString(f.Dir / "Disc.ISO"));
      // A name set in the field without Browse() keeps its ending, so ".bin" is what Value
      // receives.
      f.File->setText(QString::fromStdString(f.Dir / "disc.bin"));
      SaveScreenshot(f.Dialog, QStringLiteral("dialog-multigame-target-file"));
      f.Ok->click();
    });
    QCOMPARE(run.Result, 1);
    QCOMPARE(f.Value, f.Dir / "disc.bin");
    QVERIFY(dialogs.asked.first().startsWith(QStringLiteral("save ISO-File (*.iso)|*.iso")));
    QVERIFY(boxes.Texts().empty());
  }

  void okMakesAMissingFolderOneLevelDeep() {
    struct Case {
      const char* What;
      bool File;
      const char* Typed;  // "@" for the test folder
      std::vector<int> Answers;
      std::vector<std::string> Boxes;
      int Result;  // 0: the dialog stays open
      const char* Made;
    };
    // Yes makes only the last folder of the path. "@/new" works because its parent exists, while
    // "@/a/b" fails after the Yes because "@/a" is missing. A bare "c.iso" has no folder to ask
    // about and is refused at once.
    const Case cases[] = {
        {"no file", true, "  ", {}, {"Select a filename"}, 0, nullptr},
        {"an image there is taken", true, "@/old.iso", {}, {}, 1, nullptr},
        {"folder missing, No",
         true,
         "@/new/a.iso",
         {idNo},
         {"\"@/new\" does not exists, create ?"},
         0,
         nullptr},
        {"folder missing, Yes",
         true,
         "@/new/a.iso",
         {idYes},
         {"\"@/new\" does not exists, create ?"},
         1,
         "new"},
        {"two levels missing",
         true,
         "@/a/b/c.iso",
         {idYes},
         {"\"@/a/b\" does not exists, create ?", "\"@/a/b\" can not be created!"},
         0,
         nullptr},
        {"no folder part", true, "c.iso", {}, {"\"c.iso\" can not be created!"}, 0, nullptr},
        {"no folder", false, "", {}, {"Select target folder!"}, 0, nullptr},
        {"folder there", false, "@", {}, {}, 1, nullptr},
        {"folder missing, Yes",
         false,
         "@/menu",
         {idYes},
         {"\"@/menu\" does not exists, create ?"},
         1,
         "menu"},
        {"folder missing, No", false, "@/menu", {idNo}, {"\"@/menu\" does not exists, create ?"}, 0, nullptr},
    };
    // A new fixture for each case keeps a folder made by one Yes from being found by the next
    // case.
    for (const Case& c : cases) {
      TFixture f;
      f.Dir.Write("old.iso", "an earlier image");
      TScriptedMessageBox boxes({c.Answers.begin(), c.Answers.end()});
      const TDialogRun run = f.Run(c.File, [&] {
        (c.File ? f.File : f.Folder)->setText(QString::fromStdString(f.At(c.Typed)));
        if (!c.File) QCOMPARE(f.Dialog.windowTitle(), QStringLiteral("Select target folder!"));
        f.Ok->click();
      });
      std::vector<std::string> expected;
      for (const std::string& b : c.Boxes) expected.push_back(f.At(b));
      // A case with Result 0 expects the dialog to be still open when the script ends; the run
      // then reports 2, and LeftOpen tells this apart from a dialog closed by the script.
      QVERIFY2(run.Result == (c.Result ? c.Result : 2), c.What);
      QVERIFY2(run.LeftOpen == (c.Result == 0), c.What);
      QVERIFY2(boxes.Texts() == expected, c.What);
      // The typed text comes back in Value even where Ok was refused, blanks included: "  "
      // returns as "  ".
      QCOMPARE(f.Value, f.At(c.Typed));
      if (c.Made) QVERIFY2(fs::is_directory(f.Dir / c.Made), c.What);
    }
    TFixture f;
    f.Run(false, [&] { SaveScreenshot(f.Dialog, QStringLiteral("dialog-multigame-target-folder")); });
  }

  void captionsFitInEveryLanguage() {
    const QStringList problems = CutOffCaptionsInEveryLanguage(
        QT_TESTCASE_SOURCEDIR "/../..", [] { return std::make_unique<TfSelectMGTarget>(); });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
  }
};

ZT_QTEST(TfSelectMGTargetTest)

#include "fSelectMGTarget_test.moc"
