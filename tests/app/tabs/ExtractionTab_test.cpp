// The extraction tab: its rows mirror the queue, each row holds its job; the buttons, their enabling
// and their questions; images dropped from the file manager.
#include "support/FakeVolumes.h"
#include "support/FileDrop.h"
#include "support/GameImages.h"
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/SettingsGuard.h"
#include "support/TempDir.h"

#include "app/dialogs/fISOSelect.h"
#include "app/progress/ProgressWindow.h"
#include "app/tabs/ExtractionTab.h"
#include "app/tabs/JobListPopup.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PathEdit.h"
#include "core/uISOExtract.h"
#include "platform/AppPaths.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A tab over its own queue, wired as the window wires it; folders on Volumes may be made small.
struct TRig {
  // The order of the members matters: Jobs takes the address of Volumes, and Tab is constructed
  // from Jobs, Paths, Popup and SaveJob. Each is built after what it needs and destroyed before
  // it.
  TTempDir Dir{"extract-tab"};
  AppPaths Paths = AppPaths::ForTest(Dir / "program");
  TFakeVolumes Volumes;
  TxISOHolder Jobs{&Volumes};
  TJobListPopup Popup;
  QAction SaveJob{nullptr};
  TExtractionTab Tab{Jobs, Paths, Popup, &SaveJob};
  TRig() { Tab.WireModel(); }

  // An image of a game folder titled Title, named File below the scratch folder.
  std::string Image(const std::string& file, const std::u16string& title) {
    // The source folder is named after the image file, as in a.iso-src, so several images in one
    // test do not share a source.
    const std::string folder = Dir / (file + "-src");
    return BuildImageOf(MakeGameFolder(folder, title, 1000), Dir / file);
  }
  // The row's own text(0) stays empty here; Cell 0 is the image, 1 the target folder, 2 the size
  // and 3 the status.
  QString Cell(int row, int sub) const { return TListView::SubItem(Tab.lvISOExtract->Row(row), sub); }
};

// Plays the extraction dialog: the target field gets Target, then Ok.
void OkWithTarget(const std::string& target) {
  // The target is captured by value because the dialog opens only after this function has
  // returned; a reference to the parameter could dangle by then.
  WhenModal<TfISOSelect>([target](TfISOSelect& d) {
    d.findChild<TPathEdit*>(QStringLiteral("deTargetDirSelect"))->setText(QString::fromStdString(target));
    d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    if (d.isVisible()) d.reject();  // a refused Ok leaves it open
  });
}

}  // namespace

// Each slot works on a TRig of its own, with real small images built in a scratch folder. Message
// boxes and dialogs are scripted ahead of the action that opens them, and the checks compare three
// things: the queue, the row and the boxes shown.
class TExtractionTabTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this once before the first test. The delay is a static value, so it holds for
  // every progress window opened afterwards in this run.
  void initTestCase() { TProgressWindow::DefaultStartDelayMs = 0; }

  void rowsMirrorTheQueue() {
    TRig r;
    TScriptedMessageBox boxes;
    TExtractionTab& tab = r.Tab;
    QVERIFY(!tab.btnExStart->isEnabled());
    QVERIFY(!r.SaveJob.isEnabled());
    std::string image = r.Image("game.iso", u"Game");
    std::string target = r.Dir / "out/";

    // Added to the queue and not through the tab, so the row, its selection and the labels below
    // all come from the wiring.
    r.Jobs.AddImage(image, target);
    QCOMPARE(tab.lvISOExtract->Count(), 1);
    QTreeWidgetItem* row = tab.lvISOExtract->Row(0);
    QCOMPARE(row->text(0), QString());
    QCOMPARE(r.Cell(0, 0), QString::fromStdString(image));
    QCOMPARE(r.Cell(0, 1), QString::fromStdString(target));
    QCOMPARE(r.Cell(0, 2), QStringLiteral("0.08 MB"));
    QCOMPARE(r.Cell(0, 3), QStringLiteral("Waiting"));
    QCOMPARE(TListView::JobOf<TxISO>(row), r.Jobs.GetJob(0));
    // The new row is selected on its own; the title shown below belongs to the selected row.
    QVERIFY(row->isSelected());
    QCOMPARE(tab.lExTotalISOsShow->text(), QStringLiteral("1"));
    QCOMPARE(tab.lExXBETitleShow->text(), QStringLiteral("Game"));
    QCOMPARE(tab.lExTotalFilesShow->text(), QStringLiteral("7"));
    QCOMPARE(tab.lExFoldersShow->text(), QStringLiteral("2"));
    r.Jobs.GetJob(0)->SetStatus("Active");
    QCOMPARE(r.Cell(0, 3), QStringLiteral("Active"));
    r.Jobs.RemoveByImage(image);
    // As the Remove command does after the model's removal.
    tab.lvISOExtractSelectItem();
    QCOMPARE(tab.lvISOExtract->Count(), 0);
    QCOMPARE(tab.lExTotalISOsShow->text(), QStringLiteral("0"));
    QCOMPARE(tab.lExTotalSizeShow->text(), QStringLiteral("0.00 MB"));
    QVERIFY(tab.lExXBETitleShow->text().isEmpty());
    QVERIFY(boxes.Boxes().empty());
  }

  void eachRowFollowsItsOwnJob() {
    TRig r;
    std::string first = r.Image("first.iso", u"First"), second = r.Image("second.iso", u"Second");
    r.Jobs.AddImage(first, r.Dir / "a/");
    r.Jobs.AddImage(second, r.Dir / "b/");
    // Taken before the deletion, since the job moves from index 1 to 0 while the pointer goes on
    // naming the same job.
    TxISO* secondJob = r.Jobs.GetJob(1);
    // The first job goes; the row left is the second's and still takes its status.
    r.Jobs.Delete(0);
    QCOMPARE(r.Tab.lvISOExtract->Count(), 1);
    // A row tied to a position instead of a job would now stand for the wrong one.
    QCOMPARE(TListView::JobOf<TxISO>(r.Tab.lvISOExtract->Row(0)), secondJob);
    secondJob->SetStatus("Finished");
    QCOMPARE(r.Cell(0, 3), QStringLiteral("Finished"));
  }

  void buttonsFollowTheRowsAndTheSelection() {
    TRig r;
    TExtractionTab& tab = r.Tab;
    struct State {
      bool add, edit, remove, start;
    };
    // Reads the buttons afresh at each call, so every check sees the state after the latest step.
    auto state = [&] {
      return State{tab.btnExAddISO->isEnabled(), tab.btnExEditISO->isEnabled(), tab.btnExRemove->isEnabled(),
                   tab.btnExStart->isEnabled()};
    };
    auto check = [&](State want, const char* when) {
      State s = state();
      QVERIFY2(s.add == want.add && s.edit == want.edit && s.remove == want.remove && s.start == want.start,
               when);
      // The Save Job item follows Start.
      QVERIFY2(r.SaveJob.isEnabled() == want.start, when);
    };
    check({true, false, false, false}, "empty");
    r.Jobs.AddImage(r.Image("a.iso", u"A"), r.Dir / "a/");
    r.Jobs.AddImage(r.Image("b.iso", u"B"), r.Dir / "b/");
    check({true, true, true, true}, "the added row selected");
    tab.lvISOExtract->clearSelection();
    check({true, false, false, true}, "rows, none selected");
    // With nothing selected the title is cleared too, not left at that of the last selected row.
    QVERIFY(tab.lExXBETitleShow->text().isEmpty());
    tab.lvISOExtract->SelectRow(tab.lvISOExtract->Row(0), true);
    check({true, true, true, true}, "a row selected");
    // Image b was added last and was the one selected before, so A shows that the label follows
    // the selection.
    QCOMPARE(tab.lExXBETitleShow->text(), QStringLiteral("A"));
  }

  void addTakesTheDialogsJobAndTheQueueMayRefuseIt() {
    TRig r;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes({idYes, idYes});
    std::string image = r.Image("Great Game.iso", u"Great Game: Part 2!");
    fs::create_directories(r.Dir / "out");
    for (int pass = 0; pass < 2; ++pass) {
      // Each pass uses up two answers, the image and then the target, in the order of the clicks
      // below; they are therefore supplied again for the second pass.
      dialogs.answers << QString::fromStdString(image) << QString::fromStdString(r.Dir / "out");
      WhenModal<TfISOSelect>([](TfISOSelect& d) {
        d.findChild<TPathEdit*>(QStringLiteral("feISOSelect"))->Button()->click();
        d.findChild<TPathEdit*>(QStringLiteral("deTargetDirSelect"))->Button()->click();
        d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        if (d.isVisible()) d.reject();  // a refused Ok leaves it open
      });
      r.Tab.btnExAddISO->click();
    }
    // The second time the queue refuses the image: one row, and the refusal shown.
    QCOMPARE(r.Tab.lvISOExtract->Count(), 1);
    // Only out was picked. The dialog adds a folder named after the title, without the characters
    // a file name should not have: "Great Game: Part 2!" becomes "Great Game Part 2".
    QCOMPARE(r.Cell(0, 1), QString::fromStdString(r.Dir / "out/Great Game Part 2/"));
    QCOMPARE(r.Cell(0, 3), QStringLiteral("Waiting"));
    // Only the last box is looked at, as other questions may come before the refusal.
    QCOMPARE(boxes.Texts().back(), "\"" + image + "\" is allready selected!");
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    // A cancelled dialog adds nothing.
    WhenModal<TfISOSelect>([](TfISOSelect& d) { d.reject(); });
    r.Tab.btnExAddISO->click();
    QCOMPARE(r.Jobs.Count(), 1);
  }

  void editRefusesAnotherJobsTargetAndAFullVolume() {
    // Config outlives this test and the loop below writes Config.RemoveISO, hence a guard that
    // spans the whole test.
    TSettingsGuard settings;
    TRig r;
    // Each refusal's error box takes an answer too.
    TScriptedMessageBox boxes({idYes, idOK, idYes, idOK, idYes});
    r.Jobs.AddImage(r.Image("a.iso", u"A"), r.Dir / "out/a/");
    r.Jobs.AddImage(r.Image("b.iso", u"B"), r.Dir / "out/b/");
    // The volume is given 1024 bytes, far less than an extracted game of this size needs; a like
    // image shows as 0.08 MB in the first test.
    r.Volumes.Volumes[r.Dir / "small"] = {1024, "ext4"};
    // What row and job must still show after a refusal.
    const QString oldTarget = QString::fromStdString(r.Dir / "out/b/");
    struct Case {
      std::string target;
      bool removeIso;
      std::string message;  // empty: accepted
    };
    // The order counts: the two refused cases leave the target at out/b/, which oldTarget relies
    // on. The accepted one changes it and so has to be last. The second and third differ only in
    // removeIso, so that setting alone decides between refusal and acceptance.
    const Case cases[] = {
        // Another job's target, in other letter case (F14).
        {r.Dir / "out/A", false, "\"" + r.Dir / "out/a/" + "\" is allready selected!"},
        {r.Dir / "small/b", false, "There is not enough free space on disk"},
        // Images removed after extraction need no room.
        {r.Dir / "small/b", true, ""},
    };
    for (const Case& c : cases) {
      Config.RemoveISO = c.removeIso;
      // Forgets the boxes of the previous case, so that the texts below belong to this one. The
      // scripted answers serve all three cases: Yes and OK for each refusal, then Yes for the
      // accepted target.
      boxes.Clear();
      // Edit works on the selected row; row 1 is the job whose target is to change.
      r.Tab.lvISOExtract->SelectRow(r.Tab.lvISOExtract->Row(1), true);
      OkWithTarget(c.target);
      r.Tab.btnExEditISO->click();
      // An accepted target is stored with a closing slash: small/b becomes small/b/.
      const QString shown = c.message.empty() ? QString::fromStdString(c.target + "/") : oldTarget;
      QCOMPARE(r.Cell(1, 1), shown);
      // The job is checked besides the row, so a refusal may not change one and leave the other.
      QCOMPARE(QString::fromStdString(r.Jobs.GetJob(1)->TargetFolder), shown);
      if (c.message.empty()) {
        // The full list is compared: the question about the new folder is the only box, with no
        // word about free space.
        QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + c.target + "\" does not exists, create ?"});
      } else {
        QCOMPARE(boxes.Texts().back(), c.message);
        QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      }
    }
  }

  void removeAsksFirst() {
    TRig r;
    std::string image = r.Image("game.iso", u"Game");
    r.Jobs.AddImage(image, r.Dir / "out/");
    // The No pass must leave the job and its selected row in place, or the second click would have
    // nothing to remove.
    for (int answer : {idNo, idYes}) {
      TScriptedMessageBox boxes({answer});
      r.Tab.btnExRemove->click();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + image + "\" \rRemove?"});
      QCOMPARE(boxes.Last().kind, TMsgKind::Confirmation);
      // Both buttons must be offered and no others, as the mask is compared whole.
      QCOMPARE(boxes.Last().buttons, unsigned(mbYes | mbNo));
      QCOMPARE(r.Jobs.Count(), answer == idYes ? 0 : 1);
    }
    QCOMPARE(r.Tab.lvISOExtract->Count(), 0);
    QVERIFY(!r.Tab.btnExRemove->isEnabled());
    QVERIFY(!r.Tab.btnExStart->isEnabled());
  }

  void startRunsTheQueue() {
    TRig r;
    TScriptedMessageBox boxes;
    std::string image = r.Image("game.iso", u"Game");
    r.Jobs.AddImage(image, r.Dir / "out/");
    r.Tab.btnExStart->click();
    // Checked straight after the click, so the click may return only when the queue has run to its
    // end.
    QCOMPARE(r.Cell(0, 3), QStringLiteral("Finished"));
    // The file lies directly in out/: a target given to the queue is used as it is, with no folder
    // for the title added.
    QVERIFY(fs::is_regular_file(r.Dir / "out/default.xbe"));
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"ISO Extraction Finished"});
  }

  void droppedImagesAreQueued() {
    TRig r;
    TScriptedMessageBox boxes;
    const std::string folder = r.Dir / "Spiele für Kinder";
    fs::create_directories(folder);
    // The names are chosen to be awkward in a dropped URI: spaces, letters outside ASCII and a #,
    // which starts a fragment unless it is encoded. The capital .ISO must be recognised as well.
    std::string image = BuildImageOf(MakeGameFolder(r.Dir / "src1", u"Zoë's Quest: Ünter", 1000),
                                     folder + "/Zoë #1 Quest.ISO");
    std::string raw = BuildImageOf(MakeGameFolder(r.Dir / "src2", u"Second", 1000), folder + "/Nº 2 (1).iso");
    // 70000 zero bytes: only the name makes this look like an image, so the content has to be read
    // to tell.
    std::string broken = r.Dir.Write("Spiele für Kinder/kaputt.iso", std::string(70000, '\0'));
    fs::create_directories(folder + "/looks like.iso");
    // A genuine executable, copied out of its game folder under another name.
    std::string xbe = folder + "/src-default.xbe";
    fs::copy_file(r.Dir / "src1/default.xbe", xbe);

    QVERIFY(
        DropOn(*r.Tab.lvISOExtract,
               QStringList{QString::fromStdString(folder), QString::fromStdString(image),
                           QString::fromStdString(broken), QString::fromStdString(folder + "/looks like.iso"),
                           QString::fromStdString(xbe)}));
    // Only the image is queued, into a folder named after its title beside it; folders (one named
    // like an image too) and other files are passed over, a file that is no image is named.
    QCOMPARE(r.Tab.lvISOExtract->Count(), 1);
    QCOMPARE(r.Cell(0, 0), QString::fromStdString(image));
    // The colon of the title is dropped. Unlike a target taken from the dialog, this one has no
    // closing slash.
    QCOMPARE(r.Cell(0, 1), QString::fromStdString(folder + "/Zoë's Quest Ünter"));
    // One box for the whole drop: the broken image is named, while the folders and the executable
    // are skipped without a message.
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + broken + "\" does not seem like a XISO-File"});
    QCOMPARE(boxes.Last().kind, TMsgKind::Warning);
    // A file manager that sends the path's bytes as they are.
    QVERIFY(DropOn(*r.Tab.lvISOExtract, UriList({QString::fromStdString(raw)}, TUriForm::Raw)));
    // The second drop adds to the queue, so its image is found in row 1.
    QCOMPARE(r.Cell(1, 0), QString::fromStdString(raw));
    r.Jobs.GetJob(0)->SetStatus("Finished");
    SaveScreenshot(r.Tab, QStringLiteral("tab-extraction-filled"), QSize(700, 360));
  }

  void aRefusedDropStopsTheRestAndLongPathsStayWhole() {
    TRig r;
    TScriptedMessageBox boxes;
    // A path of more than 2047 characters, as deep folders give.
    std::string deep = r.Dir.Path();
    while (deep.size() < 2100) deep += "/" + std::string(200, 'd');
    // Each round adds a slash and 200 letters, 201 characters, until the length reaches 2100. A
    // single name stays below the 255 bytes that common file systems allow; only the whole path is
    // long.
    fs::create_directories(deep);
    std::string image = BuildImageOf(MakeGameFolder(r.Dir / "src", u"Deep", 1000), deep + "/deep.iso");
    std::string other = r.Image("other.iso", u"Other");
    const QString i = QString::fromStdString(image), o = QString::fromStdString(other);
    // The same image twice and then another: the first is queued, the second is refused as a
    // duplicate, and that ends the drop before the third, so one job remains.
    QVERIFY(DropOn(*r.Tab.lvISOExtract, QStringList{i, i, o}));
    QCOMPARE(r.Jobs.Count(), 1);
    QCOMPARE(r.Cell(0, 0), i);
    // The target is built from the long path as well and must keep all of it.
    QCOMPARE(r.Cell(0, 1), QString::fromStdString(deep + "/Deep"));
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + image + "\" is allready selected!"});
  }

  void clearJobListAsksAndEmptiesTheQueue() {
    TRig r;
    r.Jobs.AddImage(r.Image("a.iso", u"A"), r.Dir / "a/");
    r.Jobs.AddImage(r.Image("b.iso", u"B"), r.Dir / "b/");
    // One queue serves both passes: No has to leave both jobs, and Yes then removes them together
    // after a single question.
    for (int answer : {idNo, idYes}) {
      TScriptedMessageBox boxes({answer});
      r.Tab.ClearJobList();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"ISO Extraction\rRemove All ?"});
      QCOMPARE(r.Jobs.Count(), answer == idYes ? 0 : 2);
    }
    QCOMPARE(r.Tab.lvISOExtract->Count(), 0);
    QCOMPARE(r.Tab.lExTotalSizeShow->text(), QStringLiteral("0.00 MB"));
    QVERIFY(!r.Tab.btnExStart->isEnabled());
    // Save Job must go off together with Start once there is nothing left to save.
    QVERIFY(!r.SaveJob.isEnabled());
  }
};

ZT_QTEST(TExtractionTabTest)

#include "ExtractionTab_test.moc"
