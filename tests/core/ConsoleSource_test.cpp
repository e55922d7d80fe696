// The builder's console source and the creation queue's measuring of console folders, against
// pyftpdlib serving a folder (compared with the image built from the same folder locally) and
// against the scripted server for hostile listings, short transfers and aborts.

#include "core/uConfig.h"
#include "core/uISOCreate.h"
#include "core/uISOExtract.h"
#include "platform/Errors.h"
#include "support/BuildHelpers.h"
#include "support/FakeFtpServer.h"
#include "support/FtpSettingsScope.h"
#include "support/FtpTestFiles.h"
#include "support/PyFtpServer.h"
#include "support/ScriptedMessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

class PyConsoleSourceTest : public ::testing::Test {
 protected:
  static TPyFtpServer* Server;
  static void SetUpTestSuite() { Server = new TPyFtpServer(FreshTestFolder("console-root")); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  // A game folder served by the server: files of sizes that test the zero fill, an empty file, an
  // empty folder, a nested folder.
  std::string MakeGame(const std::string& name) {
    std::string game = Server->Root() + "/" + name;
    fs::remove_all(game);
    WriteFile(game + "/default.xbe", Pattern("xbe", 5000));
    WriteFile(game + "/sector.bin", Pattern("sector", 2048));
    WriteFile(game + "/empty.txt", "");
    WriteFile(game + "/Media/Music/track01.wma", Pattern("track", 100000));
    WriteFile(game + "/Media/b.xpr", Pattern("b", 1));
    fs::create_directories(game + "/Saves");
    return game;
  }
};
TPyFtpServer* PyConsoleSourceTest::Server = nullptr;

TEST_F(PyConsoleSourceTest, ConsoleImageEqualsTheLocalImage) {
  std::string game = MakeGame("Game");
  TTempDir out("console-image");
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    TFtpSettingsScope ftp(Server->Port(), Server->User, Server->Password);
    Config.FTP.PassiveMode = passive;

    TRecordingBuilder local;
    ASSERT_TRUE(Finished(local.Build(game, out / "local.iso")));

    TRecordingBuilder console;
    console.B.SetTotalSize(local.B.TotalSize);
    ASSERT_TRUE(Finished(console.Create(out / "console.iso", "/Game", true)));
    EXPECT_EQ(console.B.BytesWritten, local.B.BytesWritten);

    EXPECT_TRUE(ReadFile(out / "local.iso") == ReadFile(out / "console.iso"));  // byte for byte

    // The reader finds every file with the served bytes
    TxISO iso;
    iso.Open(out / "console.iso");
    ASSERT_TRUE(iso.Valid);
    EXPECT_EQ(iso.FileCount, 5);
    EXPECT_EQ(iso.FolderCount, 3);
  }
}

TEST_F(PyConsoleSourceTest, ProgressDuringAndAfterEachFetch) {
  std::string game = MakeGame("Progress");
  TFtpSettingsScope ftp(Server->Port(), Server->User, Server->Password);
  TTempDir out("console-progress");
  TRecordingBuilder console;
  console.B.SetTotalSize(12345);
  ASSERT_TRUE(Finished(console.Create(out / "p.iso", "/Progress", true)));
  std::map<std::string, std::vector<TProgressCall>> byFile;
  for (const auto& c : console.Calls) {
    EXPECT_EQ(c.TotalSize, 12345u);
    byFile[c.FileName].push_back(c);
  }
  // a whole sector: only the fetch's own calls, the last one at its full size
  const auto& sector = byFile["/Progress/sector.bin"];
  ASSERT_FALSE(sector.empty());
  EXPECT_EQ(sector.back().FilePos, 2048u);
  // 5000 bytes: after the fetch one more call with the zero fill counted
  const auto& xbe = byFile["/Progress/default.xbe"];
  ASSERT_GE(xbe.size(), 2u);
  EXPECT_EQ(xbe.back().FilePos, 5000u);
  EXPECT_EQ(xbe.back().BytesWritten - xbe[xbe.size() - 2].BytesWritten, 6144u - 5000u);
  EXPECT_EQ(console.B.BytesWritten, 6144u + 2048u + 100352u + 2048u);
}

// Every listing of the tree is reported (the window repaints and takes Abort while a large console
// tree is listed, a round trip per folder), before any data.
TEST_F(PyConsoleSourceTest, EveryListingReportsAndTakesAbort) {
  const std::string root = Server->Root() + "/Listing";
  fs::remove_all(root);
  WriteFile(root + "/a/b/c/deep.bin", Pattern("deep", 3000));
  WriteFile(root + "/d/file.bin", Pattern("file", 10));
  TFtpSettingsScope ftp(Server->Port(), Server->User, Server->Password);
  TTempDir out("console-listing");
  TRecordingBuilder console;
  ASSERT_TRUE(Finished(console.Create(out / "l.iso", "/Listing", true)));
  std::set<std::string> listed;
  for (size_t i = 0; i < 5 && i < console.Calls.size(); ++i) {
    EXPECT_EQ(console.Calls[i].FileSize, 0u);
    listed.insert(console.Calls[i].FileName);
  }
  EXPECT_EQ(listed, (std::set<std::string>{"/Listing", "/Listing/a/", "/Listing/a/b/", "/Listing/a/b/c/",
                                           "/Listing/d/"}));
  EXPECT_EQ(console.Display.Pumps >= 5, true);

  TRecordingBuilder aborting;
  aborting.Hook = [](TRecordingBuilder& r) {
    if (r.Calls.size() == 2) r.Display.Abort = true;
  };
  EXPECT_TRUE(Aborted(aborting.Create(out / "a.iso", "/Listing", true)));
  EXPECT_EQ(aborting.Calls.size(), 2u);
  EXPECT_FALSE(fs::exists(out / "a.iso"));
}

// A link to a folder is listed as a link, taken as a file and refused by the server when fetched: the
// error names the console path, then the server's reason.
TEST_F(PyConsoleSourceTest, AFailedFetchNamesTheConsolePath) {
  std::string game = MakeGame("Linked");
  fs::create_directory_symlink(game + "/Media", game + "/MediaLink");
  TFtpSettingsScope ftp(Server->Port(), Server->User, Server->Password);
  TTempDir out("console-linked");
  TRecordingBuilder console;
  const std::string error = console.Create(out / "l.iso", "/Linked", true).Message;
  EXPECT_EQ(error.rfind("\"/Linked/MediaLink\" 550 ", 0), 0u) << error;
}

TEST_F(PyConsoleSourceTest, CreationQueueMeasuresAConsoleFolder) {
  std::string game = MakeGame("Measure");
  TFtpSettingsScope ftp(Server->Port(), Server->User, Server->Password);
  TTempDir target("console-target");
  TcISOHolder queue;
  queue.AddJob("/Measure", target.Path(), "game", true);
  ASSERT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.GetJob(0)->TotalSize, 5000u + 2048u + 0u + 100000u + 1u);
  EXPECT_EQ(queue.GetJob(0)->FileCount, 5u);

  const std::string error = ErrorOf([&] { queue.AddJob("/NoSuchFolder", target.Path(), "other", true); });
  EXPECT_EQ(error.rfind("\"/NoSuchFolder\" 550 ", 0), 0u) << error;  // the path, then the server's reason
  EXPECT_EQ(queue.Count(), 1);
}

class FakeConsoleSourceTest : public ::testing::Test {
 protected:
  TFakeFtpServer Server;
  TTempDir Out{"console-fake"};
  TRecordingBuilder Builder;
  std::optional<TFtpSettingsScope> Ftp;

  void SetUp() override {
    Ftp.emplace(Server.Port(), Server.User, Server.Password);
    Server.SetListing("/G",
                      "drwxr-xr-x 1 x x 0 Jan 01 2020 .\r\n"
                      "drwxr-xr-x 1 x x 0 Jan 01 2020 ..\r\n"
                      "-rw-r--r-- 1 x x 10 Jan 01 2020 a.bin\r\n"
                      "drwxr-xr-x 1 x x 0 Jan 01 2020 sub\r\n");
    Server.SetListing("/G/sub", "-rw-r--r-- 1 x x 3 Jan 01 2020 b.bin\r\n");
    Server.SetFile("/G/a.bin", "0123456789");
    Server.SetFile("/G/sub/b.bin", "abc");
  }
  work::TWorkOutcome Build() { return Builder.Create(Out / "g.iso", "/G", true); }
};

TEST_F(FakeConsoleSourceTest, WireOrderSkipsDotEntries) {
  ASSERT_TRUE(Finished(Build()));
  EXPECT_EQ(
      Server.Transcript(),
      (std::vector<std::string>{"USER xbox", "PASS ***", "TYPE I", "CWD /G", "PASV", "LIST", "CWD /G/sub/",
                                "PASV", "LIST", "PASV", "RETR /G/a.bin", "PASV", "RETR /G/sub/b.bin"}));
  TxISO iso;
  iso.Open(Out / "g.iso");
  EXPECT_EQ(iso.FileCount, 2);
  EXPECT_EQ(iso.FolderCount, 1);
}

TEST_F(FakeConsoleSourceTest, HostileNamesStopTheBuildBeforeTheImage) {
  for (const char* name : {"../x", "a/b"}) {
    Server.SetListing("/G", std::string("-rw-r--r-- 1 x x 10 Jan 01 2020 ") + name + "\r\n");
    EXPECT_NE(Build().Message.find(std::string("\"") + name + "\""), std::string::npos);
    EXPECT_FALSE(fs::exists(Out / "g.iso"));
  }
}

TEST_F(FakeConsoleSourceTest, AFileThatDiffersFromItsListingFailsTheBuild) {
  for (const char* content : {"short", "longer than ten"}) {
    Server.SetFile("/G/a.bin", content);
    std::string error = Build().Message;
    EXPECT_NE(error.find("\"/G/a.bin\""), std::string::npos) << error;
  }
}

TEST_F(FakeConsoleSourceTest, AbortInsideAFetchEndsSilently) {
  Server.SetListing("/G", "-rw-r--r-- 1 x x 1048576 Jan 01 2020 a.bin\r\n");
  Server.SetFile("/G/a.bin", std::string(1 << 20, 'x'));
  TScriptedMessageBox boxes;
  Builder.Hook = [](TRecordingBuilder& r) {
    if (r.Calls.back().FileSize > 0) r.Display.Abort = true;  // inside the fetch, not at the listing
  };
  EXPECT_TRUE(Aborted(Build()));
  // The queue window says the creation was aborted, once, wherever the build saw it.
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(
      fs::exists(Out / "g.iso"));  // with no earlier image the partial one stays, as an abort leaves it
}

// A console build that fails once the image is under way leaves no cut image and keeps an earlier
// one: the server refuses a file, sends a different size, or goes away in the middle of a file; or
// the user aborts inside a fetch.
TEST_F(FakeConsoleSourceTest, AFailedBuildKeepsTheEarlierImage) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"550 on RETR",
       [&] {
         Server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string& arg) {
           if (verb != "RETR" || arg != "/G/sub/b.bin") return false;
           s.Reply("550 Failed to open file.");
           return true;
         };
       }},
      {"size mismatch", [&] { Server.SetFile("/G/sub/b.bin", "abcdef"); }},
      {"server gone mid-file",
       [&] {
         Server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string& arg) {
           if (verb != "RETR" || arg != "/G/sub/b.bin") return false;
           s.Reply("150 Go");
           TTcpStream data = s.OpenData();
           data.SendAll("a", 1, 1000);
           data.Close();
           s.Drop();
           return true;
         };
       }},
      {"aborted in a fetch",
       [&] {
         Server.SetListing("/G", "-rw-r--r-- 1 x x 1048576 Jan 01 2020 a.bin\r\n");
         Server.SetFile("/G/a.bin", std::string(1 << 20, 'x'));
         Builder.Hook = [](TRecordingBuilder& r) { r.Display.Abort = true; };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Server.Handler = nullptr;
    Builder.Hook = nullptr;
    WriteFile(Out / "g.iso", "an earlier, complete image");
    c.arrange();
    TScriptedMessageBox boxes;
    EXPECT_FALSE(Build().IsFinished()) << "the build went on";
    EXPECT_TRUE(ReadFile(Out / "g.iso") == "an earlier, complete image");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Out.Path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"g.iso"});
  }
}

TEST_F(FakeConsoleSourceTest, ConnectionFailuresReachTheCaller) {
  Config.FTP.Password = "wrong";
  EXPECT_EQ(Build().Message, "Login incorrect.");
  EXPECT_FALSE(fs::exists(Out / "g.iso"));
}

// The Timeout setting bounds the whole connect with login, for the build and for the measuring.
TEST_F(FakeConsoleSourceTest, ASilentServerIsGivenUpAfterTheTimeOut) {
  Server.SilentGreeting = true;
  Config.FTP.Timeout = 1;
  for (bool build : {true, false}) {
    SCOPED_TRACE(build ? "build" : "measure");
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (build) {
      error = Build().Message;
    } else {
      TcISOHolder queue;
      error = ErrorOf([&] { queue.AddJob("/G", Out.Path(), "g", true); });
      EXPECT_EQ(queue.Count(), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_NE(error.find("login within 1 s"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(Out / "g.iso"));
  }
}

}  // namespace
