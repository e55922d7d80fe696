/*
 * Settles three folders once and keeps them as strings that the getters build paths from.
 * ForProcess takes the executable's folder and passes it to ForProgramDir, which decides where
 * state goes. Nothing is created on disk until EnsureStateDir is called.
 */
#include "platform/AppPaths.h"

#include "platform/Errors.h"
#include "platform/FileStream.h"

#include <pwd.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

AppPaths::AppPaths(std::string programDir, std::string stateDir, std::string userDir)
    : FProgramDir(std::move(programDir)), FStateDir(std::move(stateDir)), FUserDir(std::move(userDir)) {}

std::string AppPaths::DefaultUserDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, like an unset one, and the home folder is used.
  if (xdg && *xdg == '/') return std::string(xdg) + "/zevrotool";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h)
    home = h;
  else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
    home = pw->pw_dir;
  else
    home = "/tmp";
  return home + "/.config/zevrotool";
}

AppPaths AppPaths::ForProgramDir(const std::string& programDir) {
  const std::string user = DefaultUserDir();
  // Making files in a folder takes both write and search permission.
  const bool writable = ::access(programDir.c_str(), W_OK | X_OK) == 0;
  return AppPaths(programDir, writable ? programDir : user, user);
}

AppPaths AppPaths::ForProcess() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // If the link can't be read, the current folder stands in for the program folder.
  std::string dir = ec ? fs::current_path(ec).string() : exe.parent_path().string();
  return ForProgramDir(dir);
}

AppPaths AppPaths::ForTest(std::string dir) {
  std::string user = dir + "/user";
  return AppPaths(dir, dir, std::move(user));
}

void AppPaths::EnsureStateDir() const {
  std::error_code ec;
  fs::create_directories(FStateDir, ec);
  if (ec) ThrowFileError("create", FStateDir, ec.value());
}
