// The browser's extraction window: bars over the bytes of the run, the file under way, "Finished"
// only for a run that wrote everything, Abort, and errors shown alone.
#include "support/AspiVirtual.h"
#include "support/DialogScript.h"
#include "support/GameImages.h"
#include "support/QtTestMain.h"
#include "support/ScriptedMessageBox.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

#include "app/progress/fExpProgress.h"
#include "core/XdvdfsLayout.h"
#include "core/uISOExtract.h"
#include "drive/CDROM.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The window with a hook on every block the work reports.
class THookedExp : public TfExpProgress {
 public:
  // Runs inside the work's own call, after the repaint, so a hook sees the widgets as they stand
  // for this block and can press Abort in the middle of a file.
  std::function<void(THookedExp&, const work::TWorkProgress&)> OnBlock;
  std::vector<int> TotalBars;
  // Render is called directly so that the bar value recorded next belongs to this block and does
  // not depend on when the window would repaint by itself.
  void Progress(const work::TWorkProgress& p) override {
    TfExpProgress::Progress(p);
    Render();
    TotalBars.push_back(Bar("prgTotal"));
    if (OnBlock) OnBlock(*this, p);
  }
  // The name must be the object name of an existing child: findChild gives null for an unknown
  // one, and the result is used unchecked.
  int Bar(const char* name) const { return findChild<QProgressBar*>(QLatin1String(name))->value(); }
  QString Text(const char* name) const { return findChild<QLabel*>(QLatin1String(name))->text(); }
  void ClickAbort() { findChild<QPushButton*>(QStringLiteral("btnAbort"))->click(); }
};

// The first entry of that name wins, in whatever folder it lies. A name that is not found gives 0,
// the id the root test passes for the whole image, so ask for names the image has.
int32_t FolderIdOf(const TxISO& iso, std::string_view name) {
  for (const TDirEntry& e : iso.Entries)
    if (e.NameBytes() == name) return e.FolderId;
  return 0;
}

// Gives the index into Entries, which is what ExecuteItems takes as a row. UINT32_MAX stands for
// "not found" and is no usable row.
uint32_t EntryOf(const TxISO& iso, std::string_view name) {
  for (uint32_t i = 0; i < iso.Entries.size(); ++i)
    if (iso.Entries[i].NameBytes() == name) return i;
  return UINT32_MAX;
}

// The members build on each other in the order they are declared: the folder, the game files in
// it, the image made from them. Iso is opened last, in the constructor, and destroyed first, while
// the image's folder still exists. Reordering them breaks this.
struct TGame {
  TTempDir Dir{"exp"};
  std::string Source = MakeGameFolder(Dir / "src", u"Window Game", 300000);
  std::string Image = BuildImageOf(Source, Dir / "game.iso");
  TxISO Iso;
  TGame() { Iso.Open(Image); }
  std::string Out(const std::string& name) {
    fs::create_directories(Dir / name);
    return Dir / name;
  }
};

}  // namespace

class TfExpProgressTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TProgressWindow::DefaultStartDelayMs = 0; }

  void theRootRunsOverTheImagesTotal() {
    TGame g;
    TScriptedMessageBox boxes;
    THookedExp w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Progress"));
    QCOMPARE(w.size(), QSize(589, 103));
    QVERIFY(w.Text("lFileProgressShow").isEmpty());
    bool shot = false;
    // The picture is taken once, past 100000 of the 300000 bytes of big.bin, so it shows a file
    // under way. Checking the flag after the run proves that blocks were reported in mid-file.
    w.OnBlock = [&](THookedExp& self, const work::TWorkProgress& p) {
      if (!shot && p.FileName.ends_with("big.bin") && p.FileDone > 100000) {
        shot = true;
        SaveScreenshot(self, QStringLiteral("browser-extraction"));
      }
    };
    const std::string out = g.Out("all");
    // The null drive goes with an image file as the source. Across these tests the result is 1 for
    // a finished run, 2 for an error and 3 for an abort.
    QCOMPARE(w.ExecuteFolder(g.Iso, 0, out, nullptr), 1);
    QVERIFY(shot);
    QCOMPARE(w.TotalBytes(), double(g.Iso.TotalSize));
    // Equal neighbours pass, since several blocks may share one percentage; a bar that falls back
    // when the next file starts does not.
    QVERIFY(std::is_sorted(w.TotalBars.begin(), w.TotalBars.end()));
    QCOMPARE(w.Bar("prgTotal"), 100);
    QVERIFY(w.Text("lFileProgressShow").size() > 0);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Finished"});
    QCOMPARE(boxes.Last().kind, TMsgKind::Information);
    QVERIFY(TreeOf(out) == TreeOf(g.Source));
  }

  void chosenRowsRunOverTheirOwnBytes() {
    TGame g;
    TScriptedMessageBox boxes;
    THookedExp w;
    // A folder with contents, two files and an empty folder. even.bin is left out on purpose: its
    // absence from the target shows that unchosen rows are not written.
    const std::vector<uint32_t> rows{EntryOf(g.Iso, "media"), EntryOf(g.Iso, "odd.bin"),
                                     EntryOf(g.Iso, "big.bin"), EntryOf(g.Iso, "empty")};
    const std::string out = g.Out("rows");
    QCOMPARE(w.ExecuteItems(g.Iso, out, nullptr, rows), 1);
    // media: 70000 + 1 bytes; an empty folder adds nothing.
    QCOMPARE(w.TotalBytes(), double(70001 + 5000 + 300000));
    QCOMPARE(w.Bar("prgTotal"), 100);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Finished"});
    QCOMPARE(ReadWholeFile(out + "/media/a.xmv"), ReadWholeFile(g.Source + "/media/a.xmv"));
    QCOMPARE(ReadWholeFile(out + "/big.bin"), ReadWholeFile(g.Source + "/big.bin"));
    QVERIFY(fs::is_directory(out + "/empty"));
    QVERIFY(!fs::exists(out + "/even.bin"));
    // The folder's own size, below the root.
    THookedExp media;
    QCOMPARE(media.ExecuteFolder(g.Iso, FolderIdOf(g.Iso, "media"), g.Out("media"), nullptr), 1);
    QCOMPARE(media.TotalBytes(), double(70001));
  }

  void abortStopsBeforeTheNextRow() {
    TGame g;
    // The question is answered Yes.
    TScriptedMessageBox boxes({6});
    THookedExp w;
    int aborts = 0;
    w.OnBlock = [&](THookedExp& self, const work::TWorkProgress& p) {
      // The counter keeps the question to one, as the script holds a single answer. At 4096 bytes
      // big.bin is begun but far from its end, so there is a cut file to clean up.
      if (aborts == 0 && p.FileName.ends_with("big.bin") && p.FileDone >= 4096) {
        ++aborts;
        self.ClickAbort();
      }
    };
    const std::vector<uint32_t> rows{EntryOf(g.Iso, "big.bin"), EntryOf(g.Iso, "odd.bin")};
    const std::string out = g.Out("aborted");
    QCOMPARE(w.ExecuteItems(g.Iso, out, nullptr, rows), 3);
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"Do you want to abort?", "Aborted"}));
    QCOMPARE(boxes.Last().kind, TMsgKind::Warning);
    // The cut file is not kept; the next row never began.
    QVERIFY(!fs::exists(out + "/big.bin"));
    QVERIFY(!fs::exists(out + "/odd.bin"));

    // Abort answered No: the run goes on to "Finished".
    TScriptedMessageBox no({7});
    THookedExp w2;
    w2.OnBlock = [](THookedExp& self, const work::TWorkProgress& p) {
      // No counter is needed, because the byte count of a file passes 2048 once. The test relies
      // on a report at exactly that count: with larger blocks the question would not come and the
      // check of the texts would fail.
      if (p.FileName.ends_with("big.bin") && p.FileDone == 2048) self.ClickAbort();
    };
    QCOMPARE(w2.ExecuteItems(g.Iso, g.Out("kept"), nullptr, rows), 1);
    QCOMPARE(no.Texts(), (std::vector<std::string>{"Do you want to abort?", "Finished"}));
  }

  void anErrorIsShownAloneNeverAfterFinished() {
    TGame g;
    TScriptedMessageBox boxes;
    THookedExp w;
    // The target is a file: nothing can be made in it.
    const std::string target = g.Dir.Write("not-a-folder", "x");
    QCOMPARE(w.ExecuteFolder(g.Iso, 0, target, nullptr), 2);
    // A single box means that neither "Finished" nor a second message followed the error.
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QVERIFY2(boxes.Last().text.find("Cannot create file") != std::string::npos, boxes.Last().text.c_str());
  }

  void aDiscReadErrorFailsTheRun() {
    TGame g;
    TScriptedMessageBox boxes;
    // The drive object takes over the virtual drive, so this plain pointer is kept to plant the
    // fault later. It is valid only as long as drive lives.
    TVirtualDrive* manager = nullptr;
    std::unique_ptr<TCDROM> drive;
    {
      auto virt = std::make_unique<TVirtualDrive>(g.Image, TVirtualLayout::Burned);
      manager = virt.get();
      drive = std::make_unique<TCDROM>(std::move(virt));
    }
    TxISO disc;
    QVERIFY(disc.OpenDisc(0, 0, 0, drive.get()));
    const uint32_t odd = EntryOf(disc, "odd.bin");
    // Planted after OpenDisc, which supplies the start sector and must itself read the disc
    // without an error. The fault sits on the first sector of odd.bin.
    manager->Unit().MediumErrorBlocks.insert(disc.Entries[odd].StartSector);
    THookedExp w;
    const std::string out = g.Out("disc");
    // The bad file comes first, so that even.bin arriving whole shows the run carries on past a
    // read error, although it still ends with 2.
    QCOMPARE(w.ExecuteItems(disc, out, drive.get(), {odd, EntryOf(disc, "even.bin")}), 2);
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"\"" + out + "/odd.bin\" Error Reading Disc",
                                                      "The disc was not read in full"}));
    // The file after the failed one still came out.
    QCOMPARE(ReadWholeFile(out + "/even.bin"), ReadWholeFile(g.Source + "/even.bin"));
  }
};

ZT_QTEST(TfExpProgressTest)

#include "fExpProgress_test.moc"
