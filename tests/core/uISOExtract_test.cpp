// Opening images: descriptor, walk, ids, counts, title, and hostile layouts.
#include "core/uISOExtract.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "support/ImageFixture.h"

namespace {

const char* kFound = "Identifier found - [OK!]";
const char* kNotFound = "Identifier not found! Possible corruption?";

std::vector<std::string> Names(const TxISO& iso) {
  std::vector<std::string> out;
  for (const auto& e : iso.Entries) out.emplace_back(e.NameBytes());
  return out;
}

const TDirEntry& Named(const TxISO& iso, const std::string& name) {
  for (const auto& e : iso.Entries)
    if (e.NameBytes() == name) return e;
  throw std::runtime_error("no entry " + name);
}

TxISO OpenFixture(const TImageFixture& img, const std::string& name = "image.iso") {
  TxISO iso;
  iso.Open(img.Save(ScratchDir() / name));
  return iso;
}

}  // namespace

TEST(Reader, FolderIdsAreDepthFirst) {
  // Root: A (with a table) holding A1 (with a table), then B (size 0), then C (with a table).
  TImageFixture img(40);
  img.Descriptor(33, 2048);
  img.Table(33, {{"A", 0x10, 34, 2048}, {"B", 0x10, 0, 0}, {"C", 0x10, 36, 2048}, {"r.txt", 0x20, 39, 3}});
  img.Table(34, {{"A1", 0x10, 35, 2048}, {"a.txt", 0x20, 39, 3}});
  img.Table(35, {{"deep.txt", 0x20, 39, 3}});
  img.Table(36, {{"c.txt", 0x20, 39, 3}});
  img.Put(39 * 2048, "abc");
  TxISO iso = OpenFixture(img);
  ASSERT_TRUE(iso.Valid);
  EXPECT_EQ(iso.IdentifyResult, kFound);
  EXPECT_EQ(iso.IdentifyMessage, kFound);
  EXPECT_EQ(iso.SourceKind, 1);
  EXPECT_EQ(Names(iso),
            (std::vector<std::string>{"A", "A1", "deep.txt", "a.txt", "B", "C", "c.txt", "r.txt"}));
  EXPECT_EQ(Named(iso, "A").FolderId, 1);
  EXPECT_EQ(Named(iso, "A1").FolderId, 2);
  EXPECT_EQ(Named(iso, "B").FolderId, -1);
  EXPECT_EQ(Named(iso, "C").FolderId, 4);
  EXPECT_EQ(Named(iso, "r.txt").FolderId, 0);
  EXPECT_EQ(Named(iso, "A").ParentId, 0);
  EXPECT_EQ(Named(iso, "a.txt").ParentId, 1);
  EXPECT_EQ(Named(iso, "deep.txt").ParentId, 2);
  EXPECT_EQ(Named(iso, "c.txt").ParentId, 4);
  EXPECT_EQ(iso.FolderCount, 4);
  EXPECT_EQ(iso.FileCount, 4);
  EXPECT_EQ(iso.TotalSize, 12);
}

TEST(Reader, SectorsOfATableAreReadInOrder) {
  TImageFixture img(40);
  img.Descriptor(33, 3 * 2048);
  img.Fill(33 * 2048, 3 * 2048, 0xFF);
  // Sector 0: three entries, then 0xFF.
  img.RawEntry(33 * 2048 + 0, {"one", 0x20, 0, 0});
  img.RawEntry(33 * 2048 + 20, {"two", 0x20, 0, 0});
  img.RawEntry(33 * 2048 + 40, {"three", 0x20, 0, 0});
  // Sector 1: the end mark at its very start contributes nothing.
  // Sector 2: an entry whose header and name end exactly at the sector's end (14 + 2034 = 2048),
  // directly followed by nothing else in this table.
  img.RawEntry(35 * 2048, {std::string(234, 'x'), 0x20, 0, 0});
  img.RawEntry(35 * 2048 + 248, {std::string(255, 'y'), 0x20, 0, 0});
  img.RawEntry(35 * 2048 + 520, {"z", 0x20, 0, 0});
  TxISO iso = OpenFixture(img);
  ASSERT_TRUE(iso.Valid);
  EXPECT_EQ(Names(iso), (std::vector<std::string>{"one", "two", "three", std::string(234, 'x'),
                                                  std::string(255, 'y'), "z"}));
  EXPECT_EQ(std::string(Named(iso, std::string(255, 'y')).NameText()), std::string(255, 'y'));
}

TEST(Reader, EntryEndingAtSectorEndIsFollowedByNextSector) {
  TImageFixture img(40);
  img.Descriptor(33, 2 * 2048);
  img.Fill(33 * 2048, 2 * 2048, 0xFF);
  img.RawEntry(33 * 2048, {std::string(200, 'a'), 0x20, 0, 0});         // ends at 214, next at 216
  img.RawEntry(33 * 2048 + 216, {std::string(255, 'b'), 0x20, 0, 0});   // ends at 485, next at 488
  img.RawEntry(33 * 2048 + 488, {std::string(255, 'c'), 0x20, 0, 0});   // next at 760
  img.RawEntry(33 * 2048 + 760, {std::string(255, 'd'), 0x20, 0, 0});   // next at 1032
  img.RawEntry(33 * 2048 + 1032, {std::string(255, 'e'), 0x20, 0, 0});  // next at 1304
  img.RawEntry(33 * 2048 + 1304, {std::string(255, 'f'), 0x20, 0, 0});  // next at 1576
  img.RawEntry(33 * 2048 + 1576, {std::string(255, 'g'), 0x20, 0, 0});  // next at 1848
  img.RawEntry(33 * 2048 + 1848, {std::string(186, 'h'), 0x20, 0, 0});  // 1848 + 200 = 2048
  img.RawEntry(34 * 2048, {"next", 0x20, 0, 0});
  TxISO iso = OpenFixture(img);
  ASSERT_EQ(iso.Entries.size(), 9u);
  EXPECT_EQ(iso.Entries.back().NameBytes(), "next");
}

TEST(Reader, ZeroFilledRestOfSectorEndsItsEntries) {
  TImageFixture img(40);
  img.Descriptor(33, 2 * 2048);
  img.RawEntry(33 * 2048, {"only", 0x20, 0, 0});  // the rest of the sector stays 0x00
  img.RawEntry(34 * 2048, {"second", 0x20, 0, 0});
  TxISO iso = OpenFixture(img);
  EXPECT_EQ(Names(iso), (std::vector<std::string>{"only", "second"}));
}

TEST(Reader, BigSizesStayUnsigned) {
  TImageFixture img(40);
  img.Descriptor(33, 2048);
  img.Table(33, {{"big.bin", 0x20, 100000, 3221225472u}, {"max.bin", 0x20, 200000, 4294967295u}});
  TxISO iso = OpenFixture(img);
  EXPECT_EQ(iso.TotalSize, 3221225472ll + 4294967295ll);
  EXPECT_EQ(Named(iso, "big.bin").FileSize, 3221225472u);
}

TEST(Reader, EmptyFoldersBothWaysHaveNoTable) {
  TImageFixture img(40);
  img.Descriptor(33, 2048);
  img.Table(33, {{"nosize", 0x10, 34, 0}, {"nosector", 0x10, 0, 2048}, {"after", 0x10, 34, 2048}});
  img.Table(34, {{"in.txt", 0x20, 0, 0}});
  TxISO iso = OpenFixture(img);
  EXPECT_EQ(Named(iso, "nosize").FolderId, -1);
  EXPECT_EQ(Named(iso, "nosector").FolderId, -1);
  EXPECT_EQ(Named(iso, "after").FolderId, 3);
  EXPECT_EQ(Named(iso, "in.txt").ParentId, 3);
  EXPECT_EQ(iso.FolderCount, 3);
}

TEST(Reader, DescriptorMagics) {
  struct Case {
    bool first, second;
    size_t sectors;
    bool valid;
  } cases[] = {
      {true, true, 34, true}, {true, false, 34, false}, {false, true, 34, false}, {false, false, 34, false}};
  for (const auto& c : cases) {
    TImageFixture img(c.sectors);
    img.Descriptor(33, 0, c.first, c.second);
    TxISO iso = OpenFixture(img);
    EXPECT_EQ(iso.Valid, c.valid);
    EXPECT_EQ(iso.IdentifyResult, c.valid ? kFound : kNotFound);
  }
  // Shorter than 67584 bytes: the descriptor's tail reads as zeros.
  TImageFixture img(34);
  img.Descriptor(33, 0);
  img.Bytes.resize(67583);
  TxISO iso = OpenFixture(img);
  EXPECT_FALSE(iso.Valid);
  EXPECT_EQ(iso.IdentifyMessage, kNotFound);
}

TEST(Reader, EveryOpenStartsClean) {
  const auto dir = ScratchDir();
  TImageFixture good = WriteTree({File("default.xbe", MakeXbe(u"Halo")), Dir("media", {File("a", "1")})});
  TImageFixture bad(34);
  TxISO iso;
  iso.Open(good.Save(dir / "good.iso"));
  ASSERT_TRUE(iso.Valid);
  EXPECT_EQ(iso.Title, "Halo");
  iso.Open(bad.Save(dir / "bad.iso"));
  EXPECT_FALSE(iso.Valid);
  EXPECT_EQ(iso.ImageFile, (dir / "bad.iso").string());
  EXPECT_TRUE(iso.Entries.empty());
  EXPECT_TRUE(iso.Title.empty());
  EXPECT_EQ(iso.FileCount + iso.FolderCount + iso.TotalSize, 0);

  iso.Open((dir / "good.iso").string());
  ASSERT_TRUE(iso.Valid);
  try {
    iso.Open((dir / "missing.iso").string());
    FAIL() << "no error";
  } catch (const EZevroError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot open file \"" + (dir / "missing.iso").string() + "\""),
              std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(iso.Valid);
  EXPECT_TRUE(iso.Entries.empty());
  EXPECT_TRUE(iso.Title.empty());
  EXPECT_THROW(iso.Open(dir.string()), EZevroError);  // a folder
}

TEST(Reader, TitleComesFromTheRootExecutableOnly) {
  struct Case {
    std::vector<TNode> tree;
    std::string title;
  } cases[] = {
      {{File("DEFAULT.XBE", MakeXbe(u"Capital"))}, "Capital"},
      {{Dir("sub", {File("default.xbe", MakeXbe(u"Sub"))})}, ""},
      {{File("other.xbe", MakeXbe(u"Other"))}, ""},
      {{File("default.xbe", MakeXbe(u"Caf\u00e9 \u00dcber"))},
       "Caf\xC3\xA9 \xC3\x9C"
       "ber"},  // UTF-8 out
      {{File("default.xbe", "tiny"), File("z", MakeXbe(u"Next"))}, ""},
  };
  for (const auto& c : cases) {
    TxISO iso = OpenFixture(WriteTree(c.tree));
    EXPECT_EQ(iso.Title, c.title);
  }
}

TEST(Reader, TitleReadStopsAtTheEntrysEnd) {
  // The executable's entry is cut inside its title; the bytes that follow in the image belong to the
  // next file and must read as zero.
  std::string xbe = MakeXbe(u"ABCDEFGH");
  TImageFixture img = WriteTree({File("default.xbe", xbe)});
  const uint64_t at = 34 * 2048;
  img.Put(33 * 2048 + 8, std::string{char(0x18C + 6), char(0x01), 0, 0});  // size 0x192: "ABC"
  img.Put(at + 0x18C + 6, std::string("X\0Y\0Z\0", 6));  // overwrite past the cut: must not show
  TxISO iso = OpenFixture(img);
  EXPECT_EQ(iso.Title, "ABC");
}

// The walk's cuts as "path: reason" lines.
std::vector<std::string> Cuts(const TxISO& iso) {
  std::vector<std::string> out;
  for (const auto& u : iso.UnreadFolders) out.push_back(u.Path + ": " + u.Reason);
  return out;
}

TEST(Reader, HostileTablesEndTheWalkSafely) {
  // A folder whose table is its own, one that points back at the root, a table size of 4 GiB - 1 and
  // a table cut by the end of the file.
  TImageFixture img(36);
  img.Descriptor(33, 2048);
  img.Table(33, {{"self", 0x10, 34, 2048}, {"huge", 0x10, 35, 0xFFFFFFFFu}, {"file", 0x20, 0, 0}});
  img.Table(34, {{"loop", 0x10, 34, 2048}, {"up", 0x10, 33, 2048}, {"x", 0x20, 0, 0}});
  img.Table(35, {{"h1", 0x20, 0, 0}});
  TxISO iso = OpenFixture(img);
  ASSERT_TRUE(iso.Valid);
  EXPECT_EQ(Names(iso), (std::vector<std::string>{"self", "loop", "up", "x", "huge", "h1", "file"}));
  EXPECT_EQ(Named(iso, "self").FolderId, 1);
  // Folders whose tables are not read keep their ids; they are named as not read whole.
  EXPECT_EQ(Named(iso, "loop").FolderId, 2);
  EXPECT_EQ(Named(iso, "up").FolderId, 3);
  EXPECT_EQ(Named(iso, "huge").FolderId, 4);
  EXPECT_EQ(iso.FolderCount, 4);
  EXPECT_EQ(Cuts(iso), (std::vector<std::string>{"self/loop: its table belongs to another folder as well",
                                                 "self/up: its table belongs to another folder as well",
                                                 "huge: its table is larger than 16 MiB"}));
  EXPECT_EQ(iso.UnreadText(iso.UnreadFolders[0]),
            "\"" + iso.ImageFile +
                "\" could not be read whole: the folder \"self/loop\" was not read whole " +
                "(its table belongs to another folder as well)");

  // The root table runs past the end of the file: what lies inside it is read, and that alone is no
  // cut (a short table gives fewer entries, as it always did).
  TImageFixture cut(34);
  cut.Descriptor(33, 8 * 2048);
  cut.Table(33, {{"in.txt", 0x20, 0, 0}});
  TxISO c = OpenFixture(cut, "cut.iso");
  EXPECT_EQ(Names(c), (std::vector<std::string>{"in.txt"}));
  EXPECT_TRUE(c.UnreadFolders.empty());
}

TEST(Reader, DeepChainsAreCutAndNamed) {
  // Each folder's table holds one folder whose table is the next sector: deeper than the limit.
  const int levels = xdvdfs::kMaxTreeDepth + 3;
  TImageFixture img(33 + levels + 1);
  img.Descriptor(33, 2048);
  for (int i = 0; i < levels; ++i) img.Table(33 + i, {{"d", 0x10, uint32_t(34 + i), 2048}});
  TxISO iso = OpenFixture(img);
  ASSERT_TRUE(iso.Valid);
  // The tables of the root and of the folders down to the limit are read.
  EXPECT_EQ(iso.Entries.size(), size_t(xdvdfs::kMaxTreeDepth) + 1);
  EXPECT_EQ(iso.Entries.back().FolderId, xdvdfs::kMaxTreeDepth + 1);
  std::string path = "d";
  for (int i = 0; i < xdvdfs::kMaxTreeDepth; ++i) path += "/d";
  EXPECT_EQ(Cuts(iso), (std::vector<std::string>{path + ": it lies deeper than 255 folders"}));
}

// Two folders that point at one table (and so on down) would list the same entries again and again:
// 2^n of them for n levels.
TEST(Reader, ATableIsWalkedOnceInAWalk) {
  const int levels = 16;
  TImageFixture img(33 + levels + 2);
  img.Descriptor(33, 2048);
  for (int i = 0; i < levels; ++i)
    img.Table(33 + i, {{"a", 0x10, uint32_t(34 + i), 2048}, {"b", 0x10, uint32_t(34 + i), 2048}});
  img.Table(33 + levels, {{"end.txt", 0x20, 0, 0}});
  TxISO iso = OpenFixture(img);
  ASSERT_TRUE(iso.Valid);
  EXPECT_EQ(iso.Entries.size(), size_t(2 * levels + 1));
  EXPECT_EQ(iso.FileCount, 1);
  ASSERT_EQ(iso.UnreadFolders.size(), size_t(levels));
  std::string deepest;
  for (int i = 1; i < levels; ++i) deepest += "a/";
  EXPECT_EQ(iso.UnreadFolders.front().Path, deepest + "b");
  EXPECT_EQ(iso.UnreadFolders.front().Reason, "its table belongs to another folder as well");
  EXPECT_EQ(iso.UnreadFolders.back().Path, "b");
}

// No image holds more than its own bytes: files that share their data, or tables that lie over one
// another, would list (and extract, build or send) far more than the image. The walk stops where what
// it listed passes the image's size and names the folder.
TEST(Reader, WhatTheWalkListsIsBoundByTheImage) {
  {
    // 100 files sharing one extent of 8 KiB: the data of 100 files from an image of 84 KiB.
    std::vector<TEntryDef> files;
    for (int i = 0; i < 100; ++i) files.push_back({"f" + std::to_string(i), 0x20, 40, 8192});
    TImageFixture img(44);
    img.Descriptor(33, img.Table(33, files));
    TxISO iso = OpenFixture(img, "shared-data.iso");
    ASSERT_TRUE(iso.Valid);
    EXPECT_EQ(iso.FileCount, 10);  // 10 * 8 KiB of the 84 KiB that are left after the tables
    EXPECT_LE(uint64_t(iso.TotalSize), img.Bytes.size());
    EXPECT_EQ(Cuts(iso),
              (std::vector<std::string>{": its tables and files come to more than the image holds"}));
  }
  {
    // Twenty tables, each one sector after the last and reaching to the end, each with a folder that
    // points at the next: each table lists the entries of all that follow it again.
    const int n = 20;
    TImageFixture img(33 + n);
    for (int k = 0; k < n; ++k) {
      std::vector<TEntryDef> entries{{"next", 0x10, uint32_t(34 + k), uint32_t(2048 * (n - 1 - k))}};
      for (int j = 0; j < 60; ++j) entries.push_back({"f" + std::to_string(j), 0x20, 0, 0});
      img.Table(33 + k, entries);
    }
    img.Descriptor(33, 2048 * n);
    TxISO iso = OpenFixture(img, "tables-over-tables.iso");
    ASSERT_TRUE(iso.Valid);
    EXPECT_LE(iso.Entries.size() * 16, img.Bytes.size());
    ASSERT_FALSE(iso.UnreadFolders.empty());
    EXPECT_EQ(iso.UnreadFolders.front().Reason, "its tables and files come to more than the image holds");
  }
  {
    // A cut image: the file past the cut counts only what is there, so the walk lists it whole.
    TImageFixture img =
        WriteTree({File("a.bin", std::string(5000, 'a')), File("b.bin", std::string(5000, 'b'))});
    img.Bytes.resize(img.Bytes.size() - 4000);
    TxISO iso = OpenFixture(img, "cut.iso");
    ASSERT_TRUE(iso.Valid);
    EXPECT_EQ(iso.FileCount, 2);
    EXPECT_TRUE(iso.UnreadFolders.empty());
  }
}

// Tables that cannot be read cost their stated size against the walk's budget, and after a bounded
// number of them the walk gives up (a crafted disc would otherwise cost a drive command each).
TEST(Reader, FailedTableReadsCountAndEndTheWalk) {
  std::vector<TEntryDef> folders;
  for (int i = 0; i < 100; ++i) folders.push_back({"f" + std::to_string(i), 0x10, uint32_t(1000 + i), 2048});
  TImageFixture img(34 + 100);
  const uint32_t rootSize = img.Table(33, folders);
  std::vector<uint8_t> root(img.Bytes.begin() + 33 * 2048, img.Bytes.begin() + 33 * 2048 + rootSize);
  int reads = 0;
  TxISO iso;
  iso.WalkTree(
      [&](uint32_t sector, uint32_t) {
        ++reads;
        return sector == 33 ? root : std::vector<uint8_t>();
      },
      33, rootSize);
  EXPECT_EQ(reads, 1 + xdvdfs::kMaxFailedTableReads);
  ASSERT_FALSE(iso.UnreadFolders.empty());
  EXPECT_EQ(iso.UnreadFolders.front().Path, "f" + std::to_string(xdvdfs::kMaxFailedTableReads));
  EXPECT_EQ(iso.UnreadFolders.front().Reason, "32 folder tables could not be read");
  EXPECT_EQ(iso.UnreadFolders.back().Path, iso.UnreadFolders.front().Path);  // and so is the root
  EXPECT_EQ(iso.UnreadFolders.back().FolderId, 0);
}

// With the limits lowered the budget of entries and of table bytes show: the walk stops where a
// limit is passed and names the folder; every folder above it is incomplete too.
TEST(Reader, EntryAndTableBudgetsStopTheWalk) {
  const TImageFixture img = WriteTree(
      {File("1", "x"), Dir("a", {File("2", "x"), Dir("b", {File("3", "x"), File("4", "x")}), File("5", "x")}),
       File("6", "x")});
  {
    TxISO iso;
    iso.Limits.Entries = 5;
    iso.Open(img.Save(ScratchDir() / "entries.iso"));
    EXPECT_EQ(Names(iso), (std::vector<std::string>{"1", "a", "2", "b", "3"}));
    const std::string why = "the image holds more than 5 entries";
    EXPECT_EQ(Cuts(iso), (std::vector<std::string>{"a/b: " + why, "a/b: " + why, "a/b: " + why}));
    EXPECT_EQ(iso.UnreadFolders[0].FolderId, Named(iso, "b").FolderId);
    EXPECT_EQ(iso.UnreadFolders[1].FolderId, Named(iso, "a").FolderId);
    EXPECT_EQ(iso.UnreadFolders[2].FolderId, 0);
  }
  {
    TxISO iso;
    iso.Limits.TableBytes = 2 * 2048;  // the root's and a's tables, not b's
    iso.Open(img.Save(ScratchDir() / "tables.iso"));
    EXPECT_EQ(Names(iso), (std::vector<std::string>{"1", "a", "2", "b"}));
    EXPECT_EQ(Cuts(iso).front(), "a/b: the image's folder tables come to more than 4096 bytes");
  }
}
