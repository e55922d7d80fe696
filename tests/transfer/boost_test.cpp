// The bulk upload against the console stand-in: what goes over the control connection, the data
// connection's ends, and the files that arrive.
#include <gtest/gtest.h>

#include <filesystem>

#include "UploadFixtures.h"
#include "core/uLanguage.h"
#include "platform/FtpClient.h"
#include "support/ConsoleStandIn.h"
#include "support/DualStackHost.h"
#include "support/FakeFtpServer.h"
#include "support/RecordingDisplay.h"
#include "transfer/UploadEngine.h"

namespace fs = std::filesystem;
using namespace fixtures;
using upload::TUploadEngine;

namespace {

class BoostUpload : public ::testing::Test {
 protected:
  void Start() { Start(TConsoleStandIn::TOptions()); }
  void Start(TConsoleStandIn::TOptions options) {
    FConsole = std::make_unique<TConsoleStandIn>(FReceived.string(), options);
    FClient.Host = "127.0.0.1";
    FClient.Port = FConsole->Port();
    FClient.Username = "xbox";
    FClient.Password = "xbox";
    FClient.ReadTimeoutMs = 20000;  // a stuck exchange fails the test instead of waiting minutes
  }
  // The lines after the login.
  std::vector<std::string> Commands() {
    // rfind with position 0 gives 0 when the line begins with the word and npos otherwise, so a
    // line is kept when it has none of the three prefixes. The file list's "D," and "F," lines
    // stay in, since they too go over the control connection.
    std::vector<std::string> out;
    for (const auto& l : FConsole->Lines())
      if (l.rfind("USER", 0) && l.rfind("PASS", 0) && l.rfind("TYPE", 0)) out.push_back(l);
    return out;
  }
  void Run(TFTPFileList& job) {
    job.OnStatus = [this](const std::string&, const std::string&, const std::string& s) {
      FStatuses.push_back(s);
    };
    // The run's total is given in KiB as a double, the job's in bytes. The cast keeps the
    // fraction: 333680 bytes become about 325.86, not 325.
    FProgress.StartRun(double(job.TotalSize) / 1024, job.FileCount);
    FProgress.StartJob(job.Path, job.TotalSize, job.FileCount);
    TUploadEngine engine(FClient, FProgress, 0);
    if (job.Kind == 1)
      engine.BoostUploadImage(job);
    else
      engine.BoostUploadFolder(job);
  }

  // ScratchDir asks GoogleTest for the running test's name, which is known by the time the fixture
  // is built. The two tags keep the source and the received files in separate folders.
  fs::path FSource = ScratchDir("source");
  fs::path FReceived = ScratchDir("console");
  std::unique_ptr<TConsoleStandIn> FConsole;
  TFtpClient FClient;
  TRecordingDisplay FDisplay;
  // Members are built in the order they are declared, so FDisplay has to stay above the progress
  // object that is made from it.
  upload::TUploadProgress FProgress{FDisplay};
  std::vector<std::string> FStatuses;
};

// Follows one folder job from the command lines to the stored files, then checks what the display
// was left showing. The tree has an empty file and an empty folder because both need a record
// although neither brings any data.
TEST_F(BoostUpload, FolderJobArrivesWholeFromTheFixedPort) {
  Start();
  fs::path demo = FSource / "Demo";
  WriteFile(demo / "default.xbe", Pattern(1000, 1));
  WriteFile(demo / "media" / "intro.bik", Pattern(5000, 2));
  WriteFile(demo / "media" / "three.bin", Pattern(131072 * 5 / 2, 3));  // two full pieces and a half
  WriteFile(demo / "zero.dat", "");
  fs::create_directories(demo / "saves");
  TFTPFileList job = FolderJob(demo, "/E/games/");
  FDisplay.AbortAfterPumps = 1;  // a confirmed abort does not cut a bulk stream; the run stops after it
  Run(job);

  ASSERT_TRUE(FConsole->WaitJobs(1));
  auto result = FConsole->Jobs().at(0);
  EXPECT_EQ(result.Error, "");
  // The empty file adds nothing, so the data connection carries 333680 bytes in all.
  EXPECT_EQ(result.Received, 1000u + 5000 + 327680);
  EXPECT_EQ(result.Extra, 0u);
  // The client must connect from a fixed local port, ten above the data port it was told.
  EXPECT_EQ(result.PeerPort, result.DataPort + 10);
  EXPECT_TRUE(result.SamePeerAddress);
  // The 7 counts records: three folders and four files. A folder's own files come before its
  // subfolders, so zero.dat is listed ahead of media.
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "CWD /E/games/",
                            "SITE BOOST START UPLOAD 7",
                            "D,/E/games/Demo/",
                            "F,default.xbe,1000",
                            "F,zero.dat,0",
                            "D,/E/games/Demo/media/",
                            "F,intro.bik,5000",
                            "F,three.bin,327680",
                            "D,/E/games/Demo/saves/",
                        }));
  EXPECT_EQ(TreeOf(FReceived / "E/games/Demo"), TreeOf(demo));
  EXPECT_EQ(FDisplay.Captions.front(), "FTP - Creating Filelist 0 of 7");
  // Captions start at "0 of 7", so the index equals the number shown.
  EXPECT_EQ(FDisplay.Captions.at(5), "FTP - Creating Filelist 5 of 7");
  EXPECT_EQ(
      std::vector<std::string>(FDisplay.Captions.end() - 3, FDisplay.Captions.end()),
      (std::vector<std::string>{"FTP - Creating Filelist Done", "FTP - Connecting", "FTP - Transfering"}));
  // The last file sent stays on display; the record for "saves" that follows it brings no data and
  // does not replace the label.
  EXPECT_EQ(FDisplay.Label("lTransferringtoShow"), "/E/games/Demo/media/three.bin");
  EXPECT_EQ(FDisplay.Label("lCurrentFileShow"), "three.bin");
  EXPECT_EQ(FDisplay.Label("lGameFilesLeftShow"), "0");
  EXPECT_EQ(FDisplay.Bars["prgGame"], 100);
  EXPECT_FALSE(FClient.Connected());  // the data connection is not left open for the next job
  EXPECT_TRUE(FStatuses.empty());     // the run marks a folder job "Finished"
}

// With no files the list is the target folder alone, so the count in the command is 1.
TEST_F(BoostUpload, EmptyFolderJobSendsItsOneRecordAsTheCommand) {
  Start();
  fs::create_directories(FSource / "Empty");
  TFTPFileList job = FolderJob(FSource / "Empty", "/E/games/");
  Run(job);
  ASSERT_TRUE(FConsole->WaitJobs(1));
  auto result = FConsole->Jobs().at(0);
  EXPECT_EQ(result.Error, "");  // the data connection opened and carried nothing
  EXPECT_EQ(result.Received, 0u);
  EXPECT_EQ(Commands(),
            (std::vector<std::string>{"CWD /E/games/", "SITE BOOST START UPLOAD 1", "D,/E/games/Empty/"}));
  EXPECT_TRUE(fs::is_directory(FReceived / "E/games/Empty"));
}

// "localhost" on Debian names ::1 before 127.0.0.1; the console answers on IPv4 only.
TEST_F(BoostUpload, AHostNamedWithIPv6FirstIsReachedOverIPv4) {
  TDualStackHost host;
  Start();
  FClient.Host = TDualStackHost::kName;
  fs::path demo = FSource / "Demo";
  WriteFile(demo / "default.xbe", Pattern(3000, 4));
  TFTPFileList job = FolderJob(demo, "/E/games/");
  Run(job);
  ASSERT_TRUE(FConsole->WaitJobs(1));
  EXPECT_EQ(FConsole->Jobs().at(0).Error, "");
  EXPECT_TRUE(FConsole->Jobs().at(0).SamePeerAddress);
  EXPECT_EQ(TreeOf(FReceived / "E/games/Demo"), TreeOf(demo));
}

// Sends the same image to a nested target and to one directly below the root, where cutting off
// the last folder must leave "/" and not an empty path.
TEST_F(BoostUpload, ImageJobSendsTheFilesOutOfTheImage) {
  Start();
  fs::path image = FSource / "demo.iso";
  // The first number is the parent folder's id and the last the folder's own: "media" is folder 1,
  // which holds intro.bik and "empty". The -1 marks a folder with no table and so no children.
  auto entries = WriteImage(image, {{0, "default.xbe", Pattern(5000, 4)},
                                    {0, "media", "", 1},
                                    {1, "intro.bik", Pattern(2048, 5)},
                                    {1, "empty", "", -1},
                                    {0, "zero.dat", ""},
                                    {0, "big.bin", Pattern(400000, 6)}});
  for (const char* boxDir : {"/E/games/Demo/", "/Demo/"}) {
    SCOPED_TRACE(boxDir);
    fs::remove_all(FReceived);
    FStatuses.clear();
    std::size_t before = FConsole->Lines().size();
    TFTPFileList job = ImageJob(image, boxDir, entries);
    Run(job);
    ASSERT_TRUE(FConsole->WaitJobs(before ? 2 : 1));
    auto result = FConsole->Jobs().back();
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(result.Extra, 0u);
    std::string parent = std::string(boxDir) == "/Demo/" ? "/" : "/E/games";
    // USER, PASS and TYPE take the first three places of each pass, which puts CWD at offset 3. An
    // image job's target names the game folder itself, so CWD goes to its parent, without a final
    // "/" unless it is the root.
    EXPECT_EQ(FConsole->Lines().at(before + 3), "CWD " + parent);
    EXPECT_EQ(result.Records,
              (std::vector<std::string>{"D," + std::string(boxDir), "F,default.xbe,5000", "F,zero.dat,0",
                                        "F,big.bin,400000", "D," + std::string(boxDir) + "media/",
                                        "F,intro.bik,2048", "D," + std::string(boxDir) + "media/empty/"}));
    // Joining an absolute path with "/" would throw away FReceived, so the leading "/" is taken
    // off first.
    fs::path at = FReceived / fs::path(boxDir).relative_path();
    EXPECT_EQ(TreeOf(at), (std::vector<std::pair<std::string, std::string>>{
                              {"big.bin", Pattern(400000, 6)},
                              {"default.xbe", Pattern(5000, 4)},
                              {"media/", ""},
                              {"media/empty/", ""},
                              {"media/intro.bik", Pattern(2048, 5)},
                              {"zero.dat", ""},
                          }));
    // An image job reports its end from inside the bulk upload, unlike a folder job, whose status
    // list stays empty.
    EXPECT_EQ(FStatuses, std::vector<std::string>{Lang.Text("Finished")});
    EXPECT_FALSE(FClient.Connected());
  }
}

// Checks builder, image reader and upload together: the tree that arrives must equal the folder
// the image was built from, including empty files, empty folders and files of exactly one sector
// and one byte more.
TEST_F(BoostUpload, ImageFromOurBuilderArrivesAsItsFolder) {
  Start();
  WriteGameTree(FSource / "Game");
  TFTPFileList job = BuiltImageJob(FSource / "Game", FSource / "game.iso", "/E/games/Game/");
  Run(job);
  ASSERT_TRUE(FConsole->WaitJobs(1));
  EXPECT_EQ(FConsole->Jobs().at(0).Error, "");
  EXPECT_EQ(FConsole->Jobs().at(0).Extra, 0u);
  EXPECT_EQ(TreeOf(FReceived / "E/games/Game"), TreeOf(FSource / "Game"));
}

TEST_F(BoostUpload, TheSameDataPortServesTwoJobsInARow) {
  // both jobs are told the same port, so the second binds P + 10 again at once
  TConsoleStandIn::TOptions options;
  options.OneDataPort = true;
  Start(options);
  WriteFile(FSource / "A" / "a.bin", Pattern(70000, 7));
  WriteFile(FSource / "B" / "b.bin", Pattern(90000, 8));
  TFTPFileList first = FolderJob(FSource / "A", "/E/games/");
  TFTPFileList second = FolderJob(FSource / "B/", "/E/games/");  // a folder given with its final "/"
  // as the run goes: the target check of every folder job, then its bulk upload
  TUploadEngine engine(FClient, FProgress, 0);
  FClient.Connect(0);
  for (TFTPFileList* job : {&first, &second}) {
    engine.CheckFolderTarget(*job);
    engine.BoostUploadFolder(*job);
  }
  ASSERT_TRUE(FConsole->WaitJobs(2));
  for (const auto& job : FConsole->Jobs()) {
    EXPECT_EQ(job.Error, "");
    // Without this check, jobs that both had port 0 would pass the comparison with the first job.
    EXPECT_NE(job.DataPort, 0);
    EXPECT_EQ(job.DataPort, FConsole->Jobs().at(0).DataPort);
    EXPECT_EQ(job.PeerPort, job.DataPort + 10);
  }
  EXPECT_EQ(ReadFile(FReceived / "E/games/B/b.bin"), Pattern(90000, 8));
  // The final "/" of the source path must not cost the folder its name, or the files would land
  // straight in /E/games/.
  EXPECT_EQ(FConsole->Jobs().at(1).Records.at(0), "D,/E/games/B/");
}

// Each case breaks one step: a port reply with too few or too many words, a refused data
// connection, and one closed in mid-stream. In each the error must reach the caller and the client
// must end up disconnected.
TEST_F(BoostUpload, FailuresEndTheJobWithAnError) {
  struct Case {
    const char* name;
    TConsoleStandIn::TOptions options;
    std::string message;  // part of the error's text
  };
  std::vector<Case> cases;
  cases.push_back({"one word", TConsoleStandIn::TOptions(), "is not a valid integer value"});
  cases.back().options.PortText = [](int p) { return std::to_string(p); };
  cases.push_back({"four words", TConsoleStandIn::TOptions(), "is not a valid integer value"});
  cases.back().options.PortText = [](int p) { return "a b c " + std::to_string(p); };
  cases.push_back({"refused", TConsoleStandIn::TOptions(), "Connection refused"});
  cases.back().options.RefuseData = true;
  cases.push_back({"dropped", TConsoleStandIn::TOptions(), "\"/E/games/Big/big.bin\" The connection to "});
  cases.back().options.CloseDataAfter = 1 << 20;

  WriteFile(FSource / "Big" / "big.bin", Pattern(32 << 20, 9));
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.options);
    TFTPFileList job = FolderJob(FSource / "Big", "/E/games/");
    try {
      Run(job);
      // Reached when Run returns without throwing; a missing error would otherwise pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EZevroError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(FClient.Connected());
    FConsole.reset();
  }
}

TEST_F(BoostUpload, SourcesTheListCannotDescribeAreRefused) {
  Start();
  // a file whose length changed after the job was made: nothing of it goes out
  WriteFile(FSource / "Changed" / "a.bin", Pattern(1000, 10));
  WriteFile(FSource / "Changed" / "b.bin", Pattern(1000, 11));
  // The job takes its sizes now, while b.bin has 1000 bytes. The rewrite to 1500 has to come after
  // this line and before Run, or there would be no mismatch to find.
  TFTPFileList job = FolderJob(FSource / "Changed", "/E/games/");
  WriteFile(FSource / "Changed" / "b.bin", Pattern(1500, 11));
  EXPECT_THROW(Run(job), EZevroError);
  ASSERT_TRUE(FConsole->WaitJobs(1));
  EXPECT_EQ(FConsole->Jobs().at(0).Received, 1000u);  // a.bin only
  // An empty b.bin may exist on the console, since its record was already announced; what must not
  // be there is content.
  EXPECT_FALSE(fs::exists(FReceived / "E/games/Changed/b.bin") &&
               fs::file_size(FReceived / "E/games/Changed/b.bin") > 0);

  // a file that grew to 4 GiB or more after it was queued: refused before anything is sent (a sparse
  // file, nothing is written)
  WriteFile(FSource / "Huge" / "huge.bin", "small");
  TFTPFileList huge = FolderJob(FSource / "Huge", "/E/games/");
  // 1 << 32 is 4294967296, one more than an unsigned 32-bit size can hold.
  fs::resize_file(FSource / "Huge" / "huge.bin", uint64_t(1) << 32);
  std::size_t lines = FConsole->Lines().size();
  try {
    Run(huge);
    ADD_FAILURE() << "no error";
  } catch (const EZevroError& e) {
    EXPECT_NE(std::string(e.what()).find("huge.bin\" is 4 GiB or larger"), std::string::npos) << e.what();
  }
  // An unchanged line count shows that the size check comes before the login, not just before the
  // data.
  EXPECT_EQ(FConsole->Lines().size(), lines);
}

TEST_F(BoostUpload, AThreeGiBFileIsAnnouncedWholeAndAShortImageFails) {
  Start();
  fs::path image = FSource / "short.iso";
  auto entries = WriteImage(image, {{0, "small.bin", Pattern(1000, 12)}, {0, "big.bin", Pattern(100, 13)}});
  // 3221225472 is 3 GiB, above the signed 32-bit limit of 2147483647, so a signed size anywhere on
  // the way would turn negative in the record. It is changed after WriteImage, which keeps the
  // image itself tiny.
  entries[1].FileSize = 3221225472u;  // the image ends long before that
  TFTPFileList job = ImageJob(image, "/E/games/Demo/", entries);
  try {
    Run(job);
    ADD_FAILURE() << "no error";
  } catch (const EZevroError& e) {
    EXPECT_STREQ(e.what(), "\"/E/games/Demo/big.bin\" No data to read");
  }
  ASSERT_TRUE(FConsole->WaitJobs(1));
  const auto result = FConsole->Jobs().at(0);
  EXPECT_EQ(result.Records,
            (std::vector<std::string>{"D,/E/games/Demo/", "F,small.bin,1000", "F,big.bin,3221225472"}));
  EXPECT_EQ(result.Announced, 1000u + 3221225472u);
  // big.bin starts at sector 41 and the image ends after sector 42, so at most 4096 bytes can be
  // read for it, far below the bound of 131072.
  EXPECT_LT(result.Received, 1000u + 131072u);  // the bytes up to the image's end, and no more
  EXPECT_TRUE(FStatuses.empty());               // the run marks it "Error!"
  EXPECT_FALSE(FClient.Connected());
}

TEST(BoostProbe, OnlyTwoTwoSixMeansSupported) {
  // a server without the command may refuse it with any code: the run then sends file by file
  for (int code : {226, 202, 500, 501, 502, 504, 550}) {
    // 202 is in the list because it is a positive reply too: testing for any 2xx code would
    // wrongly take it as support.
    TConsoleStandIn::TOptions options;
    options.ProbeCode = code;
    // The code serves as the folder's tag, so each round has a folder of its own.
    TConsoleStandIn console(ScratchDir(std::to_string(code)).string(), options);
    TFtpClient client;
    client.Host = "127.0.0.1";
    client.Port = console.Port();
    client.Username = "u";
    client.Password = "p";
    client.ReadTimeoutMs = 20000;  // a stuck exchange fails the test instead of waiting minutes
    EXPECT_EQ(upload::BoostSupported(client), code == 226) << code;
    // The probe closes its connection whatever the answer, so a caller must connect again before
    // it sends anything.
    EXPECT_FALSE(client.Connected()) << code;
  }
}

// A dropped connection gives no reply code, so it must surface as an error and not be read as "not
// supported", which would send the run on file by file to a server that is gone.
TEST(BoostProbe, OnlyALostConnectionFailsTheProbe) {
  TFakeFtpServer server;
  server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    // Login commands are not handled here, so the drop comes at the probe itself and not before
    // it.
    if (verb != "SITE") return false;
    s.Drop();
    return true;
  };
  TFtpClient client;
  client.Host = "127.0.0.1";
  client.Port = server.Port();
  client.Username = server.User;
  client.Password = server.Password;
  client.ReadTimeoutMs = 20000;
  EXPECT_THROW(upload::BoostSupported(client), EZevroError);
  EXPECT_FALSE(client.Connected());
}

}  // namespace
