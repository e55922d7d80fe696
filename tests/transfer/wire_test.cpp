// The exact command order of standard folder and image jobs, on the scripted server.
#include <gtest/gtest.h>

#include <algorithm>

#include "UploadFixtures.h"
#include "platform/FtpClient.h"
#include "support/FakeFtpServer.h"
#include "support/RecordingDisplay.h"
#include "transfer/UploadEngine.h"

using namespace fixtures;

namespace {

// A passive client logged in on `server`, its login left out of the transcript.
void LogIn(TFtpClient& client, TFakeFtpServer& server) {
  client.Host = "127.0.0.1";
  client.Port = server.Port();
  client.Username = server.User;
  client.Password = server.Password;
  client.ReadTimeoutMs = 20000;  // a stuck exchange fails the test instead of waiting minutes
  client.Passive = true;
  client.Connect(0);
  server.ClearTranscript();
}

}  // namespace

TEST(StandardUploadWire, FolderJobInTheOrderTheConsoleSees) {
  auto source = ScratchDir("source");
  WriteFile(source / "Demo" / "default.xbe", Pattern(1000, 1));
  WriteFile(source / "Demo" / "media" / "intro.bik", Pattern(5000, 2));
  TFTPFileList job = FolderJob(source / "Demo", "/E/games/");

  TFakeFtpServer server;
  TFtpClient client;
  LogIn(client, server);

  TRecordingDisplay display;
  upload::TUploadProgress progress(display);
  upload::TUploadEngine engine(client, progress, 0);
  engine.CheckFolderTarget(job);
  engine.UploadFolderJob(job);
  EXPECT_EQ(
      server.Transcript(),
      (std::vector<std::string>{"CWD /E/games/", "PWD", "PASV", "LIST", "MKD Demo", "CWD Demo", "PWD",
                                // before the first file: the server's answer lacks the final "/"
                                "PWD", "CWD /E/games/Demo/", "PWD", "PASV", "STOR /E/games/Demo/default.xbe",
                                // the sub-folder is looked up in the level folder's listing
                                "CWD /E/games/Demo/", "PASV", "LIST", "MKD /E/games/Demo/media",
                                "CWD /E/games/Demo/media", "PWD", "PWD", "CWD /E/games/Demo/media/", "PWD",
                                "PASV", "STOR /E/games/Demo/media/intro.bik"}));
  EXPECT_EQ(server.File("/E/games/Demo/media/intro.bik"), Pattern(5000, 2));
  // a folder job's file shows its local path beside the console path it goes to
  EXPECT_EQ(display.Label("lCurrentFileShow"), (source / "Demo" / "media" / "intro.bik").string());
  EXPECT_EQ(display.Label("lTransferringtoShow"), "/E/games/Demo/media/intro.bik");
  EXPECT_EQ(display.Label("lTotalFileSizeShow"), "4.88 Kb");
}

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

TEST(StandardUploadWire, ImageJobInTheOrderTheConsoleSees) {
  auto source = ScratchDir("source");
  auto image = source / "demo.iso";
  auto entries = WriteImage(image, {{0, "default.xbe", Pattern(5000, 1)},
                                    {0, "media", "", 1},
                                    {1, "one.sector", Pattern(2048, 2)},
                                    {1, "empty", "", -1},
                                    {1, "zero.dat", ""}});
  TFakeFtpServer server;
  // the console names its folders in other letters and without the final "/"; an item "demo" (any
  // case) already stands in /E/games
  server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    if (verb != "PWD") return false;
    s.Reply("257 \"" + Upper(s.Cwd) + "\"");
    return true;
  };
  server.SetListing("/E/games", "drwxr-xr-x 1 u g 0 Dec 21 00:50 DEMO\r\n");
  TFtpClient client;
  LogIn(client, server);

  TRecordingDisplay display;
  upload::TUploadProgress progress(display);
  upload::TUploadEngine engine(client, progress, 0);
  TFTPFileList job = ImageJob(image, "/E/games/Demo/", entries);
  engine.UploadImageJob(job);
  EXPECT_EQ(
      server.Transcript(),
      (std::vector<std::string>{
          "CWD /E/games", "PASV", "LIST", "CWD /E/games/Demo/", "PWD", "PASV",
          "STOR /E/games/Demo/default.xbe", "CWD /E/games/Demo/", "PASV", "LIST", "MKD /E/games/Demo/media",
          "CWD /E/games/Demo/media", "PWD", "PASV", "STOR /E/games/Demo/media/one.sector",
          // a folder without a table is only made
          "CWD /E/games/Demo/media/", "PASV", "LIST", "MKD /E/games/Demo/media/empty",
          "CWD /E/games/Demo/media/empty", "PWD", "PASV", "STOR /E/games/Demo/media/zero.dat"}));
  EXPECT_EQ(server.File("/E/games/Demo/default.xbe"), Pattern(5000, 1));
  EXPECT_EQ(server.File("/E/games/Demo/media/one.sector"), Pattern(2048, 2));  // one sector, from its start
  EXPECT_EQ(server.File("/E/games/Demo/media/zero.dat"), "");
  // an image's file shows its bare name beside the console path it goes to
  EXPECT_EQ(display.Label("lCurrentFileShow"), "zero.dat");
  EXPECT_EQ(display.Label("lTransferringtoShow"), "/E/games/Demo/media/zero.dat");
  EXPECT_EQ(display.Label("lTotalFileSizeShow"), "0.00 Kb");

  // a console folder in the root goes through "/"; one without the final "/" works the same
  for (const char* boxDir : {"/Demo/", "/Demo"}) {
    SCOPED_TRACE(boxDir);
    TFTPFileList top = ImageJob(image, boxDir, entries);
    server.ClearTranscript();
    engine.UploadImageJob(top);
    auto t = server.Transcript();
    ASSERT_GE(t.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 8),
              (std::vector<std::string>{"CWD /", "PASV", "LIST", "MKD Demo", "CWD " + std::string(boxDir),
                                        "PWD", "PASV", "STOR /Demo/default.xbe"}));
  }
}

TEST(StandardUploadWire, EachSubFolderIsLookedUpInItsLevelFolder) {
  auto source = ScratchDir("source");
  WriteFile(source / "Demo" / "a" / "deep" / "x.bin", "x");
  WriteFile(source / "Demo" / "b" / "y.bin", "y");
  TFTPFileList job = FolderJob(source / "Demo", "/E/games/");
  TFakeFtpServer server;
  TFtpClient client;
  LogIn(client, server);
  TRecordingDisplay display;
  upload::TUploadProgress progress(display);
  {
    upload::TUploadEngine engine(client, progress, 0);
    engine.CheckFolderTarget(job);
    engine.UploadFolderJob(job);
  }
  EXPECT_FALSE(client.OnWork);  // the client, which lives on, keeps no handler of the engine gone
  auto t = server.Transcript();
  // after a's whole subtree, b is made from a listing of /E/games/Demo/, not of a/deep
  auto mkdB = std::find(t.begin(), t.end(), "MKD /E/games/Demo/b");
  ASSERT_NE(mkdB, t.end());
  ASSERT_GE(mkdB - t.begin(), 3);
  EXPECT_EQ(std::vector<std::string>(mkdB - 3, mkdB),
            (std::vector<std::string>{"CWD /E/games/Demo/", "PASV", "LIST"}));
  EXPECT_EQ(server.File("/E/games/Demo/b/y.bin"), "y");
  EXPECT_EQ(server.File("/E/games/Demo/a/deep/x.bin"), "x");
}

TEST(StandardUploadWire, SourcesTheCommandsCannotCarrySendNothing) {
  auto source = ScratchDir("source");
  // legal on this system, but "\" separates folders on the console, where the name reaches /E/evil
  WriteFile(source / "Named" / "x\\..\\..\\..\\evil" / "x.bin", "x");
  // a file that grew to 4 GiB after it was queued (sparse: nothing is written)
  WriteFile(source / "Huge" / "huge.bin", "small");
  TFTPFileList named = FolderJob(source / "Named", "/E/games/");
  TFTPFileList huge = FolderJob(source / "Huge", "/E/games/");
  std::filesystem::resize_file(source / "Huge" / "huge.bin", uint64_t(1) << 32);
  struct {
    TFTPFileList* job;
    std::string shown;  // part of the message
  } cases[] = {{&named, "x\\..\\..\\..\\evil"}, {&huge, "huge.bin\" is 4 GiB or larger"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TFakeFtpServer server;
    TFtpClient client;
    LogIn(client, server);
    TRecordingDisplay display;
    upload::TUploadProgress progress(display);
    upload::TUploadEngine engine(client, progress, 0);
    engine.CheckFolderTarget(*c.job);
    server.ClearTranscript();
    try {
      engine.UploadFolderJob(*c.job);
      ADD_FAILURE() << "no error";
    } catch (const EZevroError& e) {
      EXPECT_NE(std::string(e.what()).find(c.shown), std::string::npos) << e.what();
    }
    EXPECT_TRUE(server.Transcript().empty());
  }
}

TEST(StandardUploadWire, FolderChecksFailWithTheirMessages) {
  auto source = ScratchDir("source");
  WriteFile(source / "Flat" / "default.xbe", "x");
  WriteFile(source / "Nested" / "media" / "a.bin", "a");
  auto image = source / "demo.iso";
  auto entries = WriteImage(image, {{0, "media", "", 1}, {1, "a.bin", "a"}});
  struct Case {
    const char* job;  // a folder below `source`, or "image"
    int badPwd;       // the PWD (counted from 1 in the job) answered with a folder that is no match
    std::string message;
  } cases[] = {
      {"Flat", 1, "Failed to Retrieve XBox TargetDir"},
      {"Flat", 2, "failed rootfolder"},
      // the answer before a file lacks the final "/", so the level folder is made current again
      {"Flat", 4, "Retrieve: \"/E/games/Flat/\" Failed"},
      {"Nested", 3, "Failed creating folder/E/games/media"},
      {"image", 1, "Failed to retrieve/E/games/Demo/"},
      {"image", 2, "Failed creating folder/E/games/Demo/media"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " " + std::to_string(c.badPwd));
    TFakeFtpServer server;
    int pwds = 0;
    server.Handler = [&](TFakeFtpSession& s, const std::string& verb, const std::string&) {
      if (verb != "PWD" || ++pwds != c.badPwd) return false;
      s.Reply("257 is the current folder");  // no folder in quotes: an empty answer
      return true;
    };
    TFtpClient client;
    LogIn(client, server);
    TRecordingDisplay display;
    upload::TUploadProgress progress(display);
    upload::TUploadEngine engine(client, progress, 0);
    try {
      if (std::string(c.job) == "image") {
        TFTPFileList job = ImageJob(image, "/E/games/Demo/", entries);
        engine.UploadImageJob(job);
      } else {
        TFTPFileList job = FolderJob(source / c.job, "/E/games/");
        engine.CheckFolderTarget(job);
        engine.UploadFolderJob(job);
      }
      ADD_FAILURE() << "no error";
    } catch (const EZevroError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A server's refusal or a broken connection ends the job with an error that names the console path
// it was working on first, then the server's or the system's reason.
TEST(StandardUploadWire, FaultsNameTheConsolePathThenTheReason) {
  auto source = ScratchDir("source");
  WriteFile(source / "Demo" / "default.xbe", Pattern(4 << 20, 1));
  WriteFile(source / "Demo" / "media" / "intro.bik", "x");
  auto image = source / "demo.iso";
  auto entries = WriteImage(image, {{0, "media", "", 1}, {1, "a.bin", Pattern(4 << 20, 2)}});
  struct Case {
    const char* name;
    bool imageJob;
    std::function<bool(TFakeFtpSession&, const std::string&, const std::string&)> handler;
    std::string start;  // the message begins with this
  } cases[] = {
      {"store refused", false,
       [](TFakeFtpSession& s, const std::string& verb, const std::string&) {
         if (verb != "STOR") return false;
         s.Reply("553 Could not create file.");
         return true;
       },
       "\"/E/games/Demo/default.xbe\" 553 Could not create file."},
      {"data connection dropped", false,
       [](TFakeFtpSession& s, const std::string& verb, const std::string&) {
         if (verb != "STOR") return false;
         s.Reply("150 Go");
         s.OpenData().Close();  // gone before the bytes
         s.Reply("426 Connection closed; transfer aborted.");
         return true;
       },
       "\"/E/games/Demo/default.xbe\" "},
      {"folder refused", false,
       [](TFakeFtpSession& s, const std::string& verb, const std::string& arg) {
         if (verb != "CWD" || arg != "Demo") return false;
         s.Reply("550 Failed to change directory.");
         return true;
       },
       "\"/E/games/Demo\" 550 Failed to change directory."},
      {"image folder not made", true,
       [](TFakeFtpSession& s, const std::string& verb, const std::string&) {
         if (verb != "MKD" || s.Cwd != "/E/games/Demo") return false;
         s.Reply("550 Permission denied.");
         return true;
       },
       "\"/E/games/Demo/media\" 550 Permission denied."},
      {"image file cut off", true,
       [](TFakeFtpSession& s, const std::string& verb, const std::string&) {
         if (verb != "STOR") return false;
         s.Reply("150 Go");
         s.OpenData().Close();
         s.Drop();
         return true;
       },
       "\"/E/games/Demo/media/a.bin\" "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeFtpServer server;
    server.Handler = c.handler;
    TFtpClient client;
    LogIn(client, server);
    TRecordingDisplay display;
    upload::TUploadProgress progress(display);
    upload::TUploadEngine engine(client, progress, 0);
    std::string error;
    try {
      if (c.imageJob) {
        TFTPFileList job = ImageJob(image, "/E/games/Demo/", entries);
        engine.UploadImageJob(job);
      } else {
        TFTPFileList job = FolderJob(source / "Demo", "/E/games/");
        engine.CheckFolderTarget(job);
        engine.UploadFolderJob(job);
      }
    } catch (const EZevroError& e) {
      error = e.what();
    }
    EXPECT_EQ(error.rfind(c.start, 0), 0u) << error;
    EXPECT_GE(error.size(), c.start.size() + (c.start.back() == ' ' ? 1 : 0)) << error;  // a reason follows
  }
}
