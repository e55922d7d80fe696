/*
 * Finds a free numbered folder name by trying mkdir on each in turn, and ties the folder made to
 * the object's lifetime.
 */
#include "multigame/WorkFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "core/uTools.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"

namespace uMultigame {

TWorkFolder::TWorkFolder(const AppPaths& paths, const std::string& cannotCreate)
    : FCannotCreate(cannotCreate) {
  const std::string tmp = paths.TmpDir();
  std::error_code ec;
  std::filesystem::create_directories(tmp, ec);
  for (int n = 0; n < 100000; ++n) {
    const std::string candidate = tmp + "/tmpZ0V0R0KS" + std::to_string(n);
    if (::mkdir(candidate.c_str(), 0700) == 0) {
      FPath = candidate;
      return;
    }
    // Only a taken name is worth another number; other errors, such as a missing parent that
    // create_directories could not make, would repeat.
    if (errno != EEXIST) break;
  }
  throw EZevroError(cannotCreate);
}

TWorkFolder::~TWorkFolder() {
  DeleteFolderTree(FPath);
}

std::string TWorkFolder::MakeFolder(const std::string& name) const {
  const std::string path = *this / name;
  if (::mkdir(path.c_str(), 0700) != 0) throw EZevroError(FCannotCreate);
  return path;
}

}  // namespace uMultigame
