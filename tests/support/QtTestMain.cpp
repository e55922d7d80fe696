// The main of the window test programs: the application in the look the screenshots are taken in,
// then every registered test class.
#include "support/QtTestMain.h"

#include "app/shell/AppStyle.h"
#include "support/TestFolder.h"

#include <QApplication>

std::vector<TQtTestRun>& QtTests() {
  static std::vector<TQtTestRun> tests;
  return tests;
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ApplyAppStyle();
  int failed = 0;
  for (const TQtTestRun& run : QtTests()) failed += run(argc, argv);
  // what the failed tests wrote stays to be looked at
  if (failed) ScratchFoldersKept() = true;
  return failed == 0 ? 0 : 1;
}
