#pragma once
// A scratch folder named after the running test (<root>/<area>-<pid>/<suite>.<test>[.<tag>]), emptied when
// asked for and left in place afterwards, so what a failed test wrote can be looked at.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TempDir.h"

inline std::filesystem::path TestCaseFolder(const std::string &area, const std::string &tag = "")
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (!tag.empty()) name += "." + tag;
    const std::filesystem::path dir = ProgramScratchFolder(area) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
