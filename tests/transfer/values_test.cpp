#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <vector>

#include "support/RecordingDisplay.h"
#include "transfer/UploadPaths.h"
#include "transfer/UploadProgress.h"
#include "transfer/UploadValues.h"

using namespace upload;

TEST(UploadValues, RoundingAndTexts) {
  struct {
    double value;
    int64_t rounded;
  } rounding[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {2.4999, 2}, {2.5001, 3}, {99.5, 100}, {-0.5, 0}};
  for (auto c : rounding) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;

  EXPECT_EQ(KbText(1536), "1.50 Kb");
  EXPECT_EQ(MbTextOfKb(1536), "1.50 Mb");

  EXPECT_EQ(BarPercent(50, 100), 50);
  EXPECT_EQ(BarPercent(1, 200), 0);  // 0.5 -> 0
  EXPECT_EQ(BarPercent(3, 200), 2);  // 1.5 -> 2
  EXPECT_EQ(BarPercent(5, 0), -1);   // no total: the bar keeps its value
  EXPECT_EQ(BarPercent(5, 50), 10);  // files below 100 bytes still move the bar
}

// The point stays a point whatever the locale says (the labels are the Part's "0.00" texts).
TEST(UploadValues, TextsKeepThePointInAnyLocale) {
  struct TRestore {
    ~TRestore() { std::setlocale(LC_NUMERIC, "C"); }
  } restore;
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/install-deps generates it)";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.2f", 1.5);
  ASSERT_STREQ(probe, "1,50") << "the locale switch did not take";
  struct {
    double bytes;
    const char* kb;
    const char* mb;
  } texts[] = {
      {0, "0.00 Kb", "0.00 Mb"},
      {1536, "1.50 Kb", "0.00 Mb"},
      {128, "0.12 Kb", "0.00 Mb"},  // 0.125 is an exact tie: nearest-even on the binary value
      {3221225472.0, "3145728.00 Kb", "3072.00 Mb"},
      {1048576 * 1.005, "1029.12 Kb", "1.00 Mb"},
  };
  for (auto c : texts) {
    EXPECT_EQ(KbText(c.bytes), c.kb) << c.bytes;
    EXPECT_EQ(MbText(c.bytes), c.mb) << c.bytes;
  }
  EXPECT_EQ(MbTextOfKb(1536), "1.50 Mb");
}

TEST(UploadPaths, Table) {
  EXPECT_EQ(LocalParent("/home/u/Games/Demo"), "/home/u/Games");
  EXPECT_EQ(LocalParent("/Demo"), "/");
  EXPECT_EQ(LastPart("/home/u/Games/Demo"), "Demo");
  EXPECT_EQ(LastPart("/E/games/Demo/"), "Demo");
  EXPECT_EQ(ConsoleForm("/E/games//Demo/media/"), "/E/games/Demo/media/");
  EXPECT_EQ(ConsoleForm("\\E\\games\\"), "/E/games/");
  EXPECT_EQ(FolderForm("/E/games/Demo"), "/e/games/demo/");
  EXPECT_EQ(RemoveFirst("/E/games/Demo/x", "/E/games/"), "Demo/x");
  struct {
    const char* boxDir;
    const char* parent;
  } parents[] = {
      {"/E/games/Demo/", "/E/games"}, {"/E/games/Demo", "/E/games"}, {"/Demo/", "/"}, {"Demo", "/"}};
  for (auto c : parents) EXPECT_EQ(ImageJobParent(c.boxDir), c.parent) << c.boxDir;
}

TEST(UploadProgress, PieceShowsTheRunJobAndFileValues) {
  TRecordingDisplay d;
  TUploadProgress p(d);
  p.StartRun(/*totalKB=*/400, /*files=*/3);
  p.StartJob("/home/u/Demo", 300 * 1024, 2);
  EXPECT_EQ(d.Label("lTotalGameSizeShow"), "0.29 Mb");
  EXPECT_EQ(d.Label("lGameFilesLeftShow"), "2");
  p.StartFile("a.bin", "/E/games/Demo/a.bin", 100 * 1024);
  EXPECT_EQ(d.Label("lTotalFileSizeShow"), "100.00 Kb");
  p.Piece(50 * 1024, true);
  EXPECT_EQ(d.Label("lTransferedShow"), "50.00 Kb");
  EXPECT_EQ(d.Bars["prgFile"], 50);
  EXPECT_EQ(d.Bars["prgGame"], 17);   // 51200 / 3072 = 16.67
  EXPECT_EQ(d.Bars["prgTotal"], 12);  // 50 / 4 = 12.5 -> 12
  p.Piece(100 * 1024, true);
  p.FileDone(100 * 1024);
  EXPECT_EQ(d.Label("lFilesLeftShow"), "2");
  EXPECT_EQ(d.Label("lGameFilesLeftShow"), "1");
  EXPECT_DOUBLE_EQ(p.FDoneKB, 100);
  EXPECT_EQ(p.FJobDoneBytes, 100 * 1024);
  // pieces closer than the repaint interval are counted but not shown
  int pumps = d.Pumps;
  p.StartFile("b.bin", "/E/games/Demo/b.bin", 200 * 1024);
  for (int i = 1; i <= 1000; ++i) p.Piece(uint64_t(i) * 200);
  EXPECT_LE(d.Pumps - pumps, 2);
  EXPECT_DOUBLE_EQ(p.FFileDoneBytes, 200000);
  // the file's last piece is shown however soon it follows (a transfer's work calls do not say which
  // piece is the last)
  p.Piece(200 * 1024);
  EXPECT_EQ(d.Label("lTransferedShow"), "200.00 Kb");
  EXPECT_EQ(d.Bars["prgFile"], 100);
  // more bytes than the totals announced: the bars stay full
  p.Piece(400 * 1024, true);
  EXPECT_EQ(d.Bars["prgFile"], 100);
  EXPECT_EQ(d.Bars["prgTotal"], 100);
}
