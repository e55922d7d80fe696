// The queue progress window: extraction and creation queues run end to end on images and folders
// our builder and the console's FTP server give, with bars, statuses, times, the free-space and 4 GiB
// checks, the remove-after settings and Abort.
#include "support/FakeVolumes.h"
#include "support/FtpSettingsScope.h"
#include "support/GameImages.h"
#include "support/ImageFixture.h"
#include "support/PlainTextCheck.h"
#include "support/PyFtpServer.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

#include "app/progress/fISOProgress.h"
#include "core/XDFSMakerUnit.h"
#include "core/uConfig.h"
#include "core/uISOCreate.h"
#include "core/uISOExtract.h"
#include "platform/FilePaths.h"
#include "support/ScriptedMessageBox.h"

#include <sys/stat.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The queue window with a hook on every block the work reports.
class THookedProgress : public TfISOProgress {
 public:
  // Gets the window itself, so a test can press Abort or read the bars from inside the running
  // work, between two blocks.
  std::function<void(THookedProgress&, const work::TWorkProgress&)> OnBlock;
  void Progress(const work::TWorkProgress& p) override {
    // The base class takes the block in first, so a hook that calls ShowNow renders figures that
    // already include this block.
    TfISOProgress::Progress(p);
    if (OnBlock) OnBlock(*this, p);
  }
  // Shows what was reported now, as a pump due would.
  void ShowNow() { Render(); }
  // Looks a widget up by its object name. The name has to exist in the window, because findChild
  // gives null for an unknown one and Bar, Text and Tip use the result at once.
  QProgressBar* BarOf(const char* name) const { return findChild<QProgressBar*>(QLatin1String(name)); }
  QLabel* LabelOf(const char* name) const { return findChild<QLabel*>(QLatin1String(name)); }
  int Bar(const char* name) const { return BarOf(name)->value(); }
  QString Text(const char* name) const { return LabelOf(name)->text(); }
  std::string Tip(const char* name) const { return LabelOf(name)->toolTip().toStdString(); }
  void ClickAbort() { findChild<QPushButton*>(QStringLiteral("btnAbort"))->click(); }
};

// The settings the run reads, put back after each test.
struct TSettingsGuard {
  // Copied from the global Config when the guard is made, so the guard has to stand before the
  // first line of a test that changes a setting. Its destructor puts back the whole of Config,
  // also when a failed check returns early.
  TConfig Saved = Config;
  ~TSettingsGuard() { Config = Saved; }
};

// Looks at the path itself and does not follow a link, so a link whose target is gone still counts
// as existing.
bool Exists(const std::string& path) {
  return fs::exists(fs::symlink_status(path));
}

// Rounds up to whole 2048-byte sectors: 0 stays 0, 1 gives 2048, 2048 stays 2048 and 2049 gives
// 4096.
uint64_t RoundedUp(uint64_t size) {
  return (size + 2047) / 2048 * 2048;
}

// Paired by index with kBigSizes; both fixtures read entries 0 to 2 of each.
const std::u16string kTitles[] = {u"First Game", u"Second Game", u"Third Game"};
const size_t kBigSizes[] = {300000, 400000, 500000};

// Three games, their images, and an extraction list of them with the statuses each job reported.
struct TExtractQueue {
  // Members are destroyed from the last to the first, so this folder goes after the list and its
  // jobs.
  TTempDir Dir{"extract-queue"};
  TFakeVolumes Volumes;
  // Works on the address of Volumes, which therefore has to be declared before it. Tests change
  // Volumes after the jobs are queued and the run sees the change.
  TxISOHolder List{&Volumes};
  std::vector<std::string> Sources, Images, Targets;
  std::map<std::string, std::vector<std::string>> Reported;  // image -> statuses in order
  // A test's own hook, called after the status has been recorded. It may be set after the jobs are
  // added, because each report looks at it afresh.
  std::function<void(TxISO&, const std::string&)> OnStatus;

  TExtractQueue() {
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 1);
      Sources.push_back(MakeGameFolder(Dir / ("src" + n), kTitles[i], kBigSizes[i]));
      Images.push_back(BuildImageOf(Sources.back(), Dir / ("game" + n + ".iso")));
    }
    // One target exists and is empty, one is missing (the run makes it), one exists.
    fs::create_directories(Dir / "out1");
    fs::create_directories(Dir / "out3");
    // The closing slash matters: tests append a file name straight to a target, as in Targets[0] +
    // "odd.bin".
    Targets = {Dir / "out1/", Dir / "out2/", Dir / "out3/"};
    for (int i = 0; i < 3; ++i) Add(Images[i], Targets[i]);
  }

  // Opens the image, gives it its target and hands the job to the list. The raw pointer stays good
  // after the move, since moving a unique_ptr leaves the job where it is. The callback also holds
  // this fixture's address, so the fixture must stay in place while its jobs can report.
  void Add(const std::string& image, const std::string& target) {
    auto job = std::make_unique<TxISO>();
    job->Open(image);
    job->SetTarget(target);
    TxISO* raw = job.get();
    job->OnStatus = [this, raw](const std::string& file, const std::string& status) {
      Reported[file].push_back(status);
      if (OnStatus) OnStatus(*raw, status);
    };
    List.AddJob(std::move(job));
  }

  // The status each job has now, in list order; Reported keeps the history instead.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> out;
    for (int i = 0; i < List.Count(); ++i) out.push_back(List.GetJob(i)->Status);
    return out;
  }
};

// Three game folders and a creation list of them.
struct TCreateQueue {
  TTempDir Dir{"create-queue"};
  TFakeVolumes Volumes;
  TcISOHolder List{&Volumes};
  std::vector<std::string> Sources, Targets, Names;
  // Taken at queue time because a run with RemoveSource deletes the folder, and the finished image
  // still has to be compared with something. Shares its index with Sources.
  std::vector<std::map<std::string, std::string>> Trees;  // each source as it was queued
  std::function<void(TcISO&, const std::string&)> OnStatus;

  TCreateQueue() {
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 1);
      Sources.push_back(MakeGameFolder(Dir / ("src" + n), kTitles[i], kBigSizes[i]));
      Targets.push_back(Dir / ("images" + n));
      fs::create_directories(Targets.back());
      Names.push_back("game" + n + ".iso");
      Add(Sources[i], Targets[i], Names[i], false);
    }
  }

  // The list makes the job itself, so the hook is attached by looking the job up by source; each
  // source should therefore be queued once. A console source is a path on the server, not on this
  // disk, so its tree is left empty.
  void Add(const std::string& source, const std::string& target, const std::string& name, bool fromFtp) {
    List.AddJob(source, target, name, fromFtp);
    TcISO* job = List.FindBySource(source);
    job->OnStatus = [this, job](const std::string&, const std::string& status) {
      if (OnStatus) OnStatus(*job, status);
    };
    Trees.push_back(fromFtp ? std::map<std::string, std::string>{} : TreeOf(source));
  }

  std::vector<std::string> Statuses() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < List.Count(); ++i) out.push_back(List.GetJob(i)->Status);
    return out;
  }
};

// The tree an image holds, extracted into `into`.
std::map<std::string, std::string> ImageTree(const std::string& image, const std::string& into) {
  // A failure comes back as a map with one telling entry, so the caller's comparison with a real
  // tree fails instead of passing on an empty result. The folder given as `into` should be new,
  // since files already in it would be counted as the image's.
  TxISO iso;
  iso.Open(image);
  if (!iso.Valid) return {{"not an image", image}};
  fs::create_directories(into);
  if (!iso.RunExtraction(0, into, nullptr, work::NullDisplay()).IsFinished())
    return {{"not extracted", image}};
  return TreeOf(into);
}

// One entry for each of the three jobs the fixtures queue.
const std::vector<std::string> kAllFinished{"Finished", "Finished", "Finished"};

}  // namespace

// Most tests follow one path: build a queue, set Config, run the window to its end, then check the
// result, the job statuses, the message boxes and the disk. The run returns 1 when the queue got
// through and 2 when it was aborted or a job failed. Hooks step into the running work, so nothing
// depends on a second thread.
class TfISOProgressTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt calls this once before the tests, so the windows they make start work without a wait. The
  // test that needs a wait sets StartDelayMs on its own window.
  void initTestCase() { TProgressWindow::DefaultStartDelayMs = 0; }

  void theWindowShowsItsTexts() {
    THookedProgress w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Progress"));
    QCOMPARE(w.Text("lTotalProgress"), QStringLiteral("Total progress:"));
    QCOMPARE(w.Text("lCurrentISOProgress"), QStringLiteral("Current ISO progress:"));
    QCOMPARE(w.Text("lCurrentFileProgress"), QStringLiteral("Current File progress:"));
    QCOMPARE(w.Text("lElapsed"), QStringLiteral("Elapsed:"));
    QCOMPARE(w.Text("lRemaining"), QStringLiteral("Remaining:"));
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("btnAbort"))->text(), QStringLiteral("Abort"));
    QVERIFY(w.Text("lCurrentISONameShow").isEmpty());
    QVERIFY(w.Text("lCurrentFilenameShow").isEmpty());
    // A QLabel left to itself guesses whether its text is rich text, and file names may hold angle
    // brackets.
    QCOMPARE(w.LabelOf("lCurrentFilenameShow")->textFormat(), Qt::PlainText);
  }

  void anExtractionQueueRunsEveryJob() {
    // Once with the images kept and once with them removed; the guard inside the loop puts the
    // settings back between the two rounds.
    for (bool removeIso : {false, true}) {
      TSettingsGuard settings;
      TScriptedMessageBox boxes;
      TExtractQueue q;
      Config.RemoveISO = removeIso;
      THookedProgress w;
      bool shot = false;
      w.OnBlock = [&](THookedProgress& self, const work::TWorkProgress& p) {
        // The running window, once, in the middle of the second image.
        if (!shot && p.FileName.find("/out2/") != std::string_view::npos && p.TotalDone > p.TotalSize / 2) {
          shot = true;
          // The labels and bars are not redrawn for every block, so without this the picture and
          // the checks could show older figures.
          self.ShowNow();
          self.grab().save(ScreenshotPath(QStringLiteral("queue-extraction-running")));
          QVERIFY(self.Bar("prgCurrentISO") >= 50);
          // With one image of three done and the second past its half, equal shares would give (1
          // + 0.5) / 3, about 50. The check accepts 34 to 66, which is the second image's third of
          // the bar.
          QVERIFY(self.Bar("prgTotal") > 33 && self.Bar("prgTotal") < 67);
          QCOMPARE(self.Tip("lCurrentISONameShow"), q.Images[1]);
        }
      };
      QCOMPARE(w.ExecuteExtract(q.List), 1);
      QVERIFY(shot);
      QCOMPARE(q.Statuses(), kAllFinished);
      for (int i = 0; i < 3; ++i) {
        // The source folders are still there to compare with, because RemoveISO concerns the
        // images only.
        QVERIFY(TreeOf(q.Targets[i]) == TreeOf(q.Sources[i]));
        // "Active" per folder, then "Finished" once.
        QCOMPARE(q.Reported[q.Images[i]].back(), std::string("Finished"));
        QCOMPARE(Exists(q.Images[i]), !removeIso);
      }
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"ISO Extraction Finished"});
      QCOMPARE(boxes.Last().kind, TMsgKind::Information);
      for (const char* bar : {"prgTotal", "prgCurrentISO", "prgCurrentFile"}) QCOMPARE(w.Bar(bar), 100);
      QCOMPARE(w.Tip("lCurrentISONameShow"), q.Images[2]);
      // The last file of the third image: the root's last name in table order.
      QCOMPARE(w.Tip("lCurrentFilenameShow"), q.Targets[2] + "odd.bin");
      QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                  .match(w.Text("lElapsedShow"))
                  .hasMatch());
      QCOMPARE(w.Text("lRemainingShow"), QStringLiteral("00:00:00"));
    }
  }

  void namesThatLookLikeMarkupShowAsText() {
    // The image's path and the target's file names are shown, and tipped, as they are.
    TScriptedMessageBox boxes;
    TTempDir dir("markup-names");
    TFakeVolumes volumes;
    TxISOHolder list(&volumes);
    // Taken as rich text, the tags in the image's name and in the target folder would vanish from
    // the label and only change the style of the rest.
    const std::string image = BuildImageOf(MakeGameFolder(dir / "src", u"Game"), dir / "<b>game.iso");
    auto job = std::make_unique<TxISO>();
    job->Open(image);
    const std::string target = dir / "<i>out/";
    job->SetTarget(target);
    list.AddJob(std::move(job));
    THookedProgress w;
    QCOMPARE(w.ExecuteExtract(list), 1);
    QCOMPARE(ShownTip(w.LabelOf("lCurrentISONameShow")->toolTip()).toStdString(), image);
    QCOMPARE(ShownTip(w.LabelOf("lCurrentFilenameShow")->toolTip()).toStdString(), target + "odd.bin");
    const QStringList found = MarkupTakenAsMarkup(&w);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
  }

  void theClockCountsTheRun() {
    TScriptedMessageBox boxes;
    TExtractQueue q;
    THookedProgress w;
    bool waited = false;
    QString remainingMidway;
    w.OnBlock = [&](THookedProgress& self, const work::TWorkProgress& p) {
      // The jobs run in order, so the first block past the half of its image belongs to the first
      // image.
      if (!waited && p.TotalDone > p.TotalSize / 2) {
        waited = true;
        // Holds the work itself up for over a second, so the elapsed time reaches 00:00:01 however
        // fast the disk is.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        self.ShowNow();
        // Kept aside here because the label is back at zero when the run has ended.
        remainingMidway = self.Text("lRemainingShow");
      }
    };
    QCOMPARE(w.ExecuteExtract(q.List), 1);
    // Comparing the texts is enough, since every field has two digits and the largest unit comes
    // first: "00:00:02" sorts before "00:00:10".
    QVERIFY(w.Text("lElapsedShow") >= QStringLiteral("00:00:01"));
    // Midway through the first of three images most of the run is still ahead.
    QVERIFY2(remainingMidway >= QStringLiteral("00:00:02"), qPrintable(remainingMidway));
    QCOMPARE(w.Text("lRemainingShow"), QStringLiteral("00:00:00"));
  }

  void abortAtTheQuestion() {
    struct Case {
      int answer;
      std::vector<std::string> statuses;
      std::vector<std::string> boxes;
      int result;
    };
    const Case cases[] = {
        {idYes, {"Finished", "Aborted", "Waiting"}, {"Do you want to abort?", "Aborted"}, 2},
        {idNo, kAllFinished, {"Do you want to abort?", "ISO Extraction Finished"}, 1},
    };
    for (const Case& c : cases) {
      TSettingsGuard settings;
      Config.RemoveISO = true;
      // The one scripted answer goes to the abort question.
      TScriptedMessageBox boxes({c.answer});
      TExtractQueue q;
      THookedProgress w;
      bool clicked = false;
      // Abort is pressed as the second image begins.
      q.OnStatus = [&](TxISO& job, const std::string& status) {
        // "Active" is reported again for each folder of an image, so the flag keeps Abort from
        // being pressed a second time.
        if (!clicked && &job == q.List.GetJob(1) && status == "Active") {
          clicked = true;
          w.ClickAbort();
        }
      };
      QCOMPARE(w.ExecuteExtract(q.List), c.result);
      QCOMPARE(q.Statuses(), c.statuses);
      QCOMPARE(boxes.Texts(), c.boxes);
      if (c.answer == idYes) {
        QCOMPARE(boxes.Boxes()[0].kind, TMsgKind::Confirmation);
        QCOMPARE(boxes.Boxes()[0].buttons, unsigned(mbYes | mbNo));
        QCOMPARE(boxes.Last().kind, TMsgKind::Warning);
        // Only the finished job's image went; nothing of the aborted one was written.
        QVERIFY(!Exists(q.Images[0]));
        QVERIFY(Exists(q.Images[1]) && Exists(q.Images[2]));
        QVERIFY(TreeOf(q.Targets[1]).empty());
        // Looks for a file and not for the folder, because the fixture makes out3 before the run.
        QVERIFY(!Exists(q.Targets[2] + "default.xbe"));
      }
    }
  }

  void anAbortInTheLastFileEndsTheJobAborted() {
    TSettingsGuard settings;
    Config.RemoveISO = true;
    TScriptedMessageBox boxes({idYes});
    TExtractQueue q;
    THookedProgress w;
    // The first job's last file is odd.bin; Abort comes after its first block.
    w.OnBlock = [&](THookedProgress& self, const work::TWorkProgress& p) {
      // The file's count passes 2048 once, so Abort is pressed once without a flag.
      if (p.FileName == q.Targets[0] + "odd.bin" && p.FileDone == 2048) self.ClickAbort();
    };
    QCOMPARE(w.ExecuteExtract(q.List), 2);
    QCOMPARE(q.Statuses(), (std::vector<std::string>{"Aborted", "Waiting", "Waiting"}));
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"Do you want to abort?", "Aborted"}));
    // The cut file is not kept, the image stays, the next job never began.
    QVERIFY(!Exists(q.Targets[0] + "odd.bin"));
    // Written in full before the abort came, and an abort does not take back finished files.
    QVERIFY(Exists(q.Targets[0] + "big.bin"));
    QVERIFY(Exists(q.Images[0]));
    // The fixture leaves out2 for the run to make, so its absence shows that the second job did
    // not start.
    QVERIFY(!Exists(q.Targets[1]));
  }

  void anAbortBeforeTheFirstJobEndsTheRun() {
    for (bool extract : {true, false}) {
      TSettingsGuard settings;
      // Both removals are switched on, so a source or image that is still there at the end was
      // kept because its job never finished.
      Config.RemoveISO = Config.RemoveSource = true;
      TScriptedMessageBox boxes({idYes});
      THookedProgress w;
      // Opens a gap between showing the window and the first job. The zero timer below fires as
      // soon as events are handled, which falls inside this gap.
      w.StartDelayMs = 200;
      QTimer::singleShot(0, &w, [&] { w.ClickAbort(); });
      if (extract) {
        TExtractQueue q;
        QCOMPARE(w.ExecuteExtract(q.List), 2);
        // No job became "Active", so none is marked "Aborted" either; the abort belongs to the run
        // as a whole.
        QCOMPARE(q.Statuses(), (std::vector<std::string>(3, "Waiting")));
        QCOMPARE(boxes.Texts(), (std::vector<std::string>{"Do you want to abort?", "Aborted"}));
        QVERIFY(!Exists(q.Targets[1]) && Exists(q.Images[0]));
      } else {
        TCreateQueue q;
        QCOMPARE(w.ExecuteCreate(q.List), 2);
        QCOMPARE(q.Statuses(), (std::vector<std::string>(3, "Waiting")));
        QCOMPARE(boxes.Texts(), (std::vector<std::string>{"Do you want to abort?", "ISO Creation Aborted"}));
        QVERIFY(Exists(q.Sources[0]) && !Exists(q.Targets[0] + "/" + q.Names[0]));
      }
    }
  }

  void anExtractionJobThatCannotRunIsAnError() {
    struct Case {
      const char* what;
      // Works on a queue that is already built, so it can change a job, its volume or the whole
      // order of the list.
      std::function<void(TExtractQueue&)> spoil;  // makes the second job fail
      // A function and not a plain text, because the expected words hold paths of a temporary
      // folder that is made later, in the loop.
      std::function<std::string(TExtractQueue&)> message;
    };
    const Case cases[] = {
        {"too little space",
         [](TExtractQueue& q) {
           // One byte less than the job needs, the closest case that must fail. The volume is
           // entered under the target without its closing slash.
           q.Volumes.Volumes[WithoutSlash(q.Targets[1])] = {uint64_t(q.List.GetJob(1)->TotalSize - 1)};
         },
         [](TExtractQueue&) { return std::string("There is not enough free space on disk"); }},
        {"no descriptor",
         [](TExtractQueue& q) {
           // A job of a file that is no image (queued past the dialog, which refuses it).
           q.List.Delete(2);
           // Deleted from the back, so index 1 still means the second job. The bad job then takes
           // its place, and the third image is queued again behind it to show that the queue
           // stops.
           q.List.Delete(1);
           q.Add(q.Dir.Write("junk.iso", std::string(100000, 'j')), q.Targets[1]);
           q.Add(q.Images[2], q.Targets[2]);
         },
         [](TExtractQueue& q) { return "\"" + q.Dir / "junk.iso" + "\" does not seem like a XISO-File"; }},
        {"an image read only in part",
         [](TExtractQueue& q) {
           // Its folder "up" points back at the root table: the walk leaves it out, and says so.
           TImageFixture cut(36);
           cut.Descriptor(33, 2048);
           // Entry "up" is a folder (0x10) that starts at sector 33, where the root table itself
           // lies, so following it would lead round in a circle. "file.bin" is an ordinary file of
           // 100 bytes at sector 34.
           cut.Table(33, {{"up", 0x10, 33, 2048}, {"file.bin", 0x20, 34, 100}});
           // Sector 34 begins at byte 34 * 2048 = 69632; the 100 bytes match the size in the
           // table.
           cut.Put(34 * 2048, std::string(100, 'f'));
           q.List.Delete(2);
           q.List.Delete(1);
           q.Add(cut.Save(q.Dir / "cut.iso"), q.Targets[1]);
           q.Add(q.Images[2], q.Targets[2]);
         },
         [](TExtractQueue& q) {
           // The expected words come from opening the same image again. "no cut" matches no
           // message, so the test fails if the walk reports nothing left out.
           TxISO iso;
           iso.Open(q.Dir / "cut.iso");
           return iso.UnreadFolders.empty() ? std::string("no cut") : iso.UnreadText(iso.UnreadFolders[0]);
         }},
        {"target two levels deep",
         [](TExtractQueue& q) { q.List.GetJob(1)->SetTarget(q.Dir / "missing/deeper/"); },
         [](TExtractQueue& q) { return "\"" + q.Dir / "missing/deeper/" + "\" can not be created!"; }},
    };
    for (const Case& c : cases) {
      TSettingsGuard settings;
      TScriptedMessageBox boxes;
      TExtractQueue q;
      // In the last case the target's parent is missing as well. The run makes one missing folder,
      // as it does for out2, but not a chain of them.
      c.spoil(q);
      Config.RemoveISO = true;
      THookedProgress w;
      QCOMPARE(w.ExecuteExtract(q.List), 2);
      // The first error ends the queue: the job behind it keeps "Waiting" and is not tried.
      QCOMPARE(q.Statuses(), (std::vector<std::string>{"Finished", "Error!", "Waiting"}));
      QCOMPARE(boxes.Texts(), std::vector<std::string>{c.message(q)});
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      // Only the job that finished lost its image.
      QVERIFY(!Exists(q.List.GetJob(0)->ImageFile));
      QVERIFY(Exists(q.List.GetJob(1)->ImageFile) && Exists(q.List.GetJob(2)->ImageFile));
      QVERIFY(!Exists(q.List.GetJob(1)->TargetFolder + "default.xbe"));
    }
  }

  void aCreationQueueBuildsEveryImage() {
    for (bool removeSource : {false, true}) {
      TSettingsGuard settings;
      TScriptedMessageBox boxes;
      TCreateQueue q;
      Config.RemoveSource = removeSource;
      THookedProgress w;
      int64_t firstKB = static_cast<int64_t>(q.List.GetJob(0)->TotalSize / 1024);
      // The kilobytes behind one step of the total bar, as a whole number. With 1240 KB queued it
      // is 12, so 620 KB done shows 620 / 12 = 51.
      const int64_t d = static_cast<int64_t>(std::nearbyint(static_cast<double>(q.List.TotalKB / 100)));
      bool shot = false;
      w.OnBlock = [&](THookedProgress& self, const work::TWorkProgress& p) {
        // The total bar of the second job starts from the first job's share.
        if (!shot && p.FileName.find("/src2/") != std::string_view::npos && p.TotalDone > p.TotalSize / 2) {
          shot = true;
          self.ShowNow();
          // The job's bytes are cut to whole kilobytes before the first job's are added; adding
          // bytes first could differ by one.
          QCOMPARE(self.Bar("prgTotal"), int((p.TotalDone / 1024 + firstKB) / d));
          QCOMPARE(self.Tip("lCurrentISONameShow"), WithSlash(q.Targets[1]) + q.Names[1]);
          self.grab().save(ScreenshotPath(QStringLiteral("queue-creation-running")));
        }
      };
      QCOMPARE(w.ExecuteCreate(q.List), 1);
      QVERIFY(shot);
      QCOMPARE(q.Statuses(), kAllFinished);
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"ISO Creation Finished"});
      QCOMPARE(boxes.Last().kind, TMsgKind::Information);
      for (int i = 0; i < 3; ++i) {
        const std::string image = WithSlash(q.Targets[i]) + q.Names[i];
        // Compared with the tree saved at queue time, as the source may be gone by now. Each image
        // gets its own check folder, so no files mix.
        QVERIFY(ImageTree(image, q.Dir / ("check" + std::to_string(i))) == q.Trees[i]);
        QCOMPARE(Exists(q.Sources[i]), !removeSource);
      }
      // The bars as the last piece of the last image left them: the image and file bars full, the
      // total bar the queue's kilobytes in whole hundredths.
      uint64_t lastWritten = 0;
      // Names that end in a slash are folders and add nothing. A file counts in whole sectors, so
      // one of 5 bytes adds 2048.
      for (const auto& [name, data] : q.Trees[2])
        lastWritten += name.back() == '/' ? 0 : RoundedUp(data.size());
      const int64_t finishedKB = firstKB + static_cast<int64_t>(q.List.GetJob(1)->TotalSize / 1024);
      // Capped at 100 because the step is rounded: 1240 KB in steps of 12 would come to 103. The
      // last image counts with its file data only, so the bar may also end a little lower.
      QCOMPARE(w.Bar("prgTotal"),
               int(std::min<int64_t>(100, (int64_t(lastWritten / 1024) + finishedKB) / d)));
      QCOMPARE(w.Bar("prgCurrentISO"), 100);
      QCOMPARE(w.Bar("prgCurrentFile"), 100);
      QCOMPARE(w.Tip("lCurrentFilenameShow"), WithSlash(q.Sources[2]) + "media/b.wav");
      QCOMPARE(w.Text("lRemainingShow"), QStringLiteral("00:00:00"));
    }
  }

  void aCreationAbortKeepsTheSourcesOfWhatDidNotFinish() {
    TSettingsGuard settings;
    Config.RemoveSource = true;
    TScriptedMessageBox boxes({idYes});
    TCreateQueue q;
    THookedProgress w;
    bool clicked = false;
    q.OnStatus = [&](TcISO& job, const std::string& status) {
      if (!clicked && &job == q.List.GetJob(1) && status == "Active") {
        clicked = true;
        w.ClickAbort();
      }
    };
    QCOMPARE(w.ExecuteCreate(q.List), 2);
    QCOMPARE(q.Statuses(), (std::vector<std::string>{"Finished", "Aborted", "Waiting"}));
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"Do you want to abort?", "ISO Creation Aborted"}));
    // The creation abort ends with an Information box, where the extraction abort shows a Warning.
    QCOMPARE(boxes.Last().kind, TMsgKind::Information);
    QVERIFY(!Exists(q.Sources[0]));
    QVERIFY(Exists(q.Sources[1]) && Exists(q.Sources[2]));
    QVERIFY(!Exists(WithSlash(q.Targets[2]) + q.Names[2]));
  }

  void aCreationJobThatCannotRunIsAnError() {
    struct Case {
      const char* what;
      // Gets the window too, because one case has to change a source file while the run is under
      // way.
      std::function<void(TCreateQueue&, THookedProgress&)> spoil;  // makes the second job fail
      std::function<bool(const std::string&)> message;
    };
    const Case cases[] = {
        {"too little space",
         [](TCreateQueue& q, THookedProgress&) {
           // Creation targets carry no closing slash, so the path serves as the volume's key
           // unchanged. Again one byte is lacking.
           q.Volumes.Volumes[q.Targets[1]] = {q.List.GetJob(1)->TotalSize - 1};
         },
         [](const std::string& m) { return m == "There is not enough free space on disk"; }},
        {"a file that changes while it is built",
         [](TCreateQueue& q, THookedProgress& w) {
           // The build stops without an abort: an error, and the source stays.
           w.OnBlock = [&q, done = false](THookedProgress&, const work::TWorkProgress& p) mutable {
             // The flag lives in the lambda and lets only the first block of the second game
             // change the file. By then the first job has finished, so it keeps its result.
             if (!done && p.FileName.find("/src2/") != std::string_view::npos) {
               done = true;
               WriteWholeFile(q.Sources[1] + "/odd.bin", "grown beyond what was listed, and more");
             }
           };
         },
         [](const std::string& m) { return m.find("odd.bin") != std::string::npos; }},
        {"a source that went away",
         [](TCreateQueue& q, THookedProgress&) { fs::rename(q.Sources[1], q.Dir / "moved"); },
         [](const std::string& m) { return m.find("/src2\" does not exists!") != std::string::npos; }},
    };
    for (const Case& c : cases) {
      TSettingsGuard settings;
      TScriptedMessageBox boxes;
      TCreateQueue q;
      Config.RemoveSource = true;
      THookedProgress w;
      // Comes after the window is made, since a case may set its hook.
      c.spoil(q, w);
      QCOMPARE(w.ExecuteCreate(q.List), 2);
      QCOMPARE(q.Statuses(), (std::vector<std::string>{"Finished", "Error!", "Waiting"}));
      QVERIFY2(boxes.Boxes().size() == 1 && c.message(boxes.Last().text), c.what);
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      QVERIFY(!Exists(q.Sources[0]));
      QVERIFY(Exists(q.Sources[2]));
      // In the case left out the test itself has moved the folder, so its old path says nothing
      // about the run.
      if (std::string(c.what) != "a source that went away") QVERIFY(Exists(q.Sources[1]));
      QVERIFY(!Exists(WithSlash(q.Targets[2]) + q.Names[2]));
    }
  }

  // A build that left entries out says which when the job ends; the source, which still holds them,
  // is kept though the settings ask to remove it.
  void aCreationThatLeftEntriesOutSaysSoAndKeepsTheSource() {
    TSettingsGuard settings;
    TScriptedMessageBox boxes;
    TCreateQueue q;
    Config.RemoveSource = true;
    ::mkfifo((q.Sources[1] + "/pipe").c_str(), 0600);
    THookedProgress w;
    // Leaving an entry out is not a failure: the run still returns 1 and goes on to the third job.
    // The pipe was put in after the jobs were queued, so it is the run that has to notice it.
    QCOMPARE(w.ExecuteCreate(q.List), 1);
    QCOMPARE(q.Statuses(), kAllFinished);
    const std::string image = WithSlash(q.Targets[1]) + q.Names[1];
    QCOMPARE(boxes.Texts(),
             (std::vector<std::string>{
                 "\"" + image + "\": The image was made without 1 entry of the source: \"" + q.Sources[1] +
                     "/pipe\" (neither a file nor a folder). The source "
                     "folder is kept.",
                 "ISO Creation Finished"}));
    QCOMPARE(boxes.Boxes()[0].kind, TMsgKind::Information);
    // Only the source that lost an entry is kept; its neighbours are removed as the setting asks.
    QVERIFY(!Exists(q.Sources[0]) && !Exists(q.Sources[2]));
    QVERIFY(Exists(q.Sources[1] + "/pipe"));
  }

  void anImageOf4GiBNeedsAVolumeThatHoldsIt() {
    TSettingsGuard settings;
    TScriptedMessageBox boxes;
    TTempDir dir("four-gib");
    TFakeVolumes volumes;
    TcISOHolder list(&volumes);
    const std::string source = MakeGameFolder(dir / "big", u"Big Game");
    // Sparse, so it takes hardly any real disk space. The size is 1000 bytes under 4 GiB, but in
    // whole sectors it fills exactly 4294967296 bytes, so the image with its other files goes
    // over.
    MakeSparse(source + "/huge.bin", 4294967296ull - 1000);
    fs::create_directories(dir / "ext");
    fs::create_directories(dir / "fat");
    // Both volumes report 1 TiB free, so the space check passes and only the file system's kind
    // decides.
    volumes.Volumes[dir / "ext"] = {1ull << 40, "ext4"};
    volumes.Volumes[dir / "fat"] = {1ull << 40, "vfat"};
    // Queued for the ext4 volume first; the edit below then moves the job to the vfat one.
    list.AddJob(source, dir / "ext", "big.iso", false);
    // An edit onto another volume is not checked against the rule; the run is.
    list.EditJob(list.GetJob(0), dir / "fat", "big.iso");
    THookedProgress w;
    QCOMPARE(w.ExecuteCreate(list), 2);
    QCOMPARE(list.GetJob(0)->Status, std::string("Error!"));
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Non-NTFS partition and 4GB filesize!"});
    QVERIFY(!Exists(dir / "fat/big.iso"));
  }

  void anImageIsBuiltFromTheConsole() {
    TSettingsGuard settings;
    TScriptedMessageBox boxes;
    const std::string root = FreshTestFolder("queue-console");
    TPyFtpServer server(root);
    // The server's root stands for the console, so this folder is /E/games/Console Game/ in the
    // job's source.
    const std::string game = MakeGameFolder(root + "/E/games/Console Game", u"Console Game");
    TFtpSettingsScope ftp(server.Port(), server.User, server.Password);
    // A console source is never removed.
    Config.RemoveSource = true;
    TTempDir dir("console-queue");
    TcISOHolder list;
    list.AddJob("/E/games/Console Game/", dir.Path(), "Console Game.iso", true);
    const auto expected = TreeOf(game);
    THookedProgress w;
    QCOMPARE(w.ExecuteCreate(list), 1);
    QCOMPARE(list.GetJob(0)->Status, std::string("Finished"));
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"ISO Creation Finished"});
    QVERIFY(ImageTree(dir / "Console Game.iso", dir / "check") == expected);
    // Looks at the served folder on the disk directly, so a removal through the server would show
    // here.
    QVERIFY(Exists(game + "/default.xbe"));
    QCOMPARE(w.Bar("prgCurrentISO"), 100);
  }

  void runFunctionsOpenTheWindow() {
    TScriptedMessageBox boxes;
    TxISOHolder extract;
    // No jobs are added, so the two windows run without touching an image or a folder.
    TcISOHolder create;
    // Empty lists end at once with their finish messages.
    QCOMPARE(RunExtractJobs(extract), 1);
    QCOMPARE(RunCreateJobs(create), 1);
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"ISO Extraction Finished", "ISO Creation Finished"}));
  }
};

// The class has Q_OBJECT and is defined in this .cpp, so its moc output has to be included here,
// after the class.
ZT_QTEST(TfISOProgressTest)

#include "fISOProgress_test.moc"
