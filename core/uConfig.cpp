/*
 * Moves the settings between "config.ini" and a TConfig record, and hands the FTP part to a
 * client. One routine does all the reading, for the real file as well as for the defaults, so each
 * default value is stated once. Saving goes the other way: SaveConfig first deals with a file that
 * cannot be read, then WriteConfig opens what is there, sets its own keys and updates the file.
 * LoadConfig and SaveConfig share the global Config; the other functions work on the record they
 * are given.
 */
#include "core/uConfig.h"

#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/FtpClient.h"
#include "platform/IniFile.h"
#include "platform/Protect.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

// Holds only the struct's initial values, such as port 0 and an empty host, until LoadConfig runs.
// Saving before that would write those values, not the defaults of ReadConfigFrom.
TConfig Config;

namespace {

// Section and key names here must match those in WriteConfig, or a saved value is not found again
// and falls back to its default.
void ReadConfigFrom(const TIniFile& ini, const AppPaths& paths, TConfig& cfg) {
  cfg.FTP.Host = ini.ReadString("FTP", "Host", kPlaceholderHost);
  cfg.FTP.Username = ini.ReadString("FTP", "Username", "");
  // Counterpart of ProtectSecret in WriteConfig; the two must change together or stored passwords
  // no longer come back.
  cfg.FTP.Password = UnprotectSecret(paths, ini.ReadString("FTP", "Password", ""));
  cfg.FTP.DefaultXboxDir = ini.ReadString("FTP", "Defaultxboxdir", "/E/games/");
  cfg.FTP.PassiveMode = ini.ReadBool("FTP", "PassiveMode", false);
  cfg.FTP.Port = ini.ReadInteger("FTP", "Port", 21);
  cfg.FTP.Timeout = ini.ReadInteger("FTP", "Timeout", -1);
  cfg.FTP.AllowBoostMode = ini.ReadBool("FTP", "AllowBoostMode", false);
  cfg.Language = ini.ReadString("Language", "Language", "English");
  cfg.Multigame.Theme = ini.ReadString("Multigame", "Theme", "Default");
  cfg.Multigame.DiscSize = ini.ReadString("Multigame", "Discsize", "4300 mb DVD-R(W)");
  cfg.Multigame.ImageDir = ini.ReadString("Multigame", "Imagedir", "");
  cfg.Multigame.Skin = ini.ReadString("Multigame", "Skin", "Default");
  cfg.Multigame.ThemeServer = ini.ReadString("Multigame", "ThemeServer", "");
  cfg.RemoveSource = ini.ReadBool("ISOCreation", "Removesource", false);
  cfg.RemoveISO = ini.ReadBool("ISOExtraction", "RemoveISO", false);
  cfg.AutoPatch = ini.ReadBool("ISOExtraction", "Autopatch", false);
  cfg.DonationPage = ini.ReadString("Donate", "Page", "");

  const int count = ini.ReadInteger("Themes", "Count", 0);
  if (count == 0) {
    cfg.Themes = {"Default"};
  } else if (count > 0) {
    cfg.Themes.clear();
    // Keys are numbered from 1, so a Count of 3 reads Theme1 to Theme3. A missing key still adds
    // an entry, "Default", which keeps the list as long as the capped count.
    for (int k = 1; k <= std::min(count, kMaxThemes); ++k)
      cfg.Themes.push_back(ini.ReadString("Themes", "Theme" + std::to_string(k), "Default"));
  }
  // A negative count leaves the list as it was.
}

}  // namespace

void ReadConfig(const AppPaths& paths, TConfig& cfg) {
  // The TIniFile is built before the call, so a file that cannot be read throws while cfg is still
  // untouched.
  ReadConfigFrom(TIniFile(paths.ConfigIni()), paths, cfg);
}

TConfig DefaultConfig(const AppPaths& paths) {
  TConfig cfg;
  // An INI file without a path holds nothing: every value is its default.
  ReadConfigFrom(TIniFile(std::string()), paths, cfg);
  return cfg;
}

void LoadConfig(const AppPaths& paths) {
  ReadConfig(paths, Config);
}

bool ConfigUnreadable(const AppPaths& paths) {
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link counts as present even when its target is
  // gone.
  if (::lstat(paths.ConfigIni().c_str(), &st) != 0) return false;
  try {
    // Built only to see whether the constructor throws; its contents are not used.
    const TIniFile ini(paths.ConfigIni());
    return false;
  } catch (const std::exception&) {
    return true;
  }
}

void WriteConfig(const AppPaths& paths, const TConfig& cfg) {
  // Starting from the existing file is what preserves foreign sections and keys. An unreadable
  // file throws here, before anything is written.
  TIniFile ini(paths.ConfigIni());
  ini.WriteString("FTP", "Host", cfg.FTP.Host);
  ini.WriteString("FTP", "Username", cfg.FTP.Username);
  ini.WriteString("FTP", "Password", ProtectSecret(paths, cfg.FTP.Password));
  ini.WriteString("FTP", "Defaultxboxdir", cfg.FTP.DefaultXboxDir);
  ini.WriteInteger("FTP", "Port", cfg.FTP.Port);
  ini.WriteBool("FTP", "PassiveMode", cfg.FTP.PassiveMode);
  ini.WriteInteger("FTP", "Timeout", cfg.FTP.Timeout);
  ini.WriteBool("FTP", "AllowBoostMode", cfg.FTP.AllowBoostMode);
  ini.WriteString("Language", "Language", cfg.Language);
  ini.WriteString("Multigame", "Theme", cfg.Multigame.Theme);
  ini.WriteString("Multigame", "Skin", cfg.Multigame.Skin);
  ini.WriteString("Multigame", "Discsize", cfg.Multigame.DiscSize);
  ini.WriteString("Multigame", "Imagedir", cfg.Multigame.ImageDir);
  ini.WriteString("Multigame", "ThemeServer", cfg.Multigame.ThemeServer);
  // An empty list, as a negative Count can leave behind, writes neither Count nor theme keys, so
  // the file keeps the ones it has.
  if (!cfg.Themes.empty()) {
    // ThemeN keys above the new count stay in the file; they are never read.
    ini.WriteInteger("Themes", "Count", int(cfg.Themes.size()));
    for (size_t k = 0; k < cfg.Themes.size(); ++k)
      ini.WriteString("Themes", "Theme" + std::to_string(k + 1), cfg.Themes[k]);
  }
  ini.WriteBool("ISOCreation", "Removesource", cfg.RemoveSource);
  ini.WriteBool("ISOExtraction", "RemoveISO", cfg.RemoveISO);
  ini.WriteBool("ISOExtraction", "Autopatch", cfg.AutoPatch);
  ini.WriteString("Donate", "Page", cfg.DonationPage);
  // The folder must exist before UpdateFile can put the file there. The error is replaced so that
  // the message names the settings file.
  try {
    paths.EnsureStateDir();
  } catch (const EZevroError&) {
    throw EZevroError("Unable to write to " + paths.ConfigIni());
  }
  ini.UpdateFile();
}

void SaveConfig(const AppPaths& paths) {
  const std::string file = paths.ConfigIni();
  if (ConfigUnreadable(paths)) {
    // What could not be read is never written over unasked; when the user agrees it is kept aside.
    std::string kept = file + ".unreadable";
    if (ShowMessageBox(
            Quoted(file) +
                " could not be read.\rReplace it with the current settings? The old one is kept as " +
                Quoted(kept) + ".",
            TMsgKind::Confirmation, mbYes | mbNo) != idYes)
      Abort();
    // RENAME_NOREPLACE makes the rename fail with EEXIST instead of overwriting a copy kept
    // earlier. The names tried are ".unreadable", then "-2" up to "-99" appended to it; after
    // that, or on any other error, the save ends with the file still in place.
    for (int n = 2; ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) != 0; ++n) {
      if (errno != EEXIST || n > 99) ThrowFileError("rename", file, errno);
      kept = file + ".unreadable-" + std::to_string(n);
    }
  }
  // After a rename there is no old file to start from, so keys outside TConfig remain only in the
  // copy kept aside.
  WriteConfig(paths, Config);
}

// Timeout is not passed on here; callers get it in milliseconds from FTPTimeoutMs.
void ApplyFTPConfig(const TFTPConfig& ftp, TFtpClient& client) {
  client.Host = ftp.Host;
  client.Port = ftp.Port;
  client.Username = ftp.Username;
  client.Password = ftp.Password;
  client.Passive = ftp.PassiveMode;
}

int64_t FTPTimeoutMs(const TFTPConfig& ftp) {
  return FtpConnectTimeoutMs(ftp.Timeout);
}
