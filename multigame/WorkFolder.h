#pragma once
// A private folder for one run of a disc writer: the first free "tmpZ0V0R0KS<n>" in the program's "tmp"
// folder, made with an exclusive mkdir so two runs (or two program instances) never share one. The
// exchange files of the index writer, prepared pictures, menu entries and the image's root folder live
// in it; it goes with everything in it when the run ends, however it ends.
#include <string>

class AppPaths;

namespace uMultigame {

class TWorkFolder {
 public:
  // Makes "tmp" when it is missing, then the run's folder; raises `cannotCreate` when either fails.
  TWorkFolder(const AppPaths& paths, const std::string& cannotCreate);
  ~TWorkFolder();
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;

  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }
  // Makes a folder below the run's folder and gives its path; raises `cannotCreate` on failure.
  std::string MakeFolder(const std::string& name) const;

 private:
  std::string FPath;
  std::string FCannotCreate;
};

}  // namespace uMultigame
