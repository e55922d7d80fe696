/*
 * Checks the FTP client against two servers. A scripted fake one, whose handler can replace single
 * replies, covers exact command order, odd replies, time-outs and dropped connections; a pyftpdlib
 * one covers real folder and file work in passive and active mode. Both kinds of test set the
 * client's fields, connect, run commands or transfers and then look at the transcript, the stored
 * files or the error. Many cases end by asking for the current folder: a reply left unread by the
 * step before would be taken for the answer and show up there.
 */
#include "platform/FtpClient.h"

#include "support/FakeFtpServer.h"
#include "support/FtpTestFiles.h"
#include "support/PyFtpServer.h"
#include "support/RefusingPort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

// The second term grows by one every 251 bytes, so the pattern does not repeat every 256: byte 0
// is 0, byte 256 is 1792 + 1, cut to 1. A lost or shifted block therefore changes the data.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return s;
}

// Files in Dir other than the named one (temporary leftovers show up here).
std::vector<std::string> OtherFiles(const std::string& dir, const std::string& except = "") {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename() != except) out.push_back(e.path().filename().string());
  }
  return out;
}

// Gives every test its own server and a client set up for it but not yet connected. Server is
// declared first, so it is also destroyed last, after the client.
class FakeServerTest : public ::testing::Test {
 protected:
  TFakeFtpServer Server;
  TFtpClient Client;

  void SetUp() override {
    Client.Host = "127.0.0.1";
    Client.Port = Server.Port();
    Client.Username = "xbox";
    Client.Password = "xbox";
    Client.Passive = true;
    Client.ReadTimeoutMs = 3000;
  }
  // Clears the transcript after the login, so that a test compares only the commands it sends
  // itself. Tests about the login call Connect directly.
  void Login() {
    Client.Connect();
    Server.ClearTranscript();
  }
};

TEST_F(FakeServerTest, LoginSendsUserPassBinaryAndDisconnectSendsNoQuit) {
  std::vector<bool> events;
  Client.OnConnectionChanged = [&](bool c) { events.push_back(c); };
  Client.Connect();
  EXPECT_TRUE(Client.Connected());
  Client.Disconnect();
  EXPECT_FALSE(Client.Connected());
  TFakeFtpServer* s = &Server;
  // The server notices the close; give its thread a moment to record anything that might follow.
  TFtpClient probe;
  probe.Host = "127.0.0.1";
  probe.Port = s->Port();
  probe.Username = "xbox";
  probe.Password = "xbox";
  probe.Connect();  // served only after the first session ended
  probe.Disconnect();
  // A QUIT from the first session would stand between the two logins.
  EXPECT_EQ(Server.Transcript(),
            (TLines{"USER xbox", "PASS ***", "TYPE I", "USER xbox", "PASS ***", "TYPE I"}));
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

TEST_F(FakeServerTest, WrongPasswordFailsWithTheServersText) {
  Client.Password = "nope";
  int events = 0;
  Client.OnConnectionChanged = [&](bool) { ++events; };
  try {
    Client.Connect();
    FAIL() << "login accepted";
  } catch (const EFtpReplyError& e) {
    // The number goes into Code, and the message is the server's text without it.
    EXPECT_EQ(e.Code, 530);
    EXPECT_STREQ(e.what(), "Login incorrect.");
  }
  EXPECT_FALSE(Client.Connected());
  EXPECT_EQ(events, 0);  // never connected, so never disconnected either
}

TEST_F(FakeServerTest, MultiLineAndOverlongRepliesAreRead) {
  // Only a line that begins with the same code and a blank ends the reply. The third line has a
  // blank before its 220 and must be read as text.
  Server.Greeting = "220-Welcome\r\n220-to the box\r\n 220 is not the end\r\n220 Ready";
  std::string longLine(20000, 'x');
  // A handler returns true when it has dealt with the command, even if by silence; false leaves
  // the command to the server's usual answer.
  Server.Handler = [&](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    if (verb == "SITE") {
      s.Reply("211-Status\r\nplain line\r\n211-" + longLine + "\r\n211 End");
      return true;
    }
    return false;
  };
  Client.Connect();
  const TFtpReply& r = Client.SendCmd("SITE STATUS", {211});
  EXPECT_EQ(r.Code, 211);
  // At least "Status", "plain line", one piece of the long line and "End".
  ASSERT_GE(r.Text.size(), 4u);
  EXPECT_EQ(r.Text.front(), "Status");
  EXPECT_EQ(r.Text[1], "plain line");
  EXPECT_EQ(r.Text.back(), "End");
  std::string joined;
  // Index 2 is the first piece of the long line, and the last entry is "End", so both ends are
  // left out.
  for (size_t i = 2; i + 1 < r.Text.size(); ++i) joined += r.Text[i];
  EXPECT_EQ(joined, longLine);                  // split into pieces, nothing lost
  EXPECT_EQ(Client.RetrieveCurrentDir(), "/");  // the next reply is its own
}

TEST_F(FakeServerTest, ReplyCodesDecideAndLineWritesReadNothing) {
  Server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string& arg) {
    if (verb == "SITE" && arg == "BOOST SUPPORTED") {
      s.Reply("502 Not here");
      return true;
    }
    if (verb == "REC") {
      if (arg == "last") s.Reply("226 Port is 5001");
      // If WriteLine waited for a reply, the first two records would run into the time-out.
      return true;  // earlier records get no answer
    }
    return false;
  };
  Login();
  // The second argument lists the codes that count as success. 502 is in this list and comes back
  // as a normal reply; the same answer to the next call, which lists only 226, is thrown.
  EXPECT_EQ(Client.SendCmd("SITE BOOST SUPPORTED", {202, 500, 502, 226}).Code, 502);
  try {
    Client.SendCmd("SITE BOOST SUPPORTED", {226});
    FAIL();
  } catch (const EFtpReplyError& e) {
    EXPECT_EQ(e.Code, 502);
    EXPECT_STREQ(e.what(), "Not here");
  }
  Client.WriteLine("REC 1");
  Client.WriteLine("REC 2");
  Client.SendCmd("REC last", {226});
  EXPECT_EQ(Client.LastReply().Text, (TLines{"Port is 5001"}));
  EXPECT_EQ(Server.Transcript(),
            (TLines{"SITE BOOST SUPPORTED", "SITE BOOST SUPPORTED", "REC 1", "REC 2", "REC last"}));
}

TEST_F(FakeServerTest, ArgumentsWithLineBreaksOrNulAreRefusedUnsent) {
  Login();
  // The length is given because a plain literal would end at the NUL and become a harmless "a".
  const std::string bad[] = {"a\r\nDELE x", std::string("a\0b", 3), "line\n", "cr\r"};
  for (const auto& arg : bad) {
    EXPECT_THROW(Client.ChangeDir(arg), EZevroError);
    EXPECT_THROW(Client.MakeDir(arg), EZevroError);
    // The first name is fine and the second is not. The empty transcript below shows that both are
    // checked before the first half of the rename goes out.
    EXPECT_THROW(Client.Rename("ok", arg), EZevroError);
    EXPECT_THROW(Client.WriteLine("F," + arg + ",12"), EZevroError);
  }
  EXPECT_TRUE(Server.Transcript().empty());
  EXPECT_TRUE(Client.Connected());

  TFtpClient other;
  other.Host = "127.0.0.1";
  other.Port = Server.Port();
  other.Username = "xbox";
  other.Password = "se\r\ncret";
  // The fake server handles one session at a time, so this one must end before another client can
  // be served.
  Client.Disconnect();
  try {
    other.Connect();
    FAIL();
  } catch (const EZevroError& e) {
    EXPECT_EQ(std::string(e.what()).find("cret"), std::string::npos);  // no password in messages
  }
}

TEST_F(FakeServerTest, SilentServerTimesOut) {
  Server.SilentGreeting = true;
  Client.ReadTimeoutMs = 300;
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(Client.Connect(), EZevroError);
  // The limit is well above the 300 ms set here but no longer than the fixture's 3000 ms, so a
  // client that kept the old value would fail.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(Client.Connected());
}

// The connect time-out bounds the greeting and the login too; the longer wait is for later replies.
TEST_F(FakeServerTest, ConnectTimeOutCoversTheGreetingAndTheLogin) {
  struct TCase {
    const char* Swallowed;  // the command the server never answers ("" = not even the greeting)
  };
  for (const TCase& c : {TCase{""}, TCase{"USER"}, TCase{"PASS"}, TCase{"TYPE"}}) {
    SCOPED_TRACE(c.Swallowed);
    // The empty text has 0 as its first character and stands for the silent greeting.
    Server.SilentGreeting = *c.Swallowed == 0;
    const std::string swallowed = c.Swallowed;
    Server.Handler = [swallowed](TFakeFtpSession&, const std::string& verb, const std::string&) {
      // Claiming the command without a reply leaves the client waiting at exactly this step of the
      // login.
      return verb == swallowed;
    };
    // Two minutes is far beyond the 5 seconds allowed below, so only the 700 ms given to Connect
    // can end the wait in time.
    Client.ReadTimeoutMs = 120000;
    const auto start = std::chrono::steady_clock::now();
    const std::string error = ErrorOf([&] { Client.Connect(700); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(error.find("127.0.0.1:" + std::to_string(Server.Port())), std::string::npos) << error;
    EXPECT_NE(error.find("login within 700 ms"), std::string::npos) << error;
    EXPECT_FALSE(Client.Connected());
  }
  // After the login the connect time-out no longer counts: a reply that comes after the connect
  // time-out has run out, within ReadTimeoutMs, is fine. The login has all of that time-out, however
  // busy the machine.
  Server.SilentGreeting = false;
  const auto connectStart = std::chrono::steady_clock::now();
  Server.Handler = [connectStart](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    if (verb != "NOOP") return false;
    // The reply comes 2100 ms after the connect began, 100 ms past its limit of 2000 ms. A
    // deadline left on the connection after the login would make NOOP fail.
    std::this_thread::sleep_until(connectStart + std::chrono::milliseconds(2100));
    s.Reply("200 Slow but fine");
    return true;
  };
  Client.ReadTimeoutMs = 5000;
  Client.Connect(2000);
  EXPECT_EQ(Client.SendCmd("NOOP", {200}).Code, 200);
}

TEST_F(FakeServerTest, SilentAfterACommandTimesOutAndDisconnects) {
  Server.Handler = [](TFakeFtpSession&, const std::string& verb, const std::string&) {
    return verb == "NOOP";  // swallowed
  };
  Login();
  // Set only after the login, which keeps the fixture's longer time and cannot fail on a slow
  // machine.
  Client.ReadTimeoutMs = 300;
  EXPECT_THROW(Client.SendCmd("NOOP", {200}), EZevroError);
  // The connection is given up, since a late reply could otherwise be read as the answer to the
  // next command.
  EXPECT_FALSE(Client.Connected());
  EXPECT_THROW(Client.RetrieveCurrentDir(), EZevroError);  // "Not connected"
}

TEST_F(FakeServerTest, DroppedConnectionIsNoticedAndReported) {
  Server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    if (verb == "CWD") {
      // Closes the session without any reply, so the client meets the end of the stream where it
      // expects a code.
      s.Drop();
      return true;
    }
    return false;
  };
  std::vector<bool> events;
  Client.OnConnectionChanged = [&](bool c) { events.push_back(c); };
  Login();
  try {
    Client.ChangeDir("/E");
    FAIL();
  } catch (const EZevroError& e) {
    EXPECT_STREQ(e.what(), "The FTP server closed the connection");
  }
  EXPECT_FALSE(Client.Connected());
  EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

// A write to a closed socket raises SIGPIPE on POSIX systems, which ends the process unless it is
// suppressed. The client has to turn this case into an exception.
TEST_F(FakeServerTest, WritingToAClosedConnectionIsAnErrorNotASignal) {
  Server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    if (verb != "REC") return false;
    s.Drop();
    return true;
  };
  Login();
  std::string error;
  // The first writes after the close can still succeed, because they only reach the local send
  // buffer. The loop therefore retries for up to 250 * 20 ms = 5 seconds.
  for (int i = 0; i < 250 && error.empty(); ++i) {
    try {
      Client.WriteLine("REC " + std::to_string(i));  // lines without replies, as the boost list
    } catch (const EZevroError& e) {
      error = e.what();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(error.find("broken"), std::string::npos) << error;
  EXPECT_FALSE(Client.Connected());
}

TEST_F(FakeServerTest, ConnectedNoticesAPeerCloseWithoutACommand) {
  Server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    if (verb == "NOOP") {
      s.Reply("200 bye");
      s.Drop();
      return true;
    }
    return false;
  };
  Login();
  Client.SendCmd("NOOP", {200});
  // The close may arrive a little after the reply, so the state is polled. No command is sent
  // meanwhile: Connected itself has to find out.
  for (int i = 0; i < 250 && Client.Connected(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(Client.Connected());
}

TEST_F(FakeServerTest, PwdTakesTheTextBetweenTheFirstTwoQuotes) {
  // The second case has two quoted texts and only the first counts. Without a pair of quotes the
  // result is empty, not an error.
  const std::pair<std::string, std::string> cases[] = {
      {"257 \"/E/games\" is current", "/E/games"},
      {"257 \"/a b/\" \"x\"", "/a b/"},
      {"257 /E/games is current", ""},
      {"257 \"unterminated", ""},
  };
  // The handler holds this by reference, so each pass of the loop sets the reply for the next PWD.
  std::string next;
  Server.Handler = [&](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    if (verb != "PWD") return false;
    s.Reply(next);
    return true;
  };
  Login();
  for (const auto& [reply, dir] : cases) {
    next = reply;
    EXPECT_EQ(Client.RetrieveCurrentDir(), dir) << reply;
  }
}

TEST_F(FakeServerTest, PassiveAddressOfAnotherHostIsNotFollowed) {
  Server.PasvAddress = "10,9,8,7";
  Server.SetListing("/E", "-rw-r--r-- 1 x x 3 Jan 01 2020 a.bin\r\n");
  Login();
  Client.ChangeDir("/E");
  Client.List();
  ASSERT_EQ(Client.DirectoryListing().size(), 1u);
  EXPECT_EQ(Client.DirectoryListing()[0].Name, "a.bin");
  EXPECT_EQ(Server.Transcript(), (TLines{"CWD /E", "PASV", "LIST"}));
}

TEST_F(FakeServerTest, ActiveModeAnnouncesTheControlAddress) {
  // In active mode the client listens and the server connects to it, so the client has to announce
  // an address of its own.
  Client.Passive = false;
  Server.SetListing("/", "drwxr-xr-x 1 x x 0 Jan 01 2020 E\r\n");
  Server.SetFile("/f.bin", Pattern(300000));
  Login();
  Client.List();
  ASSERT_EQ(Client.DirectoryListing().size(), 1u);
  EXPECT_EQ(Client.DirectoryListing()[0].ItemType, TFtpItemType::Directory);
  std::string got;
  Client.Get("f.bin", [&](const char* p, size_t n) { got.append(p, n); });
  EXPECT_EQ(got, Pattern(300000));
  auto t = Server.Transcript();
  // PORT, LIST, PORT, RETR: each transfer announces a new data connection.
  ASSERT_EQ(t.size(), 4u);
  // Only the address part is compared, as the two port numbers after it vary from run to run.
  EXPECT_EQ(t[0].rfind("PORT 127,0,0,1,", 0), 0u) << t[0];
  EXPECT_EQ(t[1], "LIST");
  EXPECT_EQ(t[3], "RETR f.bin");
}

TEST_F(FakeServerTest, StoreSendsExactlyTheWindowAndReportsWork) {
  std::string source = Pattern(400000);
  Login();
  // The source has 399000 bytes left from here, but the window is 300000. Bytes 1000 to 300999
  // must be sent and the rest left alone.
  size_t pos = 1000;
  uint64_t begun = 0, last = 0;
  int ends = 0;
  Client.OnWorkBegin = [&](TFtpWorkMode m, uint64_t max) {
    EXPECT_EQ(m, TFtpWorkMode::Write);
    begun = max;
  };
  Client.OnWork = [&](TFtpWorkMode, uint64_t count) {
    // Counts are running totals, not the size of the latest piece, so they have to rise with every
    // event.
    EXPECT_GT(count, last);
    last = count;
  };
  Client.OnWorkEnd = [&](TFtpWorkMode) { ++ends; };
  Client.PutStreamWindow(
      "STOR /E/w.bin",
      [&](void* p, size_t n) {
        // The source may return fewer bytes than asked for; its return value says how many are
        // valid.
        n = std::min(n, source.size() - pos);
        std::memcpy(p, source.data() + pos, n);
        pos += n;
        return n;
      },
      300000);
  EXPECT_EQ(Server.File("/E/w.bin"), source.substr(1000, 300000));
  EXPECT_EQ(begun, 300000u);
  EXPECT_EQ(last, 300000u);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Server.Transcript(), (TLines{"PASV", "STOR /E/w.bin"}));

  Client.PutEmpty("/E/empty");
  EXPECT_EQ(Server.File("/E/empty"), "");

  // A source that runs dry before the count fails with the client's own error
  try {
    Client.PutStreamWindow(
        "STOR /E/short", [](void*, size_t) { return size_t{0}; }, 10);
    // A count of 0 from the source means that it has no more data, here with 10 bytes still owed.
    FAIL();
  } catch (const EZevroError& e) {
    EXPECT_STREQ(e.what(), "No data to read.");
  }
  EXPECT_EQ(Client.RetrieveCurrentDir(), "/");  // still in step with the server
}

// A final reply to a store and whether the client should take it as success.
struct TFinalCase {
  const char* Reply;
  bool Ok;
};

TEST_F(FakeServerTest, OnlyCompletionRepliesEndATransfer) {
  const TFinalCase cases[] = {{"226 Done", true},    {"250 Done", true},  {"225 Done", true},
                              {"426 Broken", false}, {"450 Busy", false}, {"550 Full", false}};
  std::string final;
  Server.Handler = [&](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    if (verb != "STOR") return false;
    s.Reply("150 Go");
    TTcpStream d = s.OpenData();
    // The client marks the end of the file by closing the data connection, so this returns once
    // the upload is complete, and only then is the final reply due.
    s.ReadAll(d);
    s.Reply(final);
    return true;
  };
  Login();
  for (const auto& c : cases) {
    final = c.Reply;
    SCOPED_TRACE(c.Reply);
    if (c.Ok) {
      EXPECT_NO_THROW(Client.PutStreamWindow(
          "STOR x",
          [](void* p, size_t) {
            *static_cast<char*>(p) = 'x';
            return size_t{1};
          },
          1));
    } else {
      EXPECT_THROW(Client.PutEmpty("x"), EFtpReplyError);
    }
    // Holds after failures as well: a refused transfer must have used up its final reply.
    EXPECT_EQ(Client.RetrieveCurrentDir(), "/");
  }
}

// Servers end a transfer with 225, 226 or 250; each one ends every kind of transfer, in both modes.
TEST_F(FakeServerTest, EachCompletionCodeEndsListingsDownloadsAndStores) {
  std::string dir = FreshTestFolder("completion-codes");
  Server.SetFile("/a.bin", "abc");
  Server.SetListing("/", "-rw-r--r-- 1 x x 3 Jan 01 2020 a.bin\r\n");
  for (const char* final : {"225 Closing data connection", "226 Transfer complete", "250 Done"}) {
    // Three codes in two modes make six sessions, each with a login of its own.
    for (bool passive : {true, false}) {
      SCOPED_TRACE(std::string(final) + (passive ? " passive" : " active"));
      Server.TransferComplete = final;
      Client.Passive = passive;
      Login();
      Client.List();
      ASSERT_EQ(Client.DirectoryListing().size(), 1u);
      std::string got;
      EXPECT_EQ(Client.Get("a.bin", [&](const char* p, size_t n) { got.append(p, n); }), 3u);
      EXPECT_EQ(got, "abc");
      // Overwriting is allowed because the file is there from the second pass on.
      EXPECT_EQ(Client.Get("a.bin", dir + "/a.bin", true), 3u);
      EXPECT_EQ(ReadFile(dir + "/a.bin"), "abc");
      Client.PutStreamWindow(
          "STOR /b.bin",
          [](void* p, size_t n) {
            std::memset(p, 'b', n);
            return n;
          },
          5);
      EXPECT_EQ(Server.File("/b.bin"), "bbbbb");
      // every final reply was taken as the transfer's own: the next command reads its own reply
      EXPECT_EQ(Client.RetrieveCurrentDir(), "/");
      // The next pass connects again through Login and may change the mode, so this session has to
      // end first.
      Client.Disconnect();
    }
  }
}

TEST_F(FakeServerTest, PreliminaryRepliesAreCheckedAndARefusalKeepsTheConnection) {
  Server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string& arg) {
    if (verb == "RETR" && arg == "p110") {
      // The transfer opens with 110 instead of the usual 150; the client must accept it and go on
      // to read the data.
      s.Reply("110 Restart marker");
      TTcpStream d = s.OpenData();
      d.SendAll("abc", 3, 1000);
      d.Close();
      s.Reply("226 Done");
      return true;
    }
    return false;
  };
  Login();
  std::string got;
  Client.Get("p110", [&](const char* p, size_t n) { got.append(p, n); });
  EXPECT_EQ(got, "abc");
  try {
    Client.Get("missing", [](const char*, size_t) {});
    FAIL();
  } catch (const EFtpReplyError& e) {
    // The refusal comes in place of the preliminary reply, so no data follows and the control
    // connection stays usable.
    EXPECT_EQ(e.Code, 550);
  }
  EXPECT_TRUE(Client.Connected());
  EXPECT_EQ(Client.RetrieveCurrentDir(), "/");
}

TEST_F(FakeServerTest, RefusedDataConnectionIsAClearError) {
  const TRefusingPort refusing;
  const int closedPort = refusing.Port();
  Server.Handler = [&](TFakeFtpSession& s, const std::string& verb, const std::string&) {
    if (verb != "PASV") return false;
    // The port is sent as two numbers, the high and the low byte: 50001 would be 195,81, since 195
    // * 256 + 81 = 50001.
    s.Reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(closedPort / 256) + "," +
            std::to_string(closedPort % 256) + ")");
    return true;
  };
  Login();
  try {
    Client.List();
    FAIL();
  } catch (const EZevroError& e) {
    EXPECT_NE(std::string(e.what()).find("Connection refused"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Server.Transcript(), (TLines{"PASV"}));  // LIST never sent without a data connection
  EXPECT_EQ(Client.RetrieveCurrentDir(), "/");
}

TEST_F(FakeServerTest, DownloadCutShortLeavesNoFile) {
  std::string dir = FreshTestFolder("cut-short");
  // Sends four bytes and then fails in one of two ways: "drop" loses the control connection as
  // well, while other names get a 426 reply.
  Server.Handler = [](TFakeFtpSession& s, const std::string& verb, const std::string& arg) {
    if (verb != "RETR") return false;
    s.Reply("150 Go");
    TTcpStream d = s.OpenData();
    d.SendAll("half", 4, 1000);
    d.Close();
    if (arg == "drop") {
      s.Drop();
    } else {
      s.Reply("426 Connection lost");
    }
    return true;
  };
  Login();
  WriteFile(dir + "/old.bin", "keep me");
  EXPECT_THROW(Client.Get("x", dir + "/old.bin", true), EFtpReplyError);
  // The old content must survive, so the download may not replace the file before the final reply
  // has reported success.
  EXPECT_EQ(ReadFile(dir + "/old.bin"), "keep me");  // the old file is not truncated
  EXPECT_THROW(Client.Get("drop", dir + "/new.bin", true), EZevroError);
  EXPECT_FALSE(fs::exists(dir + "/new.bin"));
  // Checks for temporary files too, which neither of the two failures may leave behind.
  EXPECT_EQ(OtherFiles(dir, "old.bin"), std::vector<std::string>{});
}

TEST_F(FakeServerTest, ExistingFileWithoutOverwriteFailsBeforeRetr) {
  std::string dir = FreshTestFolder("no-overwrite");
  WriteFile(dir + "/a.bin", "mine");
  Server.SetFile("/a.bin", "theirs");
  Login();
  EXPECT_THROW(Client.Get("a.bin", dir + "/a.bin", false), EZevroError);
  // The local file is checked before anything is sent, so not even a data connection was asked
  // for.
  EXPECT_TRUE(Server.Transcript().empty());
  EXPECT_EQ(Client.Get("a.bin", dir + "/a.bin", true), 6u);
  EXPECT_EQ(ReadFile(dir + "/a.bin"), "theirs");
}

TEST_F(FakeServerTest, AbortFromTheWorkCallbackEndsTheTransferSilently) {
  std::string dir = FreshTestFolder("abort");
  // 8 MiB is far more than the 100000 bytes after which the callback stops the transfer, so it is
  // cut in the middle.
  Server.SetFile("/big.bin", Pattern(8 << 20));
  Login();
  Client.RecvBufferSize = 65536;
  int ends = 0;
  Client.OnWork = [](TFtpWorkMode, uint64_t count) {
    // Abort throws EAbort out of the callback, and the client has to pass it on unchanged after
    // cleaning up.
    if (count > 100000) Abort();
  };
  Client.OnWorkEnd = [&](TFtpWorkMode) { ++ends; };
  EXPECT_THROW(Client.Get("big.bin", dir + "/big.bin", true), EAbort);
  // The end event comes once even when the transfer is cut, so a progress display can rely on it
  // to close.
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(OtherFiles(dir).empty());
  Client.OnWork = nullptr;
  // The server's 426 for the cut transfer was taken; the next command gets its own reply.
  EXPECT_TRUE(Client.Connected());
  EXPECT_EQ(Client.RetrieveCurrentDir(), "/");
}

// ---------------------------------------------------------------------------------------------------
// Against pyftpdlib

class PyFtpEnvironment : public ::testing::Environment {
 public:
  // Static, because the tests have no pointer to the environment object and reach the server
  // through the class. It is set only while the tests run.
  static TPyFtpServer* Server;
  void SetUp() override { Server = new TPyFtpServer(FreshTestFolder("pyftpd-root")); }
  void TearDown() override {
    delete Server;
    Server = nullptr;
  }
};
TPyFtpServer* PyFtpEnvironment::Server = nullptr;
// The environment has to be registered before the tests start, and a global's initialiser does
// that without a main function here. GoogleTest owns the object and deletes it.
const auto* const kPyEnv = ::testing::AddGlobalTestEnvironment(new PyFtpEnvironment);

// Runs each test twice, with the parameter choosing passive (true) or active (false) mode. All of
// them share one server, so each works in a remote folder named after itself.
class RealServerTest : public ::testing::TestWithParam<bool> {
 protected:
  TFtpClient Client;
  std::string Remote;  // this test's folder on the server, absolute
  std::string Local;   // its local twin

  void SetUp() override {
    TPyFtpServer& s = *PyFtpEnvironment::Server;
    Client.Host = "127.0.0.1";
    Client.Port = s.Port();
    Client.Username = s.User;
    Client.Password = s.Password;
    Client.Passive = GetParam();
    Client.ReadTimeoutMs = 10000;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterised test contains a slash, as in "FolderAndFileRoundTrip/Passive",
    // which would otherwise become a folder inside a folder.
    std::replace(name.begin(), name.end(), '/', '_');
    Remote = "/" + name;
    // The tests create this folder with MakeDir, which the server refuses if it already exists.
    fs::remove_all(s.Root() + Remote);
    Local = FreshTestFolder("local-" + name);
    Client.Connect(FtpConnectTimeoutMs(5));
  }
};

TEST_P(RealServerTest, FolderAndFileRoundTrip) {
  TPyFtpServer& s = *PyFtpEnvironment::Server;
  // Line ends and high bytes must arrive unchanged (a text-mode transfer would rewrite them).
  std::string bytes = "line1\r\nline2\r\n\x00\xff\r\n" + Pattern(1 << 20);
  bytes.replace(14, 1, std::string(1, '\0'));
  WriteFile(Local + "/game.bin", bytes);

  Client.MakeDir(Remote);
  Client.ChangeDir(Remote);
  EXPECT_EQ(Client.RetrieveCurrentDir(), Remote);
  Client.MakeDir("sub");
  Client.Put(Local + "/game.bin", Remote + "/game.bin");
  EXPECT_EQ(ReadFile(s.Root() + Remote + "/game.bin"), bytes);
  Client.PutEmpty("empty.txt");
  EXPECT_TRUE(fs::exists(s.Root() + Remote + "/empty.txt"));
  EXPECT_EQ(fs::file_size(s.Root() + Remote + "/empty.txt"), 0u);

  Client.List();
  std::map<std::string, std::pair<uint64_t, TFtpItemType>> seen;
  for (auto& i : Client.DirectoryListing()) seen[i.Name] = {i.Size, i.ItemType};
  EXPECT_EQ(seen["game.bin"], std::make_pair(uint64_t(bytes.size()), TFtpItemType::File));
  EXPECT_EQ(seen["empty.txt"], std::make_pair(uint64_t(0), TFtpItemType::File));
  EXPECT_EQ(seen["sub"].second, TFtpItemType::Directory);

  EXPECT_EQ(Client.Get("game.bin", Local + "/back.bin", false), bytes.size());
  EXPECT_EQ(ReadFile(Local + "/back.bin"), bytes);

  // Both names are relative to the current folder, and a rename into another folder works as a
  // move.
  Client.Rename("game.bin", "sub/moved.bin");
  EXPECT_TRUE(fs::exists(s.Root() + Remote + "/sub/moved.bin"));
  Client.ChangeDir("sub");
  Client.ChangeDirUp();
  EXPECT_EQ(Client.RetrieveCurrentDir(), Remote);
  // "sub" still holds moved.bin, so it can be removed only after the Delete below.
  EXPECT_THROW(Client.RemoveDir("sub"), EFtpReplyError);  // not empty: the server's refusal
  Client.Delete("sub/moved.bin");
  Client.RemoveDir("sub");
  EXPECT_FALSE(fs::exists(s.Root() + Remote + "/sub"));
  EXPECT_THROW(Client.ChangeDir("/no/such/folder"), EFtpReplyError);
  // Refusals by the server do not end the session.
  EXPECT_TRUE(Client.Connected());
}

TEST_P(RealServerTest, PutStreamWindowOfAFileAndWorkEvents) {
  TPyFtpServer& s = *PyFtpEnvironment::Server;
  std::string image = Pattern(3 * 131072 + 77);
  WriteFile(Local + "/image.iso", image);
  Client.MakeDir(Remote);
  std::ifstream in(Local + "/image.iso", std::ios::binary);
  in.seekg(5000);
  std::vector<uint64_t> counts;
  Client.OnWork = [&](TFtpWorkMode, uint64_t c) { counts.push_back(c); };
  // 262154 bytes from offset 5000 end at 267154, well before the image's end at 393293, so the
  // transfer must stop by its count and not by the end of the file.
  uint64_t count = 2 * 131072 + 10;
  Client.PutStreamWindow(
      "STOR " + Remote + "/part.bin",
      [&](void* p, size_t n) {
        in.read(static_cast<char*>(p), static_cast<std::streamsize>(n));
        // gcount tells how much was really read, which can be less than n near the end of the
        // file.
        return static_cast<size_t>(in.gcount());
      },
      count);
  EXPECT_EQ(ReadFile(s.Root() + Remote + "/part.bin"), image.substr(5000, count));
  // Pieces are 131072 bytes long: two full ones and a last one of 10 make 262154.
  EXPECT_EQ(counts, (std::vector<uint64_t>{131072, 262144, 262154}));  // one event per piece
  counts.clear();
  Client.ChangeDir(Remote);
  Client.List();  // listings report through the same events
  EXPECT_FALSE(counts.empty());
}

TEST(RealServer, WrongPasswordIsRefused) {
  TFtpClient other;
  other.Host = "127.0.0.1";
  other.Port = PyFtpEnvironment::Server->Port();
  other.Username = PyFtpEnvironment::Server->User;
  other.Password = "wrong";
  EXPECT_THROW(other.Connect(), EFtpReplyError);
  EXPECT_FALSE(other.Connected());
}

// The first python3 on the PATH may be another interpreter (a pyenv or virtual environment without
// pyftpdlib); the server is started with the one the build found.
TEST(RealServer, StartsWhateverPythonComesFirstOnThePath) {
  const std::string bin = FreshTestFolder("other-python");
  WriteFile(bin + "/python3", "#!/bin/sh\nexit 1\n");
  fs::permissions(bin + "/python3", fs::perms::owner_all);
  const char* was = std::getenv("PATH");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
  // the variable.
  const std::string saved = was ? was : "";
  ::setenv("PATH", (bin + ":" + saved).c_str(), 1);
  std::string error;
  try {
    TPyFtpServer server(FreshTestFolder("other-python-root"));
    TFtpClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    client.Username = server.User;
    client.Password = server.Password;
    client.Connect(FtpConnectTimeoutMs(5));
  } catch (const std::exception& e) {
    // The error is kept and checked only after the PATH is back, so a failure here does not
    // disturb later tests.
    error = e.what();
  }
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(error, "");
}

// The mode's name becomes part of the test's name, and through SetUp also of its folders, which
// keeps the two runs apart.
INSTANTIATE_TEST_SUITE_P(Modes, RealServerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

}  // namespace
