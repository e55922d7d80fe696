// Extracting trees and files out of images, abort, patching, and replacing a file inside an image.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "core/uISOExtract.h"
#include "platform/Errors.h"
#include "support/ImageFixture.h"
#include "support/RecordingDisplay.h"
#include "support/SharedTableImage.h"
#include "support/WorkOutcome.h"

namespace fs = std::filesystem;

namespace {

// The display the extraction reports to, and the job's status procedure.
struct TRecorder : TRecordingDisplay {
  std::vector<std::string> JobStatuses;
  void Attach(TxISO& iso) {
    iso.OnStatus = [this](const std::string&, const std::string& s) { JobStatuses.push_back(s); };
  }
};

std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 7 + i / 2048) & 0xFF);
  return s;
}

// An image of the tree saved in a fresh scratch folder, opened.
struct TOpened {
  fs::path Dir;
  std::string Image;
  TxISO Iso;
  explicit TOpened(const std::vector<TNode>& tree) : Dir(ScratchDir()), Image((Dir / "image.iso").string()) {
    WriteTree(tree).Save(Image);
    Iso.Open(Image);
    EXPECT_TRUE(Iso.Valid);
    fs::create_directories(Dir / "out");
  }
  fs::path Out() const { return Dir / "out"; }
};

}  // namespace

TEST(Extraction, WholeTreeComesOutByteForByte) {
  const std::string big = Pattern(3 * 1024 * 1024 + 17);  // several copy buffers
  TOpened t({File("a.txt", "hello"), Dir("media", {}),
             Dir("sub", {File("b.bin", big), Dir("deeper", {File("c", "")})}), File("caf\xE9.txt", "latin"),
             File("z\xC3\xA9.txt", "utf8")});
  TRecorder rec;
  rec.Attach(t.Iso);
  EXPECT_TRUE(Finished(t.Iso.RunExtraction(0, t.Out().string(), nullptr, rec)));
  EXPECT_EQ(ReadWholeFile(t.Out() / "a.txt"), "hello");
  EXPECT_TRUE(fs::is_directory(t.Out() / "media"));
  EXPECT_TRUE(fs::is_empty(t.Out() / "media"));
  EXPECT_EQ(ReadWholeFile(t.Out() / "sub" / "b.bin"), big);
  EXPECT_TRUE(fs::exists(t.Out() / "sub" / "deeper" / "c"));
  EXPECT_EQ(fs::file_size(t.Out() / "sub" / "deeper" / "c"), 0u);
  EXPECT_EQ(ReadWholeFile(t.Out() / "caf\xC3\xA9.txt"), "latin");  // cp1252 byte read as é
  EXPECT_EQ(ReadWholeFile(t.Out() / "z\xC3\xA9.txt"), "utf8");     // valid UTF-8 kept
  EXPECT_EQ(t.Iso.TotalDone, t.Iso.TotalSize);
  ASSERT_FALSE(rec.Calls.empty());
  EXPECT_EQ(rec.Calls.back().TotalDone, t.Iso.TotalSize);
  EXPECT_EQ(rec.JobStatuses.front(), "Active");
  // Every folder begins with "Active": root, media (empty, no table), sub, deeper.
  EXPECT_EQ(std::count(rec.JobStatuses.begin(), rec.JobStatuses.end(), "Active"), 4);
}

TEST(Extraction, ExtractsOneSubFolder) {
  TOpened t({File("root.txt", "r"), Dir("sub", {File("in.txt", "i")})});
  int32_t id = 0;
  for (const auto& e : t.Iso.Entries)
    if (e.NameBytes() == "sub") id = e.FolderId;
  t.Iso.ExtractFolder(id, t.Out().string());
  EXPECT_EQ(ReadWholeFile(t.Out() / "in.txt"), "i");
  EXPECT_FALSE(fs::exists(t.Out() / "root.txt"));
}

TEST(Extraction, ProgressPerBlock) {
  struct Case {
    size_t size;
    std::vector<int64_t> blocks, fileDone;
  } cases[] = {
      {0, {}, {}}, {5000, {2048, 2048, 904}, {2048, 4096, 5000}}, {4096, {2048, 2048}, {2048, 4096}}};
  for (const auto& c : cases) {
    const std::string data = Pattern(c.size);
    TOpened t({File("first", "12345"), File("f", data)});
    TRecorder rec;
    rec.Attach(t.Iso);
    t.Iso.TotalDone = 5;  // as if "first" had been done
    const auto& e = t.Iso.Entries[1];
    const std::string target = (t.Out() / "f").string();
    t.Iso.ExtractFile(target, e.StartSector, e.FileSize, rec);
    EXPECT_EQ(ReadWholeFile(target), data);
    std::vector<int64_t> blocks, fileDone;
    for (const auto& call : rec.Calls) {
      blocks.push_back(call.Block);
      fileDone.push_back(call.FileDone);
      EXPECT_EQ(call.FileName, target);
      EXPECT_EQ(call.TotalSize, int64_t(5 + c.size));
      EXPECT_EQ(call.FileSize, int64_t(c.size));
      EXPECT_EQ(call.TotalDone, 5 + call.FileDone);
    }
    EXPECT_EQ(blocks, c.blocks) << c.size;
    EXPECT_EQ(fileDone, c.fileDone) << c.size;
  }
}

TEST(Extraction, AbortInsideAFileRemovesItAndEndsTheRun) {
  TOpened t({File("a.bin", Pattern(10000)), File("b.bin", "next")});
  TRecorder rec;
  rec.Attach(t.Iso);
  rec.OnProgress = [](TRecordingDisplay& d) { d.Abort = true; };  // the Abort button, during the first call
  EXPECT_THROW(t.Iso.ExtractFolder(0, t.Out().string(), nullptr, rec), EAbort);
  EXPECT_EQ(rec.Calls.size(), 1u);
  EXPECT_EQ(t.Iso.Status, "Aborted");
  EXPECT_FALSE(fs::exists(t.Out() / "a.bin"));  // no partial file that looks finished
  EXPECT_FALSE(fs::exists(t.Out() / "b.bin"));  // the next entry never started

  // As the last entry, the run returns and the caller reads the flag.
  TOpened last({File("only.bin", Pattern(10000))});
  TRecordingDisplay pressed;
  pressed.OnProgress = [](TRecordingDisplay& d) { d.Abort = true; };
  last.Iso.AutoPatch = true;
  EXPECT_NO_THROW(last.Iso.ExtractFolder(0, last.Out().string(), nullptr, pressed));
  EXPECT_EQ(last.Iso.Status, "Aborted");
  // The outcome tells it all the same.
  TOpened again({File("only.bin", Pattern(10000))});
  pressed.Abort = false;
  EXPECT_TRUE(Aborted(again.Iso.RunExtraction(0, again.Out().string(), nullptr, pressed)));
  EXPECT_FALSE(fs::exists(last.Out() / "only.bin"));

  // An empty folder that follows is a folder beginning like any other: it ends the run.
  TOpened emptyNext({File("a.bin", Pattern(10000)), Dir("media", {})});
  pressed.Abort = false;
  EXPECT_THROW(emptyNext.Iso.ExtractFolder(0, emptyNext.Out().string(), nullptr, pressed), EAbort);
  EXPECT_FALSE(fs::exists(emptyNext.Out() / "a.bin"));

  // Set before the run: nothing is written at all.
  TOpened before({File("x", "1")});
  TRecordingDisplay early;
  early.Abort = true;
  EXPECT_TRUE(Aborted(before.Iso.RunExtraction(0, before.Out().string(), nullptr, early)));
  EXPECT_EQ(before.Iso.Status, "Aborted");
  EXPECT_TRUE(fs::is_empty(before.Out()));
}

TEST(Extraction, AutoPatchConvertsEveryDefaultXbe) {
  const std::string xbe = MakeXbe(u"Game");
  for (bool on : {true, false}) {
    TOpened t({File("default.xbe", xbe), Dir("sub", {File("DEFAULT.XBE", xbe), File("other.xbe", xbe)}),
               Dir("text", {File("default.xbe", "not an executable")})});
    TRecorder rec;
    rec.Attach(t.Iso);
    t.Iso.AutoPatch = on;
    t.Iso.ExtractFolder(0, t.Out().string());
    const bool patched1 = ReadWholeFile(t.Out() / "default.xbe") != xbe;
    const bool patched2 = ReadWholeFile(t.Out() / "sub" / "DEFAULT.XBE") != xbe;
    EXPECT_EQ(patched1, on);
    EXPECT_EQ(patched2, on);
    EXPECT_EQ(ReadWholeFile(t.Out() / "sub" / "other.xbe"), xbe);
    EXPECT_EQ(ReadWholeFile(t.Out() / "text" / "default.xbe"), "not an executable");  // left as extracted
    EXPECT_EQ(std::count(rec.JobStatuses.begin(), rec.JobStatuses.end(), "Patching"), on ? 2 : 0);
    if (on) {
      // The entry point moved by the retail/debug mask; the rest is untouched.
      const std::string out = ReadWholeFile(t.Out() / "default.xbe");
      uint32_t entry = 0;
      std::memcpy(&entry, out.data() + 0x128, 4);
      EXPECT_EQ(entry, 0x11111111u ^ 0x94859D4Bu ^ 0xA8FC57ABu);
      EXPECT_EQ(out.substr(0x160), xbe.substr(0x160));
    }
  }
}

TEST(Extraction, UnsafeNamesStopTheRunInsideTheTarget) {
  for (const std::string& bad : std::vector<std::string>{"..", ".", "a/b", std::string("a\0b", 3)}) {
    TOpened t({File("fine.txt", "ok"), Dir("d", {File(bad, "escape")})});
    try {
      t.Iso.ExtractFolder(0, t.Out().string());
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EZevroError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("cannot be used as a file name"), std::string::npos) << msg;
      EXPECT_NE(msg.find(t.Image), std::string::npos) << msg;
    }
    EXPECT_EQ(ReadWholeFile(t.Out() / "fine.txt"), "ok");
    EXPECT_FALSE(fs::exists(t.Dir / "escape"));
    EXPECT_FALSE(fs::exists(t.Out() / "escape"));
    EXPECT_FALSE(fs::exists(t.Out() / "a"));
  }
}

TEST(Extraction, LinksAtTargetPathsAreReplacedNotFollowed) {
  TOpened t({File("f.txt", "inside"), Dir("d", {File("g.txt", "deep")})});
  const fs::path outside = t.Dir / "outside";
  fs::create_directories(outside);
  WriteWholeFile(outside / "victim.txt", "keep");
  fs::create_symlink(outside / "victim.txt", t.Out() / "f.txt");
  fs::create_directory_symlink(outside, t.Out() / "d");
  t.Iso.ExtractFolder(0, t.Out().string());
  EXPECT_EQ(ReadWholeFile(outside / "victim.txt"), "keep");
  EXPECT_FALSE(fs::exists(outside / "g.txt"));
  EXPECT_FALSE(fs::is_symlink(t.Out() / "f.txt"));
  EXPECT_FALSE(fs::is_symlink(t.Out() / "d"));
  EXPECT_EQ(ReadWholeFile(t.Out() / "f.txt"), "inside");
  EXPECT_EQ(ReadWholeFile(t.Out() / "d" / "g.txt"), "deep");
}

TEST(Extraction, CutImageFailsNamingTheImage) {
  TOpened t({File("a.txt", "first"), File("b.bin", Pattern(9000))});
  fs::resize_file(t.Image, fs::file_size(t.Image) - 3000);  // cuts b.bin
  const work::TWorkOutcome o = t.Iso.RunExtraction(0, t.Out().string(), nullptr, work::NullDisplay());
  ASSERT_TRUE(Failed(o));
  EXPECT_EQ(o.Message, "Cannot read \"" + t.Image + "\": unexpected end of file");
  EXPECT_EQ(ReadWholeFile(t.Out() / "a.txt"), "first");
  EXPECT_FALSE(fs::exists(t.Out() / "b.bin"));
}

// A folder the walk did not read (here: its table is another folder's too) is named when the run
// ends, and the run does not end "Finished"; everything else is extracted.
TEST(Extraction, AFolderTheWalkCutFailsTheRunNamingIt) {
  const fs::path dir = ScratchDir();
  const std::string image = SaveSharedTableImage(dir / "dag.iso");
  TxISO iso;
  iso.Open(image);
  ASSERT_EQ(iso.UnreadFolders.size(), 1u);
  fs::create_directories(dir / "out");
  const work::TWorkOutcome o = iso.RunExtraction(0, (dir / "out").string(), nullptr, work::NullDisplay());
  ASSERT_TRUE(Failed(o));
  EXPECT_EQ(o.Message,
            "\"" + image +
                "\" could not be read whole: the folder \"b\" was not read whole (its table belongs "
                "to another folder as well)");
  EXPECT_EQ(ReadWholeFile(dir / "out" / "a" / "in.txt"), "abc");
  EXPECT_EQ(ReadWholeFile(dir / "out" / "top.txt"), "abc");
  EXPECT_TRUE(fs::is_directory(dir / "out" / "b"));

  // A sub-folder that lies outside the cut comes out whole.
  fs::create_directories(dir / "a-only");
  int32_t a = 0;
  for (const auto& e : iso.Entries)
    if (e.NameBytes() == "a") a = e.FolderId;
  EXPECT_TRUE(Finished(iso.RunExtraction(a, (dir / "a-only").string(), nullptr, work::NullDisplay())));
}

// Chosen entries of one folder, each into the target: a folder with everything below it (an empty
// one made empty), files by themselves; what is not chosen stays out. An abort seen between two
// entries ends the run before the next begins.
TEST(Extraction, ChosenEntriesComeOutEachIntoTheTarget) {
  TOpened t({File("a.txt", "aaa"), Dir("sub", {File("in.txt", "in"), Dir("deep", {File("d", "d")})}),
             Dir("empty", {}), File("b.txt", "bbbb"), File("c.txt", "c")});
  std::vector<uint32_t> chosen;
  for (uint32_t i = 0; i < t.Iso.Entries.size(); ++i) {
    const std::string_view name = t.Iso.Entries[i].NameBytes();
    if (t.Iso.Entries[i].ParentId == 0 && name != "a.txt") chosen.push_back(i);
  }
  ASSERT_EQ(chosen.size(), 4u);  // sub, empty, b.txt, c.txt
  TRecorder rec;
  t.Iso.TotalDone = 0;
  EXPECT_TRUE(Finished(work::RunWork([&] { t.Iso.ExtractEntries(chosen, t.Out().string(), nullptr, rec); })));
  EXPECT_EQ(ReadWholeFile(t.Out() / "sub" / "in.txt"), "in");
  EXPECT_EQ(ReadWholeFile(t.Out() / "sub" / "deep" / "d"), "d");
  EXPECT_TRUE(fs::is_directory(t.Out() / "empty"));
  EXPECT_TRUE(fs::is_empty(t.Out() / "empty"));
  EXPECT_EQ(ReadWholeFile(t.Out() / "b.txt"), "bbbb");
  EXPECT_EQ(ReadWholeFile(t.Out() / "c.txt"), "c");
  EXPECT_FALSE(fs::exists(t.Out() / "a.txt"));
  EXPECT_EQ(t.Iso.TotalDone, 2 + 1 + 4 + 1);

  // Abort confirmed during b.txt: c.txt never begins.
  fs::remove_all(t.Out());
  fs::create_directories(t.Out());
  TRecorder stop;
  stop.OnProgress = [](TRecordingDisplay& d) {
    if (d.Calls.back().FileName.ends_with("b.txt")) d.Abort = true;
  };
  EXPECT_TRUE(Aborted(work::RunWork([&] { t.Iso.ExtractEntries(chosen, t.Out().string(), nullptr, stop); })));
  EXPECT_TRUE(fs::exists(t.Out() / "b.txt"));
  EXPECT_FALSE(fs::exists(t.Out() / "c.txt"));

  // A place outside the list is refused before anything is made.
  fs::remove_all(t.Out());
  fs::create_directories(t.Out());
  const std::vector<uint32_t> outside{uint32_t(t.Iso.Entries.size())};
  EXPECT_TRUE(Failed(work::RunWork([&] { t.Iso.ExtractEntries(outside, t.Out().string(), nullptr, rec); })));
  EXPECT_TRUE(fs::is_empty(t.Out()));
}

// Two entries of one folder that become one local name: the second is an error naming both, and
// the first stays as extracted.
TEST(Extraction, TwoEntriesOfOneLocalNameAreRefused) {
  struct Case {
    std::string first, second, local;
    std::string shownFirst, shownSecond;
  } cases[] = {
      {"dup", "dup", "dup", "dup", "dup"},
      // C3 A9 is valid UTF-8 ("é") and stays; E9 is cp1252 "é": both become "é.txt".
      {"\xC3\xA9.txt", "\xE9.txt", "\xC3\xA9.txt", "\xC3\x83\xC2\xA9.txt", "\xC3\xA9.txt"},
      {"x", "x", "x", "x", "x"},  // a file, then a folder of that name
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    TOpened t({File(c.first, "first"),
               i == 2 ? Dir(c.second, {File("inner", "second")}) : File(c.second, "second")});
    const work::TWorkOutcome o = t.Iso.RunExtraction(0, t.Out().string(), nullptr, work::NullDisplay());
    ASSERT_TRUE(Failed(o)) << i;
    EXPECT_EQ(o.Message, "The entries \"" + c.shownFirst + "\" and \"" + c.shownSecond + "\" of \"" +
                             t.Image + "\" would both be extracted as \"" + (t.Out() / c.local).string() +
                             "\"")
        << i;
    EXPECT_EQ(ReadWholeFile(t.Out() / c.local), "first") << i;
  }
}

TEST(Extraction, EmptyFileNeverReadsItsStartSector) {
  TOpened t({File("a.txt", "x")});
  const std::string target = (t.Out() / "empty").string();
  t.Iso.ExtractFile(target, 0x7FFFFFFF, 0);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(Extraction, MissingTargetFolderGivesTheCreateError) {
  TOpened t({File("a.txt", "x")});
  const auto& e = t.Iso.Entries[0];
  const std::string target = (t.Dir / "nope" / "a.txt").string();
  try {
    t.Iso.ExtractFile(target, e.StartSector, e.FileSize);
    FAIL() << "no error";
  } catch (const EZevroError& err) {
    EXPECT_EQ(std::string(err.what()).rfind("Cannot create file \"" + target + "\".", 0), 0u) << err.what();
  }
}

TEST(Replace, EqualSizeChangesOnlyThoseBytes) {
  TOpened t({File("a.bin", Pattern(5000, 1)), File("b.bin", Pattern(3000, 2))});
  const std::string before = ReadWholeFile(t.Image);
  const auto& e = t.Iso.Entries[0];
  const std::string repl = Pattern(5000, 9);
  WriteWholeFile(t.Dir / "new.bin", repl);
  EXPECT_TRUE(t.Iso.ReplaceFile((t.Dir / "new.bin").string(), e.StartSector, e.FileSize));
  const std::string after = ReadWholeFile(t.Image);
  ASSERT_EQ(after.size(), before.size());
  const size_t at = size_t(e.StartSector) * 2048;
  EXPECT_EQ(after.substr(at, 5000), repl);
  EXPECT_EQ(after.substr(0, at), before.substr(0, at));
  EXPECT_EQ(after.substr(at + 5000), before.substr(at + 5000));
}

TEST(Replace, RefusalsLeaveTheImageUnchanged) {
  TOpened t({File("a.bin", Pattern(5000, 1))});
  const std::string before = ReadWholeFile(t.Image);
  const auto& e = t.Iso.Entries[0];
  WriteWholeFile(t.Dir / "longer.bin", Pattern(5001, 3));
  try {
    t.Iso.ReplaceFile((t.Dir / "longer.bin").string(), e.StartSector, e.FileSize);
    FAIL() << "no error";
  } catch (const EZevroError& err) {
    EXPECT_EQ(std::string(err.what()), "Different Filesizes");
  }
  WriteWholeFile(t.Dir / "same.bin", Pattern(5000, 3));
  EXPECT_THROW(t.Iso.ReplaceFile((t.Dir / "same.bin").string(), 100000, 5000), EZevroError);  // past the end
  EXPECT_THROW(t.Iso.ReplaceFile((t.Dir / "missing.bin").string(), e.StartSector, 5000), EZevroError);
  EXPECT_EQ(ReadWholeFile(t.Image), before);
}
