#pragma once
// The FTP settings pointed at a test server on 127.0.0.1 for one test, and put back afterwards:
// passive mode, a time-out of 10 s, no bulk upload, no default console folder unless a test sets one.
#include "core/uConfig.h"

#include <string>

struct TFtpSettingsScope {
  TFTPConfig Saved = Config.FTP;
  TFtpSettingsScope(int port, const std::string& user, const std::string& password) {
    Config.FTP = TFTPConfig();
    Config.FTP.Host = "127.0.0.1";
    Config.FTP.Port = port;
    Config.FTP.Username = user;
    Config.FTP.Password = password;
    Config.FTP.PassiveMode = true;
    Config.FTP.Timeout = 10;
  }
  ~TFtpSettingsScope() { Config.FTP = Saved; }
  TFtpSettingsScope(const TFtpSettingsScope&) = delete;
  TFtpSettingsScope& operator=(const TFtpSettingsScope&) = delete;
};
