// The batch upload window running whole queues: against pyftpdlib file by file (passive and active)
// and against the console stand-in in bulk, with a folder job, an empty folder and an image job; the
// abort question; a refused login; servers that stop answering or drop the connection.
#include "support/ConsoleStandIn.h"
#include "support/FakeFtpServer.h"
#include "support/FtpSettingsScope.h"
#include "support/PyFtpServer.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBox.h"
#include "support/ShippedLanguages.h"
#include "support/TempDir.h"
#include "support/XbeFixture.h"

#include "app/progress/fFTPProgress.h"
#include "core/XDFSMakerUnit.h"
#include "core/uConfig.h"
#include "transfer/uFTP.h"

#include <sys/stat.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {

// Bytes that differ from file to file and from offset to offset.
std::string Pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = 2654435761u * (seed + 1);
  for (char& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = char(x);
  }
  return s;
}

// Every file below root with its bytes, folders with a final "/", by path relative to root; links and
// anything but files and folders are named with "@" and not read.
std::map<std::string, std::string> TreeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = e.path().lexically_relative(root).generic_string();
    if (e.is_symlink() || !(e.is_directory() || e.is_regular_file()))
      tree[rel + "@"] = "";
    else if (e.is_directory())
      tree[rel + "/"] = "";
    else
      tree[rel] = ReadWholeFile(e.path().string());
  }
  return tree;
}

// The sources of a queue: a game folder (with a link to a folder and a pipe that are not sent), an
// empty folder, and an image built from a folder whose executable is titled "Halo 2".
struct TSources {
  TTempDir Dir{"uploadwin"};
  std::string Game = Dir / "Game", Empty = Dir / "Empty", ImageSource = Dir / "ImageSrc",
              Image = Dir / "halo.iso";

  TSources() {
    Dir.Write("Game/default.xbe", Pattern(70000, 1));
    Dir.Write("Game/zero.dat", "");
    Dir.Write("Game/one.bin", "x");
    Dir.Write("Game/media/intro.bik", Pattern(131072 * 2 + 5, 2));
    Dir.Write("Game/media/sound/a.wav", Pattern(2048, 3));
    fs::create_directories(Game + "/saves");
    fs::create_directory_symlink(Game + "/media", Game + "/loop");
    ::mkfifo((Game + "/pipe").c_str(), 0600);
    fs::create_directories(Empty);
    Dir.Write("ImageSrc/default.xbe", MakeTestXbe({u"Halo 2"}));
    Dir.Write("ImageSrc/data.bin", Pattern((4 << 20) + 7, 4));  // long enough to be seen under way
    Dir.Write("ImageSrc/media/music.wma", Pattern(5000, 5));
    TXBOX_FILESYSTEM builder;
    builder.SetSource(ImageSource);
    builder.SetImageFile(Image);
    if (!builder.CreateImage(Image, ImageSource, false).IsFinished()) qFatal("image not built");
  }

  // What the game folder job sends: everything but the link and the pipe.
  std::map<std::string, std::string> GameTree() const {
    auto tree = TreeOf(Game);
    if (!tree.erase("loop@") || !tree.erase("pipe@")) qFatal("the link and the pipe are missing");
    return tree;
  }
};

// A queue that records every status its jobs report.
struct TQueue {
  TFTPFileListHolder Holder;
  std::vector<std::pair<std::string, std::string>> Statuses;
  TQueue() {
    Holder.OnJobAdded = [this](TFTPFileList* job) {
      job->OnStatus = [this](const std::string& path, const std::string&, const std::string& status) {
        Statuses.emplace_back(fs::path(path).filename().string(), status);
      };
    };
  }
  // The game folder and the empty folder to "/E/games/", the image to "/E/games/Halo 2/".
  void AddAll(const TSources& src) {
    Holder.AddJob(src.Game, "/E/games/");
    Holder.AddJob(src.Empty, "/E/games/");
    Holder.AddImageJob(src.Image, "/E/games/Halo 2/");
  }
  std::vector<std::string> Of(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& [n, s] : Statuses)
      if (n == name) out.push_back(s);
    return out;
  }
};

// The window with a hook on every repaint of the work's values.
class TWatchedProgress : public TfFTPProgress {
 public:
  std::function<void(TWatchedProgress&)> OnRender;
  int Renders = 0;
  QPushButton* Abort() { return findChild<QPushButton*>(QStringLiteral("btnAbort")); }
  QString Label(const char* name) { return findChild<QLabel*>(QString::fromLatin1(name))->text(); }
  int Bar(const char* name) { return findChild<QProgressBar*>(QString::fromLatin1(name))->value(); }

 protected:
  void Render() override {
    ++Renders;
    if (OnRender) OnRender(*this);
  }
};

std::vector<std::string> Seq(std::initializer_list<const char*> s) {
  return std::vector<std::string>(s.begin(), s.end());
}

const std::vector<std::string> kSent = Seq({"Waiting", "Active", "Finished"});

}  // namespace

class TfFTPProgressTest : public QObject {
  Q_OBJECT

  // The whole queue to a server: result 1, every byte in place, the statuses and final values. The
  // console answers nothing after a bulk stream, so its stand-in may still be writing the last file
  // when the run ends: with `console` given, its three jobs are waited for before the tree is read.
  void RunWholeQueue(int port, const std::string& user, const std::string& password, bool passive, bool boost,
                     const fs::path& received, const QString& shot, TConsoleStandIn* console = nullptr) {
    TScriptedMessageBox boxes;
    TSources src;
    TFtpSettingsScope settings(port, user, password);
    Config.FTP.PassiveMode = passive;
    Config.FTP.AllowBoostMode = boost;
    TQueue queue;
    queue.AddAll(src);
    TWatchedProgress w;
    bool shotTaken = false;
    w.OnRender = [&](TWatchedProgress& self) {
      // the running window, once a file of the image job is under way
      if (shotTaken || !self.Label("lTransferringtoShow").startsWith(QStringLiteral("/E/games/Halo 2/")))
        return;
      shotTaken = true;
      SaveScreenshot(self, shot);
    };
    QCOMPARE(w.Execute(queue.Holder), 1);
    if (console) QVERIFY(console->WaitJobs(3));
    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(w.BoostMode(), boost && port != 0 && received.filename() == "console");
    QCOMPARE(TreeOf(received / "E/games/Game"), src.GameTree());
    QCOMPARE(TreeOf(received / "E/games/Halo 2"), TreeOf(src.ImageSource));
    QVERIFY(fs::is_directory(received / "E/games/Empty"));
    QVERIFY(fs::is_empty(received / "E/games/Empty"));
    QCOMPARE(queue.Of("Game"), kSent);
    QCOMPARE(queue.Of("Empty"), kSent);
    QCOMPARE(queue.Of("halo.iso"), kSent);
    const int files = queue.Holder.FileCount;
    QCOMPARE(files, 5 + 3);
    QCOMPARE(w.Label("lTotalFilesShow"), QString::number(files));
    QCOMPARE(w.Label("lFilesLeftShow"), QStringLiteral("0"));
    QCOMPARE(w.Label("lTotalISOFoldersShow"), QStringLiteral("3"));
    QCOMPARE(w.Label("lTotalISOFoldersLeftShow"), QStringLiteral("3"));
    QCOMPARE(w.Label("lGameFilesLeftShow"), QStringLiteral("0"));
    QCOMPARE(w.Label("lTotalGameFilesShow"), QStringLiteral("3"));
    QCOMPARE(w.Label("lTotalSizeShow"), QStringLiteral("4.33 Mb"));  // 4537605 bytes
    QCOMPARE(w.Label("lTotalSizeLeftShow"), w.Label("lTotalSizeShow"));
    QCOMPARE(w.Label("lTotalGameSizeLeftShow"), w.Label("lTotalGameSizeShow"));
    QCOMPARE(w.Bar("prgTotal"), 100);
    QCOMPARE(w.Bar("prgGame"), 100);
    QCOMPARE(w.Bar("prgFile"), 100);
    QVERIFY(shotTaken);
    QVERIFY(!w.IdFTP1.Connected());
  }

 private slots:
  void initTestCase() { TProgressWindow::DefaultStartDelayMs = 0; }

  void sendsTheQueueFileByFile_data() {
    QTest::addColumn<bool>("passive");
    QTest::newRow("passive") << true;
    QTest::newRow("active") << false;
  }
  void sendsTheQueueFileByFile() {
    QFETCH(bool, passive);
    TTempDir root("pyftp");
    fs::create_directories(root / "E/games");
    TPyFtpServer server(root.Path());
    // pyftpdlib refuses the bulk upload's probe: with the setting on, the run goes file by file
    RunWholeQueue(
        server.Port(), server.User, server.Password, passive, /*boost=*/passive, root.Path(),
        passive ? QStringLiteral("ftp-upload-window-standard") : QStringLiteral("ftp-upload-window-active"));
  }

  void sendsTheQueueInBulk() {
    TTempDir dir("standin");
    const fs::path root = fs::path(dir.Path()) / "console";
    TConsoleStandIn console(root.string());
    RunWholeQueue(console.Port(), "xbox", "xbox", true, true, root, QStringLiteral("ftp-upload-window-boost"),
                  &console);
    for (const auto& job : console.Jobs()) {
      QCOMPARE(job.Error, std::string());
      QCOMPARE(job.Received, job.Announced);
      QCOMPARE(job.PeerPort, job.DataPort + 10);
    }
  }

  void abortIsAskedAndStopsTheRunAtItsPlace() {
    // No: the run goes on. Yes during a transfer: that job is "Aborted", the later ones never start.
    // Yes at the end of a transfer: the same, silently. Yes during a bulk stream: the stream runs to
    // its end, the job stays "Finished" and the run stops before the next one.
    enum TWhen { kNo, kDuringTransfer, kAtTransferEnd, kDuringBulk };
    for (TWhen when : {kNo, kDuringTransfer, kAtTransferEnd, kDuringBulk}) {
      TScriptedMessageBox boxes;
      TSources src;
      TTempDir root("server");
      fs::create_directories(root / "E/games");
      std::unique_ptr<TPyFtpServer> py;
      std::unique_ptr<TConsoleStandIn> console;
      int port = 0;
      if (when == kDuringBulk) {
        console = std::make_unique<TConsoleStandIn>(root.Path());
        port = console->Port();
      } else {
        py = std::make_unique<TPyFtpServer>(root.Path());
        port = py->Port();
      }
      TFtpSettingsScope settings(port, py ? py->User : "xbox", py ? py->Password : "xbox");
      Config.FTP.AllowBoostMode = when == kDuringBulk;
      TQueue queue;
      queue.AddAll(src);
      TWatchedProgress w;
      bool clicked = false;
      auto press = [&](int answer) {
        if (clicked) return;
        clicked = true;
        boxes.Answer(answer);
        w.Abort()->click();
      };
      if (when == kAtTransferEnd) {
        auto inner = w.IdFTP1.OnWorkEnd;
        w.IdFTP1.OnWorkEnd = [&, inner](TFtpWorkMode mode) {
          if (mode == TFtpWorkMode::Write) press(idYes);
          inner(mode);
        };
      } else {
        w.OnRender = [&](TWatchedProgress&) { press(when == kNo ? idNo : idYes); };
      }
      const int result = w.Execute(queue.Holder);
      QVERIFY(clicked);
      QCOMPARE(int(boxes.Boxes().size()), 1);  // the question, and no error after it
      QCOMPARE(boxes.Last().text, std::string("Do you want to abort?"));
      if (when == kNo) {
        QCOMPARE(result, 1);
        QCOMPARE(queue.Of("halo.iso"), kSent);
        continue;
      }
      QCOMPARE(result, 3);
      QCOMPARE(queue.Of("Empty"), Seq({"Waiting"}));
      QCOMPARE(queue.Of("halo.iso"), Seq({"Waiting"}));
      if (when == kDuringBulk) {
        QCOMPARE(queue.Of("Game"), kSent);
        QVERIFY(console->WaitJobs(1));
        QCOMPARE(TreeOf(root / "E/games/Game"), src.GameTree());
      } else {
        QCOMPARE(queue.Of("Game").back(), std::string("Aborted"));
        QVERIFY(TreeOf(root / "E/games/Game") != src.GameTree());
      }
      QVERIFY(!w.IdFTP1.Connected());
    }
  }

  void aRefusedLoginOrASilentServerEndsTheRunUnstarted() {
    TSources src;
    TTempDir root("pyftp");
    fs::create_directories(root / "E/games");
    TPyFtpServer py(root.Path());
    TFakeFtpServer refusing;  // answers at once where pyftpdlib waits before it refuses
    refusing.User = py.User;
    TFakeFtpServer silent;
    silent.SilentGreeting = true;
    struct {
      int port;
      const char* password;
      int timeout;
      bool boost;
      const char* shown;
    } cases[] = {{py.Port(), "wrong", 10, false, "Authentication failed"},
                 // with the bulk upload allowed the probe's login is the one refused
                 {refusing.Port(), "wrong", 10, true, "Login incorrect."},
                 // the time-out rule: one second, whatever the server does
                 {silent.Port(), "xbox", 1, false, ""}};
    for (const auto& c : cases) {
      TScriptedMessageBox boxes;
      TFtpSettingsScope settings(c.port, py.User, c.password);
      Config.FTP.Timeout = c.timeout;
      Config.FTP.AllowBoostMode = c.boost;
      TQueue queue;
      queue.Holder.AddJob(src.Game, "/E/games/");
      TfFTPProgress w;
      const auto start = std::chrono::steady_clock::now();
      QCOMPARE(w.Execute(queue.Holder), 2);
      QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(8));
      QCOMPARE(int(boxes.Boxes().size()), 1);
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      QVERIFY2(boxes.Last().text.find(c.shown) != std::string::npos, boxes.Last().text.c_str());
      QCOMPARE(queue.Of("Game"), Seq({"Waiting"}));
      QVERIFY(fs::is_empty(root / "E/games"));
    }
  }

  void aFailingJobEndsTheRunAndTouchesNothingLocal() {
    // a server that stops answering, one that drops the connection in the middle of a job, and a
    // second job whose console folder fails its check
    enum TFault { kSilentList, kDropAtSecondStore, kBadTarget };
    for (TFault fault : {kSilentList, kDropAtSecondStore, kBadTarget}) {
      TScriptedMessageBox boxes;
      TSources src;
      const auto before = TreeOf(src.Dir.Path());
      TFakeFtpServer server;
      int stores = 0;
      server.Handler = [&](TFakeFtpSession& s, const std::string& verb, const std::string&) {
        if (fault == kSilentList && verb == "LIST") return true;  // never answered
        if (fault == kDropAtSecondStore && verb == "STOR" && ++stores == 2) {
          s.Drop();
          return true;
        }
        return false;
      };
      TFtpSettingsScope settings(server.Port(), server.User, server.Password);
      TQueue queue;
      if (fault == kBadTarget) queue.Holder.AddJob(src.Empty, "/E/games/");
      queue.Holder.AddJob(src.Game, fault == kBadTarget ? "/E/apps" : "/E/games/");
      queue.Holder.AddImageJob(src.Image, "/E/games/Halo 2/");
      TfFTPProgress w;
      w.IdFTP1.ReadTimeoutMs = 1000;
      QCOMPARE(w.Execute(queue.Holder), 2);
      // a job whose console folder fails its check never becomes "Active"
      QCOMPARE(queue.Of("Game"),
               fault == kBadTarget ? Seq({"Waiting", "Error!"}) : Seq({"Waiting", "Active", "Error!"}));
      QCOMPARE(queue.Of("halo.iso"), Seq({"Waiting"}));
      if (fault == kBadTarget) QCOMPARE(queue.Of("Empty"), kSent);
      QCOMPARE(int(boxes.Boxes().size()), 1);
      const std::string& shown = boxes.Last().text;
      const char* expected = fault == kSilentList          ? "\"/E/games/Game\" "
                             : fault == kDropAtSecondStore ? "\"/E/games/Game/"
                                                           : "Failed to Retrieve XBox TargetDir";
      QVERIFY2(shown.rfind(expected, 0) == 0, shown.c_str());
      QCOMPARE(TreeOf(src.Dir.Path()), before);
      QVERIFY(!w.IdFTP1.Connected());
    }
  }

  void aFileOfMoreThanTwoGiBInsideAnImageGoesWhole() {
    // the image is sparse: its file is zeros but for marks at both ends
    TScriptedMessageBox boxes;
    TTempDir dir("bigimage", SparseScratchRoot());
    const uint64_t size = (uint64_t(1) << 31) + 5, start = 40 * 2048;
    const std::string image = dir / "big.iso";
    {
      std::ofstream out(image, std::ios::binary);
      out.seekp(std::streamoff(start));
      out << "HEAD";
      out.seekp(std::streamoff(start + size - 4));
      out << "TAIL";
    }
    auto job = std::make_unique<TFTPFileList>();
    job->SetKind(1);
    job->Path = image;
    job->SetBoxDir("/E/games/Big/");
    TDirEntry e;
    e.SetName("big.bin");
    e.FileSize = uint32_t(size);
    e.StartSector = 40;
    job->AddEntry(e);
    TFakeFtpServer server;
    uint64_t received = 0;
    std::string head, tail;
    server.Handler = [&](TFakeFtpSession& s, const std::string& verb, const std::string& arg) {
      if (verb != "STOR") return false;
      s.Reply("150 Opening data connection");
      TTcpStream data = s.OpenData();
      std::vector<char> buf(1 << 20);
      for (size_t n; (n = data.Receive(buf.data(), buf.size(), 10000)) > 0; received += n) {
        if (received == 0) head.assign(buf.data(), std::min<size_t>(n, 4));
        tail = (tail + std::string(buf.data() + (n > 4 ? n - 4 : 0), std::min<size_t>(n, 4)));
        tail = tail.substr(tail.size() > 4 ? tail.size() - 4 : 0);
      }
      s.Reply(arg == "/E/games/Big/big.bin" ? "226 Transfer complete" : "550 Wrong name");
      return true;
    };
    TFtpSettingsScope settings(server.Port(), server.User, server.Password);
    TQueue queue;
    queue.Holder.Add(std::move(job));
    TWatchedProgress w;
    QCOMPARE(w.Execute(queue.Holder), 1);
    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(received, size);
    QCOMPARE(head, std::string("HEAD"));
    QCOMPARE(tail, std::string("TAIL"));
    QCOMPARE(queue.Of("big.iso"), kSent);
    QCOMPARE(w.Label("lTotalFileSizeShow"), QStringLiteral("2097152.00 Kb"));
    QCOMPARE(w.Label("lTransferedShow"), QStringLiteral("2097152.00 Kb"));
    QCOMPARE(w.Bar("prgFile"), 100);
    QCOMPARE(w.Bar("prgTotal"), 100);
  }

  // The labels take the language's texts by their keys; the colons belong to the texts.
  void labelsSpeakTheLoadedLanguage() {
    TTempDir dir("ftp-window-texts");
    std::filesystem::copy_file(QT_TESTCASE_SOURCEDIR "/../../data/Lang.zlf", dir / "Lang.zlf");
    LoadLanguage(AppPaths::ForTest(dir.Path()), "Deutsch");
    TfFTPProgress w;
    Lang.SetEnglish();
    const struct {
      const char* label;
      const char* shown;
    } cases[] = {{"lTransferringto", "Übertragen nach:"}, {"lTransfered", "Übertragen:"},
                 {"lTransferSpeed", "Geschwindigkeit:"},  {"lTotalFiles", "Dateien gesamt:"},
                 {"lFilesLeft", "Dateien übrig:"},        {"lTotalGameFiles", "Dateien gesamt:"},
                 {"lGameFilesLeft", "Dateien übrig:"},    {"lTotalSizeLeft", "Übertragen:"},
                 {"lTotalGameSizeLeft", "Übertragen:"},   {"lTotalISOFoldersLeft", "Übertragen:"}};
    for (const auto& c : cases)
      QCOMPARE(w.findChild<QLabel*>(QLatin1String(c.label))->text(), QString::fromUtf8(c.shown));
  }

  void captionsFitInEveryLanguage() {
    const QStringList problems = CutOffCaptionsInEveryLanguage(
        QT_TESTCASE_SOURCEDIR "/../..", [] { return std::make_unique<TfFTPProgress>(); },
        QStringLiteral("ftp-upload-window-deutsch"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
  }
};

ZT_QTEST(TfFTPProgressTest)

#include "fFTPProgress_test.moc"
