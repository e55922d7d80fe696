// Multigame builds: a local root plus game folders and game images (images this builder made),
// each game's root with its entry and picture files.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/uISOExtract.h"
#include "platform/Errors.h"
#include "support/BuildHelpers.h"
#include "support/ErrorOf.h"
#include "support/ImageChecker.h"
#include "support/SharedTableImage.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a menu folder as the disc's root, one game as a folder and one as an image built
// here from "imgsrc".
struct Multigame : ::testing::Test {
  TTempDir tmp;
  std::string gameImage;

  void SetUp() override {
    tmp.Write("menu/default.xbe", MakeXbe(u"Menu"));
    tmp.Write("menu/media/font", Pattern("font", 3000));
    tmp.Write("folder game/default.xbe", MakeXbe(u"Folder"));
    tmp.Write("folder game/data/level1", Pattern("level1", 70000));
    // The title holds characters that the folder name drops: this game appears on the disc as
    // "Image Two".
    tmp.Write("imgsrc/default.xbe", MakeXbe(u"Image: Two!"));
    // 5000 bytes fill two sectors and 904 bytes of a third, so counting with or without zero fill
    // gives different totals.
    tmp.Write("imgsrc/odd", Pattern("odd", 5000));
    tmp.Write("imgsrc/sub/deeper/x", Pattern("x", 4096));
    MakeFolder(tmp / "imgsrc/hollow");
    tmp.Write("entries/MXM_Entry.xml", "<entry/>");
    tmp.Write("entries/MXM_SS.png", Pattern("png", 1234));
    TRecordingBuilder maker;
    gameImage = tmp / "game.iso";
    // A throw from SetUp fails the test without running its body, which could not work without the
    // image.
    if (!maker.Build(tmp / "imgsrc", gameImage).IsFinished())
      throw std::runtime_error("game image not built");
  }
};

}  // namespace

TEST_F(Multigame, GamesBecomeRootFoldersWithTheirExtraFiles) {
  TRecordingBuilder r;
  r.B.AddGame(tmp / "folder game/", tmp / "entries/MXM_Entry.xml", tmp / "entries/MXM_SS.png");
  r.B.AddGame(gameImage, tmp / "entries/MXM_Entry.xml", "");
  r.B.SetSource(tmp / "menu");  // no trailing separator: the games must still reach the root
  ASSERT_TRUE(Finished(r.Create(tmp / "multi.iso", tmp / "menu/", false)));

  const TCheckedImage img = CheckImage(tmp / "multi.iso");
  for (const auto& p : img.Problems) ADD_FAILURE() << p;
  // Names sort without regard to case; in plain byte order "Image Two" would come before
  // "default.xbe". The folder game is named after its folder, not its title "Folder", while the
  // image game takes its title.
  EXPECT_EQ(img.Order.at(""), (std::vector<std::string>{"default.xbe", "folder game", "Image Two", "media"}));
  EXPECT_EQ(img.Order.at("folder game"),
            (std::vector<std::string>{"data", "default.xbe", "MXM_Entry.xml", "MXM_SS.png"}));
  // The entry file is sorted in among the image's own files, between "hollow" and "odd", not added
  // at the end.
  EXPECT_EQ(img.Order.at("Image Two"),
            (std::vector<std::string>{"default.xbe", "hollow", "MXM_Entry.xml", "odd", "sub"}));
  EXPECT_EQ(img.Find("Image Two/hollow")->Size, 0u);

  TxISO iso;
  iso.Open(tmp / "multi.iso");
  ASSERT_TRUE(iso.Valid);
  EXPECT_EQ(iso.Title, "Menu");
  MakeFolder(tmp / "back");
  iso.ExtractFolder(0, tmp / "back");
  // The expected tree is put together from the sources: the menu at the root, then each game under
  // its folder name. TreeOf lists a folder as a path ending in a slash with empty data, but not
  // the folder it starts from, so the two game folders are added by hand.
  auto want = TreeOf(tmp / "menu");
  for (const auto& [p, d] : TreeOf(tmp / "folder game")) want["folder game/" + p] = d;
  for (const auto& [p, d] : TreeOf(tmp / "imgsrc")) want["Image Two/" + p] = d;
  want["folder game/MXM_Entry.xml"] = want["Image Two/MXM_Entry.xml"] = "<entry/>";
  want["folder game/MXM_SS.png"] = Pattern("png", 1234);
  want["folder game/"] = want["Image Two/"] = "";
  EXPECT_EQ(TreeOf(tmp / "back"), want);

  // Bytes counted: local files with their zero fill, image files by their size only.
  uint64_t total = 0;
  for (const auto& [p, d] : want) total += d.size();
  // TotalSize is the plain sum of file sizes; zero fill shows up in BytesWritten alone.
  EXPECT_EQ(r.B.TotalSize, total);
  const TProgressCall* odd = nullptr;
  // There is no break, so odd ends at the last call for that file, where FilePos has reached its
  // full size. The pointer stays valid because Calls no longer grows.
  for (const auto& c : r.Calls)
    if (c.FileName == gameImage + ":Image Two/odd") odd = &c;
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->FilePos, 5000u);
  // Searches from the end for the file's final count and gives 0 if it was never reported. The
  // zero is spelled as uint64_t because both returns of the lambda must have the same type.
  const auto lastOf = [&](const std::string& name) {
    for (auto it = r.Calls.rbegin(); it != r.Calls.rend(); ++it)
      if (it->FileName == name) return it->BytesWritten;
    return uint64_t{0};
  };
  // The entry file (8 bytes, its fill counted) is copied just before "odd" (5000, no fill counted).
  const uint64_t afterXbe = lastOf(gameImage + ":Image Two/default.xbe");
  EXPECT_EQ(lastOf("Image Two/MXM_Entry.xml") - afterXbe, 2048u);
  // 2048 for the padded entry file plus 5000 for "odd" makes 7048; with fill on both it would be
  // 8192.
  EXPECT_EQ(odd->BytesWritten - afterXbe, 2048u + 5000u);
  // Progress names the picture by its place in the game's folder, although it is read from
  // "entries".
  EXPECT_NE(lastOf(tmp / "folder game/MXM_SS.png"), 0u);
}

// What counts is whether an entry path was given, not whether that file exists: with an empty path
// the picture is dropped too, while with a path to a missing file the picture still goes in.
// Missing extras are skipped without failing the build.
TEST_F(Multigame, ExtraFilesNeedTheEntryFile) {
  struct Case {
    std::string entry, picture;
    std::vector<std::string> extras;
  };
  const std::vector<Case> cases = {
      {"", tmp / "entries/MXM_SS.png", {}},
      {tmp / "entries/gone.xml", tmp / "entries/MXM_SS.png", {"MXM_SS.png"}},
      {tmp / "entries/MXM_Entry.xml", tmp / "entries/gone.png", {"MXM_Entry.xml"}},
  };
  for (const Case& c : cases) {
    TRecordingBuilder r;
    r.B.AddGame(tmp / "folder game", c.entry, c.picture);
    r.B.SetSource(tmp / "menu");
    ASSERT_TRUE(Finished(r.Create(tmp / "multi.iso", tmp / "menu", false)));
    // Both extra names sort after "default.xbe", so appending them keeps the expected list in name
    // order.
    std::vector<std::string> want = {"data", "default.xbe"};
    want.insert(want.end(), c.extras.begin(), c.extras.end());
    EXPECT_EQ(CheckImage(tmp / "multi.iso").Order.at("folder game"), want) << c.entry << " " << c.picture;
  }
}

TEST_F(Multigame, GameListRules) {
  TXBOX_FILESYSTEM b;
  EXPECT_THROW(b.AddGame(tmp / "nowhere", "", ""), EZevroError);
  EXPECT_EQ(b.Games.Count(), 0u);
  EXPECT_EQ(ErrorOf([&] { b.Games.GetGame(0); }), "List index out of bounds (0)");
  b.AddGame(tmp / "folder game", tmp / "entries/MXM_Entry.xml", tmp / "entries/MXM_SS.png");
  b.AddGame(gameImage, "", "");
  // A game's size includes its entry file (8 bytes) and picture (1234 bytes), not just its own
  // files.
  EXPECT_EQ(b.Games.GetGame(0)->Size, fs::file_size(tmp / "folder game/default.xbe") + 70000 + 8 + 1234);
  EXPECT_EQ(b.Games.Size, b.Games.GetGame(0)->Size + b.Games.GetGame(1)->Size);
  // The lookup ignores case and a closing slash.
  EXPECT_EQ(b.Games.FindByPath(tmp / "FOLDER GAME/"), b.Games.GetGame(0));
  // The second argument is the game's position counted from 1; it matters when neither title nor
  // file name can serve.
  EXPECT_EQ(XDFSMakerUnit::GameFolderName(*b.Games.GetGame(1), 2), "Image Two");

  // An image without a usable title is named after its file.
  tmp.Write("untitled/readme", "r");
  TRecordingBuilder maker;
  ASSERT_TRUE(Finished(maker.Build(tmp / "untitled", tmp / "No Title!.iso")));
  b.AddGame(tmp / "No Title!.iso", "", "");
  EXPECT_EQ(XDFSMakerUnit::GameFolderName(*b.Games.GetGame(2), 3), "No Title");

  // A title that a disc image cannot store (outside cp1252) names no folder either: the file's name
  // does, then the position when that cannot be stored.
  tmp.Write("japanese/default.xbe", MakeXbe(u"\u30B2\u30FC\u30E0"));
  TRecordingBuilder jp;
  ASSERT_TRUE(Finished(jp.Build(tmp / "japanese", tmp / "Japan Edition.iso")));
  fs::copy_file(tmp / "Japan Edition.iso", tmp / "\xE3\x82\xB2.iso");
  b.AddGame(tmp / "Japan Edition.iso", "", "");
  b.AddGame(tmp / "\xE3\x82\xB2.iso", "", "");
  EXPECT_EQ(XDFSMakerUnit::GameFolderName(*b.Games.GetGame(3), 4), "Japan Edition");
  EXPECT_EQ(XDFSMakerUnit::GameFolderName(*b.Games.GetGame(4), 5), "Game5");
  // The position is counted in each builder's own list: the image that was "Game5" above is second
  // here and becomes "Game2".
  TRecordingBuilder multi;
  multi.B.AddGame(tmp / "Japan Edition.iso", "", "");
  multi.B.AddGame(tmp / "\xE3\x82\xB2.iso", "", "");
  ASSERT_TRUE(Finished(multi.Build(tmp / "menu", tmp / "multi.iso")));
  const TCheckedImage built = CheckImage(tmp / "multi.iso");
  EXPECT_EQ(built.Order.at(""), (std::vector<std::string>{"default.xbe", "Game2", "Japan Edition", "media"}));

  // A game image the reader could not read whole would go onto the disc with folders missing.
  const std::string dag = SaveSharedTableImage(tmp / "dag.iso");
  EXPECT_EQ(ErrorOf([&] { b.AddGame(dag, "", ""); }),
            "\"" + dag +
                "\" could not be read whole: the folder \"b\" was not read whole (its table belongs to "
                "another folder as well)");
  // The refused image is not added: the count stays at the five games accepted before it.
  EXPECT_EQ(b.Games.Count(), 5u);
}

// Building over a game image, or into a game's folder, ends as a failed outcome. The image must
// keep its bytes even when it is the output path, so the refusal has to come before the output is
// opened for writing.
TEST_F(Multigame, OutputMayNotBeAGameOrInsideOne) {
  for (const std::string& out : {gameImage, tmp / "folder game/multi.iso"}) {
    TRecordingBuilder r;
    r.B.AddGame(tmp / "folder game", "", "");
    r.B.AddGame(gameImage, "", "");
    r.B.SetSource(tmp / "menu");
    const std::string before = ReadWholeFile(gameImage);
    EXPECT_TRUE(Failed(r.Create(out, tmp / "menu", false))) << out;
    EXPECT_EQ(ReadWholeFile(gameImage), before);
  }
}

TEST_F(Multigame, AbortInsideAGameImageIsSilentAndLeavesNoTail) {
  TRecordingBuilder r;
  r.B.AddGame(gameImage, "", "");
  r.B.SetSource(tmp / "menu");
  r.Hook = [&](TRecordingBuilder& self) {
    // The hook runs on progress calls, with the current one last in Calls, so the abort is raised
    // while "odd" is being copied.
    if (self.Calls.back().FileName == gameImage + ":Image Two/odd") self.Display.Abort = true;
  };
  EXPECT_TRUE(Aborted(r.Create(tmp / "multi.iso", tmp / "menu", false)));
  const std::string bytes = ReadWholeFile(tmp / "multi.iso");
  // Sector 16 starts at byte 32768. Zeros there show that an aborted build leaves that sector
  // blank; a file too short to reach it would make substr throw.
  EXPECT_EQ(bytes.substr(16 * 2048, 6), std::string(6, '\0'));  // sector 16 never written
}

// The kernel's copy and the buffer give the same image, the same progress calls and, for an abort
// inside a game image's file, the same partial image, ending at the last sector reported.
TEST_F(Multigame, KernelCopyAndBufferGiveTheSameBytes) {
  tmp.Write("bigsrc/default.xbe", MakeXbe(u"Big"));
  // 307277 bytes are 150 full sectors and 77 bytes, so an abort at the 40th sector falls well
  // inside the file and the whole run covers a partial last sector.
  tmp.Write("bigsrc/large.bin", Pattern("large", 300 * 1024 + 77));
  tmp.Write("menu/media/music.wma", Pattern("music", 700 * 1024));
  TRecordingBuilder maker;
  ASSERT_TRUE(maker.Build(tmp / "bigsrc", tmp / "big.iso").IsFinished());
  const std::string large = tmp / "big.iso" + ":Big/large.bin";
  // 0 stands for a run without an abort.
  for (int abortAt : {0, 40}) {
    SCOPED_TRACE(abortAt ? "aborted in a game image's file" : "whole");
    // Indexed by the kernel flag: 0 holds the buffer's result, 1 the kernel copy's.
    std::string bytes[2];
    std::vector<TProgressCall> calls[2];
    for (bool kernel : {false, true}) {
      TRecordingBuilder r;
      r.B.KernelCopy = kernel;
      r.B.AddGame(tmp / "big.iso", "", "");
      r.B.AddGame(tmp / "folder game", "", "");
      r.B.SetSource(tmp / "menu");
      int seen = 0;
      r.Hook = [&](TRecordingBuilder& self) {
        // Calls for other files are not counted, and the count does not move at all when abortAt
        // is 0.
        if (abortAt && self.Calls.back().FileName == large && ++seen == abortAt) self.Display.Abort = true;
      };
      const std::string image = tmp / ((kernel ? "kernel" : "buffer") + std::to_string(abortAt) + ".iso");
      const work::TWorkOutcome outcome = r.Create(image, tmp / "menu", false);
      EXPECT_TRUE(abortAt ? outcome.IsAborted() : outcome.IsFinished()) << outcome.Message;
      bytes[kernel] = ReadWholeFile(image);
      calls[kernel] = r.Calls;
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing both images.
    EXPECT_TRUE(bytes[0] == bytes[1]);
    // This must stop the test on a mismatch, as the loop below indexes both lists by the length of
    // the first.
    ASSERT_EQ(calls[0].size(), calls[1].size());
    for (size_t i = 0; i < calls[0].size(); ++i) {
      EXPECT_EQ(calls[0][i].FileName, calls[1][i].FileName) << i;
      EXPECT_EQ(calls[0][i].FilePos, calls[1][i].FilePos) << i;
      EXPECT_EQ(calls[0][i].BytesWritten, calls[1][i].BytesWritten) << i;
    }
    if (abortAt) {
      // the image ends right after the 40th sector of the file: nothing copied ahead is left
      TxISO back;
      // The start sector is looked up in the game image, so the expected tail is cut from the
      // source and not from either output.
      back.Open(tmp / "big.iso");
      uint32_t sector = 0;
      for (const TDirEntry& e : back.Entries)
        if (e.NameBytes() == "large.bin") sector = e.StartSector;
      // 40 * 2048 = 81920 bytes, the part of the file reported before the abort.
      const std::string from = ReadWholeFile(tmp / "big.iso").substr(size_t{sector} * 2048, 40 * 2048);
      // Without this guard a shorter output would make the subtraction below wrap around.
      ASSERT_GE(bytes[0].size(), from.size());
      EXPECT_TRUE(bytes[0].substr(bytes[0].size() - from.size()) == from);
    }
  }
}
