// The console folder browser over its own connection: walking the console stand-in's folders, the
// path it hands back, Ok only once a listing filled the path, and a hostile listing shown as it is.
#include "support/ConsoleStandIn.h"
#include "support/FakeFtpServer.h"
#include "support/FtpSettingsScope.h"
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBox.h"
#include "support/ShippedLanguages.h"
#include "support/TempDir.h"

#include "app/dialogs/fXBoxFolderSelect.h"
#include "app/widgets/ListView.h"
#include "core/uConfig.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

// A console stand-in with two drives and a few game folders, the settings pointed at it.
struct TConsole {
  // The order matters: MakeTree fills Root before the server is started on it, and Settings needs
  // the server's port.
  TTempDir Root{"console"};
  TConsoleStandIn Server{MakeTree(Root)};
  TFtpSettingsScope Settings;
  explicit TConsole(const std::string& defaultDir) : Settings(Server.Port(), "xbox", "xbox") {
    // Written after the settings scope is set up, and before a test opens the window that reads
    // it.
    Config.FTP.DefaultXboxDir = defaultDir;
  }
  // Static because it runs while the members are still being built. It returns the folder's path
  // so that it can stand directly in the server's initializer.
  static std::string MakeTree(const TTempDir& root) {
    namespace fs = std::filesystem;
    fs::create_directories(root / "E/games/Halo");
    fs::create_directories(root / "E/games/demo");
    fs::create_directories(root / "E/apps");
    fs::create_directories(root / "F");
    // Both sizes lie one byte below a full kilobyte: 2047 must show as 1 kb and 1023 as 0 kb,
    // which proves that sizes are rounded down.
    root.Write("E/games/demo/default.xbe", std::string(2047, 'x'));
    root.Write("E/games/readme.txt", std::string(1023, 'r'));
    return root.Path();
  }
};

// Gives each row as "caption|size" in the order shown, so one comparison covers names, sizes and
// sorting.
QStringList Rows(TListView* lv) {
  QStringList rows;
  for (int i = 0; i < lv->Count(); ++i)
    rows << lv->Row(i)->text(0) + QStringLiteral("|") + lv->Row(i)->text(1);
  return rows;
}

// Callers must be ready for a null row when no caption matches.
QTreeWidgetItem* RowNamed(TListView* lv, const QString& caption) {
  return lv->FindCaption(caption);
}

// Selects the row and then emits the signal itself, so no mouse position is needed. The tests read
// the new path straight after this returns. A missing row fails the test but ends just this
// helper.
void DoubleClick(TfXBoxFolderSelect& d, TListView* lv, const QString& caption) {
  QTreeWidgetItem* row = RowNamed(lv, caption);
  QVERIFY2(row, qPrintable(caption));
  lv->SelectRow(row, true);
  emit lv->itemDoubleClicked(row, 0);
}

}  // namespace

class TfXBoxFolderSelectTest : public QObject {
  Q_OBJECT
 private slots:
  // Walks down, up and down again, then compares the commands the server received and takes the
  // path through Ok.
  void walksTheConsolesFolders() {
    TScriptedMessageBox boxes;
    TConsole console("/E/games/");
    TfXBoxFolderSelect d;
    d.Open();
    auto* lv = d.findChild<TListView*>(QStringLiteral("lvXboxFolder"));
    auto* path = d.findChild<QLineEdit*>(QStringLiteral("eXboxFolder"));
    auto* ok = d.findChild<QPushButton*>(QStringLiteral("btnOk"));
    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(d.windowTitle(), QStringLiteral("Selection"));
    QCOMPARE(lv->ColumnCaption(0), QStringLiteral("Filename"));
    QCOMPARE(lv->ColumnCaption(1), QStringLiteral("Size"));
    // the login folder is listed first, then the default folder as it is written
    QCOMPARE(path->text(), QStringLiteral("/E/games"));
    // Sorted without regard to case: by plain character codes "Halo" would come before "demo".
    QCOMPARE(Rows(lv), (QStringList{"demo|0 kb", "Halo|0 kb", "readme.txt|0 kb"}));
    QVERIFY(ok->isEnabled());
    d.show();
    SaveScreenshot(d, QStringLiteral("ftp-console-folder-browser"));

    DoubleClick(d, lv, QStringLiteral("demo"));
    QCOMPARE(path->text(), QStringLiteral("/E/games/demo"));
    QCOMPARE(Rows(lv), (QStringList{"default.xbe|1 kb"}));
    // a file row only lists again
    DoubleClick(d, lv, QStringLiteral("default.xbe"));
    QCOMPARE(path->text(), QStringLiteral("/E/games/demo"));
    d.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
    // Two steps up, from /E/games/demo over /E/games to /E.
    d.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
    QCOMPARE(path->text(), QStringLiteral("/E"));
    QCOMPARE(Rows(lv), (QStringList{"apps|0 kb", "games|0 kb"}));
    DoubleClick(d, lv, QStringLiteral("apps"));

    std::vector<std::string> commands;
    for (const std::string& l : console.Server.Lines())
      if (l.rfind("CWD", 0) == 0 || l.rfind("CDUP", 0) == 0) commands.push_back(l);
    // The configured folder is sent with its final slash, while entering a row sends the bare
    // name. The double click on default.xbe left no command here.
    QCOMPARE(commands, (std::vector<std::string>{"CWD /E/games/", "CWD demo", "CDUP", "CDUP", "CWD apps"}));

    d.hide();
    // Set up before the call below, which blocks until the window is closed.
    WhenModal<TfXBoxFolderSelect>(
        [](TfXBoxFolderSelect& w) { w.findChild<QPushButton*>(QStringLiteral("btnOk"))->click(); });
    std::string chosen;
    // The same window is used again, and it hands back the folder reached above, not the default
    // one.
    QCOMPARE(d.fSelectXBoxDirectory(chosen), 1);
    QCOMPARE(chosen, std::string("/E/apps"));  // as the server said it, no "/" added
    QVERIFY(!d.IdFTP1.Connected());
    QVERIFY(boxes.Boxes().empty());
  }

  // A default folder of blanks and a tab counts as none, so no CWD may be sent.
  void withoutADefaultFolderTheLoginFolderStays() {
    TScriptedMessageBox boxes;
    TConsole console(" \t ");
    WhenModal<TfXBoxFolderSelect>(
        [](TfXBoxFolderSelect& w) { w.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
    // Preset to show that the path is written even on Cancel. Callers have to go by the result, 2
    // here, and not by the string.
    std::string chosen = "x";
    QCOMPARE(SelectXBoxDirectory(chosen), 2);
    QCOMPARE(chosen, std::string("/"));
    for (const std::string& l : console.Server.Lines()) QVERIFY2(l.rfind("CWD", 0) != 0, l.c_str());
  }

  void okWaitsForAListingThatFilledThePath() {
    // a refused login, a silent server under the time-out, and a time-out too large to hand on: the
    // error is shown and the window opens empty, with only Cancel to press
    TFakeFtpServer refusing;
    TFakeFtpServer silent;
    // This server accepts the connection but never greets, so just the time-out can end the wait.
    silent.SilentGreeting = true;
    struct {
      int port;
      const char* password;
      int timeout;
      const char* shown;
    } cases[] = {{refusing.Port(), "wrong", 10, "Login incorrect."},
                 {silent.Port(), "xbox", 1, ""},
                 {refusing.Port(), "xbox", 2147484, "2147484"}};
    for (const auto& c : cases) {
      // New for each case, so the count of one message below belongs to this case alone.
      TScriptedMessageBox boxes;
      TFtpSettingsScope settings(c.port, "xbox", c.password);
      Config.FTP.DefaultXboxDir = "/E/games/";
      Config.FTP.Timeout = c.timeout;
      const auto start = std::chrono::steady_clock::now();
      TfXBoxFolderSelect d;
      d.Open();
      // Below the 10 of the refused login, which must therefore fail by the server's answer and
      // not by waiting out its time-out.
      QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(8));
      QCOMPARE(int(boxes.Boxes().size()), 1);
      QVERIFY2(boxes.Last().text.find(c.shown) != std::string::npos, boxes.Last().text.c_str());
      QVERIFY(!d.findChild<QPushButton*>(QStringLiteral("btnOk"))->isEnabled());
      QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("eXboxFolder"))->text(), QString());
      QCOMPARE(d.findChild<TListView*>(QStringLiteral("lvXboxFolder"))->Count(), 0);
      if (c.timeout == 1) {
        d.show();
        SaveScreenshot(d, QStringLiteral("ftp-console-folder-browser-no-connection"));
      }
    }
  }

  // Feeds names with markup, a non-UTF-8 byte, a path upwards, a link and an embedded null, and
  // checks both what is shown and what is sent back to the server.
  void aHostileListingIsShownAsItIs() {
    using namespace std::string_literals;
    TScriptedMessageBox boxes;
    TFakeFtpServer server;
    // The s suffix at the end makes the joined text a std::string that keeps the null byte; as a
    // plain C string it would end at "nul".
    server.SetListing("/",
                      "drwxr-xr-x 1 u g 0 Jan 01 2024 <b>bold</b>\r\n"
                      "drwxr-xr-x 1 u g 0 Jan 01 2024 caf\xe9\r\n"
                      "drwxr-xr-x 1 u g 0 Jan 01 2024 ../../etc\r\n"
                      "-rw-r--r-- 1 u g 5368709120 Jan 01 2024 big &amp; %1.iso\r\n"
                      "-rw-r--r-- 1 u g 2047 Jan 01 2024   two blanks\r\n"
                      "lrwxrwxrwx 1 u g 9 Jan 01 2024 link -> /E/games\r\n"
                      "drwxr-xr-x 1 u g 0 Jan 01 2024 nul\0inside\r\n"s);
    TFtpSettingsScope settings(server.Port(), server.User, server.Password);
    TfXBoxFolderSelect d;
    d.Open();
    auto* lv = d.findChild<TListView*>(QStringLiteral("lvXboxFolder"));
    QVERIFY(boxes.Boxes().empty());
    QStringList rows = Rows(lv);
    QVERIFY2(rows.contains(QStringLiteral("<b>bold</b>|0 kb")), qPrintable(rows.join(";")));
    QVERIFY(rows.contains(QStringLiteral("café|0 kb")));  // not UTF-8: the Western code page
    // 5368709120 / 1024 = 5242880. The byte count does not fit in 32 bits, so a narrower size
    // would show a wrong number.
    QVERIFY(rows.contains(QStringLiteral("big &amp; %1.iso|5242880 kb")));
    // The link's target after the arrow is left out of the caption.
    QVERIFY(rows.contains(QStringLiteral("link|0 kb")));
    QVERIFY(std::is_sorted(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
    d.show();
    SaveScreenshot(d, QStringLiteral("ftp-console-folder-browser-hostile-listing"));

    // a folder is entered by the bytes the server sent, not by their display form
    DoubleClick(d, lv, QStringLiteral("café"));
    QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("eXboxFolder"))->text(), QStringLiteral("/café"));
    // a name no command can carry is refused with a message; the window stays usable
    d.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
    QTreeWidgetItem* nul = nullptr;
    // Searched by its beginning, so the test does not depend on how the null byte in the rest of
    // the name is displayed.
    for (int i = 0; i < lv->Count(); ++i)
      if (lv->Row(i)->text(0).startsWith(QStringLiteral("nul"))) nul = lv->Row(i);
    QVERIFY(nul);
    lv->SelectRow(nul, true);
    emit lv->itemDoubleClicked(nul, 0);
    // The one message so far, so the steps before this raised none.
    QCOMPARE(int(boxes.Boxes().size()), 1);
    DoubleClick(d, lv, QStringLiteral("<b>bold</b>"));
    QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("eXboxFolder"))->text(), QStringLiteral("/<b>bold</b>"));
    const std::vector<std::string> lines = server.Transcript();
    // The single byte E9 as it was listed, where UTF-8 would have sent the two bytes C3 A9.
    QVERIFY(std::find(lines.begin(), lines.end(), "CWD caf\xe9") != lines.end());
    QVERIFY(std::find(lines.begin(), lines.end(), "CWD <b>bold</b>") != lines.end());
  }

  // Passes a function that makes the window, not a finished window, so the check can build it
  // itself with a language in place.
  void captionsFitInEveryLanguage() {
    const QStringList problems = CutOffCaptionsInEveryLanguage(
        QT_TESTCASE_SOURCEDIR "/../..", [] { return std::make_unique<TfXBoxFolderSelect>(); });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
  }
};

ZT_QTEST(TfXBoxFolderSelectTest)

#include "fXBoxFolderSelect_test.moc"
