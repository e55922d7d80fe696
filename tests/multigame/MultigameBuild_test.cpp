// The build behind the multigame image window: outcomes, abort at any point, progress values.
#include "multigame/MultigameBuild.h"

#include <gtest/gtest.h>

#include "DiscWriterFixture.h"
#include "multigame/uMultigame.h"

namespace {

struct MultigameBuild : TDiscWriterFixture {};

}  // namespace

TEST_F(MultigameBuild, AbortAnywhereEndsAbortedAndLeavesNoRunFolder) {
  struct TCase {
    const char* During;
    // Asked at each progress call. The name shown for a file out of an image game contains
    // ".iso:", and TotalDone reaching TotalSize picks the very end, where the run must still count
    // as aborted.
    std::function<bool(const TRecordedProgress&)> When;
  } cases[] = {
      {"a folder game's file",
       [](const TRecordedProgress& p) { return p.FileName.find("level1.bin") != std::string::npos; }},
      {"an image game's file",
       [](const TRecordedProgress& p) { return p.FileName.find(".iso:") != std::string::npos; }},
      {"the last file", [](const TRecordedProgress& p) { return p.TotalDone >= p.TotalSize; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.During);
    for (bool mxm : {false, true}) {
      // A new display for each run, because Abort is still set after an aborted build, as checked
      // below.
      TRecordingDisplay display;
      display.OnProgress = [&](TRecordingDisplay& d) {
        // The call is already in Calls when the hook runs, so back() is the one in progress.
        if (c.When(d.Calls.back())) d.Abort = true;
      };
      Project.SetSkin("Default");
      const work::TWorkOutcome o =
          mxm ? Project.CreateMXMImage(Paths, Image(), display, Options)
              : Project.CreateMenuXImage(Paths, Image(), "Default", display, Options);
      EXPECT_TRUE(Aborted(o));
      EXPECT_TRUE(display.Abort);
      EXPECT_EQ(LastStatus(display), Image() + ": Aborted");
      EXPECT_TRUE(RunFolders().empty());
      // An abort may leave part of an image. Removing it lets the next run start without one, and
      // fs::remove accepts a missing file.
      fs::remove(Image());
    }
  }
  // Confirmed before the build: nothing is written at all.
  Display.Abort = true;
  EXPECT_TRUE(Aborted(Project.CreateMenuXImage(Paths, Image(), "Default", Display, Options)));
  EXPECT_FALSE(fs::exists(Image()));
  EXPECT_TRUE(RunFolders().empty());
}

TEST_F(MultigameBuild, TheResultDecidesFinished) {
  const std::string root = (Dir / "root").string();
  Put(root + "/default.xbe", "menu");
  work::TWorkOutcome o =
      uMultigame::BuildMultigameImage({Alpha, GammaIso}, root + "/gone", Image(), nullptr, nullptr, Display);
  ASSERT_TRUE(Failed(o));
  EXPECT_EQ(o.Message, Q(root + "/gone") + " Cannot be found.");

  o = uMultigame::BuildMultigameImage({Alpha, Games + "/nothing"}, root, Image(), nullptr, nullptr, Display);
  ASSERT_TRUE(Failed(o));
  EXPECT_EQ(o.Message, Q(Games + "/nothing") + " does not exists!");

  const std::string entry = (Dir / "e/MXM_Entry.xml").string(), picture = (Dir / "e/MXM_SS.png").string();
  Put(entry, "<Config/>");
  Put(picture, "png");
  // Both lists run parallel to the games. The empty entry path leaves Gamma Three without either
  // file, although a picture is given for it.
  const std::vector<std::string> entries = {entry, ""}, pictures = {picture, picture};
  o = uMultigame::BuildMultigameImage({Alpha, GammaIso}, root, Image(), &pictures, &entries, Display);
  ASSERT_TRUE(Finished(o));
  const TCheckedImage img = CheckImage(Image());
  EXPECT_TRUE(img.Problems.empty());
  EXPECT_EQ(img.Order.at("Alpha"),
            (std::vector<std::string>{"data", "default.xbe", "MXM_Entry.xml", "MXM_SS.png"}));
  EXPECT_EQ(img.Order.at("Gamma Three"), (std::vector<std::string>{"default.xbe", "maps"}));
  EXPECT_EQ(Display.Label("lCreatingISOShow"), "multi.iso");
  // The same display served the two failed builds above, so a success after them still has to
  // bring the bar to 100.
  EXPECT_EQ(Display.Bars["pbOverallbar"], 100);
}
