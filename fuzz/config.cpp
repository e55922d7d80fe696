// The settings loader on a fuzzed "config.ini"; what it read saves and reads back the same.
#include "core/uConfig.h"
#include "fuzz/FuzzSupport.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"

namespace {

// The settings as saving them keeps them: line breaks inside values become blanks.
TConfig AsSaved(TConfig c) {
  // The password is saved protected, so it keeps every byte.
  for (std::string* s : {&c.FTP.Host, &c.FTP.Username, &c.FTP.DefaultXboxDir, &c.Multigame.Theme,
                         &c.Multigame.Skin, &c.Multigame.DiscSize, &c.Multigame.ImageDir, &c.Language})
    *s = fuzz::AsSaved(*s);
  for (std::string& theme : c.Themes) theme = fuzz::AsSaved(theme);
  return c;
}

bool Same(const TConfig& a, const TConfig& b) {
  return a.FTP.Host == b.FTP.Host && a.FTP.Username == b.FTP.Username && a.FTP.Password == b.FTP.Password &&
         a.FTP.DefaultXboxDir == b.FTP.DefaultXboxDir && a.FTP.PassiveMode == b.FTP.PassiveMode &&
         a.FTP.Port == b.FTP.Port && a.FTP.Timeout == b.FTP.Timeout &&
         a.FTP.AllowBoostMode == b.FTP.AllowBoostMode && a.Multigame.Theme == b.Multigame.Theme &&
         a.Multigame.Skin == b.Multigame.Skin && a.Multigame.DiscSize == b.Multigame.DiscSize &&
         a.Multigame.ImageDir == b.Multigame.ImageDir && a.Language == b.Language && a.Themes == b.Themes &&
         a.RemoveSource == b.RemoveSource && a.RemoveISO == b.RemoveISO && a.AutoPatch == b.AutoPatch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetScratch();
  const AppPaths paths = AppPaths::ForTest(fuzz::Scratch());
  fuzz::WriteFile("config.ini", data, size);
  TConfig cfg;
  try {
    ReadConfig(paths, cfg);
  } catch (const EZevroError&) {
    return 0;
  }
  FUZZ_CHECK(cfg.Themes.size() <= size_t(kMaxThemes));
  try {
    FTPTimeoutMs(cfg.FTP);
  } catch (const EZevroError&) {}
  WriteConfig(paths, cfg);
  TConfig again;
  ReadConfig(paths, again);
  FUZZ_CHECK(Same(AsSaved(cfg), again));
  return 0;
}
