#pragma once
// Where the program's files are. Made once and passed to whoever needs a path; nothing else looks at
// the executable's location.
//   program folder: the running executable's folder; read-only data (Lang.zlf, zevro.ini, media/,
//                   the shipped Themes/, tollan)
//   state folder:   config.ini, installed themes and tmp/; the program folder when it is writable,
//                   else the user folder
//   user folder:    $XDG_CONFIG_HOME/zevrotool (default ~/.config/zevrotool); the password key
#include <string>

class AppPaths {
 public:
  AppPaths(std::string programDir, std::string stateDir, std::string userDir);

  static AppPaths ForProcess();
  // State in the program folder when it is writable, else in the user folder.
  static AppPaths ForProgramDir(const std::string& programDir);
  // Everything under dir: program and state folder dir, user folder dir/user.
  static AppPaths ForTest(std::string dir);
  // $XDG_CONFIG_HOME/zevrotool, or ~/.config/zevrotool.
  static std::string DefaultUserDir();

  const std::string& ProgramDir() const { return FProgramDir; }
  const std::string& StateDir() const { return FStateDir; }
  const std::string& UserDir() const { return FUserDir; }

  std::string ConfigIni() const { return FStateDir + "/config.ini"; }
  std::string LangFile() const { return FProgramDir + "/Lang.zlf"; }
  std::string LegacyIni() const { return FProgramDir + "/zevro.ini"; }
  std::string TmpDir() const { return FStateDir + "/tmp"; }
  // Installed themes (written by the theme import and download).
  std::string ThemesDir() const { return FStateDir + "/Themes"; }
  // Themes shipped beside the program (the same folder when state lives in the program folder).
  std::string ShippedThemesDir() const { return FProgramDir + "/Themes"; }
  std::string MediaDir() const { return FProgramDir + "/media"; }
  std::string TollanPath() const { return FProgramDir + "/tollan"; }
  std::string SecretKeyFile() const { return FUserDir + "/secret.key"; }

  // Makes the state folder (and its parents) when it is missing; throws "Cannot create file ...".
  void EnsureStateDir() const;

 private:
  std::string FProgramDir, FStateDir, FUserDir;
};
