// The creation job dialog: the name proposed from a game folder's title, every check of Ok in its
// order, the names handed back, edit mode, and the console source.
#include "support/ConsoleStandIn.h"
#include "support/DialogScript.h"
#include "support/FtpSettingsScope.h"
#include "support/GameImages.h"
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"
#include "support/XbeFixture.h"

#include "app/dialogs/fFolderSelect.h"
#include "app/dialogs/fXBoxFolderSelect.h"
#include "app/widgets/PathEdit.h"
#include "core/uConfig.h"
#include "platform/AppPaths.h"

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The dialog's widgets, looked up once by object name. The dialog owns them, so the pointers hold
// for as long as it lives, and a renamed widget gives a null pointer here.
struct TControls {
  TPathEdit* Local;
  TPathEdit* Console;
  TPathEdit* Target;
  QLineEdit* Name;
  QPushButton* Ok;
  QPushButton* Cancel;
  QWidget* LocalPanel;
  QWidget* ConsolePanel;
  explicit TControls(QDialog& d)
      : Local(d.findChild<TPathEdit*>(QStringLiteral("deSelectSoureDir"))),
        Console(d.findChild<TPathEdit*>(QStringLiteral("cbSelectionSourceDir"))),
        Target(d.findChild<TPathEdit*>(QStringLiteral("deSelectTargetDir"))),
        Name(d.findChild<QLineEdit*>(QStringLiteral("eISOFileName"))),
        Ok(d.findChild<QPushButton*>(QStringLiteral("btnOk"))),
        Cancel(d.findChild<QPushButton*>(QStringLiteral("btnCancel"))),
        LocalPanel(d.findChild<QWidget*>(QStringLiteral("pSelectLocal"))),
        ConsolePanel(d.findChild<QWidget*>(QStringLiteral("pSelectFTP"))) {}
};

// The values the dialog hands back.
struct TValues {
  std::string Source, Target, FileName;
};

// A program folder without zevro.ini, a game folder, a folder for images, and the dialog.
struct TFixture {
  // The order of the members matters. The paths and folders are derived from Dir, the dialog needs
  // Paths, and C needs the finished dialog; destruction runs backwards, so the dialog is gone
  // before its folder is.
  TTempDir Dir{"create-dialog"};
  AppPaths Paths = AppPaths::ForTest(Dir / "program");
  std::string Game = MakeGameFolder(Dir / "game", u"Halo: Combat Evolved");
  std::string Images = Dir / "images";
  TValues V;
  TfFolderSelect Dialog{Paths};
  TControls C{Dialog};
  // Images has to exist because Ok asks about a missing target folder, which would put an extra
  // box into most tests.
  TFixture() { fs::create_directories(Images); }

  // Runs the dialog for a local or a console source with the script inside it; V gets the values.
  TDialogRun Local(const std::function<void()>& script, bool editMode = false) {
    // V goes in by reference and works both ways: what a test puts there beforehand fills the
    // fields, and the dialog writes its answers back into it.
    return RunDialogScript(Dialog, script,
                           [&] { return Dialog.ExecuteLocal(editMode, V.Source, V.Target, V.FileName); });
  }
  TDialogRun Console(const std::function<void()>& script) {
    return RunDialogScript(Dialog, script,
                           [&] { return Dialog.ExecuteFTP(false, V.Source, V.Target, V.FileName); });
  }
};

}  // namespace

// Each test builds a fixture, scripts the file pickers and message boxes, and runs the dialog with
// a script inside it. The results are then read from the fixture's V and from the recorded boxes.
// The scripted helpers must exist before the run, since the dialog asks them while the script is
// going.
class TfFolderSelectTest : public QObject {
  Q_OBJECT
 private slots:
  void aLocalSourceProposesItsTitle() {
    TFixture f;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    // Answers are used up in order: the first goes to the source button, the second to the target
    // button.
    dialogs.answers << QString::fromStdString(f.Game) << QString::fromStdString(f.Images);
    auto& c = f.C;
    const TDialogRun run = f.Local([&] {
      QVERIFY(c.ConsolePanel->isHidden() && !c.LocalPanel->isHidden());
      // A local source cannot be typed, so the title is read whenever a folder is picked.
      QVERIFY(c.Local->Edit()->isReadOnly());
      c.Local->Button()->click();
      // The title as it stands: Ok refuses its ":" and the user edits it.
      QCOMPARE(c.Name->text(), QStringLiteral("Halo: Combat Evolved.iso"));
      c.Target->Button()->click();
      SaveScreenshot(f.Dialog, QStringLiteral("dialog-creation-job-local"));
      c.Ok->click();
      // The ":" from the title is refused and the dialog stays open, which allows the correction
      // and the second Ok below.
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"Invalid characters in filename"});
      c.Name->setText(QStringLiteral("Halo!"));
      c.Ok->click();
    });
    QCOMPARE(run.Result, 1);
    QCOMPARE(f.V.Source, f.Game);
    QCOMPARE(f.V.Target, f.Images);
    // "Halo!" was typed without an extension; ".iso" is added on the way out.
    QCOMPARE(f.V.FileName, std::string("Halo!.iso"));
    // The target picker got no start folder, as the target field was still empty.
    QCOMPARE(dialogs.asked.last(), QStringLiteral("folder at "));
  }

  void aFolderWithoutItsExecutableKeepsTheName() {
    TFixture f;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    fs::create_directories(f.Dir / "bare");
    // Spelt as other systems spell it, the executable is still the game's.
    fs::rename(f.Game + "/default.xbe", f.Game + "/Default.XBE");
    // The folder without an executable is picked first and the real game second, to match the two
    // Browse calls in the script.
    dialogs.answers << QString::fromStdString(f.Dir / "bare") << QString::fromStdString(f.Game);
    auto& c = f.C;
    f.Local([&] {
      c.Name->setText(QStringLiteral("kept.iso"));
      c.Local->Browse();
      QCOMPARE(c.Name->text(), QStringLiteral("kept.iso"));
      // The missing executable is reported as soon as the folder is picked, without waiting for
      // Ok, and the name typed before stays.
      QCOMPARE(boxes.Texts().size(), size_t(1));
      QVERIFY(boxes.Last().text.find("/bare/default.xbe") != std::string::npos);
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      // The second pick finds "Default.XBE" despite its spelling and replaces "kept.iso" by the
      // title.
      c.Local->Browse();
      QCOMPARE(c.Name->text(), QStringLiteral("Halo: Combat Evolved.iso"));
      c.Cancel->click();
    });
  }

  // Runs one dialog per row and compares its boxes, its result and whether it stayed open.
  void okChecksInOrder() {
    struct Case {
      const char* what;
      const char* source;  // below the test folder; "" for none
      const char* target;  // below the test folder; "" for none
      const char* name;
      std::function<void(TFixture&)> setup;
      std::vector<int> answers;
      std::vector<std::string> boxes;  // "@" stands for the test folder
      int result;                      // 0: the dialog stays open
    };
    const auto noXbe = [](TFixture& f) { fs::remove(f.Game + "/default.xbe"); };
    // The rows type "game" and not "game.iso", so the question about overwriting proves that the
    // extension is added before the file is looked up.
    const auto oldImage = [](TFixture& f) { f.Dir.Write("images/game.iso", "old"); };
    const std::string create = "\"@/new\" does not exists, create ?";
    // The rows follow the order of the checks: each one fills in what the earlier checks need and
    // fails at the next. "a/b" is the special one, because its parent "a" is missing too: the
    // folder is not made even after a Yes, so creation covers one level.
    std::vector<Case> cases = {
        {"no source", "", "images", "game", {}, {}, {"Select source folder"}, 0},
        {"source gone", "gone", "images", "game", {}, {}, {"Source Folder\"@/gone\" does not exists!"}, 0},
        {"no default.xbe", "game", "images", "game", noXbe, {}, {"\"Default.xbe\" does not exists!"}, 0},
        {"no target", "game", "", "game", {}, {}, {"Select target folder!"}, 0},
        {"missing target, No", "game", "new", "game", {}, {idNo}, {create}, 0},
        {"missing target, Yes: made", "game", "new", "game", {}, {idYes}, {create}, 1},
        {"two levels missing",
         "game",
         "a/b",
         "game",
         {},
         {idYes},
         {"\"@/a/b\" does not exists, create ?", "\"@/a/b\" can not be created!"},
         0},
        {"no name", "game", "images", "", {}, {}, {"Select a filename"}, 0},
        {"image there, No",
         "game",
         "images",
         "game",
         oldImage,
         {idNo},
         {"\"game.iso\" allready exists overwrite ?"},
         0},
        {"image there, Yes",
         "game",
         "images",
         "game",
         oldImage,
         {idYes},
         {"\"game.iso\" allready exists overwrite ?"},
         1},
        {"a \"!\" in the name", "game", "images", "game!", {}, {}, {}, 1},
    };
    // Every character a Windows file name cannot hold is refused.
    for (const char* name : {"a\\b", "a/b", "a*b", "a?b", "a|b", "a:b", "a<b", "a>b", "a\"b"})
      cases.push_back({name, "game", "images", name, {}, {}, {"Invalid characters in filename"}, 0});
    for (const Case& c : cases) {
      // A fresh fixture for each row, since the setups and a Yes to creating a folder change the
      // disk.
      TFixture f;
      if (c.setup) c.setup(f);
      TScriptedMessageBox boxes({c.answers.begin(), c.answers.end()});
      // An empty entry must give an empty field; joined to the test folder it would name that
      // folder instead.
      const auto below = [&](const char* rel) { return QString::fromStdString(*rel ? f.Dir / rel : ""); };
      auto& controls = f.C;
      const TDialogRun run = f.Local([&] {
        controls.Local->setText(below(c.source));
        controls.Target->setText(below(c.target));
        controls.Name->setText(QString::fromUtf8(c.name));
        controls.Ok->click();
      });
      std::vector<std::string> expected;
      for (std::string text : c.boxes) {
        // The search goes on behind the inserted path, so an "@" within the path itself is not
        // replaced again, which could otherwise loop without end.
        for (size_t at = text.find('@'); at != std::string::npos;
             at = text.find('@', at + f.Dir.Path().size()))
          text.replace(at, 1, f.Dir.Path());
        expected.push_back(text);
      }
      // For a row that expects 0 the script ends with the dialog still up; the run then reports
      // LeftOpen and the cancel result 2, so 0 is compared as 2.
      QVERIFY2(run.Result == (c.result ? c.result : 2), c.what);
      QVERIFY2(run.LeftOpen == (c.result == 0), c.what);
      QVERIFY2(boxes.Texts() == expected, c.what);
    }
  }

  // Whatever follows the last dot is taken for an extension and replaced, so "Game 1.5" loses its
  // ".5" and becomes "Game 1.iso".
  void namesComeBackWithTheImageExtension() {
    const std::pair<const char*, const char*> cases[] = {
        {"game.bin", "game.iso"}, {"noext", "noext.iso"}, {"Game 1.5", "Game 1.iso"}, {"a.iso", "a.iso"}};
    for (const auto& [typed, back] : cases) {
      TFixture f;
      TScriptedMessageBox boxes;
      auto& c = f.C;
      // Written back whatever the result: here a cancel.
      f.Local([&] {
        c.Local->setText(QString::fromStdString(f.Game));
        // This folder need not exist, because Cancel runs none of the checks.
        c.Target->setText(QStringLiteral("/somewhere"));
        c.Name->setText(QString::fromUtf8(typed));
        c.Cancel->click();
      });
      QCOMPARE(f.V.FileName, std::string(back));
      QCOMPARE(f.V.Source, f.Game);
      QCOMPARE(f.V.Target, std::string("/somewhere"));
    }
  }

  void editModeLocksTheSourceButChecksIt() {
    TFixture f;
    TScriptedMessageBox boxes;
    // These are the values of the job being edited; they have to be in place before the run, which
    // shows them in the fields.
    f.V = TValues{f.Game, f.Images + "/", "game.iso"};
    // The folder stays and just the executable goes, so the refusal comes from that check and not
    // from a missing source.
    fs::remove(f.Game + "/default.xbe");
    auto& c = f.C;
    const TDialogRun run = f.Local(
        [&] {
          QVERIFY(!c.Local->isEnabled());
          QCOMPARE(c.Local->text().toStdString(), f.Game);
          QCOMPARE(c.Name->text(), QStringLiteral("game.iso"));
          c.Ok->click();
        },
        true);
    // The source cannot be corrected in this mode, yet Ok still refuses it and keeps the dialog
    // open.
    QVERIFY(run.LeftOpen);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"Default.xbe\" does not exists!"});
  }

  void aTypedTargetIsMadeAbsolute() {
    TFixture f;
    // The Yes answers the question about creating "made-here", which does not exist yet.
    TScriptedMessageBox boxes({idYes});
    auto& c = f.C;
    // Typed relative to the current folder, it names a folder inside the test's own.
    const fs::path typed = fs::path(".") / fs::relative(f.Dir.Path(), fs::current_path()) / "made-here";
    const std::string absolute = f.Dir / "made-here";
    f.Local([&] {
      c.Local->setText(QString::fromStdString(f.Game));
      c.Target->setText(QString::fromStdString(typed.string()));
      c.Name->setText(QStringLiteral("x"));
      c.Ok->click();
    });
    // The typed path starts with "./" and may climb through ".."; both are resolved in the value
    // handed back.
    QCOMPARE(f.V.Target, absolute);
    QVERIFY(fs::is_directory(absolute));
  }

  void aConsoleSourceIsOnlyCheckedForBlank() {
    TFixture f;
    TScriptedMessageBox boxes;
    auto& c = f.C;
    const TDialogRun run = f.Console([&] {
      QVERIFY(c.LocalPanel->isHidden() && !c.ConsolePanel->isHidden());
      // Unlike the local field, this one can be typed into.
      QVERIFY(!c.Console->Edit()->isReadOnly());
      c.Target->setText(QString::fromStdString(f.Images));
      c.Name->setText(QStringLiteral("Some Game.iso"));
      c.Ok->click();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"Select source folder"});
      // No such folder exists on this machine and no server runs in this test, yet Ok accepts the
      // path: neither the folder nor its default.xbe is looked for.
      c.Console->setText(QStringLiteral("/E/games/Some Game/"));
      SaveScreenshot(f.Dialog, QStringLiteral("dialog-creation-job-console"));
      c.Ok->click();
    });
    QCOMPARE(run.Result, 1);
    // The closing "/" is kept just as it was typed.
    QCOMPARE(f.V.Source, std::string("/E/games/Some Game/"));
    QCOMPARE(f.V.FileName, std::string("Some Game.iso"));
  }

  void theConsoleBrowserGivesTheFolderAndItsName() {
    TFixture f;
    TScriptedMessageBox boxes;
    TTempDir root("console");
    fs::create_directories(root / "E/games/Some Game");
    TConsoleStandIn server(root.Path());
    TFtpSettingsScope ftp(server.Port(), "xbox", "xbox");
    // Names the game folder itself, so Ok in the browser returns it without any navigation.
    Config.FTP.DefaultXboxDir = "/E/games/Some Game/";
    auto& c = f.C;
    // Arms the answer for the next console browser, so it has to be called before the click that
    // opens it. The button name is captured by value because the handler runs after this lambda
    // has returned.
    const auto press = [](const char* button) {
      WhenModal<TfXBoxFolderSelect>(
          [button](TfXBoxFolderSelect& w) { w.findChild<QPushButton*>(QLatin1String(button))->click(); });
    };
    f.Console([&] {
      // A cancelled browser changes nothing.
      c.Name->setText(QStringLiteral("kept.iso"));
      // Cancel is tried first, while the source field is still empty and the name is a typed one,
      // so a change to either would show.
      press("btnCancel");
      c.Console->Button()->click();
      QVERIFY(c.Console->text().isEmpty());
      QCOMPARE(c.Name->text(), QStringLiteral("kept.iso"));
      press("btnOk");
      c.Console->Button()->click();
      // The folder comes back without its closing "/", and its last part, "Some Game", gives the
      // proposed name, replacing "kept.iso".
      QCOMPARE(c.Console->text(), QStringLiteral("/E/games/Some Game"));
      QCOMPARE(c.Name->text(), QStringLiteral("Some Game.iso"));
      c.Cancel->click();
    });
    QVERIFY(boxes.Boxes().empty());
  }
};

ZT_QTEST(TfFolderSelectTest)

#include "fFolderSelect_test.moc"
