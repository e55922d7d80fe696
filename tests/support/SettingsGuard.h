#pragma once
// Puts the settings back as they were when the guard was made.
#include "core/uConfig.h"

struct TSettingsGuard {
  TConfig Saved = Config;
  ~TSettingsGuard() { Config = Saved; }
};
