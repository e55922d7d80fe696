// The extraction job dialog: a new job from an image our builder made, the title sub-folder, every
// check of Ok in its order, edit mode, and the defaults of zevro.ini.
#include "support/DialogScript.h"
#include "support/GameImages.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include "app/dialogs/fISOSelect.h"
#include "app/widgets/PathEdit.h"
#include "core/uISOExtract.h"
#include "platform/AppPaths.h"
#include "support/ScriptedMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The dialog's controls by their names.
struct TControls {
  TPathEdit* Image;
  TPathEdit* Target;
  QCheckBox* SubFolder;
  QPushButton* Ok;
  QPushButton* Cancel;
  // Looks the controls up by object name. findChild gives null for a name the dialog does not
  // have, so these strings must change together with the dialog's object names.
  explicit TControls(QDialog& d)
      : Image(d.findChild<TPathEdit*>(QStringLiteral("feISOSelect"))),
        Target(d.findChild<TPathEdit*>(QStringLiteral("deTargetDirSelect"))),
        SubFolder(d.findChild<QCheckBox*>(QStringLiteral("cbXBETitledDir"))),
        Ok(d.findChild<QPushButton*>(QStringLiteral("btnOk"))),
        Cancel(d.findChild<QPushButton*>(QStringLiteral("btnCancel"))) {}
};

// A program folder without zevro.ini, a game image titled with characters a folder name drops, and
// an empty folder to extract to.
struct TFixture {
  // Dir stands first because members are built in the order they are declared and Paths, Image and
  // Empty are made from it. It is also destroyed last, after the members that name paths inside
  // it.
  TTempDir Dir{"extract-dialog"};
  AppPaths Paths = AppPaths::ForTest(Dir / "program");
  // The colon and the exclamation mark are what the tests need: the job keeps them in its title,
  // while the proposed folder name loses them.
  std::string Image = BuildImageOf(MakeGameFolder(Dir / "game", u"Great Game: Act 2!"), Dir / "game.iso");
  std::string Empty = Dir / "empty";
  // Empty only holds a path until this runs. The folder has to exist, or Ok would ask to create it
  // and tests that expect no box would fail.
  TFixture() { fs::create_directories(Empty); }
};

}  // namespace

class TfISOSelectTest : public QObject {
  Q_OBJECT
 private slots:
  // Picks the image first and the folder second, so the title is known when the folder arrives and
  // can be added to it.
  void aNewJobGetsItsImageAndATitledSubFolder() {
    TFixture f;
    TScriptedDialogs dialogs;
    // The one answer is for the create question, since the titled sub-folder does not exist when
    // Ok is clicked.
    TScriptedMessageBox boxes({idYes});
    // Answers are used up in the order of the clicks below: the image dialog takes the first, the
    // folder dialog the second.
    dialogs.answers << QString::fromStdString(f.Image) << QString::fromStdString(f.Empty);
    std::unique_ptr<TxISO> job;
    TfISOSelect dialog(f.Paths);
    TControls c(dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Selection"));
    QVERIFY(c.SubFolder->isChecked());  // no zevro.ini: SubDir reads "1"
    // The image path cannot be typed, so the tests fill this field through the browse dialog and
    // set only the target as text.
    QVERIFY(c.Image->Edit()->isReadOnly());
    const TDialogRun run = RunDialogScript(
        dialog,
        [&] {
          c.Image->Button()->click();
          c.Target->Button()->click();
          // "Great Game: Act 2!" becomes "Great Game Act 2": the colon and the exclamation mark
          // go, the spaces stay.
          QCOMPARE(c.Target->text().toStdString(), f.Empty + "/Great Game Act 2");
          SaveScreenshot(dialog, QStringLiteral("dialog-extraction-job"));
          c.Ok->click();
        },
        [&] { return dialog.ExecuteNew(job); });
    // 1 is the result of an accepted Ok. Cancel gives 2, as cancelGivesNoJob shows.
    QCOMPARE(run.Result, 1);
    // LeftOpen tells a dialog that the script closed from one that was still open when the script
    // ended, which is how a refused Ok shows itself.
    QVERIFY(!run.LeftOpen);
    QVERIFY(job && job->Valid);
    QCOMPARE(job->ImageFile, f.Image);
    QCOMPARE(job->Title, std::string("Great Game: Act 2!"));
    // The job's folder ends in a slash although the field's text has none, so code that appends a
    // file name can rely on it.
    QCOMPARE(job->TargetFolder, f.Empty + "/Great Game Act 2/");
    // The sub-folder is asked about, not made: the run makes it.
    QCOMPARE(boxes.Texts(),
             std::vector<std::string>{"\"" + f.Empty + "/Great Game Act 2\" does not exists, create ?"});
    QVERIFY(!fs::exists(f.Empty + "/Great Game Act 2"));
    // The target dialog starts at the default folder, which zevro.ini does not name.
    QCOMPARE(dialogs.asked.last(), QStringLiteral("folder at "));
  }

  // The opposite order of picks. The sub-folder box is ticked here too, but no title is known when
  // the folder is chosen, and the later image must not rewrite a target the user has already
  // picked.
  void aFolderChosenBeforeTheImageStaysAsChosen() {
    TFixture f;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    // The folder comes first here, matching the order of the clicks in the script.
    dialogs.answers << QString::fromStdString(f.Empty) << QString::fromStdString(f.Image);
    std::unique_ptr<TxISO> job;
    TfISOSelect dialog(f.Paths);
    TControls c(dialog);
    const TDialogRun run = RunDialogScript(
        dialog,
        [&] {
          c.Target->Button()->click();
          c.Image->Button()->click();
          QCOMPARE(c.Target->text().toStdString(), f.Empty);
          c.Ok->click();
        },
        [&] { return dialog.ExecuteNew(job); });
    QCOMPARE(run.Result, 1);
    QCOMPARE(job->TargetFolder, f.Empty + "/");
    // The chosen folder exists and is empty, so Ok has nothing to ask or refuse.
    QVERIFY(boxes.Boxes().empty());
  }

  // Runs one table of cases, each with a fresh fixture and dialog. A case fills the fields, clicks
  // Ok once, and then the result, the boxes and the job are compared.
  void okChecksInOrderAndKeepsTheDialogOpen() {
    struct Case {
      const char* what;
      // Gets the fixture as well as the controls, because some cases change the disk: they delete
      // the image or put something into the target folder.
      std::function<void(TFixture&, TControls&)> fill;
      std::vector<int> answers;
      // A function rather than a list, because the expected texts hold paths of a temporary folder
      // that exists only once the case's own fixture is made.
      std::function<std::vector<std::string>(TFixture&)> boxes;
      int result;         // 0: the dialog stays open
      bool junk = false;  // the chosen image is a file without the descriptor
    };
    const Case cases[] = {
        {"no image",
         [](TFixture&, TControls&) {},
         {},
         [](TFixture&) { return std::vector<std::string>{"Select an ISO-File!"}; },
         0},
        {"image gone since it was chosen",
         [](TFixture& f, TControls& c) {
           // The image is picked while it exists and deleted afterwards, so the missing file is
           // found by Ok and not by the pick.
           c.Image->Browse();
           fs::remove(f.Image);
         },
         {},
         [](TFixture& f) { return std::vector<std::string>{"\"" + f.Image + "\" does not exists!"}; },
         0},
        {"no descriptor: never queued",
         [](TFixture& f, TControls& c) {
           c.Image->Browse();
           // A usable target is set so that the image is the only thing left to refuse. Without it
           // the case could not show that the descriptor check stops the job by itself.
           c.Target->setText(QString::fromStdString(f.Empty));
         },
         {},
         [](TFixture& f) {
           return std::vector<std::string>{"\"" + f.Image + "\" does not seem like a XISO-File"};
         },
         0,
         true},
        {"no target",
         [](TFixture&, TControls& c) { c.Image->Browse(); },
         {},
         [](TFixture&) { return std::vector<std::string>{"Select target folder!"}; },
         0},
        {"missing target, No",
         [](TFixture& f, TControls& c) {
           c.Image->Browse();
           // This path is never created, so Ok has to ask. The answer No must leave the dialog
           // open and give no job.
           c.Target->setText(QString::fromStdString(f.Dir / "new"));
         },
         {idNo},
         [](TFixture& f) {
           // The / operator binds tighter than +, so the path is joined first and the quotes go
           // around the whole of it.
           return std::vector<std::string>{"\"" + f.Dir / "new" + "\" does not exists, create ?"};
         },
         0},
        {"a target holding a folder",
         [](TFixture& f, TControls& c) {
           // A sub-folder without files is enough to make the target count as not empty.
           fs::create_directories(f.Empty + "/sub");
           c.Image->Browse();
           c.Target->setText(QString::fromStdString(f.Empty));
         },
         {},
         [](TFixture&) { return std::vector<std::string>{"Target folder is not empty!"}; },
         0},
        {"a target holding only a dot-file",
         [](TFixture& f, TControls& c) {
           // The counterpart of the case above: a lone dot-file does not make the target count as
           // filled, so Ok accepts it without a box.
           f.Dir.Write("empty/.hidden", "x");
           c.Image->Browse();
           c.Target->setText(QString::fromStdString(f.Empty));
         },
         {},
         [](TFixture&) { return std::vector<std::string>{}; },
         1},
    };
    for (const Case& c : cases) {
      // Made anew for each case, since the cases delete images and fill folders; a shared fixture
      // would carry that into the next one.
      TFixture f;
      // Replacing f.Image before the answer is queued makes the pick deliver the junk file, and
      // the expected text, which reads f.Image later, names it too.
      if (c.junk) f.Image = f.Dir.Write("junk.iso", std::string(70000, 'j'));
      TScriptedDialogs dialogs;
      dialogs.answers << QString::fromStdString(f.Image);
      TScriptedMessageBox boxes({c.answers.begin(), c.answers.end()});
      std::unique_ptr<TxISO> job;
      TfISOSelect dialog(f.Paths);
      TControls controls(dialog);
      const TDialogRun run = RunDialogScript(
          dialog,
          [&] {
            c.fill(f, controls);
            // Read before the click so that the text after a refusal can be compared with it.
            const QString target = controls.Target->text();
            controls.Ok->click();
            // Every refusal leaves the fields as they were.
            if (dialog.isVisible()) QCOMPARE(controls.Target->text(), target);
          },
          [&] { return dialog.ExecuteNew(job); });
      // 0 in the table is not a dialog result but stands for a refusal. The dialog is then still
      // open at the end of the script, and the run reports 2.
      QVERIFY2(run.Result == (c.result ? c.result : 2), c.what);
      QVERIFY2(run.LeftOpen == (c.result == 0), c.what);
      QVERIFY2(boxes.Texts() == c.boxes(f), c.what);
      // A job exists exactly when Ok accepted; a refusal must not leave a half-filled one behind.
      QVERIFY2(bool(job) == (c.result == 1), c.what);
    }
  }

  void aTypedTargetIsMadeAbsolute() {
    TFixture f;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes({idYes});
    dialogs.answers << QString::fromStdString(f.Image);
    std::unique_ptr<TxISO> job;
    TfISOSelect dialog(f.Paths);
    TControls c(dialog);
    // Typed relative to the current folder, it names a folder inside the test's own.
    const fs::path typed = fs::relative(f.Dir.Path(), fs::current_path()) / "some/./where";
    // The expected form of the typed path: the part relative to the current folder is resolved and
    // the "." is gone, so "some/./where" ends as "some/where".
    const std::string absolute = f.Dir / "some/where";
    RunDialogScript(
        dialog,
        [&] {
          c.Image->Browse();
          c.Target->setText(QString::fromStdString(typed.string()));
          c.Ok->click();
        },
        [&] { return dialog.ExecuteNew(job); });
    QVERIFY(job);
    QCOMPARE(job->TargetFolder, absolute + "/");
    // The question already shows the absolute path, so the path is resolved before the user is
    // asked about it.
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + absolute + "\" does not exists, create ?"});
  }

  void cancelGivesNoJob() {
    TFixture f;
    TScriptedDialogs dialogs;
    dialogs.answers << QString::fromStdString(f.Image);
    // Starts with a job on purpose: with a null pointer the test could not tell whether Cancel
    // resets it.
    std::unique_ptr<TxISO> job = std::make_unique<TxISO>();
    TfISOSelect dialog(f.Paths);
    TControls c(dialog);
    const TDialogRun run = RunDialogScript(
        dialog,
        [&] {
          c.Image->Browse();
          c.Cancel->click();
        },
        [&] { return dialog.ExecuteNew(job); });
    QCOMPARE(run.Result, 2);
    QVERIFY(!run.LeftOpen);
    QVERIFY(!job);
    // The plain function gives the same.
    TScriptedMessageBox boxes;
    // Has to be queued before the call below, which does not return until its dialog closes. The
    // timer fires inside that dialog's event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
      if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->reject();
    });
    QCOMPARE(SelectExtractJob(f.Paths, job), 2);
  }

  void editChangesOnlyTheTarget() {
    TFixture f;
    TScriptedMessageBox boxes;
    TxISO job;
    job.Open(f.Image);
    // The old target is never created on disk. It only has to come back unchanged after Cancel.
    job.SetTarget(f.Dir / "old/");
    const std::string next = f.Dir / "next";
    // The new target must exist and be empty, or Ok would show a box and the check for no boxes at
    // the end would fail.
    fs::create_directories(next);
    // Cancel keeps the old target.
    {
      // The inner block destroys this dialog before the second one edits the same job.
      TfISOSelect dialog(f.Paths);
      TControls c(dialog);
      RunDialogScript(
          dialog,
          [&] {
            // In edit mode the image is shown but cannot be changed.
            QVERIFY(!c.Image->isEnabled());
            QCOMPARE(c.Image->text().toStdString(), f.Image);
            QCOMPARE(c.Target->text().toStdString(), f.Dir / "old/");
            c.Target->setText(QString::fromStdString(next));
            c.Cancel->click();
          },
          [&] { return dialog.ExecuteEdit(job); });
      QCOMPARE(job.TargetFolder, f.Dir / "old/");
    }
    // The image checks do not run in edit mode: a job whose image has gone is still edited.
    fs::remove(f.Image);
    TfISOSelect dialog(f.Paths);
    TControls c(dialog);
    const TDialogRun run = RunDialogScript(
        dialog,
        [&] {
          c.Target->setText(QString::fromStdString(next));
          c.Ok->click();
        },
        [&] { return dialog.ExecuteEdit(job); });
    QCOMPARE(run.Result, 1);
    // The job is changed in place and gets its trailing slash, as a new job does.
    QCOMPARE(job.TargetFolder, next + "/");
    QVERIFY(boxes.Boxes().empty());
  }

  void zevroIniGivesTheDefaults() {
    TFixture f;
    fs::create_directories(f.Paths.ProgramDir());
    // Written before the dialog is made, because the tick is checked straight after construction.
    // SubDir=0 clears it, and Defpath is where the folder dialog starts.
    WriteWholeFile(f.Paths.LegacyIni(), "[ISOExtract]\r\nDefpath=/games/extracted\r\nSubDir=0\r\n");
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    dialogs.answers << QString::fromStdString(f.Image) << QString::fromStdString(f.Empty);
    std::unique_ptr<TxISO> job;
    TfISOSelect dialog(f.Paths);
    TControls c(dialog);
    QVERIFY(!c.SubFolder->isChecked());
    RunDialogScript(
        dialog,
        [&] {
          c.Image->Browse();
          // Text already in the field must not decide where the folder dialog starts; the last
          // check expects the folder from the ini file.
          c.Target->setText(QStringLiteral("/typed/elsewhere"));
          c.Target->Button()->click();
          // Unticked: the chosen folder as it is.
          QCOMPARE(c.Target->text().toStdString(), f.Empty);
        },
        [&] { return dialog.ExecuteNew(job); });
    QCOMPARE(dialogs.asked.last(), QStringLiteral("folder at /games/extracted"));
  }
};

// The test class is declared in a .cpp file, so its moc output has to be included below it;
// without that the code behind Q_OBJECT would be missing at link time.
ZT_QTEST(TfISOSelectTest)

#include "fISOSelect_test.moc"
