// The FTP tab: rows mirror the transfer queue, each holding its job; the buttons, their enabling and
// their questions, Start running the queue; folders and images dropped from the file manager.
#include "support/FileDrop.h"
#include "support/FtpSettingsScope.h"
#include "support/GameImages.h"
#include "support/ModalDriver.h"
#include "support/PyFtpServer.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/SettingsGuard.h"
#include "support/TempDir.h"

#include "app/dialogs/fFTPFolderSelect.h"
#include "app/progress/ProgressWindow.h"
#include "app/tabs/FtpQueueTab.h"
#include "app/tabs/JobListPopup.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PathEdit.h"
#include "transfer/uFTP.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// A tab over a queue of its own. Jobs, Popup and SaveJob stand above Tab because it is built from
// them. The tests mostly work on Jobs and then look at the rows, which follow only because
// WireModel has run before the first job is added.
struct TRig {
  TTempDir Dir{"ftp-tab"};
  TFTPFileListHolder Jobs;
  TJobListPopup Popup;
  QAction SaveJob{nullptr};
  TFtpQueueTab Tab{Jobs, Popup, &SaveJob};
  TRig() {
    Tab.WireModel();
    // Nothing has been selected yet, so the handler is run once by hand to put the buttons into
    // the state for an empty list.
    Tab.lvFTPSelectItem();
  }
  // Counts from the column after the local path: 0 is the console folder, 1 the size, 2 the
  // status.
  QString Cell(int row, int sub) const { return TListView::SubItem(Tab.lvFTP->Row(row), sub); }
};

}  // namespace

class TFtpQueueTabTest : public QObject {
  Q_OBJECT
 private slots:
  void rowsMirrorTheQueue() {
    TRig r;
    TFtpQueueTab& tab = r.Tab;
    QVERIFY(!tab.btnFTPTransfer->isEnabled());
    std::string game = r.Dir / "Halo";
    fs::create_directories(game);
    // Stretches an empty file to 700 * 1048576 bytes without writing any contents, which the list
    // must show as "700.00 MB".
    fs::resize_file(r.Dir.Write("Halo/big.bin", ""), 700ull << 20);

    r.Jobs.AddJob(game, "/E/games/Halo/");
    QCOMPARE(tab.lvFTP->Count(), 1);
    QTreeWidgetItem* row = tab.lvFTP->Row(0);
    QCOMPARE(row->text(0), QString::fromStdString(r.Jobs.GetJob(0)->Path));
    QCOMPARE(r.Cell(0, 0), QStringLiteral("/E/games/Halo/"));
    QCOMPARE(r.Cell(0, 1), QStringLiteral("700.00 MB"));
    // The row carries the job itself, not just its texts, so row and queue entry can be matched
    // without comparing paths.
    QCOMPARE(TListView::JobOf<TFTPFileList>(row), r.Jobs.GetJob(0));
    QVERIFY(!row->isSelected());
    QCOMPARE(tab.lFTPTotalFTPsShow->text(), QStringLiteral("1"));
    QCOMPARE(tab.lFTPTotalSizeShow->text(), QStringLiteral("700.00 MB"));
    // Called by hand, the way a running transfer reports its progress; the text has to reach the
    // status column of the row.
    r.Jobs.GetJob(0)->OnStatus(r.Jobs.GetJob(0)->Path, "/E/games/Halo/", "Finished");
    QCOMPARE(r.Cell(0, 2), QStringLiteral("Finished"));
    tab.lvFTP->SelectRow(row, true);
    QCOMPARE(tab.lFTPFilesShow->text(), QStringLiteral("1"));
    r.Jobs.RemoveByPath(r.Jobs.GetJob(0)->Path);
    QCOMPARE(tab.lvFTP->Count(), 0);
    QCOMPARE(tab.lFTPTotalSizeShow->text(), QStringLiteral("0.00 MB"));
  }

  void buttonsFollowTheRowsAndTheSelection() {
    TRig r;
    TFtpQueueTab& tab = r.Tab;
    // Three rules at once: adding is possible in every state, Edit and Remove need a selected row,
    // and Start and saving the job list need a row in the list, selected or not. The text names
    // the state in a failure.
    auto check = [&](bool edit, bool start, const char* when) {
      QVERIFY2(tab.btnFTPAddFolder->isEnabled() && tab.btnFTPAddISO->isEnabled(), when);
      QVERIFY2(tab.btnFTPEdit->isEnabled() == edit && tab.btnFTPRemove->isEnabled() == edit, when);
      QVERIFY2(tab.btnFTPTransfer->isEnabled() == start && r.SaveJob.isEnabled() == start, when);
    };
    check(false, false, "empty");
    fs::create_directories(r.Dir / "a");
    r.Jobs.AddJob(r.Dir / "a", "/E/games/");
    check(false, true, "an added row, which is not selected");
    tab.lvFTP->SelectRow(tab.lvFTP->Row(0), true);
    check(true, true, "a row selected");
    // The folder is empty, so the selected job counts "0" files. With no row selected the label is
    // blank instead, which keeps the two cases apart.
    QCOMPARE(tab.lFTPFilesShow->text(), QStringLiteral("0"));
    tab.lvFTP->clearSelection();
    check(false, true, "none selected");
    QVERIFY(tab.lFTPFilesShow->text().isEmpty());
  }

  void removeAsksWithTheQuotedPath() {
    TRig r;
    fs::create_directories(r.Dir / "a");
    r.Jobs.AddJob(r.Dir / "a", "/E/games/");
    r.Tab.lvFTP->SelectRow(r.Tab.lvFTP->Row(0), true);
    // No has to come first, since Yes takes the job away. The second click also relies on the row
    // still being there and selected after the No.
    for (int answer : {idNo, idYes}) {
      TScriptedMessageBox boxes({answer});
      r.Tab.btnFTPRemove->click();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + r.Dir / "a" + "\"\rRemove?"});
      QCOMPARE(r.Jobs.Count(), answer == idYes ? 0 : 1);
    }
    QVERIFY(!r.Tab.btnFTPRemove->isEnabled());
    QVERIFY(!r.Tab.btnFTPTransfer->isEnabled());
  }

  void droppedFoldersAndImagesAreQueued() {
    TSettingsGuard settings;
    Config.FTP.DefaultXboxDir = "/E/Games/";
    TRig r;
    TScriptedMessageBox boxes;
    const std::string games = r.Dir / "Jeux à moi";
    fs::create_directories(games);
    // The game's title has a colon in it, while the console folder expected below is "Forêt
    // Noire", without one.
    const std::string image =
        BuildImageOf(MakeGameFolder(r.Dir / "src", u"Forêt: Noire", 1000), games + "/Forêt Noire.iso");
    const std::string folder = MakeGameFolder(games + "/Mon Jeu", u"Mon Jeu", 1000);
    const std::string likeImage = MakeGameFolder(games + "/Folder.ISO", u"Folder", 1000);
    // Zeros throughout, so only the extension suggests an image. It must be refused by its
    // contents, with a message that names it.
    const std::string broken = r.Dir.Write("Jeux à moi/cassé.iso", std::string(70000, '\0'));
    const std::string xbe = folder + "/default.xbe";
    QVERIFY(
        DropOn(*r.Tab.lvFTP, QStringList{QString::fromStdString(image), QString::fromStdString(folder),
                                         QString::fromStdString(broken), QString::fromStdString(likeImage),
                                         QString::fromStdString(xbe)}));
    // The image under the default folder and its title; folders, one named like an image too (F22),
    // under the default folder itself; the file that is no image named; other files passed over.
    QCOMPARE(r.Tab.lvFTP->Count(), 3);
    QCOMPARE(r.Tab.lvFTP->Row(0)->text(0), QString::fromStdString(image));
    QCOMPARE(r.Cell(0, 0), QStringLiteral("/E/Games/Forêt Noire/"));
    // Kind is 1 for an image and 0 for a folder. Folder.ISO gets 0 further down, so what is on the
    // disk decides and not the extension.
    QCOMPARE(r.Jobs.GetJob(0)->Kind, uint8_t(1));
    QCOMPARE(r.Tab.lvFTP->Row(1)->text(0), QString::fromStdString(folder));
    QCOMPARE(r.Cell(1, 0), QStringLiteral("/E/Games/"));
    QCOMPARE(r.Tab.lvFTP->Row(2)->text(0), QString::fromStdString(likeImage));
    QCOMPARE(r.Jobs.GetJob(2)->Kind, uint8_t(0));
    QCOMPARE(r.Jobs.GetJob(2)->FileCount, 7);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + broken + "\" does not seem like a XISO-File"});
    QCOMPARE(r.Tab.lFTPTotalFTPsShow->text(), QStringLiteral("3"));
    r.Jobs.GetJob(0)->SetStatus("Finished");
    SaveScreenshot(r.Tab, QStringLiteral("tab-ftp-filled"), QSize(700, 360));
    // A second drop of a queued path is refused with the queue's message.
    boxes.Clear();
    QVERIFY(DropOn(*r.Tab.lvFTP, QStringList{QString::fromStdString(folder)}));
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + folder + "\" is allready selected!"});
    QCOMPARE(r.Jobs.Count(), 3);
  }

  void addAndEditGoThroughTheDialog() {
    TSettingsGuard settings;
    Config.FTP.DefaultXboxDir = "/E/Games/";
    TRig r;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    // A folder named like an image is sent as a folder.
    const std::string folder = MakeGameFolder(r.Dir / "Mon Jeu.iso", u"Mon Jeu", 1000);
    const std::string image = BuildImageOf(folder, r.Dir / "Été.iso");
    // Must be called before the click that opens the dialog. The inner lambda copies fill because
    // it runs after play has returned, when the temporary behind the reference is gone. A dialog
    // left open would keep that click from ever returning.
    auto play = [](const std::function<void(TfFTPFolderSelect&)>& fill) {
      WhenModal<TfFTPFolderSelect>([fill](TfFTPFolderSelect& d) {
        fill(d);
        d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        if (d.isVisible()) d.reject();  // a refused Ok leaves it open
      });
    };
    auto field = [](TfFTPFolderSelect& d, const char* name) {
      return d.findChild<TPathEdit*>(QLatin1String(name));
    };
    play([&](TfFTPFolderSelect& d) {
      field(d, "DirectoryEdit1")->setText(QString::fromStdString(folder));
      field(d, "ComboEdit1")->setText(QStringLiteral("/E/Games/Mon Jeu"));
    });
    r.Tab.btnFTPAddFolder->click();
    // The path the scripted file dialog hands back when the button in the edit field is clicked.
    dialogs.answers << QString::fromStdString(image);
    play([&](TfFTPFolderSelect& d) { field(d, "FilenameEdit1")->Button()->click(); });
    r.Tab.btnFTPAddISO->click();
    QCOMPARE(r.Jobs.Count(), 2);
    QCOMPARE(r.Jobs.GetJob(0)->Kind, uint8_t(0));
    // The folder was entered without a slash at the end; the queue holds it with one.
    QCOMPARE(r.Cell(0, 0), QStringLiteral("/E/Games/Mon Jeu/"));
    QCOMPARE(r.Jobs.GetJob(1)->Kind, uint8_t(1));
    // No console folder was entered for the image. The proposal ends in the game's title, "Mon
    // Jeu", although the file is called "Été.iso".
    QCOMPARE(r.Cell(1, 0), QStringLiteral("/E/Games/Mon Jeu/"));
    // Edit gives a queued job another console folder.
    r.Tab.lvFTP->SelectRow(r.Tab.lvFTP->Row(1), true);
    play([&](TfFTPFolderSelect& d) {
      QCOMPARE(field(d, "DirectoryEdit1")->text(), QString::fromStdString(image));
      // The blanks are trimmed and a slash is added: " /F/Été " is stored as "/F/Été/". Both the
      // row and the job are checked, as each holds its own text.
      field(d, "ComboEdit1")->setText(QStringLiteral(" /F/Été "));
    });
    r.Tab.btnFTPEdit->click();
    QCOMPARE(r.Cell(1, 0), QStringLiteral("/F/Été/"));
    QCOMPARE(r.Jobs.GetJob(1)->BoxDir, std::string("/F/Été/"));
    // Cancelled: nothing changes.
    WhenModal<TfFTPFolderSelect>([](TfFTPFolderSelect& d) { d.reject(); });
    r.Tab.btnFTPAddFolder->click();
    QCOMPARE(r.Jobs.Count(), 2);
    // Covers the whole test: no step brought up a message, so none of the entries was turned down.
    QVERIFY(boxes.Boxes().empty());
  }

  void startRunsTheQueueAndReportsHowItEnded() {
    TProgressWindow::DefaultStartDelayMs = 0;
    TRig r;
    TTempDir root("pyftp");
    fs::create_directories(root / "E/games");
    TPyFtpServer server(root.Path());
    r.Dir.Write("Demo/default.xbe", "bytes");
    r.Jobs.AddJob(r.Dir / "Demo", "/E/games/");
    // A failure's message comes from the window alone; the tab adds nothing to it.
    struct {
      int port;
      TMsgKind kind;
      const char* shown;
    } cases[] = {{server.Port(), TMsgKind::Information, "FTP Finished"},
                 {1, TMsgKind::Error, "Connection refused"}};
    for (const auto& c : cases) {
      TScriptedMessageBox boxes;
      // Lives for one round of the loop, so each Start finds the port of its own case in the
      // settings.
      TFtpSettingsScope settings(c.port, server.User, server.Password);
      r.Tab.btnFTPTransfer->click();
      QCOMPARE(int(boxes.Boxes().size()), 1);
      QCOMPARE(boxes.Last().kind, c.kind);
      QVERIFY2(boxes.Last().text.find(c.shown) != std::string::npos, boxes.Last().text.c_str());
    }
    // The job names the parent folder, and the dragged folder's own name is added on the server:
    // "/E/games/" and "Demo" lead to E/games/Demo under the root.
    QCOMPARE(ReadWholeFile(root / "E/games/Demo/default.xbe"), std::string("bytes"));
    // Read after the refused second run: the status from the successful first one is still in the
    // row.
    QCOMPARE(r.Cell(0, 2), QStringLiteral("Finished"));
  }

  void clearJobListAsksAndEmptiesTheQueue() {
    TRig r;
    fs::create_directories(r.Dir / "a");
    r.Jobs.AddJob(r.Dir / "a", "/E/games/");
    // No first, with the job still queued, then Yes. Afterwards Start and the action for saving
    // the list must be off again, as for a list that was never filled.
    for (int answer : {idNo, idYes}) {
      TScriptedMessageBox boxes({answer});
      r.Tab.ClearJobList();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"FTP\rRemove All ?"});
      QCOMPARE(r.Jobs.Count(), answer == idYes ? 0 : 1);
    }
    QVERIFY(!r.Tab.btnFTPTransfer->isEnabled());
    QVERIFY(!r.SaveJob.isEnabled());
  }
};

ZT_QTEST(TFtpQueueTabTest)

#include "FtpQueueTab_test.moc"
