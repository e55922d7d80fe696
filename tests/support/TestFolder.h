#pragma once
// A scratch folder named after the running test (<root>/<area>-<pid>/<suite>.<test>[.<tag>]), emptied
// when asked for and left in place afterwards, so what a failed test wrote can be looked at; a program
// whose tests all passed takes its folders away at exit.
#include <unistd.h>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/TempDir.h"

// Set by a program whose tests are not GoogleTest's (the window tests) when one of them failed.
inline bool& ScratchFoldersKept() {
  static bool kept = false;
  return kept;
}

// This program's own folder below the scratch root, <root>/<area>-<pid>: programs (or copies of one
// program) running at the same time never meet in one folder. Removed at exit when every test passed.
inline std::filesystem::path ProgramScratchFolder(const std::string& area) {
  struct TSweep {
    std::set<std::filesystem::path> Folders;
    ~TSweep() {
      if (ScratchFoldersKept() || !::testing::UnitTest::GetInstance()->Passed()) return;
      std::error_code ec;
      for (const auto& f : Folders) std::filesystem::remove_all(f, ec);
    }
  };
  static TSweep sweep;
  const std::filesystem::path dir = TestScratchRoot() / (area + "-" + std::to_string(::getpid()));
  sweep.Folders.insert(dir);
  return dir;
}

inline std::filesystem::path TestCaseFolder(const std::string& area, const std::string& tag = "") {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  if (!tag.empty()) name += "." + tag;
  const std::filesystem::path dir = ProgramScratchFolder(area) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
