/*
 * The tests build real folders and disc images in a fresh test folder, turn them into upload jobs
 * and compare the records, counts and sizes that result. A job gets its source through SetPath,
 * which walks a folder, or reads an image if SetKind(1) came before it. The holder tests queue
 * such jobs, follow the add, status and remove callbacks through a log, and check that the queue's
 * totals move with its jobs. They end with the job file, saved from one queue and loaded into
 * another. Refusals are compared as text, which ErrorOf takes from the call it runs.
 */
#include "transfer/uFTP.h"

#include "core/uISOExtract.h"
#include "platform/Errors.h"
#include "support/AllocationMeter.h"
#include "support/ErrorOf.h"
#include "support/FtpTestFiles.h"
#include "support/ImageFixture.h"
#include "support/PyFtpServer.h"
#include "support/SharedTableImage.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// WriteFile comes first because resize_file needs an existing file. The growth writes no data, so
// a file of several GiB costs next to no disk space where the file system supports holes.
void SparseFile(const std::string& path, uint64_t size) {
  WriteFile(path, "");
  fs::resize_file(path, size);
}

// The fields of an entry that the tests compare. The defaulted == lets a whole walk be checked
// against one literal list, order included. ParentId 0 is the job's top folder, and a file carries
// FolderId 0.
struct TRecord {
  std::string Name;
  bool Folder;
  int ParentId, FolderId;
  uint32_t Size;
  bool operator==(const TRecord&) const = default;
};

std::vector<TRecord> Records(const TFTPFileList& job) {
  std::vector<TRecord> out;
  for (const auto& e : job.Entries()) {
    out.push_back({std::string(e.NameBytes()), e.IsFolder(), e.ParentId, e.FolderId, e.FileSize});
  }
  return out;
}

// Names are taken in sorted order and a folder's content follows it at once, so "deep" comes
// before "inner.bin". Folder ids count up in the order of the visit: b is 1, c inside it is 2, and
// d is 3 after b's subtree is done.
TEST(FTPFileList, FolderWalkIsDepthFirstAndSkipsDotNames) {
  std::string dir = FreshTestFolder("walk") + "/Demo";
  WriteFile(dir + "/.svn/entries", "hidden");
  WriteFile(dir + "/a.txt", "12345");
  WriteFile(dir + "/b/inner.bin", std::string(3000, 'x'));
  WriteFile(dir + "/b/c/deep", "1");
  fs::create_directories(dir + "/d");  // empty folder: a record and an id, no children
  WriteFile(dir + "/e.dat", "");
  fs::create_directory_symlink(dir + "/b", dir + "/loop");  // a link to a folder is not walked
  ::mkfifo((dir + "/pipe").c_str(), 0600);                  // nor is anything but files and folders

  TFTPFileList job;
  job.SetPath(dir);
  EXPECT_EQ(Records(job), (std::vector<TRecord>{
                              {"a.txt", false, 0, 0, 5},
                              {"b", true, 0, 1, 0},
                              {"c", true, 1, 2, 0},
                              {"deep", false, 2, 0, 1},
                              {"inner.bin", false, 1, 0, 3000},
                              {"d", true, 0, 3, 0},
                              {"e.dat", false, 0, 0, 0},
                          }));
  EXPECT_EQ(job.FolderCount, 3);
  EXPECT_EQ(job.FileCount, 4);
  // 5 + 1 + 3000 + 0 bytes. The 6 bytes in .svn and a second pass through "loop" would both show
  // up here.
  EXPECT_EQ(job.TotalSize, 3006);
  EXPECT_EQ(job.Path, dir);
  // A folder job leaves Valid false even after a good walk, so the flag tells something about
  // image jobs alone.
  EXPECT_FALSE(job.Valid);
}

// The walk of a folder job stops at the depth an image may have (a path cut at a NUL, or a link
// loop, once made it recurse until the stack ran out).
TEST(FTPFileList, FolderWalkStopsAtADepthBound) {
  std::string dir = FreshTestFolder("deep");
  std::string deep = dir + "/top";
  // The <= makes one folder more than kMaxTreeDepth. That deepest folder is still accepted while
  // it is empty. Once it holds a file the same tree is refused, and the message names the folder,
  // not the file.
  for (int i = 0; i <= xdvdfs::kMaxTreeDepth; ++i) deep += "/d";
  fs::create_directories(deep);
  TFTPFileList fits;
  fits.SetPath(dir + "/top");
  EXPECT_EQ(fits.FolderCount, xdvdfs::kMaxTreeDepth + 1);
  WriteFile(deep + "/file", "x");
  TFTPFileList refused;
  EXPECT_EQ(ErrorOf([&] { refused.SetPath(dir + "/top"); }), "\"" + deep + "\" lies deeper than 255 folders");
}

// 3 GiB is more than a signed 32-bit size can hold, and 3 GiB + 1 GiB is 4294967296, which a
// 32-bit sum would wrap to 0. A single file of 4 GiB is one byte more than the largest uint32_t.
TEST(FTPFileList, SizesAreUnsigned32BitAndSumTo64Bit) {
  std::string dir = FreshTestFolder("sizes");
  SparseFile(dir + "/three", 3ull << 30);
  SparseFile(dir + "/one", 1ull << 30);
  TFTPFileList job;
  job.SetPath(dir);
  EXPECT_EQ(job.TotalSize, 4294967296);

  SparseFile(dir + "/four", 4ull << 30);  // does not fit the record: refused with its name
  TFTPFileList big;
  EXPECT_NE(ErrorOf([&] { big.SetPath(dir); }).find(dir + "/four"), std::string::npos);
}

TEST(FTPFileList, BadSourcesAreRefused) {
  std::string dir = FreshTestFolder("bad");
  WriteFile(dir + "/file.iso", "x");
  // Kind 0 asks for a folder and kind 1 for an image file, so a path that exists but is of the
  // other sort gets the same message as a missing one.
  struct TCase {
    uint8_t Kind;
    std::string Path, Message;
  } cases[] = {
      {0, "", "No Folder"},
      {1, "", "No Folder"},
      {0, dir + "/missing", "\"" + dir + "/missing\" does not exists!"},
      {0, dir + "/file.iso", "\"" + dir + "/file.iso\" does not exists!"},  // a file is no folder
      {1, dir, "\"" + dir + "\" does not exists!"},                         // a folder is no image
  };
  for (const auto& c : cases) {
    TFTPFileList job;
    job.SetKind(c.Kind);
    EXPECT_EQ(ErrorOf([&] { job.SetPath(c.Path); }), c.Message);
    // A refused source is not kept: the job's path stays empty.
    EXPECT_EQ(job.Path, "");
  }
}

TEST(FTPFileList, ImageJobTakesTheReadersRecordsAndTitle) {
  std::string dir = FreshTestFolder("image");
  const std::string xbe = MakeXbe(u"Halo Test");
  WriteTree(
      {File("default.xbe", xbe), Dir("media", {File("a.bin", std::string(5000, 'a'))}), Dir("empty", {})})
      .Save(dir + "/game.iso");
  TFTPFileList job;
  job.SetKind(1);
  job.SetPath(dir + "/game.iso");
  EXPECT_TRUE(job.Valid);
  EXPECT_EQ(job.Title, "Halo Test");
  EXPECT_EQ(job.FileCount, 2);
  EXPECT_EQ(job.FolderCount, 2);
  // Folders add nothing to the size, so the total is the two files' bytes.
  EXPECT_EQ(job.TotalSize, static_cast<int64_t>(xbe.size() + 5000));
  auto r = Records(job);
  // An ASSERT, because the lines below index up to r[3].
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1].Name, "media");
  EXPECT_EQ(r[1].FolderId, 1);
  // Its ParentId 1 is the FolderId that "media" was given above.
  EXPECT_EQ(r[2], (TRecord{"a.bin", false, 1, 0, 5000}));
  EXPECT_EQ(r[3].FolderId, -1);  // a folder without a table

  // An image the reader could not read whole is refused, naming the folder it left out.
  const std::string dag = SaveSharedTableImage(dir + "/dag.iso");
  TFTPFileList cut;
  cut.SetKind(1);
  EXPECT_EQ(ErrorOf([&] { cut.SetPath(dag); }),
            "\"" + dag +
                "\" could not be read whole: the folder \"b\" was not read whole (its table belongs to "
                "another folder as well)");

  // A file that is no image at all ends differently from one read in part: the job is accepted,
  // but empty and with Valid false.
  WriteFile(dir + "/junk.iso", std::string(70000, 'j'));
  TFTPFileList junk;
  junk.SetKind(1);
  junk.SetPath(dir + "/junk.iso");  // no error: queued as not valid
  EXPECT_FALSE(junk.Valid);
  EXPECT_EQ(junk.Count(), 0);
  EXPECT_EQ(junk.TotalSize, 0);
  EXPECT_EQ(junk.Title, "");
}

// An image job keeps one entry list: the reader's, taken over, not a copy made while the reader
// still holds its own (a table of a million entries would need twice the memory at its peak).
TEST(FTPFileList, AnImageJobHoldsOneEntryList) {
  // 10 folders of 2000 empty files give 20010 entries, enough for the entry list to dominate the
  // memory measured.
  std::string dir = FreshTestFolder("one-list");
  std::vector<TNode> folders;
  for (int f = 0; f < 10; ++f) {
    std::vector<TNode> files;
    for (int i = 0; i < 2000; ++i) files.push_back(File("file" + std::to_string(i), ""));
    folders.push_back(Dir("f" + std::to_string(f), files));
  }
  const std::string image = WriteTree(folders).Save(dir + "/many.iso");
  allocation_meter::ResetPeak();
  size_t readerPeak = 0;
  {
    // The first pass measures a reader alone, the second a job that uses one. Each takes off the
    // bytes already live and starts from a reset peak, so neither building the image nor the other
    // pass counts.
    const size_t before = allocation_meter::Live();
    TxISO iso;
    iso.Open(image);
    readerPeak = allocation_meter::Peak() - before;
  }
  allocation_meter::ResetPeak();
  const size_t before = allocation_meter::Live();
  TFTPFileList job;
  job.SetKind(1);
  job.SetPath(image);
  const size_t jobPeak = allocation_meter::Peak() - before;
  EXPECT_EQ(job.FileCount, 20000);
  EXPECT_EQ(job.FolderCount, 10);
  EXPECT_EQ(job.Count(), 20010);
  // A tenth is left for the job's own data. With a reader peak of 1000 bytes the job may reach
  // 1099, while a second full list would go far beyond that.
  EXPECT_LT(jobPeak, readerPeak + readerPeak / 10) << "the reader's " << readerPeak << " bytes were copied";
}

// Each test starts with an empty queue whose callbacks write to Log, and with two folder sources
// and one image on disk.
class FTPFileListHolderTest : public ::testing::Test {
 protected:
  std::string Dir;
  const std::string Xbe = MakeXbe(u"Demo");
  TFTPFileListHolder Queue;
  std::vector<std::string> Log;

  void SetUp() override {
    Dir = FreshTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    WriteFile(Dir + "/Games/Demo/default.xbe", std::string(2048, 'x'));
    WriteFile(Dir + "/Games/Demo/media/a.bin", "abc");
    WriteFile(Dir + "/Games/Other/x", "1");
    fs::create_directories(Dir + "/Images");
    WriteTree({File("default.xbe", Xbe)}).Save(Dir + "/Images/Demo.ISO");
    // The status handler is attached while the job is being announced, so the "Waiting" status
    // that follows is logged too. It outlives this call and may therefore use its own parameters
    // and the fixture's members, but not `job`, whose captured reference would dangle.
    Queue.OnJobAdded = [&](TFTPFileList* job) {
      Log.push_back("added " + job->Path + " [" + job->Status + "]");
      job->OnStatus = [&](const std::string& p, const std::string& b, const std::string& s) {
        Log.push_back("status " + p + " " + b + " " + s);
      };
    };
    Queue.OnJobRemoved = [&](const std::string& p) { Log.push_back("removed " + p); };
  }
};

TEST_F(FTPFileListHolderTest, AddReportsRowBeforeStatusAndRefusesDuplicates) {
  std::string demo = Dir + "/Games/Demo";
  Queue.AddJob(demo, "/E/games/");
  EXPECT_EQ(Log,
            (std::vector<std::string>{"added " + demo + " []", "status " + demo + " /E/games/ Waiting"}));
  EXPECT_EQ(Queue.GetJob(0)->Status, "Waiting");
  // The other console folder makes no difference: a source may be queued once, whatever its
  // target.
  EXPECT_EQ(ErrorOf([&] { Queue.AddJob(demo, "/F/"); }), "\"" + demo + "\" is allready selected!");
  // the same path in other letters is the same source
  fs::create_directories(Dir + "/Games/DEMO");
  // The folder is really created, so the refusal comes from the duplicate check and not from a
  // missing path.
  EXPECT_EQ(ErrorOf([&] { Queue.AddJob(Dir + "/Games/DEMO", "/F/"); }),
            "\"" + Dir + "/Games/DEMO\" is allready selected!");
  EXPECT_EQ(Queue.Count(), 1);
  // Whole paths are compared, so an image with the same base name as a queued folder is accepted.
  Queue.AddImageJob(Dir + "/Images/Demo.ISO", "/E/games/");
  EXPECT_EQ(Queue.Count(), 2);
}

TEST_F(FTPFileListHolderTest, KindFollowsTheExtension) {
  // The extension is matched without regard to case, as the fixture's image ends in ".ISO".
  Queue.AddJob(Dir + "/Images/Demo.ISO", "/E/games/");
  EXPECT_EQ(Queue.GetJob(0)->Kind, 1);
  EXPECT_TRUE(Queue.GetJob(0)->Valid);
  EXPECT_EQ(Queue.GetJob(0)->Title, "Demo");
  WriteTree({}).Save(Dir + "/Images/Demo.img");
  // AddJob does not take ".img" for an image, so it looks for a folder of that name. AddImageJob
  // sets the kind itself and accepts the same file.
  EXPECT_EQ(ErrorOf([&] { Queue.AddJob(Dir + "/Images/Demo.img", "/E/"); }),
            "\"" + Dir + "/Images/Demo.img\" does not exists!");
  Queue.AddImageJob(Dir + "/Images/Demo.img", "/E/");
  EXPECT_EQ(Queue.GetJob(1)->Kind, 1);
  EXPECT_EQ(Queue.Count(), 2);
}

TEST_F(FTPFileListHolderTest, DeleteSubtractsWhatAddAdded) {
  Queue.AddJob(Dir + "/Games/Demo", "/E/games/");
  Queue.AddJob(Dir + "/Games/Other", "/E/games/");
  Queue.AddImageJob(Dir + "/Images/Demo.ISO", "/E/games/");
  // Demo has two files and the folder "media", Other has one file, and the image has one.
  EXPECT_EQ(Queue.FileCount, 2 + 1 + 1);
  EXPECT_EQ(Queue.FolderCount, 1);
  EXPECT_DOUBLE_EQ(Queue.TotalKB, static_cast<double>(2048 + 3 + 1 + Xbe.size()) / 1024.0);
  EXPECT_EQ(Queue.FindByPath(Dir + "/games/other"), Queue.GetJob(1));
  Queue.RemoveByPath(Dir + "/GAMES/OTHER");
  // The callback gets the path as the job stores it, not in the letters the caller used.
  EXPECT_EQ(Log.back(), "removed " + Dir + "/Games/Other");
  // An unknown path and a null job are ignored, while an index out of range is an error. Neither
  // changes the queue.
  Queue.RemoveByPath(Dir + "/nothing");
  Queue.Remove(nullptr);
  EXPECT_EQ(Queue.Count(), 2);
  EXPECT_EQ(ErrorOf([&] { Queue.GetJob(2); }), "List index out of bounds (2)");
  EXPECT_EQ(ErrorOf([&] { Queue.Delete(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(ErrorOf([&] { Queue.GetJob(0)->GetEntry(99); }), "List index out of bounds (99)");
  EXPECT_EQ(Queue.Count(), 2);
  while (Queue.Count() > 0) Queue.Delete(0);
  // Exact zero can be asked for, because a byte count divided by 1024 has no rounding error in a
  // double at these sizes.
  EXPECT_EQ(Queue.TotalKB, 0.0);
  EXPECT_EQ(Queue.FileCount, 0);
  EXPECT_EQ(Queue.FolderCount, 0);
}

TEST_F(FTPFileListHolderTest, JobFileRoundTripAndLoadErrors) {
  Queue.AddJob(Dir + "/Games/Demo", "/E/games/");
  Queue.AddImageJob(Dir + "/Images/Demo.ISO", "/F/apps/");
  std::string file = Dir + "/queue.fjf";
  Queue.SaveToFile(file);
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("[Jobcount]"), std::string::npos);
  EXPECT_LT(text.find("File="), text.find("boxdir="));
  EXPECT_LT(text.find("boxdir="), text.find("iso="));

  TFTPFileListHolder loaded;
  loaded.LoadFromFile(file);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.GetJob(0)->Path, Dir + "/Games/Demo");
  EXPECT_EQ(loaded.GetJob(0)->BoxDir, "/E/games/");
  EXPECT_EQ(loaded.GetJob(0)->Kind, 0);
  EXPECT_EQ(loaded.GetJob(1)->Kind, 1);
  EXPECT_EQ(loaded.GetJob(1)->BoxDir, "/F/apps/");
  EXPECT_EQ(loaded.FileCount, Queue.FileCount);
  // Loading adds to the queue instead of replacing it, so the first job of the same file is
  // already a duplicate.
  EXPECT_EQ(ErrorOf([&] { loaded.LoadFromFile(file); }), "\"" + Dir + "/Games/Demo\" is allready selected!");
  EXPECT_EQ(loaded.Count(), 2);

  // Queued is what remains after the error. With Job2 missing, Job1 stays queued and Job3 is not
  // reached, which gives 1. Section and key names may be in any case, and boxdir may be left out.
  struct TCase {
    const char* Text;
    int Queued;
    std::string Message;
  } cases[] = {
      {"[Jobcount]\ncount=0\n", 0, "No job's in the jobfile"},
      {"[Jobcount]\ncount=-2\n", 0, "No job's in the jobfile"},
      {"[Other]\nx=1\n", 0, "No job's in the jobfile"},
      {"[Jobcount]\ncount=3\n[Job1]\nFile=@/Games/Demo\n[Job2]\nFile=@/Gone\n[Job3]\nFile=@/Games/Other\n", 1,
       "\"@/Gone\" does not exists!"},
      // "true" is no integer: a folder job, and the image is no folder
      {"[Jobcount]\nCOUNT=1\n[job1]\nfile=@/Images/Demo.ISO\niso=true\n", 0,
       "\"@/Images/Demo.ISO\" does not exists!"},
      {"[Jobcount]\ncount=1\n[Job1]\nFile=@/Images/Demo.ISO\niso=1\nboxdir=/E/\n", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string body = c.Text, message = c.Message;
    for (std::string* s : {&body, &message}) {
      // "@" stands for the test folder, known only at run time, in the file text as well as in the
      // expected message. The search restarts at the front each time, so the loop ends only if the
      // folder's own path has no "@".
      for (size_t at; (at = s->find('@')) != std::string::npos;) s->replace(at, 1, Dir);
    }
    WriteFile(file, body);
    // A new queue for each case, otherwise sources used before would be refused as duplicates.
    TFTPFileListHolder q;
    EXPECT_EQ(ErrorOf([&] { q.LoadFromFile(file); }), message);
    EXPECT_EQ(q.Count(), c.Queued);
  }

  // A folder path cut by a NUL would name "Games" again at every level of the walk.
  WriteFile(file,
            "[Jobcount]\ncount=1\n[Job1]\nFile=" + Dir + "/Games" + std::string(1, '\0') + "x\niso=0\n");
  TFTPFileListHolder q;
  // The message names the job file, key and section, not the path, because the value is refused
  // before it is used as one.
  EXPECT_EQ(
      ErrorOf([&] { q.LoadFromFile(file); }),
      "\"" + file + "\": the value of \"File\" in [Job1] holds a control character, which a path may not");
  EXPECT_EQ(q.Count(), 0);
}

TEST_F(FTPFileListHolderTest, SaveWritesTheWholeFile) {
  std::string file = Dir + "/queue.fjf";
  // The old file lists more jobs than the queue holds, so a save that merely updated its keys
  // would leave [Job3] behind.
  WriteFile(file, "[Jobcount]\ncount=5\n[Job3]\nFile=/old\n");
  Queue.AddJob(Dir + "/Games/Demo", "/E/");
  Queue.SaveToFile(file);
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("count=1"), std::string::npos);
  EXPECT_EQ(text.find("File=/old"), std::string::npos);  // no section of the longer list stays
  EXPECT_EQ(text.find("[Job3]"), std::string::npos);
}

}  // namespace
