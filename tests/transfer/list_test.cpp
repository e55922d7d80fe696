/*
 * Checks the boost list functions on input made in memory, without a server or a disc image. Entry
 * builds the directory entries and Lines turns the resulting records into text for comparison. The
 * other tests cover which names are refused and how the port is read from a reply, where refusal
 * means an EZevroError.
 */
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "transfer/BoostList.h"

using namespace upload;

namespace {

// A folderId of 0 makes a file, a positive one a folder whose children carry it as parent, and -1
// a folder without a table.
TDirEntry Entry(const char* name, int32_t parent, int32_t folderId, uint32_t size, uint32_t sector = 0) {
  TDirEntry e;
  e.SetName(name);
  e.ParentId = parent;
  e.FolderId = folderId;
  e.FileSize = size;
  e.StartSector = sector;
  e.Attributes = folderId != 0 ? xdvdfs::kAttrDirectory : 0;
  return e;
}

// The record text leaves out the sector, which the test therefore checks on its own.
std::vector<std::string> Lines(const std::vector<TBoostFile>& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(BoostRecordLine(r));
  return out;
}

}  // namespace

TEST(BoostList, DepthFirstWithEachFolderFilesFirst) {
  // walk order: a file, a folder with a file and an empty folder inside, a folder without a table,
  // then a later file of the root
  std::vector<TDirEntry> entries = {
      Entry("default.xbe", 0, 0, 1000, 40),
      Entry("media", 0, 1, 2048, 33),
      Entry("intro.bik", 1, 0, 5000, 41),
      Entry("empty", 1, -1, 0),
      Entry("none", 0, -1, 0),
      Entry("big.bin", 0, 0, 3221225472u, 50),
  };
  std::vector<TBoostFile> list;
  BuildBoostList(entries, 0, "/E/games/Demo", list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{
                             "D,/E/games/Demo/",
                             "F,default.xbe,1000",
                             "F,big.bin,3221225472",
                             "D,/E/games/Demo/media/",
                             "F,intro.bik,5000",
                             "D,/E/games/Demo/media/empty/",
                             "D,/E/games/Demo/none/",
                         }));
  EXPECT_EQ(list[1].Sector, 40);
  EXPECT_EQ(list[2].Size, 3221225472LL);
  // Folder records count too: 4 folders and 3 files make 7.
  EXPECT_EQ(BoostStartCommand(list.size()), "SITE BOOST START UPLOAD 7");

  std::vector<TBoostFile> empty;
  // An empty tree still yields its root record, and a path that already ends in a slash gets no
  // second one.
  BuildBoostList({}, 0, "/E/games/", empty);
  EXPECT_EQ(Lines(empty), std::vector<std::string>{"D,/E/games/"});
}

TEST(BoostList, RecordNamesMustBePlainComponents) {
  // A comma is allowed in a name even though it separates the fields of a record.
  EXPECT_NO_THROW(CheckEntryNames({Entry("a b,c.txt", 0, 0, 1)}));
  for (const char* bad : {"..", "a/b", "x\r\nDELE y", "..\\..\\x", "a\\b"}) {
    EXPECT_THROW(CheckEntryNames({Entry(bad, 0, 0, 1)}), EZevroError) << bad;
  }
}

TEST(BoostList, PortFromTheFinalReply) {
  // The reply must be a single line of two words and a number. The top is 65525, as 65526 + 10 =
  // 65536 exceeds the highest port, 65535.
  struct {
    std::vector<std::string> lines;
    int port;  // 0: fails
  } cases[] = {
      {{"a b 5001"}, 5001},
      {{"Port is 5001"}, 5001},
      {{"a b  5001 "}, 5001},  // blanks around the number are stripped
      {{"5001"}, 0},
      {{"a b c 5001"}, 0},
      {{"a 5001"}, 0},
      {{"a b x"}, 0},
      {{"a b 0"}, 0},
      {{"a b 65526"}, 0},  // its +10 is no port
      {{"a b 65525"}, 65525},
      {{"a b 5001", "more"}, 0},
      {{}, 0},
  };
  for (const auto& c : cases) {
    std::string shown = c.lines.empty() ? "(none)" : c.lines[0];
    if (c.port) {
      EXPECT_EQ(ParseBoostPort(c.lines), c.port) << shown;
    } else {
      EXPECT_THROW(ParseBoostPort(c.lines), EZevroError) << shown;
    }
  }
  try {
    // The quotes in the message are empty because this reply has no third word.
    ParseBoostPort({"5001"});
  } catch (const EZevroError& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid integer value");
  }
}
