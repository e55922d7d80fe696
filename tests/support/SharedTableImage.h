#pragma once
// An image whose two root folders "a" and "b" point at one table (holding "in.txt", "abc"), beside
// the root file "top.txt" ("abc"): the reader walks the table once and names "b" as not read whole.
// Saved at `path`; gives the path.
#include <filesystem>
#include <string>

std::string SaveSharedTableImage(const std::filesystem::path& path);
