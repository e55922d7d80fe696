// The explorer's transfers: against Debian's pyftpdlib on 127.0.0.1 for trees both ways with the
// overwrite questions, aborts and totals; against the scripted server for a connection dropped in
// the middle of a file, hostile names and a listing that leads back into itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>
#include <deque>
#include <filesystem>

#include "UploadFixtures.h"
#include "core/uLanguage.h"
#include "platform/FtpClient.h"
#include "support/FakeFtpServer.h"
#include "support/PyFtpServer.h"
#include "support/RecordingDisplay.h"
#include "support/ScriptedMessageBox.h"
#include "support/WorkOutcome.h"
#include "transfer/ExplorerTransfer.h"

namespace fs = std::filesystem;
using namespace fixtures;
using explorer::TDirection;
using explorer::TExplorerTransfer;
using explorer::TOverwriteAnswer;

namespace {

// Started at the first call and kept until the process ends, so the tests share one server and one
// root folder; each works in a folder named after itself below it.
TPyFtpServer& Server() {
  static TPyFtpServer server(FreshTestFolder("explorer-root"));
  return server;
}

// Answers the three-button question from a script and keeps every text it was asked.
struct TScriptedQuestion : explorer::IOverwriteQuestion {
  std::deque<TOverwriteAnswer> Answers;
  std::vector<std::string> Asked;
  TOverwriteAnswer AskOverwrite(const std::string& text) override {
    Asked.push_back(text);
    // A question beyond the script gets No, so nothing is overwritten by accident, and its text
    // still lands in Asked, where a test sees it.
    if (Answers.empty()) return TOverwriteAnswer::No;
    TOverwriteAnswer a = Answers.front();
    Answers.pop_front();
    return a;
  }
};

// With AbortInAFile, the user confirms Abort as soon as a file is under way: the transfer sees it at
// the file's first piece.
struct TAbortingDisplay : TRecordingDisplay {
  bool AbortInAFile = false;
  void SetLabel(std::string_view control, const std::string& text) override {
    TRecordingDisplay::SetLabel(control, text);
    // Abort stays set once raised; only a fresh display, as in FDisplay = {}, clears it for
    // another run.
    if (AbortInAFile && control == "lFileNameShow") Abort = true;
  }
};

// Builds the question for a full path: /T/G gives "/T/G" in quotes, a lone carriage return and the
// sentence. Tests compare it character by character, spelling included.
std::string Overwrite(const std::string& path) {
  return "\"" + path + "\"\rallready exists overwrite ?";
}

// Every temporary file a download may have left below root.
std::vector<std::string> PartFiles(const fs::path& root) {
  std::vector<std::string> out;
  // The iterator throws if root is missing, so callers pass a folder that exists. A ".part-"
  // anywhere in the file name counts, whatever follows it.
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename().string().find(".part-") != std::string::npos) out.push_back(e.path());
  return out;
}

// Runs transfers between a scratch folder and a server folder named after the test. The transfer
// object lives only inside Run, so its totals and counts are copied into the fixture for the test
// to read.
class ExplorerTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Messages and questions are compared as English text, so the shared language object is set
    // before anything can produce one.
    Lang.SetEnglish();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Remote builds its paths from FTop, so the name must be set before the first call below.
    FTop = info->name();
    // The server's root outlives a single test; when a test is repeated in the same process, its
    // earlier tree would otherwise still be there.
    fs::remove_all(Remote(""));
    fs::create_directories(Remote(""));
    FLocal = ScratchDir("local");
    FClient.Host = "127.0.0.1";
    FClient.Port = Server().Port();
    FClient.Username = Server().User;
    FClient.Password = Server().Password;
    FClient.Passive = true;
    FClient.ReadTimeoutMs = 20000;
    FClient.Connect(0);
    FClient.ChangeDir("/" + FTop);
    FClient.List();  // the explorer's last listing
  }
  // Maps a name inside the test's folder to the disk path behind the server, so tests write and
  // check the console side without FTP. An empty name gives the folder itself.
  fs::path Remote(const std::string& rel) const { return fs::path(Server().Root()) / FTop / rel; }

  // A download takes a name from the current remote folder and a local target; an upload takes a
  // full local path and a remote target. Counting and transferring both run inside RunWork, so
  // their failure or abort comes back as the outcome.
  work::TWorkOutcome Run(TDirection direction, const std::string& name, const std::string& target,
                         bool folder) {
    // New for each run, while the client, the display and the question script carry over to the
    // next run of the same test.
    TExplorerTransfer t(FClient, FDisplay, FQuestion);
    t.Setup(direction, name, target, folder);
    work::TWorkOutcome outcome = work::RunWork([&] {
      t.CountTotals();
      // Copied between the two steps: these are the counted totals, to be held against what was
      // done. If the count throws, the fields keep their earlier values.
      FTotalKB = t.FTotalKB;
      FTotalFiles = t.FTotalFiles;
      t.Transfer();
    });
    // Read whichever way the work ended, so a run that was aborted or failed leaves its partial
    // progress here.
    FDoneKB = t.FDoneKB;
    FFilesDone = t.FFilesDone;
    // The transfer object dies when Run returns but the client lives on, so a handler left behind
    // would outlast the transfer it reports to. This is checked after aborts and failures too.
    EXPECT_FALSE(FClient.OnWork) << "the progress handler stays in the client";
    return outcome;
  }

  std::string FTop;
  fs::path FLocal;
  TFtpClient FClient;
  TAbortingDisplay FDisplay;
  TScriptedQuestion FQuestion;
  double FTotalKB = 0, FDoneKB = 0;
  int32_t FTotalFiles = 0, FFilesDone = 0;
};

TEST_F(ExplorerTransfer, DownloadsAndUploadsFolderTreesByteForByte) {
  WriteGameTree(Remote("Game"));
  // Folder transfers ask through FQuestion and single files through a message box; both records
  // must stay empty here, as nothing exists at the target yet.
  TScriptedMessageBox boxes;
  ASSERT_TRUE(Finished(Run(TDirection::Download, "Game", FLocal.string(), true)));
  EXPECT_EQ(TreeOf(FLocal / "Game"), TreeOf(Remote("Game")));
  EXPECT_TRUE(FQuestion.Asked.empty());
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(FTotalFiles, 6);
  EXPECT_EQ(FFilesDone, 6);
  // The sizes add up to 74098 + 327680 = 401778 bytes, which is about 392.36 KB, or 0.38 MB as the
  // label below shows it.
  EXPECT_DOUBLE_EQ(FTotalKB, (70000 + 1 + 2048 + 2049 + 131072 * 5 / 2) / 1024.0);
  EXPECT_DOUBLE_EQ(FDoneKB, FTotalKB);
  EXPECT_EQ(FDisplay.Label("lTotalFilesShow"), "6");
  EXPECT_EQ(FDisplay.Label("lFilesLeftShow"), "0");
  EXPECT_EQ(FDisplay.Label("lftpTotSizeShow"), "0.38 MB");
  EXPECT_EQ(FDisplay.Bars["pbTotal"], 100);
  EXPECT_TRUE(PartFiles(FLocal).empty());

  // and back up under another name: the local copy goes into a console folder of its own
  fs::rename(FLocal / "Game", FLocal / "Copy");
  // The source is now a full local path and the target the test's folder on the server. Since no
  // Copy exists there, no question may come up.
  ASSERT_TRUE(Finished(Run(TDirection::Upload, (FLocal / "Copy").string(), "/" + FTop, true)));
  EXPECT_EQ(TreeOf(Remote("Copy")), TreeOf(Remote("Game")));
  EXPECT_TRUE(FQuestion.Asked.empty());
  EXPECT_EQ(FTotalFiles, 6);
  EXPECT_EQ(FFilesDone, 6);
  // the client is back where it started
  EXPECT_EQ(FClient.RetrieveCurrentDir(), "/" + FTop);
}

TEST_F(ExplorerTransfer, DownloadAsksBeforeEveryFileThatIsThereUntilYesToAll) {
  WriteFile(Remote("G/a.bin"), "new a");
  WriteFile(Remote("G/b.bin"), "new b");
  WriteFile(Remote("G/c.bin"), "new c");
  WriteFile(Remote("G/sub/d.bin"), "new d");
  for (const char* f : {"a.bin", "b.bin", "c.bin", "sub/d.bin"}) WriteFile(FLocal / "G" / f, "old");
  // Answers go out in the order of the questions: a.bin stays old, b.bin is replaced, c.bin is
  // replaced and ends the asking, so sub/d.bin needs no fourth answer.
  FQuestion.Answers = {TOverwriteAnswer::No, TOverwriteAnswer::Yes, TOverwriteAnswer::YesToAll};
  ASSERT_TRUE(Finished(Run(TDirection::Download, "G", FLocal.string(), true)));
  const std::string g = (FLocal / "G").string();
  // Only files appear here: a download enters the existing local folder G without asking, whereas
  // an upload asks about an existing remote folder first.
  EXPECT_EQ(FQuestion.Asked, (std::vector<std::string>{Overwrite(g + "/a.bin"), Overwrite(g + "/b.bin"),
                                                       Overwrite(g + "/c.bin")}));
  EXPECT_EQ(ReadFile(FLocal / "G/a.bin"), "old");
  EXPECT_EQ(ReadFile(FLocal / "G/b.bin"), "new b");
  EXPECT_EQ(ReadFile(FLocal / "G/c.bin"), "new c");
  EXPECT_EQ(ReadFile(FLocal / "G/sub/d.bin"), "new d");  // Yes to all holds one level down too
  // the skipped file counts as done
  EXPECT_EQ(FFilesDone, 4);
  // Four files of 5 bytes make 20 / 1024 KB on both sides; the 5 bytes of a.bin are included
  // although its local copy was kept.
  EXPECT_DOUBLE_EQ(FDoneKB, FTotalKB);
  EXPECT_EQ(FDisplay.Label("lFilesLeftShow"), "0");
}

TEST_F(ExplorerTransfer, SingleFilesAskYesOrNoInBothDirections) {
  WriteFile(Remote("a.bin"), Pattern(5000, 1));
  // SetUp listed the folder while it was empty; this listing has a.bin in it.
  FClient.List();
  WriteFile(FLocal / "a.bin", "old");
  {
    // Each block has its own box, so its scripted answer and its record of shown boxes start anew
    // and end with the block.
    TScriptedMessageBox boxes({idNo});
    ASSERT_TRUE(Finished(Run(TDirection::Download, "a.bin", FLocal.string(), false)));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Last().text, Overwrite((FLocal / "a.bin").string()));
    // Just Yes and No: with a single file there is no Yes to all to offer.
    EXPECT_EQ(boxes.Last().buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(ReadFile(FLocal / "a.bin"), "old");
  }
  {
    TScriptedMessageBox boxes({idYes});
    ASSERT_TRUE(Finished(Run(TDirection::Download, "a.bin", FLocal.string(), false)));
    EXPECT_EQ(ReadFile(FLocal / "a.bin"), Pattern(5000, 1));
    EXPECT_DOUBLE_EQ(FTotalKB, 5000 / 1024.0);
    EXPECT_DOUBLE_EQ(FDoneKB, FTotalKB);
  }
  // From here the two sides differ, so the content on the server shows whether the upload went
  // through.
  WriteFile(FLocal / "a.bin", "changed here");
  {
    TScriptedMessageBox boxes({idNo});
    ASSERT_TRUE(Finished(Run(TDirection::Upload, (FLocal / "a.bin").string(), "/" + FTop, false)));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Last().text, Overwrite("/" + FTop + "/a.bin"));
    EXPECT_EQ(ReadFile(Remote("a.bin")), Pattern(5000, 1));
  }
  {
    TScriptedMessageBox boxes({idYes});
    ASSERT_TRUE(Finished(Run(TDirection::Upload, (FLocal / "a.bin").string(), "/" + FTop, false)));
    // The new text is 12 bytes against the 5000 before it, so equality also proves that no tail of
    // the longer file is left.
    EXPECT_EQ(ReadFile(Remote("a.bin")), "changed here");
  }
  // a file that is not there yet goes without a question
  WriteFile(FLocal / "new.bin", "n");
  TScriptedMessageBox boxes;
  ASSERT_TRUE(Finished(Run(TDirection::Upload, (FLocal / "new.bin").string(), "/" + FTop, false)));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(ReadFile(Remote("new.bin")), "n");
}

// Both sides hold a.bin and sub/b.bin, the local side alone .hidden and the console alone
// sub/c.bin. One folder goes through three runs, so each run depends on what the one before left
// there.
TEST_F(ExplorerTransfer, UploadIntoAFolderThatIsThere) {
  WriteFile(FLocal / "G/a.bin", "local a");
  WriteFile(FLocal / "G/sub/b.bin", "local b");
  WriteFile(FLocal / "G/.hidden", "never sent");
  WriteFile(Remote("G/a.bin"), "console a");
  WriteFile(Remote("G/sub/b.bin"), "console b");
  WriteFile(Remote("G/sub/c.bin"), "console c");
  const std::string source = (FLocal / "G").string();

  // No: nothing of it goes, and the totals move on by what the console holds there
  FQuestion.Answers = {TOverwriteAnswer::No};
  ASSERT_TRUE(Finished(Run(TDirection::Upload, source, "/" + FTop, true)));
  EXPECT_EQ(FQuestion.Asked, std::vector<std::string>{Overwrite("/" + FTop + "/G")});
  EXPECT_EQ(ReadFile(Remote("G/a.bin")), "console a");
  // Counts a.bin and sub/b.bin; .hidden is left out of the totals as well as out of the upload.
  EXPECT_EQ(FTotalFiles, 2);
  // The console's three files are added for the skipped folder, one more than the 2 counted
  // locally, and the label for files left still reads 0 rather than -1.
  EXPECT_EQ(FFilesDone, 3);
  EXPECT_EQ(FDisplay.Label("lFilesLeftShow"), "0");

  // closing the box skips it without counting
  FQuestion = {};
  // The reset above emptied both the script and the record of questions, so this answer is the
  // first one given.
  FQuestion.Answers = {TOverwriteAnswer::Closed};
  ASSERT_TRUE(Finished(Run(TDirection::Upload, source, "/" + FTop, true)));
  EXPECT_EQ(FFilesDone, 0);
  EXPECT_EQ(ReadFile(Remote("G/a.bin")), "console a");

  // Yes, then No for a.bin, then Yes to all: sub/b.bin is written over without a question
  FQuestion = {};
  FQuestion.Answers = {TOverwriteAnswer::Yes, TOverwriteAnswer::No, TOverwriteAnswer::YesToAll};
  ASSERT_TRUE(Finished(Run(TDirection::Upload, source, "/" + FTop, true)));
  EXPECT_EQ(FQuestion.Asked,
            (std::vector<std::string>{Overwrite("/" + FTop + "/G"), Overwrite("/" + FTop + "/G/a.bin"),
                                      Overwrite("/" + FTop + "/G/sub")}));
  EXPECT_EQ(ReadFile(Remote("G/a.bin")), "console a");
  EXPECT_EQ(ReadFile(Remote("G/sub/b.bin")), "local b");
  // An upload merges into an existing folder: a file that only the console has survives a Yes to
  // the folder.
  EXPECT_EQ(ReadFile(Remote("G/sub/c.bin")), "console c");
  EXPECT_FALSE(fs::exists(Remote("G/.hidden")));
  // a.bin counts although it was refused, and sub/b.bin was sent. The console's c.bin adds nothing
  // this time, because its folder was entered and not skipped.
  EXPECT_EQ(FFilesDone, 2);
}

// Two empty files give a total of 0 KB, from which no percentage can be worked out, so the total
// bar must never be set while the files left still run down to 0.
TEST_F(ExplorerTransfer, EmptyFilesOnlyRunToTheEndWithoutMovingTheTotalBar) {
  WriteFile(Remote("E/a"), "");
  WriteFile(Remote("E/b"), "");
  ASSERT_TRUE(Finished(Run(TDirection::Download, "E", FLocal.string(), true)));
  EXPECT_EQ(fs::file_size(FLocal / "E/a"), 0u);
  EXPECT_EQ(fs::file_size(FLocal / "E/b"), 0u);
  EXPECT_EQ(FDisplay.BarHistory.count("pbTotal"), 0u);
  EXPECT_EQ(FDisplay.Label("lFilesLeftShow"), "0");
}

// Each small file ends in its first piece; the window must still repaint at its pace, not once a
// file, and the last file's values must be in the controls at the end.
TEST_F(ExplorerTransfer, AFolderOfSmallFilesRepaintsAtThePaceNotOnceAFile) {
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i) WriteFile(Remote("Many/f" + std::to_string(i)), std::string(1000, 'x'));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Finished(Run(TDirection::Download, "Many", FLocal.string(), true)));
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(FFilesDone, kFiles);
  // one forced repaint per 30 ms at most, besides those after the count and at the end
  EXPECT_LE(FDisplay.ForcedPumps, ms / 30 + 3) << ms << " ms";
  EXPECT_EQ(FDisplay.Bars["pbFile"], 100);
  EXPECT_EQ(FDisplay.Bars["pbTotal"], 100);
  // The last file's 1000 bytes are 1000 / 1024 = 0.977 KB, shown rounded to two places.
  EXPECT_EQ(FDisplay.Label("lFileTransferedShow"), "0.98 kb");
}

TEST_F(ExplorerTransfer, AbortInTheMiddleOfAFileKeepsTheOldLocalFile) {
  // At 8 MiB the file is far from complete when its first piece arrives, so the abort falls inside
  // it.
  const std::string big = Pattern(8 << 20, 3);
  WriteFile(Remote("G/a.bin"), big);
  WriteFile(Remote("G/b.bin"), "b");
  WriteFile(FLocal / "G/a.bin", "the user's old file");
  FQuestion.Answers = {TOverwriteAnswer::Yes};
  FDisplay.AbortInAFile = true;
  ASSERT_TRUE(Aborted(Run(TDirection::Download, "G", FLocal.string(), true)));
  // Compared inside EXPECT_TRUE, so a failure does not print the file, which could then be 8 MiB
  // long.
  EXPECT_TRUE(ReadFile(FLocal / "G/a.bin") == "the user's old file");
  EXPECT_FALSE(fs::exists(FLocal / "G/b.bin"));
  EXPECT_TRUE(PartFiles(FLocal).empty());
  // the client can go on: the server took the aborted transfer's reply
  FClient.ChangeDir("/" + FTop);
  FClient.List();
  // Only G lies in the test's folder. A reply left over from the aborted transfer would be taken
  // for the answer to one of these commands.
  EXPECT_EQ(FClient.DirectoryListing().size(), 1u);

  // an abort during an upload stops it before the next file
  fs::remove_all(FLocal / "G");
  WriteFile(FLocal / "U/a.bin", big);
  WriteFile(FLocal / "U/b.bin", "b");
  // Clears the Abort raised by the download; without this the upload would start out aborted. The
  // switch is cleared with it and has to be set again.
  FDisplay = {};
  FDisplay.AbortInAFile = true;
  ASSERT_TRUE(Aborted(Run(TDirection::Upload, (FLocal / "U").string(), "/" + FTop, true)));
  // Only b.bin is checked; what the server keeps of the interrupted a.bin is left open.
  EXPECT_FALSE(fs::exists(Remote("U/b.bin")));
}

TEST_F(ExplorerTransfer, MissingLocalFolderAndFolderThatCannotBeMade) {
  const std::string missing = (FLocal / "nowhere").string();
  // The remote folder exists, so the failure can only come from the missing local target.
  fs::create_directories(Remote("x"));
  work::TWorkOutcome o = Run(TDirection::Download, "x", missing, true);
  ASSERT_TRUE(Failed(o));
  EXPECT_EQ(o.Message, "\"" + missing + "\" does not exists!");
  WriteFile(Remote("G/a.bin"), "a");
  // A plain file takes the folder's name, so the folder cannot be created; the file itself must
  // come through unchanged.
  WriteFile(FLocal / "G", "a file where the folder would go");
  o = Run(TDirection::Download, "G", FLocal.string(), true);
  ASSERT_TRUE(Failed(o));
  EXPECT_EQ(o.Message, "\"" + (FLocal / "G").string() + "\" can not be created!");
  EXPECT_EQ(ReadFile(FLocal / "G"), "a file where the folder would go");
}

// ---------------------------------------------------------------------------------------------------
// Against the scripted server

class ScriptedExplorer : public ::testing::Test {
 protected:
  // Sets the client up without connecting: Run does that, after the test has scripted its
  // listings.
  void SetUp() override {
    Lang.SetEnglish();
    FLocal = ScratchDir("local");
    FClient.Host = "127.0.0.1";
    FClient.Port = FServer.Port();
    FClient.Username = FServer.User;
    FClient.Password = FServer.Password;
    FClient.Passive = true;
    FClient.ReadTimeoutMs = 5000;
  }
  work::TWorkOutcome Run(const std::string& name, bool folder) {
    // Reuses a live connection and opens a new one after a drop, so a test can call Run again once
    // the server has cut it off.
    if (!FClient.Connected()) FClient.Connect(0);
    FClient.ChangeDir("/");
    // Listed anew for each run, because tests change the root listing between runs.
    FClient.List();
    TExplorerTransfer t(FClient, FDisplay, FQuestion);
    t.Setup(TDirection::Download, name, FLocal.string(), folder);
    return work::RunWork([&] {
      t.CountTotals();
      t.Transfer();
    });
  }
  // Builds one line of a Unix-style listing with the name put in unchanged, so odd names reach the
  // client as they are. The default size 4 fits contents such as "okay" and "ffff".
  static std::string Line(const std::string& name, bool folder = false, int size = 4) {
    return std::string(folder ? "d" : "-") + "rw-r--r--   1 u g " + std::to_string(size) + " Dec 21 00:50 " +
           name + "\r\n";
  }

  // Declared before the client and so destroyed after it: the server is still there when the
  // client goes away.
  TFakeFtpServer FServer;
  fs::path FLocal;
  TFtpClient FClient;
  TRecordingDisplay FDisplay;
  TScriptedQuestion FQuestion;
};

TEST_F(ScriptedExplorer, AConnectionLostInAFileNamesItAndLeavesEveryLocalFileAsItWas) {
  const std::string big = Pattern(1 << 20, 5);
  FServer.SetListing("/", Line("G", true));
  FServer.SetListing("/G", Line("a.bin", false, 1) + Line("b.bin", false, int(big.size())) + Line("c.bin"));
  FServer.SetFile("/G/a.bin", "A");
  FServer.SetFile("/G/b.bin", big);
  FServer.SetFile("/G/c.bin", "CCCC");
  // b.bin: half of it, then both connections go
  FServer.Handler = TFakeFtpServer::DropInTheMiddleOf("b.bin", big);
  WriteFile(FLocal / "G/b.bin", "the user's b");
  FQuestion.Answers = {TOverwriteAnswer::Yes};
  work::TWorkOutcome o = Run("G", true);
  ASSERT_TRUE(Failed(o));
  // Searching backwards from position 0 can match only at the start, so the message must open with
  // the quoted remote path; what follows is left open.
  EXPECT_EQ(o.Message.rfind("\"/G/b.bin\" ", 0), 0u) << o.Message;
  EXPECT_EQ(ReadFile(FLocal / "G/a.bin"), "A");
  EXPECT_EQ(ReadFile(FLocal / "G/b.bin"), "the user's b");
  EXPECT_FALSE(fs::exists(FLocal / "G/c.bin"));
  EXPECT_TRUE(PartFiles(FLocal).empty());
  EXPECT_FALSE(FClient.Connected());

  // a new file cut the same way leaves nothing behind
  fs::remove_all(FLocal / "G");
  // The script is used up, but no question is due with the local folder gone. Run connects again
  // and the handler cuts b.bin once more.
  o = Run("G", true);
  ASSERT_TRUE(Failed(o));
  EXPECT_FALSE(fs::exists(FLocal / "G/b.bin"));
  EXPECT_TRUE(PartFiles(FLocal).empty());
}

TEST_F(ScriptedExplorer, HostileNamesStopTheTransferBeforeAnythingIsWritten) {
  for (const std::string bad : {"../evil", "a/b", "/etc", "x/../../y"}) {
    SCOPED_TRACE(bad);
    fs::remove_all(FLocal);
    fs::create_directories(FLocal);
    FServer.SetListing("/", Line("G", true));
    // ok.bin comes before the bad name, so checking names one by one during the transfer would
    // already have fetched it. The missing RETR below shows that the whole listing is checked
    // first.
    FServer.SetListing("/G", Line("ok.bin") + Line(bad) + Line(".", true) + Line("..", true));
    FServer.SetFile("/G/ok.bin", "okay");
    work::TWorkOutcome o = Run("G", true);
    ASSERT_TRUE(Failed(o));
    EXPECT_NE(o.Message.find(bad), std::string::npos) << o.Message;
    EXPECT_TRUE(fs::is_empty(FLocal));
    for (const auto& t : FServer.Transcript()) EXPECT_NE(t, "RETR ok.bin");
  }
  // the single file's own name comes from a listing too
  FServer.SetListing("/", Line("../up.bin"));
  work::TWorkOutcome o = Run("../up.bin", false);
  ASSERT_TRUE(Failed(o));
  EXPECT_NE(o.Message.find("../up.bin"), std::string::npos) << o.Message;
  // Joined to the target, "../up.bin" would land beside the scratch folder, so that is where the
  // test looks.
  EXPECT_FALSE(fs::exists(FLocal.parent_path() / "up.bin"));
}

TEST_F(ScriptedExplorer, AFileOfThreeGiBIsCountedWhole) {
  // 3 GiB is 3 * 1024^3 = 3221225472 bytes, beyond a signed 32-bit number, so the line is written
  // by hand: Line takes an int. Only the count runs, so the file needs no content.
  FServer.SetListing("/", "-rw-r--r--   1 u g 3221225472 Dec 21 00:50 big.iso\r\n");
  FClient.Connect(0);
  FClient.List();
  TExplorerTransfer t(FClient, FDisplay, FQuestion);
  t.Setup(TDirection::Download, "big.iso", FLocal.string(), false);
  t.CountTotals();
  EXPECT_DOUBLE_EQ(t.FTotalKB, 3145728.0);
  EXPECT_DOUBLE_EQ(t.FFileSize, 3221225472.0);
  EXPECT_EQ(FDisplay.Label("lftpTotSizeShow"), "3072.00 MB");
}

TEST_F(ScriptedExplorer, DotsAreSkippedAndAFolderThatLeadsIntoItselfEnds) {
  FServer.SetListing("/", Line("G", true));
  // The entry with blanks around its dots must be skipped like the plain ones; the tree below
  // holds G and f.bin alone.
  FServer.SetListing("/G", Line(".", true) + Line("..", true) + Line(" .. ", true) + Line("f.bin"));
  FServer.SetFile("/G/f.bin", "ffff");
  ASSERT_TRUE(Finished(Run("G", true)));
  EXPECT_EQ(TreeOf(FLocal),
            (std::vector<std::pair<std::string, std::string>>{{"G/", ""}, {"G/f.bin", "ffff"}}));

  // every folder lists a folder "loop" again: the count gives up at the bound, nothing is written
  fs::remove_all(FLocal / "G");
  FServer.Handler = [&](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    // False leaves the command to the server's usual handling; true means it has been answered
    // here.
    if (verb != "LIST") return false;
    s.Reply("150 Opening data connection");
    TTcpStream data = s.OpenData();
    const std::string text = Line("loop", true);
    data.SendAll(text.data(), text.size(), 5000);
    // Closing the data connection marks the end of the listing in FTP, so it comes before the
    // final 226.
    data.Close();
    s.Reply("226 Transfer complete");
    return true;
  };
  // Wraps the handler above. It is captured as a copy because the assignment replaces it; a
  // reference would make the new handler call itself without end.
  FServer.Handler = [handler = FServer.Handler](TFakeFtpSession& s, const std::string& verb,
                                                const std::string& arg) {
    // CWD to the root goes through to the usual handling, since Run starts there; any other folder
    // is answered here.
    if (verb == "CWD" && arg != "/") {
      s.Cwd = "/loop";  // the server stays where it is
      s.Reply("250 CWD ok");
      return true;
    }
    return handler(s, verb, arg);
  };
  work::TWorkOutcome o = Run("loop", true);
  ASSERT_TRUE(Failed(o));
  EXPECT_NE(o.Message.find("lies more than 64 folders deep"), std::string::npos) << o.Message;
  EXPECT_TRUE(fs::is_empty(FLocal));
}

}  // namespace
