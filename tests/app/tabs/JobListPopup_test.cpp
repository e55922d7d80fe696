// The popup the job lists share: on each list it shows that tab's items only, with the captions,
// handlers and enabled states of the tab's buttons.
#include "support/GameImages.h"
#include "support/QtTestMain.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/tabs/CreationTab.h"
#include "app/tabs/ExtractionTab.h"
#include "app/tabs/FtpQueueTab.h"
#include "app/tabs/JobListPopup.h"
#include "app/tabs/MultigameTab.h"
#include "app/tabs/ScanTab.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "core/uISOCreate.h"
#include "core/uISOExtract.h"
#include "multigame/uMultigame.h"
#include "platform/AppPaths.h"
#include "transfer/uFTP.h"

#include <QAction>
#include <QPushButton>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// The six job tabs over their own models, sharing one popup, wired and started as the window does.
struct TRig {
  TTempDir Dir{"popup"};
  AppPaths Paths = AppPaths::ForTest(Dir / "program");
  TxISOHolder ExtractJobs, ScanJobs;
  TcISOHolder CreateJobs;
  uMultigame::TGameHolder MenuXGames, MXMGames;
  TFTPFileListHolder FTPJobs;
  TImageList Pictures = MakeImageList2();
  TJobListPopup Popup;
  QAction Save[5] = {QAction(nullptr), QAction(nullptr), QAction(nullptr), QAction(nullptr),
                     QAction(nullptr)};
  TExtractionTab Extraction{ExtractJobs, Paths, Popup, &Save[0]};
  TCreationTab Creation{CreateJobs, Paths, Pictures, Popup, &Save[1]};
  TMultigameTab MenuX{TMultigameTab::MenuX, MenuXGames, Paths, Popup, &Save[2]};
  TMultigameTab MXM{TMultigameTab::MXM, MXMGames, Paths, Popup, &Save[3]};
  TFtpQueueTab FTP{FTPJobs, Popup, &Save[4]};
  TScanTab Scan{ScanJobs, ExtractJobs, FTPJobs, Popup};
  TRig() {
    Extraction.WireModel();
    Scan.WireModel();
    Creation.WireModel();
    MenuX.WireModel();
    MXM.WireModel();
    FTP.WireModel();
    Creation.lvCreateISOChange();
    for (TMultigameTab* t : {&MenuX, &MXM}) {
      t->cbxMenuXDiscSizeChange();
      t->lvMenuXChange();
    }
    FTP.lvFTPSelectItem();
    Scan.LvScanSelectItem();
  }
  // One job in every list, each list's row selected.
  void Fill() {
    const std::string game = MakeGameFolder(Dir / "Game", u"Game", 1000);
    const std::string image = BuildImageOf(game, Dir / "game.iso");
    ExtractJobs.AddImage(image, Dir / "out/");
    CreateJobs.AddJob(game, Dir / "images", "game.iso", false);
    MenuXGames.AddGame("Game", "Game", game, "");
    MXMGames.AddGame("Game", "Game", game, "");
    FTPJobs.AddJob(game, "/E/Games/");
    FTP.lvFTP->SelectRow(FTP.lvFTP->Row(0), true);
    ScanJobs.ScanFolder(Dir.Path());
  }
  TListView* Lists(int i) {
    TListView* lists[] = {
        Extraction.lvISOExtract, Creation.lvCreateISO, MenuX.lvGames, MXM.lvGames, FTP.lvFTP, Scan.lvScan};
    return lists[i];
  }
  // The items shown, each with "+" when enabled and "-" when not.
  QStringList Shown(QWidget* list) {
    Popup.PrepareFor(list);
    QStringList shown;
    for (QAction* a : Popup.actions())
      if (a->isVisible() && !a->isSeparator()) shown << a->objectName() + (a->isEnabled() ? "+" : "-");
    return shown;
  }
};

}  // namespace

class TJobListPopupTest : public QObject {
  Q_OBJECT
 private slots:
  void eachListShowsItsItemsEnabledAsItsButtons() {
    TRig r;
    // Empty lists: the adding items only. MenuX's Add Folder keeps the state it had, as no rule
    // names it.
    const QStringList empty[] = {
        {"mnuAdd+", "mnuEdit-", "mnuRemove-", "mnuRemoveAll-", "mnuStart-"},
        {"mnuAddFolder+", "mnuAddFolderFTP+", "mnuEdit-", "mnuRemove-", "mnuRemoveAll-", "mnuStart-"},
        {"mnuAddFolder+", "mnuAddISO+", "mnuEdit-", "mnuPreview-", "mnuRemove-", "mnuRemoveAll-",
         "mnuCreateFiles-", "mnuCreateISOFile-"},
        {"mnuAddFolder+", "mnuAddISO+", "mnuEdit-", "mnuPreview-", "mnuRemove-", "mnuRemoveAll-",
         "mnuCreateFiles-", "mnuCreateISOFile-"},
        {"mnuAddFolder+", "mnuAddISO+", "mnuEdit-", "mnuRemove-", "mnuRemoveAll-", "mnuStart-"},
        {"mnuScanFolder+", "mnuSelectAll-", "mnuDeselectAll-", "mnuRemove-", "mnuRemoveAll-",
         "mnuExtractSelected-", "mnuFTPSelected-"},
    };
    for (int i = 0; i < 6; ++i) QCOMPARE(r.Shown(r.Lists(i)), empty[i]);
    TScriptedMessageBox boxes;
    r.Fill();
    // MXM writes disc images only.
    const QStringList filled[] = {
        {"mnuAdd+", "mnuEdit+", "mnuRemove+", "mnuRemoveAll+", "mnuStart+"},
        {"mnuAddFolder+", "mnuAddFolderFTP+", "mnuEdit+", "mnuRemove+", "mnuRemoveAll+", "mnuStart+"},
        {"mnuAddFolder+", "mnuAddISO+", "mnuEdit+", "mnuPreview+", "mnuRemove+", "mnuRemoveAll+",
         "mnuCreateFiles+", "mnuCreateISOFile+"},
        {"mnuAddFolder+", "mnuAddISO+", "mnuEdit+", "mnuPreview+", "mnuRemove+", "mnuRemoveAll+",
         "mnuCreateFiles-", "mnuCreateISOFile+"},
        {"mnuAddFolder+", "mnuAddISO+", "mnuEdit+", "mnuRemove+", "mnuRemoveAll+", "mnuStart+"},
        {"mnuScanFolder+", "mnuSelectAll+", "mnuDeselectAll+", "mnuRemove+", "mnuRemoveAll+",
         "mnuExtractSelected+", "mnuFTPSelected+"},
    };
    for (int i = 0; i < 6; ++i) QCOMPARE(r.Shown(r.Lists(i)), filled[i]);
    // The separators stay on every list.
    for (QAction* s : {r.Popup.N2, r.Popup.N3, r.Popup.N4, r.Popup.N5}) QVERIFY(s->isVisible());
    // Rows without a selection: what needs one goes off.
    r.Extraction.lvISOExtract->clearSelection();
    QCOMPARE(r.Shown(r.Extraction.lvISOExtract),
             (QStringList{"mnuAdd+", "mnuEdit-", "mnuRemove-", "mnuRemoveAll+", "mnuStart+"}));
    QVERIFY(boxes.Boxes().empty());
  }

  void itemsTakeTheButtonsCaptionsAndRunTheirHandlers() {
    TRig r;
    TScriptedMessageBox boxes({idYes});
    r.Fill();
    // The captions are the buttons' as they stand (the texts may have changed them).
    r.Creation.btnCrAddFTPFolder->setText(QStringLiteral("Ordner hinzufügen FTP"));
    r.Popup.PrepareFor(r.Creation.lvCreateISO);
    QCOMPARE(r.Popup.mnuAddFolderFTP->text(), QStringLiteral("Ordner hinzufügen FTP"));
    QCOMPARE(r.Popup.mnuAddFolder->text(), QStringLiteral("Add Folder"));
    r.Popup.PrepareFor(r.MXM.lvGames);
    QCOMPARE(r.Popup.mnuCreateISOFile->text(), QStringLiteral("Create ISO image"));
    QCOMPARE(r.Popup.mnuCreateFiles->text(), QStringLiteral("Create files"));

    // One item, bound anew on each list: Select All ticks, Deselect All clears the scan rows.
    r.Popup.PrepareFor(r.Scan.lvScan);
    r.Popup.mnuSelectAll->trigger();
    QCOMPARE(r.Scan.lvScan->CheckedRows().size(), size_t(1));
    r.Popup.mnuDeselectAll->trigger();
    QCOMPARE(r.Scan.lvScan->CheckedRows().size(), size_t(0));
    // Remove on the FTP list is the FTP tab's; Remove All on the extraction list asks for that list.
    r.Popup.PrepareFor(r.FTP.lvFTP);
    r.Popup.mnuRemove->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + r.Dir / "Game" + "\"\rRemove?"});
    QCOMPARE(r.FTPJobs.Count(), 0);
    QCOMPARE(r.ExtractJobs.Count(), 1);
    boxes.Clear();
    r.Popup.PrepareFor(r.Extraction.lvISOExtract);
    r.Popup.mnuRemoveAll->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"ISO Extraction\rRemove All ?"});
    QCOMPARE(r.ExtractJobs.Count(), 1);  // answered No: the script ran out
    boxes.Answer(idYes);
    r.Popup.mnuRemoveAll->trigger();
    QCOMPARE(r.ExtractJobs.Count(), 0);
    // The multigame lists' Remove All empties their project.
    boxes.Clear();
    boxes.Answer(idYes);
    r.Popup.PrepareFor(r.MXM.lvGames);
    r.Popup.mnuRemoveAll->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"MXM Multigame\rRemove All ?"});
    QCOMPARE(r.MXMGames.Count(), 0);
    QCOMPARE(r.MXMGames.UsedSizeMB, 0);
    QCOMPARE(r.MXM.lvGames->Count(), 0);
    QVERIFY(!r.Save[3].isEnabled());
    QCOMPARE(r.MenuXGames.Count(), 1);
  }
};

ZT_QTEST(TJobListPopupTest)

#include "JobListPopup_test.moc"
