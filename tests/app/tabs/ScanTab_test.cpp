// The scan tab: the images found, one row each holding its image's job; scanning through the folder
// dialog or a drop, and handing ticked images on to the extraction and the transfer queue.
#include "support/FileDrop.h"
#include "support/GameImages.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/SettingsGuard.h"
#include "support/TempDir.h"

#include "app/seams/CommandGuard.h"
#include "app/tabs/JobListPopup.h"
#include "app/tabs/ScanTab.h"
#include "app/widgets/ListView.h"
#include "core/uISOExtract.h"
#include "transfer/UploadPaths.h"
#include "transfer/uFTP.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A tab over its list of found images, handing them on to its own two queues.
struct TRig {
  // Members are built from top to bottom and destroyed in reverse. The lists and the popup
  // therefore exist before Tab is constructed with them and are still there while it is torn down;
  // the temporary folder goes last.
  TTempDir Dir{"scan-tab"};
  TxISOHolder Found, ExtractJobs;
  TFTPFileListHolder FTPJobs;
  TJobListPopup Popup;
  TScanTab Tab{Found, ExtractJobs, FTPJobs, Popup};
  TRig() {
    Tab.WireModel();
    // With no row in the list yet, this runs the selection handling once for an empty list. The
    // first test relies on the state it leaves: extraction off, scanning on.
    Tab.LvScanSelectItem();
  }
  // An image titled Title at Dir/Name.
  std::string Image(const std::string& name, const std::u16string& title) {
    // The name may carry subfolders, as in "games/deeper/Zweites.iso", so the parent path is
    // created before the image is written into it.
    fs::create_directories(fs::path(Dir / name).parent_path());
    // The game's source folder goes under "src/", apart from the image. A scan of "games" thus
    // meets the built images and not the loose files they were made from.
    return BuildImageOf(MakeGameFolder(Dir / ("src/" + name), title, 1000), Dir / name);
  }
  // Sub-items are counted after the caption: Column(0) is the image path, while text(0) of the
  // same row is the title.
  std::vector<QString> Column(int sub) const {
    std::vector<QString> out;
    for (int i = 0; i < Tab.lvScan->Count(); ++i) out.push_back(TListView::SubItem(Tab.lvScan->Row(i), sub));
    return out;
  }
};

}  // namespace

// Each slot builds its own rig, so no list or queue carries over from one test to the next.
// Message boxes are scripted, which lets a test read what was shown instead of waiting for a
// click.
class TScanTabTest : public QObject {
  Q_OBJECT
 private slots:
  void scanFolderFillsTheListAndItsTotals() {
    TRig r;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    QVERIFY(!r.Tab.btnSFExtractiSelected->isEnabled());
    QVERIFY(r.Tab.btnSFScan->isEnabled());
    const std::string first = r.Image("games/Erstes Spiel.iso", u"Erstes Spiel");
    const std::string second = r.Image("games/deeper/Zweites.iso", u"Zweites: Spiel");
    // Something there before goes.
    r.Found.AddImage(r.Image("old.iso", u"Old"), r.Dir / "old");
    dialogs.answers << QString::fromStdString(r.Dir / "games");
    r.Tab.btnSFScan->click();
    // The text after "at " is the starting folder, empty here because nothing was chosen before.
    QCOMPARE(dialogs.asked, QStringList{QStringLiteral("folder at ")});
    QCOMPARE(r.Tab.lvScan->Count(), 2);
    QCOMPARE(r.Found.Count(), 2);
    // In the order the folders list them.
    std::vector<QString> images = r.Column(0);
    // Sorting makes the comparison independent of the directory order. QString compares by code
    // unit, so "games/Erstes Spiel.iso" comes before "games/deeper/Zweites.iso": 'E' is 69 and 'd'
    // is 100.
    std::sort(images.begin(), images.end());
    QCOMPARE(images, (std::vector<QString>{QString::fromStdString(first), QString::fromStdString(second)}));
    QTreeWidgetItem* row = r.Tab.lvScan->Row(0);
    // Row 0 is checked against job 0 of the model and not against a fixed title, because which
    // image is found first depends on the file system.
    QCOMPARE(row->text(0), QString::fromStdString(r.Found.GetJob(0)->Title));
    QVERIFY(!r.Tab.lvScan->Checked(row));
    QCOMPARE(r.Tab.lScanTotalFoundShow->text(), QStringLiteral("2"));
    // The sum over both images; the next test, with a single row left, expects 0.08 MB.
    QCOMPARE(r.Tab.lScanTotalSizeShow->text(), QStringLiteral("0.16 MB"));
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Scan Folder Finished"});
    QCOMPARE(boxes.Last().kind, TMsgKind::Information);
    // The last row found is selected: its summary shows and every button is on.
    QCOMPARE(r.Tab.lScanFilesShow->text(), QStringLiteral("7"));
    for (QPushButton* b :
         {r.Tab.btnSFSelectAll, r.Tab.btnSFRemove, r.Tab.btnSFExtractiSelected, r.Tab.btnSFFTPSelected})
      QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    // Remove and the summary follow the selected row, not the ticks, so clearing the selection
    // must switch the button off and blank the title although both rows are still listed.
    r.Tab.lvScan->clearSelection();
    QVERIFY(!r.Tab.btnSFRemove->isEnabled());
    QVERIFY(r.Tab.lScanXBETitileShow->text().isEmpty());
    r.Tab.btnSFSelectAll->click();
    QCOMPARE(r.Tab.lvScan->CheckedRows().size(), size_t(2));
    SaveScreenshot(r.Tab, QStringLiteral("tab-scan-filled"), QSize(700, 360));
    r.Tab.mnuDeselectAllClick();
    QCOMPARE(r.Tab.lvScan->CheckedRows().size(), size_t(0));

    // A folder without images empties the list and still reports.
    fs::create_directories(r.Dir / "nothing");
    boxes.Clear();
    dialogs.answers << QString::fromStdString(r.Dir / "nothing");
    r.Tab.btnSFScan->click();
    QCOMPARE(r.Tab.lvScan->Count(), 0);
    QCOMPARE(r.Tab.lScanTotalFoundShow->text(), QStringLiteral("0"));
    QCOMPARE(r.Tab.lScanTotalSizeShow->text(), QStringLiteral("0.00 MB"));
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Scan Folder Finished"});
    QVERIFY(!r.Tab.btnSFExtractiSelected->isEnabled());
    // A cancelled folder dialog changes nothing.
    boxes.Clear();
    // No answer is left in the script by now, and the scripted dialog then acts as cancelled. Not
    // even the "Finished" box may come.
    r.Tab.btnSFScan->click();
    QVERIFY(boxes.Boxes().empty());
  }

  void aScanStoppedByARefusalStillShowsItsTotals() {
    TRig r;
    TScriptedMessageBox boxes;
    // Two images with one title in one folder want one target: the second is refused.
    r.Image("same/a.iso", u"Twin");
    r.Image("same/b.iso", u"Twin");
    // The refusal leaves ScanFolder as an exception. Guarded turns it into a message box and
    // returns false, as it would for a click.
    QVERIFY(!Guarded([&] { r.Tab.ScanFolder(r.Dir / "same"); }));
    // The image added before the refusal stays, so list and totals must agree on one row although
    // the scan broke off.
    QCOMPARE(r.Tab.lvScan->Count(), 1);
    QCOMPARE(r.Tab.lScanTotalFoundShow->text(), QStringLiteral("1"));
    QCOMPARE(r.Tab.lScanTotalSizeShow->text(), QStringLiteral("0.08 MB"));
    // The refusal, and no word of a finished scan.
    QCOMPARE(boxes.Texts(),
             std::vector<std::string>{"\"" + r.Dir / "same/Twin" + "\" is allready selected!"});
  }

  void extractAndFtpSelectedHandTheTickedImagesOn() {
    TSettingsGuard settings;
    // The folder ends in a slash and the console name is appended directly, so the expected BoxDir
    // below is this text, the name and a closing slash.
    Config.FTP.DefaultXboxDir = "/E/Games/";
    TRig r;
    TScriptedMessageBox boxes;
    r.Image("games/a.iso", u"Alpha: One");
    r.Image("games/b.iso", u"Beta");
    r.Image("games/c.iso", u"Gamma");
    r.Tab.ScanFolder(r.Dir / "games");
    boxes.Clear();
    // Nothing ticked: nothing handed on, and a count of 0.
    r.Tab.btnSFExtractiSelected->click();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"0 Files Added"});
    std::vector<const TxISO*> ticked;
    // Rows 0 and 2 leave a gap at row 1, which shows that the ticks decide what is handed on and
    // not the position. The job pointers are read again after the clicks, so the test counts on
    // Found keeping its jobs.
    for (int i : {0, 2}) {
      r.Tab.lvScan->SetChecked(r.Tab.lvScan->Row(i), true);
      ticked.push_back(TListView::JobOf<TxISO>(r.Tab.lvScan->Row(i)));
    }
    boxes.Clear();
    r.Tab.btnSFExtractiSelected->click();
    r.Tab.btnSFFTPSelected->click();
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"2 Files Added", "2 Files Added"}));
    QCOMPARE(boxes.Last().kind, TMsgKind::Information);
    QCOMPARE(r.ExtractJobs.Count(), 2);
    QCOMPARE(r.FTPJobs.Count(), 2);
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(r.ExtractJobs.GetJob(i)->ImageFile, ticked[i]->ImageFile);
      QCOMPARE(r.ExtractJobs.GetJob(i)->TargetFolder, ticked[i]->TargetFolder);
      QCOMPARE(r.FTPJobs.GetJob(i)->Path, ticked[i]->ImageFile);
      // The name comes from the same helper the upload code offers. This checks that the tab uses
      // it with title and image file; it does not pin how the name is formed.
      QCOMPARE(r.FTPJobs.GetJob(i)->BoxDir,
               "/E/Games/" + upload::ImageConsoleName(ticked[i]->Title, ticked[i]->ImageFile) + "/");
      QCOMPARE(r.FTPJobs.GetJob(i)->Kind, uint8_t(1));
    }
    // The rows stay, still ticked.
    QCOMPARE(r.Tab.lvScan->Count(), 3);
    QCOMPARE(r.Tab.lvScan->CheckedRows().size(), size_t(2));
    // Again: the first is refused, the rest not tried, and no count is shown.
    boxes.Clear();
    r.Tab.btnSFExtractiSelected->click();
    QCOMPARE(boxes.Texts(),
             std::vector<std::string>{"\"" + ticked[0]->ImageFile + "\" is allready selected!"});
    QCOMPARE(r.ExtractJobs.Count(), 2);
  }

  void aDropScansTheFirstFolderOnly() {
    TRig r;
    TScriptedMessageBox boxes;
    // The umlaut and the blanks in the folder name check that the path survives the way through
    // the drop and back into the list unchanged.
    const std::string image = r.Image("Ordner für Spiele/spiel.iso", u"Spiel");
    r.Image("second/other.iso", u"Other");
    const std::string xbe = r.Dir / "src/Ordner für Spiele/spiel.iso/default.xbe";
    // The image and the xbe come first and must be passed over, then the first folder is scanned.
    // "second" holds an image too, so a scan of both folders would show as a second row.
    QVERIFY(DropOn(*r.Tab.lvScan, QStringList{QString::fromStdString(image), QString::fromStdString(xbe),
                                              QString::fromStdString(r.Dir / "Ordner für Spiele"),
                                              QString::fromStdString(r.Dir / "second")}));
    QCOMPARE(r.Column(0), std::vector<QString>{QString::fromStdString(image)});
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Scan Folder Finished"});
    // No folder among the paths: nothing.
    boxes.Clear();
    QVERIFY(DropOn(*r.Tab.lvScan, QStringList{QString::fromStdString(image)}));
    // This one row is still the one from the first drop; a drop without a folder must not clear
    // the list.
    QCOMPARE(r.Tab.lvScan->Count(), 1);
    QVERIFY(boxes.Boxes().empty());
  }

  void removeAndRemoveAllAsk() {
    TRig r;
    r.Image("games/a.iso", u"Alpha");
    r.Image("games/b.iso", u"Beta");
    {
      // The scan's own message lands in this box, which ends with the block, so the boxes made
      // later hold only the questions.
      TScriptedMessageBox boxes;
      r.Tab.ScanFolder(r.Dir / "games");
    }
    // The title is copied before the loop because the row it comes from is gone after the answer
    // Yes.
    const QString title = r.Tab.lvScan->Selected()->text(0);
    // No comes first: it must leave both images, so that the same row is still there for Yes,
    // which brings the count from 2 to 1.
    for (int answer : {idNo, idYes}) {
      TScriptedMessageBox boxes({answer});
      r.Tab.btnSFRemove->click();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + title.toStdString() + "\"\rRemove?"});
      QCOMPARE(r.Found.Count(), answer == idYes ? 1 : 2);
    }
    QCOMPARE(r.Tab.lScanTotalFoundShow->text(), QStringLiteral("1"));
    TScriptedMessageBox boxes({idYes});
    r.Tab.ClearJobList();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Scan Folder\rRemove All ?"});
    QCOMPARE(r.Tab.lvScan->Count(), 0);
    QCOMPARE(r.Tab.lScanTotalFoundShow->text(), QStringLiteral("0"));
    QVERIFY(!r.Tab.btnSFFTPSelected->isEnabled());
  }
};

ZT_QTEST(TScanTabTest)

#include "ScanTab_test.moc"
