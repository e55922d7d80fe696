// The File menu's job files: all five lists saved and loaded through the menus, files as the
// original program wrote them, the forced extension and the overwrite question, and files that are
// refused whole.
#include "support/AspiVirtual.h"
#include "support/GameImages.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/shell/JobFileMenus.h"
#include "app/shell/fMain.h"
#include "app/tabs/CreationTab.h"
#include "app/tabs/ExtractionTab.h"
#include "app/tabs/FtpQueueTab.h"
#include "app/tabs/MultigameTab.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PageControl.h"
#include "platform/AppPaths.h"

#include <QAction>
#include <QComboBox>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

using TKind = TJobFileMenus::TKind;
// The arrays in TRig and in the tests are indexed by these values, so their entries must stay in
// this order: extraction, creation, MenuX, FTP, MXM. A new kind needs an entry in each of them.
const TKind kKinds[] = {TJobFileMenus::Extraction, TJobFileMenus::Creation, TJobFileMenus::MenuX,
                        TJobFileMenus::FTP, TJobFileMenus::MXM};

// The window over a scratch program folder, and two games, each a folder and its image, with blanks
// and characters beyond ASCII in their paths.
struct TRig {
  // Declared first because the members below build their paths from it. Members are destroyed in
  // reverse order, so the window is gone before its folder is.
  TTempDir Dir{"jobfiles"};
  std::unique_ptr<TfMain> W = std::make_unique<TfMain>(AppPaths::ForTest(Dir / "program"), NoDriveFactory());
  std::string Games = Dir / "Spiele für Kinder";
  std::string Game1 = MakeGameFolder(Games + "/Zoë Quest", u"Zoë Quest", 1000);
  std::string Game2 = MakeGameFolder(Games + "/Mein Spiel 2", u"Mein Spiel", 1000);
  std::string Image1 = BuildImageOf(Game1, Games + "/Zoë Quest.iso");
  std::string Image2 = BuildImageOf(Game2, Games + "/Mein Spiel 2.iso");

  // Gives the menu item for a kind, so that tests go through the same action a user would trigger
  // and not through the job file code directly.
  QAction* SaveItem(TKind k) const {
    QAction* items[] = {W->mnuSISOExtraction, W->mnuSISOCreation, W->mnuSMenuXMultigame, W->mnuSFTP,
                        W->mnuSMXMMultigame};
    return items[k];
  }
  QAction* LoadItem(TKind k) const {
    QAction* items[] = {W->mnuLISOExtraction, W->mnuLISOCreation, W->mnuLMenuXMultigame, W->mnuLFTP,
                        W->mnuLMXMMultigame};
    return items[k];
  }
  TListView* List(TKind k) const {
    TListView* lists[] = {W->tabExtraction->lvISOExtract, W->tabCreation->lvCreateISO, W->tabMenuX->lvGames,
                          W->tabFTP->lvFTP, W->tabMXM->lvGames};
    return lists[k];
  }
  QWidget* Tab(TKind k) const {
    QWidget* tabs[] = {W->tabExtraction, W->tabCreation, W->tabMenuX, W->tabFTP, W->tabMXM};
    return tabs[k];
  }
  // Two jobs in every list.
  void Fill() {
    // The two entries differ in source where a list takes both: the game lists and the FTP queue
    // get one folder and one image. That way a file has to keep the kind of source as well as its
    // path.
    W->FExtractJobs.AddImage(Image1, Dir / "out/Zoë/");
    W->FExtractJobs.AddImage(Image2, Dir / "out/Zwei/");
    W->FCreateJobs.AddJob(Game1, Dir / "images", "Zoë Quest.iso", false);
    W->FCreateJobs.AddJob(Game2, Dir / "images", "Mein Spiel.iso", false);
    for (uMultigame::TGameHolder* p : {&W->FMenuXGames, &W->FMXMGames}) {
      p->AddGame("Zoë", "Désc ription", Game1, "");
      p->AddGame("Zwei", "", Image2, "");
    }
    W->FFTPJobs.AddJob(Game1, "/E/Games/Zoë/");
    W->FFTPJobs.AddImageJob(Image2, "/E/Games/Mein Spiel/");
  }
  // Takes the first entry away until the list is empty, working on the job lists themselves; the
  // rows shown are expected to follow.
  void Clear(TKind k) {
    switch (k) {
      case TJobFileMenus::Extraction:
        while (W->FExtractJobs.Count()) W->FExtractJobs.Delete(0);
        break;
      case TJobFileMenus::Creation:
        while (W->FCreateJobs.Count()) W->FCreateJobs.Delete(0);
        break;
      case TJobFileMenus::MenuX:
        while (W->FMenuXGames.Count()) W->FMenuXGames.Delete(0);
        break;
      case TJobFileMenus::FTP:
        while (W->FFTPJobs.Count()) W->FFTPJobs.Delete(0);
        break;
      case TJobFileMenus::MXM:
        while (W->FMXMGames.Count()) W->FMXMGames.Delete(0);
        break;
    }
  }
  // Every cell of a list, row by row.
  QStringList Rows(TKind k) const {
    // Cells are joined with bars and empty ones keep their place, so a value that slipped into the
    // next column shows up as a difference.
    QStringList rows;
    TListView* l = List(k);
    for (int i = 0; i < l->Count(); ++i) {
      QStringList cells;
      for (int c = 0; c < l->columnCount(); ++c) cells << l->Row(i)->text(c);
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }
  // Loads File through the kind's Load Job item.
  void Load(TKind k, const std::string& file) {
    // The scripted dialogs must be in place before the item is triggered, since the open dialog
    // takes its answer from them during that call.
    TScriptedDialogs dialogs;
    dialogs.answers << QString::fromStdString(file);
    LoadItem(k)->trigger();
    // The borrowed open dialog, with the kind's filter.
    QCOMPARE(dialogs.asked.size(), 1);
    // Only the start is compared, because the folder after "at" depends on the scratch directory.
    QVERIFY(dialogs.asked[0].startsWith(QStringLiteral("open ") + TJobFileMenus::Filter(k) + " at "));
  }
};

// A path as the original program wrote it: cp1252.
std::string Cp1252(const std::string& utf8) {
  // Latin-1 and cp1252 differ only in the bytes 0x80 to 0x9F. The letters used in these paths,
  // such as ë and ü, have the same byte in both.
  return QString::fromStdString(utf8).toLatin1().toStdString();
}

}  // namespace

// Each test builds its own rig, drives the Save and Load items with scripted answers, and compares
// the lists as text rows before and after. Beside the rows it watches what a load may also touch:
// the current tab, the disc size, the skin and the filter of the borrowed dialog.
class TJobFileMenusTest : public QObject {
  Q_OBJECT
 private slots:
  void filtersNameTheKinds() {
    const char* filters[] = {"ISO Extraction job-file(*.ejf)|*.ejf", "ISO Creation job-file(*.cjf)|*.cjf",
                             "MenuX job-file(*.mjf)|*.mjf", "FTP job-file(*.fjf)|*.fjf",
                             "MXM job-file(*.xjf)|*.xjf"};
    for (TKind k : kKinds) QCOMPARE(TJobFileMenus::Filter(k), QString::fromLatin1(filters[k]));
  }

  void everyListGoesToItsFileAndComesBack() {
    TRig r;
    TScriptedMessageBox boxes;
    r.Fill();
    for (TKind k : kKinds) {
      // Taken before saving, as the state that the reloaded list must match cell by cell.
      const QStringList before = r.Rows(k);
      QCOMPARE(before.size(), 2);
      // Saved under the name typed, with the kind's extension in place of the typed one.
      TScriptedDialogs dialogs;
      dialogs.answers << QString::fromStdString(r.Dir / "saved/my list.txt");
      fs::create_directories(r.Dir / "saved");
      r.SaveItem(k)->trigger();
      QCOMPARE(dialogs.asked, QStringList{QStringLiteral("save ") + TJobFileMenus::Filter(k)});
      // The ".txt" typed above is replaced and not followed by the extension: for extraction the
      // file is "my list.ejf".
      const std::string file = r.Dir / ("saved/my list" + TJobFileMenus::Extension(k).toStdString());
      QVERIFY2(fs::is_regular_file(file), file.c_str());
      QVERIFY(!fs::exists(r.Dir / "saved/my list.txt"));
      // The new name has no extension, so the load can only go by the menu item chosen. The list
      // is cleared next, so the rows compared later must come from the file.
      fs::rename(file, r.Dir / "saved/kept");
      r.Clear(k);
      QVERIFY(r.Rows(k).isEmpty());
      // Moved away from the saved 4300, so finding 4300 again after the loop proves that the load
      // brought it back.
      if (k == TJobFileMenus::MXM) r.W->FMXMGames.SetDiscSizeMB(8500);
      // Leaves the kind's own tab, so the check after the load can tell that loading switched to
      // it.
      r.W->PageControl->setCurrentIndex(10);
      r.Load(k, r.Dir / "saved/kept");
      QCOMPARE(r.Rows(k), before);
      QCOMPARE(r.W->PageControl->currentWidget(), r.Tab(k));
      fs::remove(r.Dir / "saved/kept");
    }
    // The project's disc size came back with the file.
    QCOMPARE(r.W->FMXMGames.DiscSizeMB, 4300);
    QCOMPARE(r.W->tabMXM->cbxDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    // The borrowed open dialog has its own filter again.
    QCOMPARE(r.W->openXBEdialog.Filter, QStringLiteral("xbe files (*.xbe)|*.xbe"));
    QVERIFY(boxes.Boxes().empty());
  }

  void filesAsTheOriginalWroteThemLoad() {
    TRig r;
    TScriptedMessageBox boxes;
    // CR LF, keys in any case, paths in cp1252.
    const std::string g1 = Cp1252(r.Game1), i2 = Cp1252(r.Image2);
    // One file for each kind, in the order of the kinds. The spelling of section and key names
    // varies on purpose, as in "[Jobcount]" and "[JOBCOUNT]". In the first file g1 with ".iso"
    // added is the first image, because it lies beside its folder under the same name.
    const std::string files[] = {
        "[Jobcount]\r\nCount=2\r\n\r\n[Job1]\r\nIsoImage=" + g1 +
            ".iso\r\nTARGETFOLDER=" + Cp1252(r.Dir.Path()) + "/out/Zo\xEB/\r\n\r\n[Job2]\r\nisoimage=" + i2 +
            "\r\ntargetfolder=" + Cp1252(r.Dir.Path()) + "/out/2/\r\n",
        "[JobCount]\r\ncount=1\r\n\r\n[JOB1]\r\nISOName=Zo\xEB.iso\r\nTargetDir=" + Cp1252(r.Dir.Path()) +
            "/images/\r\nSource=" + g1 + "\r\nLocal=1\r\n",
        "[MultiGame]\r\nThemeSkin=Default\r\nDiskSize=4300\r\n\r\n[Jobcount]\r\nCOUNT=1\r\n\r\n[Job1]\r\n"
        "Name=Zo\xEB\r\nDiscription=D\xE9sc\r\nGameFolder=" +
            g1 + "\r\nImage=\r\n",
        "[Jobcount]\r\nCount=2\r\n\r\n[Job1]\r\nFILE=" + g1 +
            "\r\nBoxDir=/E/Games/Zo\xEB/\r\nISO=0\r\n\r\n[Job2]\r\n"
            "file=" +
            i2 + "\r\nboxdir=/E/Games/Mein Spiel/\r\niso=1\r\n",
        "[Multigame]\r\nthemeskin=Default\r\ndisksize=700\r\n\r\n[JOBCOUNT]\r\ncount=1\r\n\r\n[job1]\r\n"
        "name=Zwei\r\ndiscription=\r\ngamefolder=" +
            i2 + "\r\nimage=\r\n",
    };
    // Paths and names must come back as UTF-8: the byte \xEB in the file is ë in the row. A
    // leading bar stands for an empty first cell, and two bars in a row for an empty description.
    // Sizes and states are not in the files, so the lists must have worked them out on loading.
    const QStringList want[] = {
        {"|" + QString::fromStdString(r.Image1 + "|" + r.Dir.Path() + "/out/Zoë/") + "|0.08 MB|Waiting",
         "|" + QString::fromStdString(r.Image2 + "|" + r.Dir.Path() + "/out/2/") + "|0.08 MB|Waiting"},
        {QString::fromStdString(r.Game1 + "|" + r.Dir.Path() + "/images/") + "|Zoë.iso|0.08 MB|Waiting"},
        {"Zoë|Désc|" + QString::fromStdString(r.Game1) + "|0|"},
        {QString::fromStdString(r.Game1) + "|/E/Games/Zoë/|0.08 MB|Waiting",
         QString::fromStdString(r.Image2) + "|/E/Games/Mein Spiel/|0.08 MB|Waiting"},
        {"Zwei||" + QString::fromStdString(r.Image2) + "|0|"},
    };
    for (TKind k : kKinds) {
      const std::string file = r.Dir / ("windows" + TJobFileMenus::Extension(k).toStdString());
      WriteWholeFile(file, files[k]);
      r.Load(k, file);
      QCOMPARE(r.Rows(k), want[k]);
      QCOMPARE(r.W->PageControl->currentWidget(), r.Tab(k));
    }
    // The MXM file asks for 700, unlike the 4300 in the MenuX file, so the value must reach the
    // right project and its combo box.
    QCOMPARE(r.W->FMXMGames.DiscSizeMB, 700);
    QCOMPARE(r.W->tabMXM->cbxDiscSize->currentText(), QStringLiteral("700 mb CD-R(W)"));
    QVERIFY2(boxes.Boxes().empty(), boxes.Boxes().empty() ? "" : boxes.Last().text.c_str());
  }

  void aRefusedFileLeavesTheListAsItWas() {
    TRig r;
    TScriptedMessageBox boxes;
    r.Fill();
    const std::string ok1 = "isoimage=" + r.Image1 + "\ntargetfolder=" + r.Dir.Path() + "/x1/\n";
    struct Case {
      TKind kind;
      std::string content;
      std::string message;  // after the quoted file and a blank
    };
    // Never created, so an entry naming it fails when the image is opened.
    const std::string missing = r.Dir / "gone.iso";
    // Fill already listed Image1, so the first case fails at its first job. In the second case
    // other.iso is accepted before the missing image fails, so that accepted entry has to be taken
    // back. A count of 0 and a file with no sections give different messages. The last case names
    // another skin and disc size ahead of its bad job, so those settings must not stick either.
    const Case cases[] = {
        // An entry the list refuses, after one it took: named, and the one taken goes again.
        {TJobFileMenus::Extraction,
         "[Jobcount]\ncount=3\n[Job1]\nisoimage=" + r.Image1 + "\ntargetfolder=" + r.Dir.Path() +
             "/x1/\n[Job2]\nisoimage=" + missing + "\ntargetfolder=" + r.Dir.Path() + "/x2/\n",
         "[Job1]: \"" + r.Image1 + "\" is allready selected!"},
        {TJobFileMenus::Extraction,
         "[Jobcount]\ncount=2\n[Job1]\nisoimage=" + r.Dir.Path() + "/other.iso\ntargetfolder=" +
             r.Dir.Path() + "/x1/\n[Job2]\nisoimage=" + missing + "\ntargetfolder=" + r.Dir.Path() + "/x2/\n",
         "[Job2]: Cannot open file \"" + missing + "\"."},
        {TJobFileMenus::FTP, "[Jobcount]\ncount=0\n", "No job's in the jobfile"},
        {TJobFileMenus::Creation, "not a job file at all\n", "There are no jobs in this file"},
        {TJobFileMenus::MXM,
         "[Multigame]\nThemeSkin=Other\nDisksize=8500\n[Jobcount]\ncount=2\n[Job1]\nname=New\ngamefolder=" +
             r.Game2 + "\n[Job2]\nname=Gone\ngamefolder=" + r.Dir.Path() + "/gone\n",
         "[Job2]: \"" + r.Dir.Path() + "/gone\" does not exists!"},
    };
    // A valid image under a path not yet listed, so the job naming it passes both the duplicate
    // check and the opening of the image.
    WriteWholeFile(r.Dir / "other.iso", ReadWholeFile(r.Image1));
    // Set once before the loop: a refused load must not switch tabs, so index 10 has to hold
    // through every case.
    r.W->PageControl->setCurrentIndex(10);
    for (const Case& c : cases) {
      const QStringList before = r.Rows(c.kind);
      const int64_t discSize = r.W->FMXMGames.DiscSizeMB;
      const std::string file = r.Dir / ("bad" + TJobFileMenus::Extension(c.kind).toStdString());
      WriteWholeFile(file, c.content);
      // Emptied for each case, so the count of one below means one box for this load.
      boxes.Clear();
      r.Load(c.kind, file);
      QCOMPARE(boxes.Boxes().size(), size_t(1));
      const std::string want = "\"" + file + "\" " + c.message;
      // A search from position 0 that returns 0 is a test for the start of the text, so wording
      // after the expected part is allowed.
      QVERIFY2(boxes.Last().text.rfind(want, 0) == 0, (boxes.Last().text + " <> " + want).c_str());
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      QCOMPARE(r.Rows(c.kind), before);
      QCOMPARE(r.W->PageControl->currentIndex(), 10);
      QCOMPARE(r.W->FMXMGames.DiscSizeMB, discSize);
      // Checked after each case, though only the MXM file names another skin.
      QCOMPARE(r.W->FMXMGames.Skin, std::string("Default"));
      QCOMPARE(r.W->openXBEdialog.Filter, QStringLiteral("xbe files (*.xbe)|*.xbe"));
    }
    QCOMPARE(r.W->tabMXM->cbxDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    QCOMPARE(r.W->tabMXM->cbxSkin->currentText(), QStringLiteral("Default"));
    // Still the two jobs from Fill, after two extraction files were refused.
    QCOMPARE(r.W->FExtractJobs.Count(), 2);
  }

  void saveAsksBeforeReplacingAndKeepsTheOldFileWhenItFails() {
    TRig r;
    r.Fill();
    const std::string file = r.Dir / "queue.ejf";
    // Saves one kind under the name "queue", typed without an extension, and returns the texts of
    // the boxes shown. The answers serve those boxes in order, and an empty list fits a save that
    // should ask nothing. Both scripts live for one call, so nothing carries over to the next
    // save.
    auto save = [&](TKind k, std::deque<int> answers) {
      TScriptedDialogs dialogs;
      TScriptedMessageBox boxes(std::move(answers));
      dialogs.answers << QString::fromStdString(r.Dir / "queue");
      r.SaveItem(k)->trigger();
      return boxes.Texts();
    };
    QVERIFY(save(TJobFileMenus::Extraction, {}).empty());
    const std::string first = ReadWholeFile(file);
    QVERIFY(first.find("Count=2") != std::string::npos);
    // Makes the list differ from the saved file, so a write after No would change its content and
    // be noticed.
    r.W->FExtractJobs.Delete(1);
    // The question names the name with its forced extension; No writes nothing.
    QCOMPARE(save(TJobFileMenus::Extraction, {idNo}),
             std::vector<std::string>{"\"" + file + "\" allready exists overwrite ?"});
    QCOMPARE(ReadWholeFile(file), first);
    // Yes brings no second box. The new file has one job, and no [Job2] section may be left over
    // from the longer file it replaces.
    QCOMPARE(save(TJobFileMenus::Extraction, {idYes}).size(), size_t(1));
    QVERIFY(ReadWholeFile(file).find("Count=1") != std::string::npos);
    QVERIFY(ReadWholeFile(file).find("[Job2]") == std::string::npos);

    // A save that fails after Yes leaves the file that was there (F11).
    QVERIFY(save(TJobFileMenus::MenuX, {}).empty());
    const std::string project = ReadWholeFile(r.Dir / "queue.mjf");
    // This is 1,099,511,627,776, far more than 32 bits hold. It is set on the field directly to
    // make the save itself fail.
    r.W->FMenuXGames.DiscSizeMB = int64_t(1) << 40;
    const std::vector<std::string> texts = save(TJobFileMenus::MenuX, {idYes});
    // The first text is the overwrite question and the second is the error, so the failure came
    // after the user had agreed to replace the file.
    QCOMPARE(texts.size(), size_t(2));
    QVERIFY(texts[1].rfind("Range check error", 0) == 0);
    // The old content must survive in full, so a save may not empty or half write the existing
    // file before it is sure to succeed.
    QCOMPARE(ReadWholeFile(r.Dir / "queue.mjf"), project);
    // A cancelled dialog writes nothing.
    TScriptedDialogs dialogs;
    // No answer is queued, which the scripted dialog treats as cancelled, so the FTP list leaves
    // no file although it holds jobs.
    r.SaveItem(TJobFileMenus::FTP)->trigger();
    QVERIFY(!fs::exists(r.Dir / "queue.fjf"));
  }
};

ZT_QTEST(TJobFileMenusTest)

#include "JobFileMenus_test.moc"
