// The explorer's transfer window against pyftpdlib: its texts, a folder tree down and up with the
// bars and totals it ends on, and an abort in the middle of a file that keeps the old local file.
#include "support/FtpTestFiles.h"
#include "support/PyFtpServer.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/progress/fFTPExpProgress.h"
#include "core/uLanguage.h"
#include "platform/FtpClient.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Started by the first call and shared by the tests after it, so each test works in a folder of
// its own below the server's root.
TPyFtpServer& Server() {
  static TPyFtpServer server(FreshTestFolder("explorer-window-root"));
  return server;
}

// The window with a hook on every pump of its work.
class THookedWindow : public TfFTPExpProgress {
 public:
  using TfFTPExpProgress::TfFTPExpProgress;
  std::function<void(THookedWindow&)> OnPump;
  // The base class goes first, so the hook reads labels and bars that this pump has already
  // brought up to date.
  void Pump(bool force) override {
    TfFTPExpProgress::Pump(force);
    if (OnPump) OnPump(*this);
  }
  QString Text(const char* name) const { return findChild<QLabel*>(QLatin1String(name))->text(); }
  int Bar(const char* name) const { return findChild<QProgressBar*>(QLatin1String(name))->value(); }
};

// A client logged in to the shared server and standing in an emptied folder of its own, as the
// explorer would hand it to the window.
struct TConsole {
  TFtpClient Client;
  explicit TConsole(const std::string& folder) {
    Client.Host = "127.0.0.1";
    Client.Port = Server().Port();
    Client.Username = Server().User;
    Client.Password = Server().Password;
    Client.Passive = true;
    Client.RecvBufferSize = 131072;
    Client.SendBufferSize = 65536;
    Client.ReadTimeoutMs = 10000;
    // The folder is emptied and made on disk before the client connects, because ChangeDir needs
    // it to exist. remove_all accepts a folder that is not there.
    fs::remove_all(fs::path(Server().Root()) / folder);
    fs::create_directories(fs::path(Server().Root()) / folder);
    Client.Connect(5000);
    Client.ChangeDir("/" + folder);
  }
  // Relative to the server's root, not to the console's folder, so callers repeat the folder's
  // name, as in "tree/Game/default.xbe".
  fs::path Path(const std::string& rel) const { return fs::path(Server().Root()) / rel; }
};

}  // namespace

class TfFTPExpProgressTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    TProgressWindow::DefaultStartDelayMs = 0;
    // The tests compare English captions, so the language is set before a window is built.
    Lang.SetEnglish();
  }

  void startsWithItsTexts() {
    TConsole console("texts");
    TfFTPExpProgress w(console.Client);
    QCOMPARE(w.windowTitle(), QStringLiteral("FPT Progress"));
    QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("gbCurrentFile"))->title(),
             QStringLiteral("Current File progress"));
    QCOMPARE(w.findChild<QGroupBox*>(QStringLiteral("gbTotalFTPProgress"))->title(),
             QStringLiteral("Total FTP Progress:"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lFileTransfered"))->text(), QStringLiteral("Transfered:"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lFileSizeShow"))->text(), QStringLiteral("0.00 kb"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lTotalFilesShow"))->text(), QStringLiteral("0"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lRemainingShow"))->text(), QStringLiteral("00:00:00"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lTransferSpeedShow"))->text(), QStringLiteral("00.0 kb"));
    QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("btnAbort"))->text(), QStringLiteral("Abort"));
    QVERIFY(w.width() >= 484 && w.height() >= 277);
  }

  void aFolderTreeDownAndUp() {
    TConsole console("tree");
    WriteFile(console.Path("tree/Game/default.xbe"), std::string(3 << 20, 'x'));
    WriteFile(console.Path("tree/Game/media/intro.bik"), std::string(5000, 'm'));
    // Adds no bytes but counts as a file: the total below is 3 files.
    WriteFile(console.Path("tree/Game/empty.bin"), "");
    TTempDir local("explorer-window");
    {
      TScriptedMessageBox boxes;
      THookedWindow w(console.Client);
      bool shot = false;
      w.OnPump = [&](THookedWindow& win) {
        // Waits for the first pump at which the file's bar has left 0, so the picture shows a
        // transfer under way, and takes it once.
        if (shot || win.Bar("pbFile") == 0) return;
        shot = true;
        SaveScreenshot(win, QStringLiteral("ftp-explorer-progress"));
      };
      // The 0 asks for a download and the 1 further down for an upload; the last argument is true
      // for a folder and false for a single file. "Game" is relative to the client's current
      // folder.
      QCOMPARE(w.Execute("Game", local.Path(), 0, true), 1);
      QVERIFY(shot);
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"Finished"});
      QCOMPARE(w.Text("lTotalFilesShow"), QStringLiteral("3"));
      QCOMPARE(w.Text("lFilesLeftShow"), QStringLiteral("0"));
      // 3145728 + 5000 + 0 = 3150728 bytes, which is 3.005 times 1048576 and shows as 3.00.
      QCOMPARE(w.Text("lftpTotSizeShow"), QStringLiteral("3.00 MB"));
      // The label keeps the last file's name, so the file in the subfolder came after those lying
      // directly in Game.
      QCOMPARE(w.Text("lFileNameShow"), QStringLiteral("/tree/Game/media/intro.bik"));
      QCOMPARE(w.Bar("pbTotal"), 100);
      QCOMPARE(w.Bar("pbFile"), 100);
      // The client outlives the window, so a handler left on it could call into a window that is
      // gone.
      QVERIFY(!console.Client.OnWork);
      // the client stays connected, where the transfer left it
      QVERIFY(console.Client.Connected());
      QCOMPARE(console.Client.RetrieveCurrentDir(), std::string("/tree"));
    }
    QCOMPARE(ReadFile(local / "Game/default.xbe"), std::string(3 << 20, 'x'));
    QCOMPARE(ReadFile(local / "Game/media/intro.bik"), std::string(5000, 'm'));
    QVERIFY(fs::exists(local / "Game/empty.bin"));

    // The new name makes the upload create a folder of its own on the server, so what is read back
    // there cannot be the files that were downloaded.
    fs::rename(local / "Game", local / "Back");
    TScriptedMessageBox boxes;
    THookedWindow up(console.Client);
    QCOMPARE(up.Execute(local / "Back", "/tree", 1, true), 1);
    QCOMPARE(ReadFile(console.Path("tree/Back/default.xbe")), std::string(3 << 20, 'x'));
    QCOMPARE(ReadFile(console.Path("tree/Back/media/intro.bik")), std::string(5000, 'm'));
    QCOMPARE(up.Text("lTotalFilesShow"), QStringLiteral("3"));
  }

  void abortInAFileKeepsTheOldLocalFile() {
    TConsole console("abort");
    // 16777216 bytes, large enough for the abort to fall well before the end of the file.
    WriteFile(console.Path("abort/big.bin"), std::string(16 << 20, 'n'));
    console.Client.List();  // the explorer's last listing gives the size
    TTempDir local("explorer-abort");
    WriteFile(local / "big.bin", "the user's old file");
    TScriptedMessageBox boxes({idYes, idYes});  // overwrite, then abort
    THookedWindow w(console.Client);
    // Abort as soon as the file is under way
    w.OnPump = [](THookedWindow& win) {
      // The name is empty until the file begins, which leaves the first scripted answer to the
      // overwrite question. AbortRequested stops later pumps from asking again once Yes was given.
      if (!win.Text("lFileNameShow").isEmpty() && !win.AbortRequested()) win.AskAbort();
    };
    QCOMPARE(w.Execute("big.bin", local.Path(), 0, false), 3);
    // The slash binds tighter than the plus signs, so the path is joined first and then set
    // between the quotes.
    QCOMPARE(boxes.Texts(),
             (std::vector<std::string>{"\"" + local / "big.bin" + "\"\rallready exists overwrite ?",
                                       "Do you want to abort?", "Aborted"}));
    // Having agreed to overwrite does not cost the user the old file: it must still be whole when
    // the download is cut short.
    QCOMPARE(ReadFile(local / "big.bin"), std::string("the user's old file"));
    // One entry in the folder means that no partial download was left beside the old file.
    QCOMPARE(int(std::distance(fs::directory_iterator(local.Path()), fs::directory_iterator())), 1);
    // The handler has to come off the client on the abort path too, not just after a finished run.
    QVERIFY(!console.Client.OnWork);
  }
};

ZT_QTEST(TfFTPExpProgressTest)

#include "fFTPExpProgress_test.moc"
