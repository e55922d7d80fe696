#include <gtest/gtest.h>

#include <vector>

#include "support/RecordingDisplay.h"
#include "transfer/UploadPaths.h"
#include "transfer/UploadProgress.h"

using namespace upload;

TEST(UploadPaths, Table) {
  EXPECT_EQ(LocalParent("/home/u/Games/Demo"), "/home/u/Games");
  EXPECT_EQ(LocalParent("/Demo"), "/");
  EXPECT_EQ(LastComponent("/home/u/Games/Demo"), "Demo");
  EXPECT_EQ(LastComponent("/E/games/Demo/"), "Demo");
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
  // but many small files ending within one interval do not repaint each
  pumps = d.Pumps;
  for (int i = 0; i < 1000; ++i) {
    p.StartFile("s.bin", "/E/games/Demo/s.bin", 10);
    p.Piece(10);
    p.FileDone(10);
  }
  EXPECT_LE(d.Pumps - pumps, 2);
  EXPECT_EQ(d.Label("lTransferedShow"), "0.01 Kb");
  // more bytes than the totals announced: the bars stay full
  p.Piece(400 * 1024, true);
  EXPECT_EQ(d.Bars["prgFile"], 100);
  EXPECT_EQ(d.Bars["prgTotal"], 100);
}
