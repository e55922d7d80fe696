// The file-by-file upload against Debian's pyftpdlib on 127.0.0.1, in passive and active mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "UploadFixtures.h"
#include "core/uLanguage.h"
#include "platform/FtpClient.h"
#include "support/PyFtpServer.h"
#include "support/RecordingDisplay.h"
#include "support/WorkOutcome.h"
#include "transfer/UploadEngine.h"

namespace fs = std::filesystem;
using namespace fixtures;
using upload::TUploadEngine;

namespace {

// One server for the whole program: it serves every test's own folder under its root.
TPyFtpServer& Server() {
  static TPyFtpServer server(FreshTestFolder("standard-upload-root"));
  return server;
}

class StandardUpload : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // every test gets its own console folder "/<test>/E/games/"
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FTop = std::string(info->name());
    for (char& c : FTop)
      if (c == '/') c = '_';
    fs::remove_all(fs::path(Server().Root()) / FTop);
    fs::create_directories(fs::path(Server().Root()) / FTop / "E" / "games");
    FBoxDir = "/" + FTop + "/E/games/";
    FClient.Host = "127.0.0.1";
    FClient.Port = Server().Port();
    FClient.Username = Server().User;
    FClient.Password = Server().Password;
    FClient.ReadTimeoutMs = 20000;  // a stuck exchange fails the test instead of waiting minutes
    FClient.Passive = GetParam();
    FClient.Connect(0);
  }
  fs::path Console(const std::string& rel) const {
    return fs::path(Server().Root()) / FTop / "E" / "games" / rel;
  }
  void Run(TFTPFileList& job) {
    job.OnStatus = [this](const std::string&, const std::string&, const std::string& s) {
      FStatuses.push_back(s);
    };
    FProgress.StartRun(double(job.TotalSize) / 1024, job.FileCount);
    FProgress.StartJob(job.Path, job.TotalSize, job.FileCount);
    TUploadEngine engine(FClient, FProgress, 0);
    if (job.Kind == 1) {
      engine.UploadImageJob(job);
    } else {
      engine.CheckFolderTarget(job);
      engine.UploadFolderJob(job);
    }
  }

  std::string FTop, FBoxDir;
  fs::path FSource = ScratchDir("source");
  TFtpClient FClient;
  TRecordingDisplay FDisplay;
  upload::TUploadProgress FProgress{FDisplay};
  std::vector<std::string> FStatuses;
};

TEST_P(StandardUpload, FolderJobMakesTheFoldersAndSendsEveryFile) {
  fs::path demo = FSource / "Demo";
  WriteFile(demo / "default.xbe", Pattern(1000, 1));
  WriteFile(demo / "media" / "intro.bik", Pattern(300000, 2));
  WriteFile(demo / "media" / "deep" / "x.bin", Pattern(10, 3));
  WriteFile(demo / "video" / "zero.dat", "");
  WriteFile(demo / "crlf.txt", "line1\r\nline2\r\n\x00\xff\r\n");  // bytes go unchanged
  TFTPFileList job = FolderJob(demo, FBoxDir);
  Run(job);
  EXPECT_EQ(TreeOf(Console("Demo")), TreeOf(demo));
  EXPECT_EQ(FStatuses, std::vector<std::string>{Lang.Text("Finished")});
  EXPECT_EQ(FDisplay.Label("lFilesLeftShow"), "0");
  EXPECT_EQ(FDisplay.Label("lTransferringtoShow"), FBoxDir + "Demo/video/zero.dat");
  EXPECT_EQ(FProgress.FJobDoneBytes, job.TotalSize);

  // a second run finds the folders there and sends the files again over them
  FStatuses.clear();
  WriteFile(demo / "default.xbe", Pattern(1200, 4));
  TFTPFileList again = FolderJob(demo, FBoxDir);
  Run(again);
  EXPECT_EQ(ReadFile(Console("Demo/default.xbe")), Pattern(1200, 4));
}

TEST_P(StandardUpload, ImageJobSendsEachFileOutOfTheImage) {
  fs::path image = FSource / "demo.iso";
  auto entries = WriteImage(image, {{0, "default.xbe", Pattern(5000, 5)},
                                    {0, "media", "", 1},
                                    {1, "one.sector", Pattern(2048, 6)},
                                    {1, "empty", "", -1},
                                    {1, "zero.dat", ""},
                                    {0, "big.bin", Pattern(700000, 7)}});
  TFTPFileList job = ImageJob(image, FBoxDir + "Demo/", entries);
  Run(job);
  EXPECT_EQ(TreeOf(Console("Demo")), (std::vector<std::pair<std::string, std::string>>{
                                         {"big.bin", Pattern(700000, 7)},
                                         {"default.xbe", Pattern(5000, 5)},
                                         {"media/", ""},
                                         {"media/empty/", ""},
                                         {"media/one.sector", Pattern(2048, 6)},
                                         {"media/zero.dat", ""},
                                     }));
  EXPECT_EQ(FStatuses, std::vector<std::string>{Lang.Text("Finished")});
}

TEST_P(StandardUpload, ImageFromOurBuilderArrivesAsItsFolder) {
  WriteGameTree(FSource / "Game");
  TFTPFileList job = BuiltImageJob(FSource / "Game", FSource / "game.iso", FBoxDir + "Game/");
  Run(job);
  EXPECT_EQ(TreeOf(Console("Game")), TreeOf(FSource / "Game"));
}

TEST_P(StandardUpload, TargetAndFolderChecks) {
  WriteFile(FSource / "Demo" / "a.bin", "a");
  // a folder job's console folder must be given with its final "/"
  TFTPFileList noSlash = FolderJob(FSource / "Demo", FBoxDir.substr(0, FBoxDir.size() - 1));
  try {
    Run(noSlash);
    ADD_FAILURE() << "no error";
  } catch (const EZevroError& e) {
    EXPECT_STREQ(e.what(), "Failed to Retrieve XBox TargetDir");
  }
  // an image job works without it
  auto entries = WriteImage(FSource / "x.iso", {{0, "f.bin", "abc"}});
  TFTPFileList image = ImageJob(FSource / "x.iso", FBoxDir + "Img", entries);
  Run(image);
  EXPECT_EQ(ReadFile(Console("Img/f.bin")), "abc");
  // a folder given with its final "/" goes to the same place
  TFTPFileList slash = FolderJob((FSource / "Demo").string() + "/", FBoxDir);
  Run(slash);
  EXPECT_EQ(ReadFile(Console("Demo/a.bin")), "a");
  fs::remove_all(Console("Demo"));
  // a file named like the job's folder: no MKD, and the server refuses the CWD
  WriteFile(Console("Demo"), "not a folder");
  TFTPFileList blocked = FolderJob(FSource / "Demo", FBoxDir);
  EXPECT_THROW(Run(blocked), EFtpReplyError);
}

TEST_P(StandardUpload, AbortStopsTheRunSilently) {
  WriteFile(FSource / "Demo" / "a.bin", Pattern(2 << 20, 8));
  WriteFile(FSource / "Demo" / "sub" / "b.bin", Pattern(1000, 9));
  TFTPFileList job = FolderJob(FSource / "Demo", FBoxDir);
  FDisplay.AbortAfterPumps = 1;  // confirmed during the first transfer
  EXPECT_THROW(Run(job), EAbort);
  EXPECT_FALSE(fs::exists(Console("Demo/sub/b.bin")));
  // seen at the start of a folder level (the listing of the empty console folder moved no bytes),
  // the job is marked and the run ends
  FClient.Disconnect();
  FClient.Connect(0);
  FDisplay.AbortAfterPumps = 0;
  FStatuses.clear();
  auto entries = WriteImage(FSource / "x.iso", {{0, "f.bin", "abc"}});
  fs::create_directories(Console("Fresh"));
  TFTPFileList next = ImageJob(FSource / "x.iso", FBoxDir + "Fresh/Img/", entries);
  EXPECT_THROW(Run(next), EAbort);
  EXPECT_TRUE(fs::is_directory(Console("Fresh/Img")));
  EXPECT_FALSE(fs::exists(Console("Fresh/Img/f.bin")));
  EXPECT_EQ(FStatuses, std::vector<std::string>{Lang.Text("Aborted")});
  EXPECT_FALSE(FClient.Connected());
}

TEST_P(StandardUpload, RunJobEndsInOneOutcome) {
  WriteFile(FSource / "Demo" / "a.bin", Pattern(5000, 1));
  TFTPFileList job = FolderJob(FSource / "Demo", FBoxDir);
  job.OnStatus = [this](const std::string&, const std::string&, const std::string& s) {
    FStatuses.push_back(s);
  };
  FProgress.StartRun(double(job.TotalSize) / 1024, job.FileCount);
  TUploadEngine engine(FClient, FProgress, 0);
  EXPECT_TRUE(Finished(engine.RunJob(job, false)));
  EXPECT_EQ(FStatuses, (std::vector<std::string>{Lang.Text("Active"), Lang.Text("Finished")}));
  EXPECT_EQ(FDisplay.Label("lCurrentFTPShow"), job.Path);
  EXPECT_EQ(ReadFile(Console("Demo/a.bin")), Pattern(5000, 1));

  // a failed check is a failure with the check's message; the status is the run's to set
  FStatuses.clear();
  TFTPFileList lost = FolderJob(FSource / "Demo", FBoxDir + "missing/");
  const work::TWorkOutcome failed = engine.RunJob(lost, false);
  EXPECT_TRUE(Failed(failed));
  EXPECT_FALSE(failed.Message.empty());
  EXPECT_TRUE(FStatuses.empty());

  // an abort confirmed during the first transfer (the listing before the folder is made)
  if (!FClient.Connected()) FClient.Connect(0);
  FDisplay.Abort = true;
  TFTPFileList stopped = FolderJob(FSource / "Demo", FBoxDir);
  stopped.OnStatus = job.OnStatus;
  EXPECT_TRUE(Aborted(engine.RunJob(stopped, false)));
  EXPECT_NE(FStatuses.back(), Lang.Text("Finished"));
}

INSTANTIATE_TEST_SUITE_P(Modes, StandardUpload, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

}  // namespace
