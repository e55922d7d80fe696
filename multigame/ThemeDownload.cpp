/*
 * Lists the themes a server offers and saves the ticked ones as zip archives. Open fills Rows, the
 * window sets Selected in them, and Download then makes two passes over the ticked rows: one asks
 * for sizes so a total is known, the other transfers. Each address is first resolved through a
 * redirect page. The three size counters are shared between Download, SaveArchive and ShowProgress
 * and describe the running download only.
 */
#include "multigame/ThemeDownload.h"

#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "multigame/ThemeName.h"
#include "multigame/ThemeServer.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace themes {

TThemeDownload::TThemeDownload(const AppPaths& paths, const TConfig& config, THttpOptions options)
    : FConfigFile(paths.ConfigIni()),
      FServer(config.Multigame.ThemeServer),
      FInstalled(config.Themes),
      FClient(options) {}

std::string TThemeDownload::NoServerText() const {
  return "No theme server is set. Enter its address as ThemeServer= in section [Multigame] of " +
         Quoted(FConfigFile) + ".";
}

TThemeStep TThemeDownload::Open() {
  // Cleared before anything can fail, so a failed second call does not leave the earlier list on
  // show.
  Rows.clear();
  if (!HasServer()) return TThemeStep::Error(NoServerText());
  try {
    const std::string base = ResolveRedirectUrl(FClient, FServer);
    for (std::string& name : ParseThemeList(FClient.Get(ThemeListUrl(base), kThemeListMaxBytes)))
      Rows.push_back({std::move(name)});
  } catch (const std::exception& e) {
    return TThemeStep::Error(e.what());
  }
  for (const std::string& installed : FInstalled) {
    auto it = std::find_if(Rows.begin(), Rows.end(),
                           [&](const TThemeRow& row) { return SameAsciiNoCase(row.Name, installed); });
    if (it != Rows.end()) it->Installed = true;
  }
  return TThemeStep::Done();
}

std::vector<std::string> TThemeDownload::SelectedNames() const {
  std::vector<std::string> names;
  for (const TThemeRow& row : Rows)
    if (row.Selected) names.push_back(row.Name);
  return names;
}

TThemeStep TThemeDownload::CheckSelection() const {
  if (SelectedNames().empty()) return TThemeStep::Error(Lang.Text("No Themes to download"));
  return TThemeStep::Done();
}

void TThemeDownload::SaveArchive(const std::string& url, const std::string& target, const std::string& name,
                                 work::IWorkDisplay& display) {
  // The target is replaced only by Commit; an exception during the transfer, an abort included,
  // leaves this function before that.
  TReplacingFile part = TReplacingFile::Create(target);
  FCurrentSize = 0;
  auto progress = [&](int64_t received, int64_t announced) {
    // A negative announced length means unknown and is reported as 0.
    FCurrentSize = std::max<int64_t>(announced, 0);
    ShowProgress(name, received, display);
    display.Pump();
    // Throwing out of the callback is what ends a running transfer on abort.
    work::ThrowIfAborted(display);
  };
  const int64_t received = FClient.GetTo(
      url, [&](std::string_view piece) { part.Stream().Write(piece.data(), piece.size()); }, kArchiveMaxBytes,
      progress);
  part.Commit();
  // Must come before the addition below: ShowProgress adds received to FDoneSize itself, so the
  // other order would count this archive twice.
  ShowProgress(name, received, display);
  // What arrived counts, not what was announced.
  FDoneSize += received;
}

void TThemeDownload::ShowProgress(const std::string& name, int64_t received, work::IWorkDisplay& display) {
  work::TWorkProgress p;
  p.FileName = name;
  p.TotalSize = FTotalSize;
  p.FileSize = FCurrentSize;
  p.TotalDone = FDoneSize + received;
  p.FileDone = received;
  display.Progress(p);
  // With no announced size at all there is no share to show, and the bar stays at the 0 Download
  // set.
  if (FTotalSize > 0) {
    // An archive larger than announced must not push the bar past its end.
    const double share = double(FDoneSize + received) / (double(FTotalSize) / 100.0);
    // With 4000 bytes in total, 1000 from finished archives and 500 of this one, the share is 37.5
    // and the bar shows 38.
    display.SetBar(kBar, int(std::min(100.0, std::nearbyint(share))));
  }
}

TThemeDownloadResult TThemeDownload::Download(const std::string& folder, work::IWorkDisplay& display) {
  TThemeDownloadResult result;
  result.Outcome = work::RunWork([&] {
    const std::vector<std::string> names = SelectedNames();
    if (names.empty()) throw EZevroError(Lang.Text("No Themes to download"));
    if (!HasServer()) throw EZevroError(NoServerText());
    // All names are checked before the first request, because each becomes part of a URL and of a
    // file name; one bad name stops the whole download.
    for (const std::string& name : names)
      if (!IsValidThemeName(name)) throw EZevroError(InvalidThemeNameText(name));
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
      throw EZevroError(Quoted(folder) + " " + Lang.Text("does not exists!"));
    // The object can download more than once, so the counts of an earlier run must go.
    FTotalSize = 0;
    FDoneSize = 0;
    FCurrentSize = 0;
    display.SetLabel(kLabel, "");
    display.SetBar(kBar, 0);
    display.Pump(true);

    // The sizes first, so the bar runs once over all archives. A length the server does not
    // announce counts nothing.
    for (TThemeRow& row : Rows) {
      if (!row.Selected) continue;
      work::ThrowIfAborted(display);
      row.Size =
          FClient.Head(ResolveRedirectUrl(FClient, ArchiveRedirectUrl(FServer, row.Name)), kArchiveMaxBytes);
      // Only positive sizes are added, so an unknown size of -1 cannot lower the total.
      if (row.Size > 0) FTotalSize += row.Size;
      display.Pump(true);
    }

    for (const std::string& name : names) {
      work::ThrowIfAborted(display);
      const std::string url = ResolveRedirectUrl(FClient, ArchiveRedirectUrl(FServer, name));
      display.SetLabel(kLabel, Lang.Text("Downloading") + ": " + name);
      display.Pump(true);
      const std::string target = (std::filesystem::path(folder) / (name + ".zip")).string();
      SaveArchive(url, target, name, display);
      // Recorded only once SaveArchive has returned. The result lives outside the work, so this
      // list survives a failure in a later archive.
      result.Saved.push_back(target);
      display.Pump(true);
    }
    result.Message = std::to_string(names.size()) + " Themes " + Lang.Text("Downloaded");
  });
  return result;
}

}  // namespace themes
