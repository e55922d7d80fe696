#pragma once
// The settings: one process-wide record, read from and written to "config.ini" in the state folder.
// Nothing is saved on exit; only the preferences window and the theme import save.
#include "platform/AppPaths.h"

#include <cstdint>
#include <string>
#include <vector>

class TFtpClient;

struct TFTPConfig {
  std::string Host;
  std::string Username;
  std::string Password;  // in clear in memory only; stored protected
  std::string DefaultXboxDir;
  bool PassiveMode = false;
  int32_t Port = 0;
  int32_t Timeout = 0;  // seconds; below 1: no time-out
  bool AllowBoostMode = false;
};

struct TMultiGameConfig {
  std::string Theme;
  std::string Skin;
  std::string DiscSize;
  std::string ImageDir;
  std::string ThemeServer;  // the redirecting address of the theme download; empty: none set
};

struct TConfig {
  TFTPConfig FTP;
  TMultiGameConfig Multigame;
  std::string Language;
  std::vector<std::string> Themes;
  bool RemoveSource = false;
  bool RemoveISO = false;
  bool AutoPatch = false;
  std::string DonationPage;  // the web page the donation window links to; empty: none set
};

extern TConfig Config;

// The host until the user enters the console's address; it never resolves.
inline constexpr const char* kPlaceholderHost = "set-console-address.invalid";
// More theme keys than this are not read (a damaged Count must not exhaust memory).
inline constexpr int kMaxThemes = 1000;

// Fills cfg from the file; missing file, section or key: the defaults.
void ReadConfig(const AppPaths& paths, TConfig& cfg);
// The settings of a missing file.
TConfig DefaultConfig(const AppPaths& paths);
// ReadConfig into the global Config. A file that exists but cannot be read (a folder, no permission,
// over the size limit) raises its error.
void LoadConfig(const AppPaths& paths);
// True when "config.ini" exists but cannot be read.
bool ConfigUnreadable(const AppPaths& paths);
// Writes cfg; other sections and keys of the file stay. On failure throws "Unable to write to %s"
// and the file is unchanged; a file that cannot be read raises its error and stays as it is.
void WriteConfig(const AppPaths& paths, const TConfig& cfg);
// WriteConfig of the global Config. A file that could not be read is replaced only when the user
// agrees, and then kept aside as "config.ini.unreadable"; otherwise the silent abort, and nothing is
// written.
void SaveConfig(const AppPaths& paths);

// Sets a client up from the FTP settings: host, port, user name, password and passive mode.
void ApplyFTPConfig(const TFTPConfig& ftp, TFtpClient& client);

// The connect time-out to hand to an FTP client, in milliseconds; 0 for none (a setting below 1). Throws
// EZevroError when the milliseconds do not fit the client's time-out.
int64_t FTPTimeoutMs(const TFTPConfig& ftp);
