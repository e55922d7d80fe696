/*
 * Downloads theme archives from a local HTTP server into temporary folders and checks the files,
 * messages and progress that result. The calls build on each other: Open reads the server's list
 * into Rows, Tick selects rows by name, CheckSelection accepts or refuses the selection, and
 * Download asks for sizes, fetches the archives and reports to a display object. The fixture
 * supplies the server, the settings and the routes, which a test may replace while a download is
 * running. The recording display keeps what it was told, and its hooks let a test act in the
 * middle of a transfer or ask for an abort.
 */
#include "multigame/ThemeDownload.h"

#include "core/uConfig.h"
#include "platform/AppPaths.h"
#include "support/PyHttpServer.h"
#include "support/TempDir.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace themes;
namespace fs = std::filesystem;

namespace {

// What the download window would have shown, and an Abort after a number of pumps.
struct TRecordingDisplay : work::IWorkDisplay {
  // Only the latest totals are kept, so after Download they hold the final state. The hook runs
  // last and sees the same report.
  void Progress(const work::TWorkProgress& p) override {
    LastTotalSize = p.TotalSize;
    LastTotalDone = p.TotalDone;
    if (OnProgress) OnProgress(p);
  }
  void SetLabel(std::string_view control, const std::string& text) override {
    // Repeats of the current text are dropped, so Labels lists the changes. An empty first text is
    // still recorded, because the list is empty then.
    if (Labels.empty() || Labels.back() != text) Labels.push_back(text);
    EXPECT_EQ(control, TThemeDownload::kLabel);
  }
  void SetBar(std::string_view control, int percent) override {
    // Every value is kept, repeats included, so a test can check the whole course of the bar and
    // not just its end.
    Bars.push_back(percent);
    EXPECT_EQ(control, TThemeDownload::kBar);
  }
  void Pump(bool) override { ++Pumps; }
  // A negative limit means no abort. Once the limit is reached the answer stays true, since Pumps
  // only grows; a limit of 0 would abort before the first pump.
  bool AbortRequested() override { return AbortAfterPumps >= 0 && Pumps >= AbortAfterPumps; }

  std::vector<std::string> Labels;
  std::vector<int> Bars;
  int64_t LastTotalSize = 0, LastTotalDone = 0;
  int Pumps = 0;
  int AbortAfterPumps = -1;
  std::function<void(const work::TWorkProgress&)> OnProgress;
};

// The theme server: /themes redirects to /base/, which holds the list; each archive's redirect page
// under /themes/download/themes/ names its place under /files/.
class ThemeDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FServer = std::make_unique<TPyHttpServer>(TestCaseFolder("themes-http").string());
    Server().Route("/themes", TPyHttpServer::RedirectPage(Server().Url("/base/")));
    // Blank lines, leading spaces and CRLF ends are mixed in on purpose. Of the six names, the
    // last three hold a path separator, a parent folder or a colon and must not become rows.
    List("\r\n  Blue\r\nRed\r\n\r\nDeep Blue\r\n../x\r\na/b\r\nc:d\r\n\r\n");
    // "blue" differs in case from the server's "Blue", so marking that row as installed depends on
    // a comparison that ignores case.
    Config.Themes = {"Default", "blue"};
    Config.Multigame.ThemeServer = Server().Url("/themes");
  }

  TPyHttpServer& Server() { return *FServer; }
  void List(const std::string& text) {
    THttpRoute r;
    r.Body = text;
    Server().Route("/base/download/themes/themes.txt", r);
  }
  // escaped: the name as it stands in a URL; hold: see THttpRoute::Hold.
  void Archive(const std::string& escaped, const std::string& bytes, bool chunked = false,
               const std::string& hold = "") {
    // The archive takes two steps, as the list does: a page that names the address, then the file
    // itself. The escaped name is used in both paths, so a space has to arrive as %20 each time.
    Server().Route("/themes/download/themes/" + escaped + ".zip",
                   TPyHttpServer::RedirectPage(Server().Url("/files/" + escaped + ".zip")));
    THttpRoute r;
    r.Body = bytes;
    r.Chunked = chunked;
    r.Pieces = 4;
    r.PauseMs = 20;
    r.Hold = hold;
    Server().Route("/files/" + escaped + ".zip", r);
  }
  // Sets every row, so ticks from an earlier call are cleared. A name that matches no row is
  // ignored without an error.
  static void Tick(TThemeDownload& d, const std::vector<std::string>& names) {
    for (TThemeRow& row : d.Rows)
      row.Selected = std::find(names.begin(), names.end(), row.Name) != names.end();
  }
  static std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // FDir must stand before FPaths, because members are initialised in order of declaration and
  // FPaths is built from its path.
  TTempDir FDir;
  AppPaths FPaths = AppPaths::ForTest(FDir.Path());
  TConfig Config;
  std::unique_ptr<TPyHttpServer> FServer;
};

// A repeatable pattern: with seed 'b' (98) the bytes run 98, 105, 112 and so on, wrapping at 256.
// Two different seeds differ at every position, so mixed up or shifted archives fail the
// comparison.
std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + i * 7);
  return s;
}

}  // namespace

TEST_F(ThemeDownloadTest, OpenOffersTheSafeNamesAndMarksInstalledOnes) {
  TThemeDownload d(FPaths, Config);
  ASSERT_TRUE(d.HasServer());
  const TThemeStep step = d.Open();
  ASSERT_TRUE(step.Ok) << step.Message;
  ASSERT_EQ(d.Rows.size(), 3u);
  EXPECT_EQ(d.Rows[0].Name, "Blue");
  EXPECT_TRUE(d.Rows[0].Installed);
  EXPECT_EQ(d.Rows[1].Name, "Red");
  EXPECT_FALSE(d.Rows[1].Installed);
  EXPECT_EQ(d.Rows[2].Name, "Deep Blue");
  // Open ticks nothing, so checking the selection straight afterwards is refused.
  EXPECT_EQ(d.CheckSelection().Message, "No Themes to download");
  EXPECT_FALSE(d.CheckSelection().Ok);
}

// The cases fail at successive stages: no address set, the first page missing, a page without an
// address, an address of the wrong scheme, and a good redirect whose list is missing.
TEST_F(ThemeDownloadTest, OpenFailuresSayWhatIsWrongAndOfferNothing) {
  struct Case {
    std::string server;
    THttpRoute page;
    std::string message;
  } cases[] = {
      {"",
       {},
       "No theme server is set. Enter its address as ThemeServer= in section [Multigame] of \"" +
           FPaths.ConfigIni() + "\"."},
      {Server().Url("/nothing-here"),
       {},
       "Cannot download \"" + Server().Url("/nothing-here") + "\". The server answered 404."},
      {Server().Url("/plain"),
       [] {
         THttpRoute r;
         r.Body = "<html>no address</html>";
         return r;
       }(),
       "The page at \"" + Server().Url("/plain") + "\" names no address (no url=\"...\">)."},
      {Server().Url("/to-file"), TPyHttpServer::RedirectPage("file:///etc/passwd"),
       "The page at \"" + Server().Url("/to-file") +
           "\" names \"file:///etc/passwd\", which is not an http or https address."},
      {Server().Url("/to-nolist"), TPyHttpServer::RedirectPage(Server().Url("/nolist")),
       "Cannot download \"" + Server().Url("/nolist/download/themes/themes.txt") +
           "\". The server answered 404."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    if (!c.server.empty() && c.server.find("nothing") == std::string::npos)
      Server().Route(c.server.substr(c.server.find('/', 7)), c.page);
    Config.Multigame.ThemeServer = c.server;
    TThemeDownload d(FPaths, Config);
    const TThemeStep step = d.Open();
    EXPECT_FALSE(step.Ok);
    EXPECT_EQ(step.Message, c.message);
    EXPECT_TRUE(d.Rows.empty());
  }
}

TEST_F(ThemeDownloadTest, TwoThemesAreSavedWithTheProgressOfAllBytes) {
  const std::string blue = Bytes(1000, 'b'), deep = Bytes(3000, 'd');
  // each archive's server waits until the download has shown its first part
  Archive("Blue", blue, false, "Blue");
  // The route uses the escaped name, but the hold uses the plain one, because it is released by
  // the file name that the progress report carries.
  Archive("Deep%20Blue", deep, false, "Deep Blue");
  TTempDir target;
  // An archive of the same name is already there; the download has to replace its content and not
  // refuse or add a second file.
  target.Write("Blue.zip", "an older archive");
  TThemeDownload d(FPaths, Config);
  ASSERT_TRUE(d.Open().Ok);
  Tick(d, {"Blue", "Deep Blue"});
  ASSERT_TRUE(d.CheckSelection().Ok);

  TRecordingDisplay display;
  display.OnProgress = [&](const work::TWorkProgress& p) {
    // A report from the middle of a file releases the held rest. This makes a partial report
    // certain for both archives, however fast the transfer is, and the check for a bar value
    // between 25 and 100 relies on it.
    if (p.FileDone > 0 && p.FileDone < p.FileSize) Server().Release(std::string(p.FileName));
  };
  const TThemeDownloadResult r = d.Download(target.Path(), display);
  ASSERT_TRUE(r.Outcome.IsFinished()) << r.Outcome.Message;
  EXPECT_EQ(r.Message, "2 Themes Downloaded");
  EXPECT_EQ(r.Saved, (std::vector<std::string>{target / "Blue.zip", target / "Deep Blue.zip"}));
  EXPECT_EQ(ReadWholeFile(target / "Blue.zip"), blue);
  EXPECT_EQ(ReadWholeFile(target / "Deep Blue.zip"), deep);
  EXPECT_EQ(Files(target.Path()), (std::vector<std::string>{"Blue.zip", "Deep Blue.zip"}));  // no part files
  // Other users must be able to read the finished archive, which a private mode such as 0600,
  // common for temporary files, would prevent.
  EXPECT_EQ(fs::status(target / "Blue.zip").permissions() & fs::perms::others_read, fs::perms::others_read);

  EXPECT_EQ(d.Rows[0].Size, 1000);
  EXPECT_EQ(d.Rows[1].Size, -1);  // Red: not ticked, no size asked
  EXPECT_EQ(d.Rows[2].Size, 3000);
  EXPECT_EQ(display.Labels, (std::vector<std::string>{"", "Downloading: Blue", "Downloading: Deep Blue"}));
  EXPECT_EQ(display.LastTotalSize, 4000);
  EXPECT_EQ(display.LastTotalDone, 4000);
  ASSERT_FALSE(display.Bars.empty());
  // The bar must not fall back when the second archive starts, so it has to follow the bytes of
  // all archives together: 1000 of 4000 is 25 after Blue.
  EXPECT_TRUE(std::is_sorted(display.Bars.begin(), display.Bars.end()));
  EXPECT_NE(std::find(display.Bars.begin(), display.Bars.end(), 25), display.Bars.end());  // Blue done
  EXPECT_TRUE(std::any_of(display.Bars.begin(), display.Bars.end(), [](int b) { return b > 25 && b < 100; }));
  EXPECT_EQ(display.Bars.back(), 100);

  // Both sizes were asked before the first archive came; each archive's page was resolved twice.
  std::vector<std::string> order;
  // Keeps the requests for the archives themselves; those for the list and the redirect pages have
  // other prefixes and drop out.
  for (const THttpRequest& q : Server().Requests())
    if (q.Path.rfind("/files/", 0) == 0) order.push_back(q.Method + " " + q.Path);
  EXPECT_EQ(order, (std::vector<std::string>{"HEAD /files/Blue.zip", "HEAD /files/Deep%20Blue.zip",
                                             "GET /files/Blue.zip", "GET /files/Deep%20Blue.zip"}));
}

// Blue counts 1000 bytes in the total and Red's 2000 arrive on top, so 3000 of 1000 are done at
// the end. That would be 300 percent, and the bar has to be held at 100.
TEST_F(ThemeDownloadTest, UnknownLengthCountsNothingAndTheBarStopsAtItsEnd) {
  Archive("Blue", Bytes(1000, 'b'));
  // A chunked response carries no Content-Length, so the size request learns nothing about Red.
  Archive("Red", Bytes(2000, 'r'), /*chunked=*/true);
  TTempDir target;
  TThemeDownload d(FPaths, Config);
  ASSERT_TRUE(d.Open().Ok);
  Tick(d, {"Blue", "Red"});
  TRecordingDisplay display;
  const TThemeDownloadResult r = d.Download(target.Path(), display);
  ASSERT_TRUE(r.Outcome.IsFinished()) << r.Outcome.Message;
  EXPECT_EQ(d.Rows[1].Size, -1);
  // The -1 of an unknown size must be left out of the sum; adding it would give 999.
  EXPECT_EQ(display.LastTotalSize, 1000);
  EXPECT_EQ(display.LastTotalDone, 3000);
  EXPECT_EQ(display.Bars.back(), 100);
  EXPECT_TRUE(
      std::all_of(display.Bars.begin(), display.Bars.end(), [](int b) { return b >= 0 && b <= 100; }));
  EXPECT_EQ(ReadWholeFile(target / "Red.zip"), Bytes(2000, 'r'));
}

// One download object and its ticks serve all the blocks, while each gets its own target. Route
// changes carry over from block to block, so their order matters.
TEST_F(ThemeDownloadTest, AFailureOrAbortKeepsTheEarlierArchivesAndNoPartOfTheRest) {
  Archive("Blue", Bytes(1000, 'b'));
  Archive("Red", Bytes(4000, 'r'));
  TThemeDownload d(FPaths, Config);
  ASSERT_TRUE(d.Open().Ok);
  Tick(d, {"Blue", "Red"});

  {  // the user aborts while Red comes
    TTempDir target;
    struct TAbortAtRed : TRecordingDisplay {
      void SetLabel(std::string_view c, const std::string& text) override {
        TRecordingDisplay::SetLabel(c, text);
        // Counted from the pumps already made, so the abort falls two pumps into Red, after Blue
        // has been saved, whatever number Blue needed.
        if (text == "Downloading: Red") AbortAfterPumps = Pumps + 2;
      }
    } abortAtRed;
    const TThemeDownloadResult r = d.Download(target.Path(), abortAtRed);
    EXPECT_TRUE(r.Outcome.IsAborted()) << r.Outcome.Message;
    EXPECT_EQ(r.Saved, std::vector<std::string>{target / "Blue.zip"});
    EXPECT_EQ(Files(target.Path()), std::vector<std::string>{"Blue.zip"});
  }
  {  // Red's archive is gone from the server by the time it is fetched: its error page is not saved
    TTempDir target;
    struct TDropRed : TRecordingDisplay {
      // A local struct cannot reach the fixture's members, so the server is passed in as a
      // pointer, which must be set before Download runs.
      TPyHttpServer* Server;
      void SetLabel(std::string_view c, const std::string& text) override {
        TRecordingDisplay::SetLabel(c, text);
        // Blue's label appears after the size pass, so Red's size request has already succeeded
        // and the 404 meets the fetch itself.
        if (text == "Downloading: Blue")
          Server->Route("/files/Red.zip", [] {
            THttpRoute gone;
            gone.Status = 404;
            gone.Body = "<html>not here</html>";
            return gone;
          }());
      }
    } dropRed;
    dropRed.Server = &Server();
    const TThemeDownloadResult r = d.Download(target.Path(), dropRed);
    EXPECT_TRUE(r.Outcome.IsFailed());
    EXPECT_EQ(r.Outcome.Message,
              "Cannot download \"" + Server().Url("/files/Red.zip") + "\". The server answered 404.");
    EXPECT_EQ(r.Saved, std::vector<std::string>{target / "Blue.zip"});
    EXPECT_EQ(Files(target.Path()), std::vector<std::string>{"Blue.zip"});
  }
  {  // the redirect page of an archive names no address
    TTempDir target;
    THttpRoute plain;
    plain.Body = "<html>nothing</html>";
    Server().Route("/themes/download/themes/Red.zip", plain);
    TRecordingDisplay display;
    const TThemeDownloadResult r = d.Download(target.Path(), display);
    EXPECT_TRUE(r.Outcome.IsFailed());
    EXPECT_EQ(r.Outcome.Message, "The page at \"" + Server().Url("/themes/download/themes/Red.zip") +
                                     "\" names no address (no url=\"...\">).");
    EXPECT_TRUE(Files(target.Path()).empty());  // it failed in the size pass, before any transfer
  }
  {  // the folder is gone
    TRecordingDisplay display;
    // Red's page still names no address here, yet the message is about the folder: the target is
    // checked before the server is asked for sizes.
    const TThemeDownloadResult r = d.Download(FDir / "missing", display);
    EXPECT_EQ(r.Outcome.Message, "\"" + FDir / "missing" + "\" does not exists!");
  }
}
