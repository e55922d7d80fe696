// The theme download window against a local HTTP server: the offered themes with the installed ones
// marked, two archives downloaded with the bar's values, the refusals before any transfer, a failure
// and an abort returning to idle, and the window without a theme server.
#include "support/CaptionCheck.h"
#include "support/DialogScript.h"
#include "support/NamedControl.h"
#include "support/PyHttpServer.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/dialogs/fThemedownload.h"
#include "app/widgets/ListView.h"
#include "core/uConfig.h"
#include "platform/AppPaths.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Looks up the window's child controls once by their object names, so that a test can press
// buttons and read states without repeating the lookups. The pointers belong to the window; a
// TControls is made after its window and must not be used once that window is gone.
struct TControls {
  QWidget& D;
  // The default initializers run in the order of declaration and read D, so D has to stay the
  // first member.
  TListView* ListView1 = NamedControl<TListView>(D, "ListView1");
  QPushButton* btnDownload = NamedControl<QPushButton>(D, "btnDownload");
  QPushButton* btnCancel = NamedControl<QPushButton>(D, "btnCancel");
  QWidget* pProgress = NamedControl<QWidget>(D, "pProgress");
  QLabel* Label1 = NamedControl<QLabel>(D, "Label1");
  QLabel* lNoServer = NamedControl<QLabel>(D, "lNoServer");
  QProgressBar* ProgressBar1 = NamedControl<QProgressBar>(D, "ProgressBar1");
  explicit TControls(QWidget& d) : D(d) {}
};

// Makes n bytes that are the same on each run: byte i is seed + 7 * i, cut to a char, so
// Bytes(3000, 'b') starts with "bip". Two seeds differ at each position, so an archive saved under
// the wrong name fails the content check.
std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + i * 7);
  return s;
}

// The theme server: /themes redirects to /base/, which holds the list; each archive's redirect page
// under /themes/download/themes/ names its place under /files/. "Blue" is installed.
struct TFixture {
  // Paths and Server are built from Dir and must follow it. Target is a folder of its own, so
  // Saved() sees what a download wrote and none of the server's or the program's files.
  TTempDir Dir{"theme-download"};
  TTempDir Target{"theme-target"};
  AppPaths Paths = AppPaths::ForTest(Dir.Path());
  TPyHttpServer Server{Dir / "http"};
  TFixture() {
    // Config is global, so each fixture starts again from the defaults. This has to happen before
    // a window is made, because the window's constructor already fetches the list.
    Config = DefaultConfig(Paths);
    // Lower case on purpose: the server offers "Blue", and the row must still say "Yes". "Deep
    // Blue" must say "No", so containing an installed name is not enough.
    Config.Themes = {"Default", "blue"};
    Config.Multigame.ThemeServer = Server.Url("/themes");
    Server.Route("/themes", TPyHttpServer::RedirectPage(Server.Url("/base/")));
    THttpRoute list;
    // The blank first line must not become a row, and "../evil" must not be offered as a theme,
    // since it would lead out of the target folder. Three of the entries are left.
    list.Body = "\r\nBlue\r\nRed\r\nDeep Blue\r\n../evil\r\n";
    Server.Route("/base/download/themes/themes.txt", list);
    Archive("Blue", Bytes(3000, 'b'));
    Archive("Red", Bytes(1000, 'r'));
    // Routes are keyed by the escaped request path, hence %20; the saved file has the plain space,
    // "Deep Blue.zip".
    Archive("Deep%20Blue", Bytes(9000, 'd'));
  }
  // hold: see THttpRoute::Hold.
  void Archive(const std::string& escaped, const std::string& bytes, const std::string& hold = "") {
    Server.Route("/themes/download/themes/" + escaped + ".zip",
                 TPyHttpServer::RedirectPage(Server.Url("/files/" + escaped + ".zip")));
    THttpRoute r;
    r.Body = bytes;
    // Pieces with pauses stretch a transfer out, which gives the tests time to see the window busy
    // and to act in the middle of a download.
    r.Pieces = 6;
    r.PauseMs = 40;
    r.Hold = hold;
    // The download test calls Archive again for the same names to add a hold, so it relies on a
    // later route replacing the earlier one for that path.
    Server.Route("/files/" + escaped + ".zip", r);
  }
  // Sorted, because a directory iterator promises no order. Each entry is listed whatever its
  // name, so comparing with the exact list also shows that no partial file was left behind.
  std::vector<std::string> Saved() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Target.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The window with what its display was given while it worked, and a hook on every pump.
class TWatchedWindow : public TfThemedownload {
 public:
  using TfThemedownload::TfThemedownload;
  // The base class goes first, so the real bar is already set when the value is noted. Repeated
  // values are kept too; the order of calls is what the test checks.
  void SetBar(std::string_view control, int percent) override {
    TfThemedownload::SetBar(control, percent);
    Bars.push_back(percent);
  }
  // Skips empty texts and repeats, so Labels holds one entry per change and its last entry names
  // the latest download even after the label was cleared. It is not emptied between two downloads
  // in the same window.
  void SetLabel(std::string_view control, const std::string& text) override {
    TfThemedownload::SetLabel(control, text);
    if (!text.empty() && (Labels.empty() || Labels.back() != text)) Labels.push_back(text);
  }
  // The hook runs inside the download, after the window handled its events, so it can inspect the
  // busy window or press a button as a user would at that moment.
  void Pump(bool force) override {
    TfThemedownload::Pump(force);
    if (OnPump) OnPump();
  }
  void Progress(const work::TWorkProgress& p) override {
    TfThemedownload::Progress(p);
    if (OnProgress) OnProgress(p);
  }
  std::vector<int> Bars;
  std::vector<std::string> Labels;
  std::function<void()> OnPump;
  std::function<void(const work::TWorkProgress&)> OnProgress;
};

// Sets each row, not just the named ones, so ticks from an earlier step are taken away. Names must
// match the caption exactly, including case.
void Tick(TListView* list, const QStringList& names) {
  for (int i = 0; i < list->Count(); ++i)
    list->SetChecked(list->Row(i), names.contains(list->Row(i)->text(0)));
}

// Call this with the window shown: in a hidden window the first check would pass for any panel. A
// failed check leaves just this helper; the test is marked as failed but its caller runs on.
void VerifyIdle(TControls& c) {
  QVERIFY(!c.pProgress->isVisible());
  QVERIFY(c.btnDownload->isEnabled());
  QVERIFY(c.ListView1->isEnabled());
  QCOMPARE(c.btnCancel->text(), QStringLiteral("Cancel"));
}

}  // namespace

class TfThemedownloadTest : public QObject {
  Q_OBJECT
 private slots:
  void offersTheServersThemesAndMarksTheInstalledOnes() {
    TFixture f;
    // Has to exist before the window, since the list is fetched in the constructor and a message
    // could come from there.
    TScriptedMessageBox boxes;
    TfThemedownload w(f.Paths);
    TControls c(w);
    QCOMPARE(w.windowTitle(), QStringLiteral("Theme Download"));
    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(c.ListView1->ColumnCaption(0), QStringLiteral("Theme"));
    QCOMPARE(c.ListView1->ColumnCaption(1), QStringLiteral("Installed"));
    QVERIFY(c.ListView1->CheckBoxes());
    QCOMPARE(c.ListView1->Count(), 3);
    // The rows keep the order of the server's list; they are not sorted.
    const QStringList rows[] = {{"Blue", "Yes"}, {"Red", "No"}, {"Deep Blue", "No"}};
    for (int i = 0; i < 3; ++i)
      QCOMPARE((QStringList{c.ListView1->Row(i)->text(0), c.ListView1->Row(i)->text(1)}), rows[i]);
    w.show();
    VerifyIdle(c);
    QVERIFY(!c.lNoServer->isVisible());
    QCOMPARE(w.width(), 425);
    QVERIFY2(CutOffCaptions(&w).isEmpty(), qPrintable(CutOffCaptions(&w).join(QLatin1Char('\n'))));
    SaveScreenshot(w, QStringLiteral("theme-download"));
  }

  // Downloads two archives of known sizes and checks the busy window, the saved files and the
  // course of the bar. The holds make sure that partial progress is seen however fast the machine
  // is.
  void downloadsTheTickedThemesWithTheirProgress() {
    TFixture f;
    TScriptedDialogs dialogs;
    dialogs.answers << QString::fromStdString(f.Target.Path());
    TScriptedMessageBox boxes;
    // each archive's server waits until the window has shown its first part
    f.Archive("Blue", Bytes(3000, 'b'), "Blue");
    f.Archive("Deep%20Blue", Bytes(9000, 'd'), "Deep Blue");
    TWatchedWindow w(f.Paths);
    // Lets the server finish an archive once the window has reported a part that is neither empty
    // nor whole. The hold names must equal the reported file name, "Deep Blue" with its space and
    // not the escaped form.
    w.OnProgress = [&](const work::TWorkProgress& p) {
      if (p.FileDone > 0 && p.FileDone < p.FileSize) f.Server.Release(std::string(p.FileName));
    };
    TControls c(w);
    bool seenBusy = false;
    // Filled in by the script before the click, while the progress panel is still hidden, and read
    // later by the pump hook.
    int idle = 0;
    w.OnPump = [&] {
      // Runs the checks once, during the second archive. The flag is set before them because a
      // failing QVERIFY leaves the lambda and would otherwise be tried again on the next pump.
      if (seenBusy || w.Labels.empty() || w.Labels.back() != "Downloading: Deep Blue") return;
      seenBusy = true;
      QVERIFY(w.Busy());
      QVERIFY(c.pProgress->isVisible());
      QVERIFY(!c.btnDownload->isEnabled() && !c.ListView1->isEnabled());
      QCOMPARE(c.btnCancel->text(), QStringLiteral("Abort"));
      QVERIFY(c.btnCancel->isEnabled());
      QCOMPARE(c.Label1->text(), QStringLiteral("Downloading: Deep Blue"));
      // The window grows by exactly the panel's height while it works.
      QCOMPARE(w.height(), idle + c.pProgress->height());
      SaveScreenshot(w, QStringLiteral("theme-download-busy"));
    };
    const TDialogRun run = RunDialogScript(
        w,
        [&] {
          idle = w.height();
          Tick(c.ListView1, {"Blue", "Deep Blue"});
          c.btnDownload->click();
        },
        [&] { return w.exec(); });
    QCOMPARE(run.Result, 1);
    QVERIFY(!run.LeftOpen);
    QVERIFY(seenBusy);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"2 Themes Downloaded"});
    QCOMPARE(boxes.Last().kind, TMsgKind::Information);
    QCOMPARE(f.Saved(), (std::vector<std::string>{"Blue.zip", "Deep Blue.zip"}));
    QCOMPARE(ReadWholeFile(f.Target / "Blue.zip"), Bytes(3000, 'b'));
    QCOMPARE(ReadWholeFile(f.Target / "Deep Blue.zip"), Bytes(9000, 'd'));
    // The bar runs once over both archives: Blue's share is 25, then on to 100, never back.
    QVERIFY(std::is_sorted(w.Bars.begin(), w.Bars.end()));
    // Blue has 3000 of the 12000 bytes, so the bar stands at 25 when it is done. Counting files
    // instead of bytes would give 50.
    QVERIFY(std::find(w.Bars.begin(), w.Bars.end(), 25) != w.Bars.end());
    QVERIFY(std::any_of(w.Bars.begin(), w.Bars.end(), [](int b) { return b > 0 && b < 25; }));
    QVERIFY(std::any_of(w.Bars.begin(), w.Bars.end(), [](int b) { return b > 25 && b < 100; }));
    QCOMPARE(w.Bars.back(), 100);
    QCOMPARE(w.Labels, (std::vector<std::string>{"Downloading: Blue", "Downloading: Deep Blue"}));
    QVERIFY(w.Pumps() > 2);
  }

  // Two ways to stop before a transfer: nothing ticked, which gives a message and no folder
  // question, and a cancelled folder dialog, which gives no message at all.
  void nothingTickedOrNoFolderDownloadsNothing() {
    TFixture f;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    TfThemedownload w(f.Paths);
    TControls c(w);
    const TDialogRun run = RunDialogScript(
        w,
        [&] {
          c.btnDownload->click();
          QCOMPARE(boxes.Texts(), std::vector<std::string>{"No Themes to download"});
          QVERIFY(dialogs.asked.isEmpty());
          // No answer was queued in dialogs, so the folder question counts as cancelled.
          Tick(c.ListView1, {"Red"});
          // The folder dialog cancelled: still idle, nothing fetched.
          c.btnDownload->click();
          QCOMPARE(dialogs.asked.size(), 1);
          VerifyIdle(c);
          QVERIFY(w.isVisible());
          c.btnCancel->click();
        },
        [&] { return w.exec(); });
    QCOMPARE(run.Result, 2);
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QVERIFY(f.Saved().empty());
    // With position 0, rfind matches just at the start, so this tests for a prefix. Fetching the
    // list is fine; an archive's own address must not appear.
    for (const THttpRequest& q : f.Server.Requests()) QVERIFY(q.Path.rfind("/files/", 0) != 0);
  }

  void aFailureAndAnAbortReturnToIdle() {
    TFixture f;
    TScriptedDialogs dialogs;
    // One folder answer for each of the two presses of the download button.
    dialogs.answers << QString::fromStdString(f.Target.Path()) << QString::fromStdString(f.Target.Path());
    // The answers are used in order: OK for the download error, then Yes for the abort question.
    TScriptedMessageBox boxes({idOK, idYes});
    TWatchedWindow w(f.Paths);
    TControls c(w);
    const TDialogRun run = RunDialogScript(
        w,
        [&] {
          // Red's archive goes from the server while Blue comes: its error page is not saved, Blue
          // stays.
          const int idle = w.height();
          bool dropped = false;
          // The route is changed once Blue is under way, so the error strikes the second archive
          // after the first has begun.
          w.OnPump = [&] {
            if (dropped || w.Labels.empty() || w.Labels.back() != "Downloading: Blue") return;
            dropped = true;
            THttpRoute gone;
            gone.Status = 404;
            gone.Body = "<html>not here</html>";
            f.Server.Route("/files/Red.zip", gone);
          };
          Tick(c.ListView1, {"Blue", "Red"});
          c.btnDownload->click();
          // The message names the address after the redirect, not the one under /themes that was
          // asked first.
          QCOMPARE(boxes.Texts(),
                   std::vector<std::string>{"Cannot download \"" + f.Server.Url("/files/Red.zip") +
                                            "\". The server answered 404."});
          QCOMPARE(boxes.Last().kind, TMsgKind::Error);
          QVERIFY(w.isVisible());
          VerifyIdle(c);
          QCOMPARE(w.height(), idle);
          QCOMPARE(f.Saved(), std::vector<std::string>{"Blue.zip"});

          // Abort while Deep Blue comes: asked, then stopped; no part of it is kept.
          fs::remove(f.Target / "Blue.zip");
          Tick(c.ListView1, {"Blue", "Deep Blue"});
          w.OnPump = [&] {
            // The hook comes back on each pump; without the AbortRequested check it could press
            // Abort again and raise another question.
            if (!w.Labels.empty() && w.Labels.back() == "Downloading: Deep Blue" && !w.AbortRequested())
              c.btnCancel->click();
          };
          c.btnDownload->click();
          w.OnPump = nullptr;
          QCOMPARE(boxes.Last().text, std::string("Do you want to abort?"));
          // The earlier error and the question: the abort itself adds no message.
          QCOMPARE(int(boxes.Boxes().size()), 2);
          QVERIFY(w.isVisible());
          VerifyIdle(c);
          QCOMPARE(f.Saved(), std::vector<std::string>{"Blue.zip"});
          // Idle again, the same button closes the window instead of asking about an abort.
          c.btnCancel->click();
        },
        [&] { return w.exec(); });
    QCOMPARE(run.Result, 2);
    QVERIFY(!run.LeftOpen);
  }

  void aListThatCannotBeFetchedIsShownAndTheWindowStillOpens() {
    TFixture f;
    THttpRoute gone;
    gone.Status = 404;
    // The redirect from /themes still works, so the failure is in the list itself and the message
    // names the address under /base/.
    f.Server.Route("/base/download/themes/themes.txt", gone);
    TScriptedMessageBox boxes;
    TfThemedownload w(f.Paths);
    TControls c(w);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Cannot download \"" +
                                                     f.Server.Url("/base/download/themes/themes.txt") +
                                                     "\". The server answered 404."});
    QCOMPARE(c.ListView1->Count(), 0);
    w.show();
    // The download button stays enabled with an empty list, unlike in a window without a theme
    // server.
    VerifyIdle(c);
  }

  void withoutAThemeServerItSaysWhereToSetOneAndOffersNothing() {
    TTempDir dir("theme-download-none");
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    // Puts the defaults back, since an earlier test may have left its own server's address in the
    // global Config.
    Config = DefaultConfig(paths);
    TScriptedMessageBox boxes;
    TfThemedownload w(paths);
    TControls c(w);
    QVERIFY(boxes.Boxes().empty());
    w.show();
    QVERIFY(c.lNoServer->isVisible());
    // The text contains a file path, which must appear as it is and not be read as markup.
    QCOMPARE(c.lNoServer->textFormat(), Qt::PlainText);
    QCOMPARE(c.lNoServer->text().toStdString(),
             "No theme server is set. Enter its address as ThemeServer= in section [Multigame] of \"" +
                 paths.ConfigIni() + "\".");
    QCOMPARE(c.ListView1->Count(), 0);
    QVERIFY(!c.ListView1->isVisible());
    QVERIFY(!c.btnDownload->isEnabled());
    QVERIFY2(CutOffCaptions(&w).isEmpty(), qPrintable(CutOffCaptions(&w).join(QLatin1Char('\n'))));
    QVERIFY(c.btnCancel->isEnabled());
    SaveScreenshot(w, QStringLiteral("theme-download-no-server"));
    const TDialogRun run = RunDialogScript(
        w, [&] { c.btnCancel->click(); }, [&] { return w.exec(); });
    QCOMPARE(run.Result, 2);
  }
};

ZT_QTEST(TfThemedownloadTest)

#include "fThemedownload_test.moc"
