// Reading discs end to end: images served by the virtual drive in both layouts, compared with the
// image reader over the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "DiscImageWriter.h"
#include "core/XDFSMakerUnit.h"
#include "core/uISOExtract.h"
#include "drive/CDROM.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "support/AspiVirtual.h"
#include "support/ImageFixture.h"
#include "support/RecordingDisplay.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"
#include "support/WorkOutcome.h"

namespace fs = std::filesystem;

namespace {

struct TDisc {
  TVirtualDrive* V = nullptr;
  std::unique_ptr<TCDROM> CD;
  TVirtualUnit& U(size_t i = 0) { return V->Unit(i); }
};

TDisc Serve(const std::string& image, TVirtualLayout layout, uint8_t ha = 0, uint8_t t = 0) {
  auto v = std::make_unique<TVirtualDrive>();
  v->AddUnit(ha, t, 0, image, layout);
  TDisc d;
  d.V = v.get();
  d.CD = std::make_unique<TCDROM>(std::move(v));
  d.CD->TimeOut_ExecSCSICommand = 240000;
  return d;
}

// The tree most tests use: a title, the two sizes the chunking cares about, an empty file, an
// empty folder and a folder whose table spans more than 32 sectors.
TFixtureNode StandardTree() {
  TFixtureNode root;
  root.Folder = true;
  root.File("default.xbe", XbeWithTitle("Disc Game"));
  root.File("a.bin", PatternData(100000, 1));
  root.File("odd.bin", PatternData(32668, 2));  // 16 sectors, not whole
  root.File("zero.bin", "");
  root.Dir("nothing");
  TFixtureNode& media = root.Dir("media");
  for (int i = 0; i < 360; ++i)
    media.File("entry_" + std::to_string(1000 + i) + std::string(200, 'x'),
               i % 50 ? "" : PatternData(3000 + i, 3));
  media.Dir("deep").File("inner.txt", PatternData(70000, 4));
  return root;
}

std::map<std::string, std::string> ReadTree(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    out[fs::relative(e.path(), dir).string()] = e.is_directory() ? "<dir>" : ReadWholeFile(e.path().string());
  return out;
}

// Compares two extracted trees, naming the first path that differs instead of printing contents.
void ExpectSameTree(const std::map<std::string, std::string>& got,
                    const std::map<std::string, std::string>& want) {
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [path, bytes] : want) {
    auto it = got.find(path);
    if (it == got.end()) {
      ADD_FAILURE() << path << " is missing";
    } else if (it->second != bytes) {
      ADD_FAILURE() << path << " differs: " << it->second.size() << " bytes, want " << bytes.size();
    }
  }
}

// The blocks reported per file name.
struct TBlocks : work::IWorkDisplay {
  std::map<std::string, std::vector<int64_t>> Of;
  void Progress(const work::TWorkProgress& p) override {
    Of[fs::path(p.FileName).filename().string()].push_back(p.Block);
  }
};

// A data disc without the console's file system.
std::string WritePlain(const std::string& path) {
  TFileStream f = TFileStream::Create(path);
  std::vector<uint8_t> zeros(64 * 2048, 0);
  f.Write(zeros.data(), zeros.size());
  return path;
}

uint32_t Lba(const TVirtualRequest& r) {
  return LoadBE32(&r.CDB[2]);
}

}  // namespace

TEST(DiscReading, BothLayoutsOpenAndExtractLikeTheImage) {
  TTempDir tmp("disc");
  TFixtureNode tree = StandardTree();
  const std::string image = tmp / "game.iso";
  TDiscImageWriter::Write(image, tree);

  TxISO fromImage;
  fromImage.Open(image);
  ASSERT_TRUE(fromImage.Valid);
  fs::create_directories(tmp / "img");
  fromImage.ExtractFolder(0, tmp / "img");
  const auto expected = ReadTree(tmp / "img");

  for (TVirtualLayout layout : {TVirtualLayout::Pressed, TVirtualLayout::Burned}) {
    const bool pressed = layout == TVirtualLayout::Pressed;
    SCOPED_TRACE(pressed ? "pressed" : "burned");
    TDisc d = Serve(image, layout, 1, 2);
    TxISO iso;
    ASSERT_TRUE(iso.OpenDisc(1, 2, 0, d.CD.get()));
    EXPECT_EQ(iso.DiscDescriptorSector, pressed ? 198176 : 32);
    EXPECT_EQ(iso.SourceKind, 0);
    EXPECT_EQ(iso.Title, "Disc Game");
    EXPECT_EQ(iso.HostAdapter, 1);
    EXPECT_EQ(iso.TargetId, 2);
    EXPECT_EQ(iso.Lun, 0);
    EXPECT_EQ(iso.FileCount, fromImage.FileCount);
    EXPECT_EQ(iso.FolderCount, fromImage.FolderCount);
    EXPECT_EQ(iso.TotalSize, fromImage.TotalSize);
    ASSERT_EQ(iso.Entries.size(), fromImage.Entries.size());
    for (size_t i = 0; i < iso.Entries.size(); ++i) {
      EXPECT_EQ(iso.Entries[i].NameBytes(), fromImage.Entries[i].NameBytes());
      EXPECT_EQ(iso.Entries[i].FolderId, fromImage.Entries[i].FolderId);
      EXPECT_EQ(iso.Entries[i].ParentId, fromImage.Entries[i].ParentId);
    }
    // Every read is a READ(12) at the disc's blocks: the first probe at 198176, then (burned
    // only) 32, and on a pressed disc nothing below the game area. One READ CAPACITY sizes the disc.
    ASSERT_GE(d.V->Requests.size(), 2u);
    EXPECT_EQ(Lba(d.V->Requests[0]), 198176u);
    if (!pressed) {
      EXPECT_EQ(Lba(d.V->Requests[1]), 32u);
    }
    int capacities = 0;
    for (const TVirtualRequest& r : d.V->Requests) {
      if (r.CDB[0] == 0x25) {
        ++capacities;
        continue;
      }
      EXPECT_EQ(r.CDB[0], 0xA8);
      EXPECT_LE(r.DataLength, 32u * 2048);
      EXPECT_EQ(r.TimeOut, 240000u);
      if (pressed) {
        EXPECT_GE(Lba(r), 198144u + 32);
      }
    }
    EXPECT_EQ(capacities, 1);

    TBlocks blocks;
    const std::string out = tmp / (pressed ? "pressed" : "burned");
    fs::create_directories(out);
    iso.ExtractFolder(0, out, d.CD.get(), blocks);
    ExpectSameTree(ReadTree(out), expected);
    EXPECT_EQ(blocks.Of["a.bin"], (std::vector<int64_t>{32768, 32768, 32768, 1696}));
    EXPECT_EQ(blocks.Of["odd.bin"], (std::vector<int64_t>{32668}));
    EXPECT_EQ(fs::file_size(fs::path(out) / "odd.bin"), 32668u);
    EXPECT_FALSE(blocks.Of.count("zero.bin"));
    EXPECT_EQ(iso.TotalDone, iso.TotalSize);
    EXPECT_EQ(iso.ReadFailures, 0);
  }
}

TEST(DiscReading, BuilderImageOnAPressedDisc) {
  TTempDir tmp("built");
  fs::create_directories(tmp / "src/sub/empty");
  tmp.Write("src/default.xbe", XbeWithTitle("Built Game", 8192));
  tmp.Write("src/sub/data.bin", PatternData(300000, 9));
  tmp.Write("src/big.bin", PatternData(1 << 20, 5));
  TXBOX_FILESYSTEM builder;
  const std::string image = tmp / "built.iso";
  builder.SetSource(tmp / "src");
  ASSERT_TRUE(builder.CreateImage(image, tmp / "src", false).IsFinished());

  TDisc d = Serve(image, TVirtualLayout::Pressed);
  d.U().UnitAttentions = 1;  // a disc just put in
  TxISO iso;
  ASSERT_TRUE(iso.OpenDisc(0, 0, 0, d.CD.get()));
  EXPECT_EQ(iso.Title, "Built Game");
  fs::create_directories(tmp / "out");
  iso.ExtractFolder(0, tmp / "out", d.CD.get());
  ExpectSameTree(ReadTree(tmp / "out"), ReadTree(tmp / "src"));
}

TEST(DiscReading, FailedOpenLeavesNothingOfThePreviousDisc) {
  TTempDir tmp("fail");
  TFixtureNode tree = StandardTree();
  const std::string image = tmp / "game.iso";
  TDiscImageWriter::Write(image, tree);
  TDisc d = Serve(image, TVirtualLayout::Pressed, 0, 3);
  TxISO iso;
  ASSERT_TRUE(iso.OpenDisc(0, 3, 0, d.CD.get()));
  ASSERT_FALSE(iso.Entries.empty());

  struct Case {
    const char* name;
    std::function<void(TDisc&)> setup;
  };
  const Case cases[] = {
      {"no medium", [](TDisc& d) { d.U().NoMedium = true; }},
      {"descriptor unreadable",
       [](TDisc& d) {
         d.U().MediumErrorBlocks = {198176, 32};
       }},
      {"no such drive", [](TDisc&) {}},
  };
  for (const Case& c : cases) {
    TDisc again = Serve(image, TVirtualLayout::Pressed, 0, 3);
    c.setup(again);
    const uint8_t target = std::string(c.name) == "no such drive" ? 4 : 3;
    TxISO stale;
    ASSERT_TRUE(stale.OpenDisc(0, 3, 0, d.CD.get()));
    EXPECT_FALSE(stale.OpenDisc(0, target, 0, again.CD.get())) << c.name;
    EXPECT_TRUE(stale.Entries.empty()) << c.name;
    EXPECT_EQ(stale.FileCount, 0) << c.name;
    EXPECT_EQ(stale.TotalSize, 0) << c.name;
    EXPECT_TRUE(stale.Title.empty()) << c.name;
    EXPECT_EQ(stale.HostAdapter + stale.TargetId + stale.Lun, 0) << c.name;
  }
  const std::string plain = WritePlain(tmp / "plain.iso");
  TDisc other = Serve(plain, TVirtualLayout::Burned);
  EXPECT_FALSE(iso.OpenDisc(0, 0, 0, other.CD.get()));
  EXPECT_FALSE(iso.OpenDisc(0, 0, 0, nullptr));
}

TEST(DiscReading, UnreadableTablesAndTitle) {
  TTempDir tmp("tables");
  TFixtureNode tree = StandardTree();
  const std::string image = tmp / "game.iso";
  TDiscImageWriter::Write(image, tree);
  const TFixtureNode& xbe = *tree.Children[0];
  const TFixtureNode& media = *tree.Children[5];
  ASSERT_EQ(media.Name, "media");
  ASSERT_GT(media.Size, 32u * 2048);  // read in more than one command

  TDisc d = Serve(image, TVirtualLayout::Burned);
  d.U().MediumErrorBlocks = {media.Sector + 33, xbe.Sector};  // second piece of the table
  TxISO iso;
  ASSERT_TRUE(iso.OpenDisc(0, 0, 0, d.CD.get()));
  EXPECT_TRUE(iso.Title.empty());
  int32_t mediaId = 0;
  for (const TDirEntry& e : iso.Entries)
    if (e.NameBytes() == "media") mediaId = e.FolderId;
  ASSERT_GT(mediaId, 0);
  for (const TDirEntry& e : iso.Entries) EXPECT_NE(e.ParentId, mediaId);
  EXPECT_EQ(iso.FileCount, 4);  // the root's files are all there
}

// As for an image file, what the walk lists cannot pass what the disc holds: 100 files that share one
// extent are not all listed, in either layout.
TEST(DiscReading, FilesSharingTheirDataAreBoundByTheDisc) {
  std::vector<TEntryDef> files;
  for (int i = 0; i < 100; ++i) files.push_back({"f" + std::to_string(i), 0x20, 40, 8192});
  TImageFixture img(44);
  img.Descriptor(33, img.Table(33, files));
  TTempDir tmp("shared");
  const std::string image = img.Save(tmp / "shared.iso");
  for (TVirtualLayout layout : {TVirtualLayout::Burned, TVirtualLayout::Pressed}) {
    TDisc d = Serve(image, layout);
    TxISO iso;
    ASSERT_TRUE(iso.OpenDisc(0, 0, 0, d.CD.get()));
    EXPECT_EQ(iso.FileCount, 10);
    ASSERT_EQ(iso.UnreadFolders.size(), 1u);
    EXPECT_EQ(iso.UnreadFolders[0].Reason, "its tables and files come to more than the image holds");
    EXPECT_EQ(iso.UnreadText(iso.UnreadFolders[0]),
              "The disc in the drive at 0:0:0 could not be read whole: the image's root folder was not read "
              "whole (its tables and files come to more than the image holds)");
  }
}

// A disc has no file: a message about one of its entries names the drive, by the name the browser
// shows or else by its address, also when the reader held an image file before.
TEST(DiscReading, MessagesNameTheDriveOfTheDisc) {
  TImageFixture img(40);
  img.Descriptor(33, img.Table(33, {{"fine.txt", 0x20, 36, 2}, {"..", 0x20, 37, 2}}));
  TTempDir tmp("named");
  const std::string image = img.Save(tmp / "named.iso");
  struct Case {
    std::string driveName, source;
  };
  const Case cases[] = {
      {"VIRTUAL DVD-ROM 1.00", "the disc in the drive \"VIRTUAL DVD-ROM 1.00\""},
      {"", "the disc in the drive at 1:2:0"},
  };
  for (const Case& c : cases) {
    TDisc d = Serve(image, TVirtualLayout::Burned, 1, 2);
    TxISO iso;
    iso.Open(image);
    ASSERT_TRUE(iso.OpenDisc(1, 2, 0, d.CD.get(), c.driveName));
    EXPECT_EQ(iso.SourceText(), c.source);
    const std::string out = tmp / "out";
    fs::create_directories(out);
    try {
      iso.ExtractFolder(0, out, d.CD.get());
      ADD_FAILURE() << "no error for \"..\"";
    } catch (const EZevroError& e) {
      EXPECT_EQ(std::string(e.what()), "\"..\" cannot be used as a file name (an entry of " + c.source + ")");
    }
  }
}

TEST(DiscReading, CyclicTreeEnds) {
  TTempDir tmp("cycle");
  TFixtureNode root;
  root.Folder = true;
  root.File("f.bin", PatternData(10, 1));
  TFixtureNode& a = root.Dir("a");
  a.File("g.bin", PatternData(10, 2));
  TFixtureNode& loop = a.Dir("loop");
  loop.File("h", "x");
  loop.PointAt = &root;  // the entry names the root table
  const std::string image = tmp / "cycle.iso";
  TDiscImageWriter::Write(image, root);
  TDisc d = Serve(image, TVirtualLayout::Pressed);
  TxISO iso;
  ASSERT_TRUE(iso.OpenDisc(0, 0, 0, d.CD.get()));
  EXPECT_LT(iso.Entries.size(), 10u);
}

TEST(DiscReading, ReadErrorsNameTheFileAndTheRunGoesOn) {
  TTempDir tmp("errors");
  TFixtureNode tree = StandardTree();
  const std::string image = tmp / "game.iso";
  TDiscImageWriter::Write(image, tree);
  const TFixtureNode& a = *tree.Children[1];
  TDisc d = Serve(image, TVirtualLayout::Pressed);
  TxISO iso;
  ASSERT_TRUE(iso.OpenDisc(0, 0, 0, d.CD.get()));

  d.U().MediumErrorBlocks = {a.Sector + 198144 + 20};  // inside the second chunk
  TScriptedMessageBox box;
  const std::string out = tmp / "out";
  fs::create_directories(out);
  iso.ExtractFolder(0, out, d.CD.get());
  ASSERT_EQ(box.Boxes().size(), 1u);
  EXPECT_EQ(box.Last().kind, TMsgKind::Error);
  EXPECT_EQ(box.Last().buttons, unsigned(mbOK));
  EXPECT_EQ(box.Last().text, "\"" + out + "/a.bin\" Error Reading Disc");
  EXPECT_EQ(iso.ReadFailures, 1);
  EXPECT_FALSE(fs::exists(fs::path(out) / "a.bin"));                   // not kept as if whole
  EXPECT_EQ(ReadWholeFile(out + "/odd.bin"), tree.Children[2]->Data);  // the next entry came out

  // The disc is taken out: every file with data fails with its own box, and the run still
  // goes through every entry without aborting.
  d.U().MediumErrorBlocks.clear();
  d.U().NoMedium = true;
  iso.ReadFailures = 0;
  box.Clear();
  iso.ExtractFolder(0, tmp / "out", d.CD.get());
  int withData = 0;
  for (const TDirEntry& e : iso.Entries)
    if (!e.IsFolder() && e.FileSize > 0) ++withData;
  EXPECT_EQ(iso.ReadFailures, withData);
  ASSERT_EQ(box.Boxes().size(), size_t(withData));
  for (const auto& shown : box.Boxes()) {
    EXPECT_EQ(shown.buttons, unsigned(mbOK));
    EXPECT_NE(shown.text.find("\" Error Reading Disc"), std::string::npos);
  }
}

TEST(DiscReading, AbortAndBlocksBeyondTheCommand) {
  TTempDir tmp("abort");
  TFixtureNode tree = StandardTree();
  const std::string image = tmp / "game.iso";
  TDiscImageWriter::Write(image, tree);
  TDisc d = Serve(image, TVirtualLayout::Pressed);
  TxISO iso;
  ASSERT_TRUE(iso.OpenDisc(0, 0, 0, d.CD.get()));
  const std::string out = tmp / "out";
  fs::create_directories(out);

  TRecordingDisplay display;
  display.OnProgress = [](TRecordingDisplay& d) { d.Abort = true; };  // the Abort button, first block
  EXPECT_TRUE(Aborted(iso.RunExtraction(0, out, d.CD.get(), display)));
  EXPECT_EQ(iso.Status, "Aborted");
  EXPECT_EQ(display.Calls.size(), 1u);  // default.xbe's one chunk; a.bin never begins
  EXPECT_FALSE(fs::exists(fs::path(out) / "a.bin"));

  // Aborted inside a file: the cut file is not kept.
  display.Abort = false;
  display.Calls.clear();
  const TFixtureNode& a = *tree.Children[1];
  iso.ExtractDiscFile(out + "/cut.bin", a.Sector, a.Data.size(), d.CD.get(), display);
  EXPECT_EQ(display.Calls.size(), 1u);
  EXPECT_FALSE(fs::exists(fs::path(out) / "cut.bin"));

  // A start sector whose blocks lie past the command's 32-bit field fails without a command.
  TScriptedMessageBox box;
  const size_t sent = d.V->Requests.size();
  iso.ExtractDiscFile(out + "/far.bin", 0xFFFFFFF0LL, 5000, d.CD.get());
  EXPECT_EQ(d.V->Requests.size(), sent);
  EXPECT_EQ(box.Boxes().size(), 1u);
  EXPECT_FALSE(fs::exists(fs::path(out) / "far.bin"));
}
