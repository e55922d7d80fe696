#pragma once
// The theme download without its window: the offered themes with their marks and ticks, and the work
// that fetches the ticked ones as ".zip" archives into a folder. The archives are saved as they come,
// neither unpacked nor installed (installing is the theme import's).
#include "multigame/ThemeStep.h"
#include "platform/HttpClient.h"
#include "platform/Work.h"

#include <cstdint>
#include <string>
#include <vector>

class AppPaths;
struct TConfig;

namespace themes {

// One offered theme.
struct TThemeRow {
  std::string Name;
  bool Installed = false;  // a theme of that name (ignoring case) is installed
  bool Selected = false;   // ticked by the user
  int64_t Size = -1;       // the archive's announced size once the download's size pass ran; -1: unknown
};

struct TThemeDownloadResult {
  work::TWorkOutcome Outcome;
  std::vector<std::string> Saved;  // the archives written, in order (also those before a failure)
  std::string Message;             // when finished: the information, "2 Themes Downloaded"
};

class TThemeDownload {
 public:
  // The theme server's address and the installed themes come from config.
  TThemeDownload(const AppPaths& paths, const TConfig& config, THttpOptions options = {});

  // The download window's controls the work reports to.
  static constexpr const char* kLabel = "Label1";
  static constexpr const char* kBar = "ProgressBar1";

  bool HasServer() const { return !FServer.empty(); }
  // What the window says when no theme server is set, naming where to set it.
  std::string NoServerText() const;

  // Fetches the list and fills Rows, marking the installed themes. On failure the message to show
  // (NoServerText when no server is set); the rows got so far stay (usually none).
  TThemeStep Open();

  std::vector<TThemeRow> Rows;
  std::vector<std::string> SelectedNames() const;
  // Before the folder is asked for: the error "No Themes to download" when nothing is ticked.
  TThemeStep CheckSelection() const;

  // The work: the announced sizes of all ticked archives first, then each archive into
  // folder/<name>.zip (written under a temporary name, renamed when complete; an older file is
  // replaced). The label shows "Downloading: <name>", the bar the share of all bytes. Archives saved
  // before a failure or an abort stay; a partial one is removed.
  TThemeDownloadResult Download(const std::string& folder, work::IWorkDisplay& display);

 private:
  void SaveArchive(const std::string& url, const std::string& target, const std::string& name,
                   work::IWorkDisplay& display);
  void ShowProgress(const std::string& name, int64_t received, work::IWorkDisplay& display);

  std::string FConfigFile;
  std::string FServer;
  std::vector<std::string> FInstalled;
  THttpClient FClient;
  int64_t FCurrentSize = 0;  // announced for the running transfer; 0 when unknown
  int64_t FTotalSize = 0;    // announced sizes of all archives to fetch
  int64_t FDoneSize = 0;     // bytes received by the finished transfers
};

}  // namespace themes
