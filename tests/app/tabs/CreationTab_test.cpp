// The creation tab: rows mirror the queue, with their pictures and totals; the buttons, their
// enabling and their questions; game folders dropped from the file manager.
#include "support/FileDrop.h"
#include "support/GameImages.h"
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/dialogs/fFolderSelect.h"
#include "app/tabs/CreationTab.h"
#include "app/tabs/JobListPopup.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PathEdit.h"
#include "core/uISOCreate.h"
#include "platform/AppPaths.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A tab over its own queue, wired and started as the window does it.
struct TRig {
  // Members are built in the order declared and destroyed in reverse. Tab is constructed from the
  // queue, paths, pictures, popup and action above it, so it has to stay last: it is built when
  // they exist and goes before they do.
  TTempDir Dir{"create-tab"};
  AppPaths Paths = AppPaths::ForTest(Dir / "program");
  TcISOHolder Jobs;
  TImageList Pictures = MakeImageList2();
  TJobListPopup Popup;
  QAction SaveJob{nullptr};
  TCreationTab Tab{Jobs, Paths, Pictures, Popup, &SaveJob};
  // WireModel comes first, so jobs added later reach the list; the change handler is then run once
  // by hand while the queue is still empty.
  TRig() {
    Tab.WireModel();
    Tab.lvCreateISOChange();
  }
  // Gives back the folder's path, which the tests pass on as a job's source or drop on the list.
  std::string Game(const std::string& name, const std::u16string& title) {
    return MakeGameFolder(Dir / name, title, 1000);
  }
  // Sub counts from the column after the row's own text: text(0) is the source, Cell 0 the target
  // folder, 1 the image name and 3 the status.
  QString Cell(int row, int sub) const { return TListView::SubItem(Tab.lvCreateISO->Row(row), sub); }
};

}  // namespace

// Qt Test runs each private slot as a test. Each builds its own TRig, so no queue or selection
// carries over from one to the next. Answers and dialog actions are set up before the click or
// call that needs them. Q_OBJECT in a .cpp file is why the moc output is included at the end.
class TCreationTabTest : public QObject {
  Q_OBJECT
 private slots:
  void rowsMirrorTheQueue() {
    TRig r;
    TScriptedMessageBox boxes;
    TCreationTab& tab = r.Tab;
    QVERIFY(!tab.btnCrStart->isEnabled());
    // 5000 and 3000 bytes, the second in a subfolder. At 1048576 bytes to the MB the 8000 bytes
    // come to 0.0076, shown as 0.01; the first file alone would round to 0.00.
    r.Dir.Write("game-src/a.bin", std::string(5000, 'a'));
    r.Dir.Write("game-src/sub/b.bin", std::string(3000, 'b'));

    // The job goes straight to the queue and no button is clicked, so the row can only come from
    // the wiring done in TRig.
    r.Jobs.AddJob(r.Dir / "game-src", r.Dir / "images", "game.iso", false);
    QCOMPARE(tab.lvCreateISO->Count(), 1);
    QTreeWidgetItem* row = tab.lvCreateISO->Row(0);
    QCOMPARE(row->text(0), QString::fromStdString(r.Jobs.GetJob(0)->Source));
    QCOMPARE(r.Cell(0, 0), QString::fromStdString(r.Jobs.GetJob(0)->TargetFolder));
    QCOMPARE(r.Cell(0, 1), QStringLiteral("game.iso"));
    // Pointers are compared: the row refers to the queue's own job object, not to a copy.
    QCOMPARE(TListView::JobOf<TcISO>(row), r.Jobs.GetJob(0));
    // A local source shows the folder picture.
    QCOMPARE(row->icon(0).cacheKey(), r.Pictures.Icon(TPicture2::Folder).cacheKey());
    QCOMPARE(tab.lCrTotaltoCreateShow->text(), QStringLiteral("1"));
    QCOMPARE(tab.lCrTotalSizeShow->text(), QStringLiteral("0.01 MB"));
    // The status is set on the job alone; the cell must follow without any refresh by the test.
    r.Jobs.GetJob(0)->SetStatus("Finished");
    QCOMPARE(r.Cell(0, 3), QStringLiteral("Finished"));
    r.Jobs.RemoveBySource(r.Jobs.GetJob(0)->Source);
    QCOMPARE(tab.lvCreateISO->Count(), 0);
    QVERIFY(boxes.Boxes().empty());
  }

  void buttonsFollowTheRowsAndTheSelection() {
    TRig r;
    TCreationTab& tab = r.Tab;
    // The add buttons must be enabled at every step, Edit and Remove share one state, and Start
    // shares its state with the Save Job action. The text in when tells which step failed.
    auto check = [&](bool edit, bool start, const char* when) {
      QVERIFY2(tab.btnCrAddFolder->isEnabled() && tab.btnCrAddFTPFolder->isEnabled(), when);
      QVERIFY2(tab.btnCrEdit->isEnabled() == edit && tab.btnCrRemove->isEnabled() == edit, when);
      QVERIFY2(tab.btnCrStart->isEnabled() == start && r.SaveJob.isEnabled() == start, when);
    };
    check(false, false, "empty");
    // Adding also selects the new row, which is why Edit and Remove are expected enabled before
    // anything is selected by hand.
    r.Jobs.AddJob(r.Game("a", u"A"), r.Dir / "images", "a.iso", false);
    check(true, true, "the added row selected");
    tab.lvCreateISO->clearSelection();
    check(false, true, "rows, none selected");
    tab.lvCreateISO->SelectRow(tab.lvCreateISO->Row(0), false);
    check(true, true, "a row selected");
    r.Jobs.Delete(0);
    check(false, false, "the last row gone");
  }

  void addAndEditGoThroughTheDialog() {
    TRig r;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes({idYes});
    const std::string game = r.Game("Halo CE", u"Halo");
    // The answers are in the order of the two button clicks below, source first and then target.
    dialogs.answers << QString::fromStdString(game) << QString::fromStdString(r.Dir / "images");
    // Set up before the click on Add Folder, because a modal dialog holds that click until it
    // closes.
    WhenModal<TfFolderSelect>([](TfFolderSelect& d) {
      d.findChild<TPathEdit*>(QStringLiteral("deSelectSoureDir"))->Button()->click();
      d.findChild<TPathEdit*>(QStringLiteral("deSelectTargetDir"))->Button()->click();
      d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
      if (d.isVisible()) d.reject();  // a refused Ok leaves it open
    });
    r.Tab.btnCrAddFolder->click();
    QCOMPARE(r.Tab.lvCreateISO->Count(), 1);
    QCOMPARE(r.Tab.lvCreateISO->Row(0)->text(0), QString::fromStdString(game));
    QCOMPARE(r.Cell(0, 0), QString::fromStdString(r.Dir / "images/"));
    // The folder is called Halo CE and the title is Halo, so this name shows that the title is
    // preferred. The target was picked as images and is kept with a closing slash.
    QCOMPARE(r.Cell(0, 1), QStringLiteral("Halo.iso"));
    QVERIFY(!r.Jobs.GetJob(0)->FromFtp);

    // Edit shows the job, its source locked; a new name reaches the job and the row.
    WhenModal<TfFolderSelect>([&](TfFolderSelect& d) {
      QVERIFY(!d.findChild<TPathEdit*>(QStringLiteral("deSelectSoureDir"))->isEnabled());
      QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("eISOFileName"))->text(), QStringLiteral("Halo.iso"));
      // Typed without an extension; the job and the row are expected to get .iso added.
      d.findChild<QLineEdit*>(QStringLiteral("eISOFileName"))->setText(QStringLiteral("Combat Evolved"));
      d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
      if (d.isVisible()) d.reject();  // a refused Ok leaves it open
    });
    r.Tab.btnCrEdit->click();
    QCOMPARE(r.Cell(0, 1), QStringLiteral("Combat Evolved.iso"));
    QCOMPARE(r.Jobs.GetJob(0)->ImageName, std::string("Combat Evolved.iso"));

    // Add Folder FTP opens the dialog for a console folder; cancelled, it adds nothing.
    bool consolePanel = false;
    WhenModal<TfFolderSelect>([&](TfFolderSelect& d) {
      // isVisibleTo asks whether the panel would show along with the dialog, so the answer does
      // not hang on the dialog being on screen already.
      consolePanel = d.findChild<QWidget*>(QStringLiteral("pSelectFTP"))->isVisibleTo(&d) &&
                     !d.findChild<QWidget*>(QStringLiteral("pSelectLocal"))->isVisibleTo(&d);
      d.reject();
    });
    r.Tab.btnCrAddFTPFolder->click();
    // Stays false if the dialog never opened, so this catches that too.
    QVERIFY(consolePanel);
    QCOMPARE(r.Jobs.Count(), size_t(1));
  }

  void removeAsksWithTheSource() {
    TRig r;
    const std::string game = r.Game("game", u"Game");
    r.Jobs.AddJob(game, r.Dir / "images", "game.iso", false);
    // No comes first, so that the job is still there for the Yes. The row needs no selecting, as
    // adding the job did that.
    for (int answer : {idNo, idYes}) {
      TScriptedMessageBox boxes({answer});
      r.Tab.btnCrRemove->click();
      // Comparing the whole list also proves that exactly one question was asked in this pass.
      QCOMPARE(boxes.Texts(), std::vector<std::string>{game + "\rRemove?"});
      QCOMPARE(r.Jobs.Count(), size_t(answer == idYes ? 0 : 1));
    }
    QVERIFY(!r.Tab.btnCrRemove->isEnabled());
    QVERIFY(!r.SaveJob.isEnabled());
  }

  void droppedFoldersAreQueuedUnderTheirTitles() {
    TRig r;
    TScriptedMessageBox boxes;
    const std::string games = r.Dir / "Meine Spiele";
    // One dropped folder, the title in its executable and the image name expected from the two.
    struct Case {
      std::string folder;
      std::u16string title;
      std::string imageName;
    };
    const Case cases[] = {
        {games + "/Café Racer", u"Café Racer: Turbo", "Café Racer Turbo.iso"},
        // The text after a title's last dot is taken for an extension.
        {games + "/Game One", u"Game 1.5", "Game 1.iso"},
        // A title that leaves no name: the folder's (F19).
        {games + "/Untitled ünd Co", u"", "Untitled ünd Co.iso"},
        {games + "/Only Marks", u"?:*", "Only Marks.iso"},
    };
    QStringList paths;
    // The order of the paths is the order of the rows, which the loop below relies on when it
    // matches row i with case i.
    for (const Case& c : cases) paths << QString::fromStdString(MakeGameFolder(c.folder, c.title, 1000));
    // Files are passed over: an image, an executable, anything else.
    paths << QString::fromStdString(BuildImageOf(cases[0].folder, games + "/Café Racer.iso"))
          << QString::fromStdString(cases[0].folder + "/default.xbe")
          << QString::fromStdString(r.Dir.Write("Meine Spiele/notes.txt", "x"));
    QVERIFY(DropOn(*r.Tab.lvCreateISO, paths));
    QCOMPARE(r.Tab.lvCreateISO->Count(), 4);
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(r.Tab.lvCreateISO->Row(i)->text(0), QString::fromStdString(cases[i].folder));
      // The image is to be put beside the game folder, so the target is the folder's parent.
      QCOMPARE(r.Cell(i, 0), QString::fromStdString(games + "/"));
      QCOMPARE(r.Cell(i, 1), QString::fromStdString(cases[i].imageName));
    }
    // The three files dropped along with the folders are skipped without a message.
    QVERIFY(boxes.Boxes().empty());
    // Only for the picture: one row with a status that differs from the others.
    r.Jobs.GetJob(1)->SetStatus("Finished");
    SaveScreenshot(r.Tab, QStringLiteral("tab-creation-filled"), QSize(700, 360));
  }

  void aFolderWithoutExecutableStopsTheDrop() {
    TRig r;
    TScriptedMessageBox boxes;
    const std::string first = r.Game("first", u"First"), bare = r.Dir / "bare",
                      last = r.Game("last", u"Last");
    fs::create_directories(bare);
    // The bare folder stands between two good ones: the first is queued, the second raises the
    // error and the third is never reached, which leaves one job.
    QVERIFY(
        DropOn(*r.Tab.lvCreateISO, QStringList{QString::fromStdString(first), QString::fromStdString(bare),
                                               QString::fromStdString(last)}));
    QCOMPARE(r.Jobs.Count(), size_t(1));
    QCOMPARE(boxes.Boxes().size(), size_t(1));
    // rfind with position 0 tests for a prefix, so whatever follows the path in the message is
    // left open.
    QVERIFY(boxes.Last().text.rfind("Cannot open file \"" + bare + "/default.xbe\"", 0) == 0);
  }

  void clearJobListAsksAndEmptiesTheQueue() {
    TRig r;
    r.Jobs.AddJob(r.Game("a", u"A"), r.Dir / "images", "a.iso", false);
    r.Jobs.AddJob(r.Game("b", u"B"), r.Dir / "images", "b.iso", false);
    // After No both jobs must remain; the second pass then empties the same queue.
    for (int answer : {idNo, idYes}) {
      TScriptedMessageBox boxes({answer});
      r.Tab.ClearJobList();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"ISO Creation\rRemove All ?"});
      QCOMPARE(r.Jobs.Count(), size_t(answer == idYes ? 0 : 2));
    }
    // The totals and Start must fall back to the state of an empty queue, not keep the figures of
    // the removed jobs.
    QCOMPARE(r.Tab.lCrTotaltoCreateShow->text(), QStringLiteral("0"));
    QCOMPARE(r.Tab.lCrTotalSizeShow->text(), QStringLiteral("0.00 MB"));
    QVERIFY(!r.Tab.btnCrStart->isEnabled());
  }
};

ZT_QTEST(TCreationTabTest)

#include "CreationTab_test.moc"
