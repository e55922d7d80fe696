// The multigame job file (".mjf", and ".xjf" which has the same form), loaded into a project inside
// the sandbox.
#include "fuzz/FuzzSupport.h"
#include "fuzz/Sandbox.h"
#include "multigame/uMultigame.h"
#include "platform/Errors.h"

namespace {

// A saved value holds no line break: the INI layer writes each as a blank.
std::string Saved(std::string value) {
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::PrepareSandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto jobs = fuzz::SandboxJobFile("jobs.mjf", data, size);
  if (!jobs) return 0;
  uMultigame::TGameHolder project;
  try {
    project.LoadFromFile(*jobs);
  } catch (const EZevroError&) {}
  int64_t used = 0;
  for (int i = 0; i < project.Count(); ++i) used += project.GetGame(i).SizeMB;
  FUZZ_CHECK(used == project.UsedSizeMB && used <= project.DiscSizeMB);
  // What was loaded saves and loads back the same.
  if (project.Count() == 0) return 0;
  try {
    project.SaveToFile(fuzz::At("again.mjf"));
  } catch (const EZevroError&) {
    return 0;
  }
  uMultigame::TGameHolder again;
  again.LoadFromFile(fuzz::At("again.mjf"));
  FUZZ_CHECK(again.Count() == project.Count() && again.DiscSizeMB == project.DiscSizeMB &&
             again.Skin == Saved(project.Skin));
  for (int i = 0; i < project.Count(); ++i) {
    const auto &a = project.GetGame(i), &b = again.GetGame(i);
    FUZZ_CHECK(Saved(a.MenuName) == b.MenuName && Saved(a.Description) == b.Description &&
               Saved(a.GamePath) == b.GamePath && Saved(a.Picture) == b.Picture);
  }
  return 0;
}
