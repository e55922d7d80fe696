// The multigame job file (".mjf", and ".xjf" which has the same form), loaded into a project inside
// the sandbox.
#include "fuzz/FuzzSupport.h"
#include "fuzz/Sandbox.h"
#include "multigame/uMultigame.h"
#include "platform/Errors.h"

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
             again.Skin == fuzz::AsSaved(project.Skin));
  for (int i = 0; i < project.Count(); ++i) {
    const auto &a = project.GetGame(i), &b = again.GetGame(i);
    FUZZ_CHECK(fuzz::AsSaved(a.MenuName) == b.MenuName && fuzz::AsSaved(a.Description) == b.Description &&
               fuzz::AsSaved(a.GamePath) == b.GamePath && fuzz::AsSaved(a.Picture) == b.Picture);
  }
  return 0;
}
