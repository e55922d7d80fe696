/*
 * Copies a file or a whole folder tree between the local disk and the console over one shared FTP
 * client. The order of calls is Setup, CountTotals, Transfer: counting clears the counters and the
 * "yes to all" answer, and sets the size that a single-file transfer relies on. The folder walks
 * move the server's current folder and keep FConsoleDir in step, restoring both on a normal return
 * but not on a throw. While data moves, the client's OnWork callback feeds IdFTP1Work, which
 * updates the display and lets the user abort.
 */
#include "transfer/ExplorerTransfer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/NumberText.h"
#include "platform/SafeName.h"
#include "platform/TextCodec.h"

namespace explorer {

namespace {

// Console names as the user reads them: UTF-8 when they are, else the Western code page.
std::string Shown(const std::string& consoleText) {
  return ImageNameToLocal(consoleText);
}

std::string OverwriteText(const std::string& path) {
  return Quoted(path) + "\r" + Lang.Text("allready exists overwrite ?");
}

// Uses lstat, so a link whose target is missing still counts as existing and the user is asked
// before anything is written there.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A local name that goes to the console as one name: a "\" would reach another folder there, and a
// line break would end the command.
void CheckConsoleName(const std::string& name, const std::string& localPath) {
  if (!IsSafeNameComponent(name) || name.find_first_of("\r\n\\") != std::string::npos)
    throw EZevroError(Quoted(localPath) + " cannot be sent to the console: it is not a plain file name");
}

// The folder a download writes into. A folder that stands there (or a link to one, which only the
// user can have made) is used; otherwise it is made.
void MakeLocalFolder(const std::string& path) {
  // The result of mkdir is not looked at, because the check after it decides. A folder that
  // something else made in between is therefore accepted.
  if (!IsFolderPath(path)) ::mkdir(path.c_str(), 0777);
  if (!IsFolderPath(path)) throw EZevroError(Quoted(path) + " " + Lang.Text("can not be created!"));
}

struct TLocalEntry {
  std::string Name;
  uint64_t Size = 0;
};

// The files and folders of a local folder an upload sends, in name order. As the totals count
// them: names that begin with "." are left out, a link to a file is that file, and links to
// folders, pipes, sockets and devices are not sent.
void ReadLocalFolder(const std::string& folder, work::IWorkDisplay& display, std::vector<TLocalEntry>& files,
                     std::vector<std::string>& folders) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) throw EZevroError(Quoted(folder) + " cannot be read. " + SystemErrorText(errno));
  for (;;) {
    work::ThrowIfAborted(display);
    // readdir returns null both at the end and on failure, and only errno tells them apart. It has
    // to be cleared on each round because the calls further down may set it.
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (!e) {
      if (errno != 0) throw EZevroError(Quoted(folder) + " cannot be read. " + SystemErrorText(errno));
      break;
    }
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    const std::string path = WithSlash(folder) + name;
    struct stat st {};
    // An entry that cannot be examined, such as one deleted since readdir named it, is left out
    // without an error.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      folders.push_back(name);
    } else if (S_ISREG(st.st_mode) ||
               (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))) {
      files.push_back({name, static_cast<uint64_t>(st.st_size)});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const TLocalEntry& a, const TLocalEntry& b) { return a.Name < b.Name; });
  std::sort(folders.begin(), folders.end());
}

}  // namespace

std::string TooDeepMessage(const std::string& path) {
  return Quoted(path) + " lies more than " + std::to_string(kMaxFolderDepth) + " folders deep";
}

// Spaces around the name are ignored: in "  .. " the first and last other characters are at 2 and
// 3, which leaves "..". A name of spaces alone gives false, and so does "...". The walks skip such
// entries, since following them would lead back to the same folder or to its parent.
bool IsDotName(const std::string& name) {
  const size_t a = name.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  const size_t b = name.find_last_not_of(' ');
  const std::string_view t = std::string_view(name).substr(a, b - a + 1);
  return t == "." || t == "..";
}

TExplorerTransfer::TExplorerTransfer(TFtpClient& client, work::IWorkDisplay& display,
                                     IOverwriteQuestion& question)
    : FClient(client), FDisplay(display), FQuestion(question) {}

TExplorerTransfer::~TExplorerTransfer() {
  Unhook();
}

void TExplorerTransfer::Setup(TDirection direction, std::string sourceName, std::string targetDir,
                              bool isFolder) {
  FDirection = direction;
  FSourceName = std::move(sourceName);
  FTargetDir = std::move(targetDir);
  FIsFolder = isFolder;
}

// The callback holds a bare pointer to this object, so it has to be removed before the object goes
// away. Transfer does that on both of its exits, and the destructor covers the rest.
void TExplorerTransfer::Hook() {
  FClient.OnWork = [this](TFtpWorkMode, uint64_t count) { IdFTP1Work(count); };
  FHooked = true;
}

void TExplorerTransfer::Unhook() {
  // An object that has no hook in place leaves OnWork alone, so it does not clear a handler
  // someone else has set.
  if (!FHooked) return;
  FClient.OnWork = nullptr;
  FHooked = false;
}

// The result ends with a slash, which lets callers append a name directly to FConsoleDir.
std::string TExplorerTransfer::CurrentDir(const std::string& fallback) {
  // a server whose reply names no folder: the path the transfer took to get there
  const std::string here = FClient.RetrieveCurrentDir();
  return WithSlash(here.empty() ? fallback : here);
}

void TExplorerTransfer::ChangeDir(const std::string& name, const std::string& shown) {
  OnConsolePath(shown, [&] { FClient.ChangeDir(name); });
}

void TExplorerTransfer::CountTotals() {
  FYesToAll = false;
  FTotalKB = 0;
  FTotalFiles = 0;
  FFilesDone = 0;
  FFileSize = 0;
  if (FDirection == TDirection::Download) {
    FConsoleDir = CurrentDir("/");
    if (FIsFolder) {
      CountDownload(FSourceName);
    } else {
      // the explorer's last listing; a name the same but for case serves when no entry matches exactly
      const TFtpListItem* found = nullptr;
      // Nothing may call List before this point for a single file, as the size comes from the
      // listing already held. An exact match ends the search; otherwise the first match without
      // regard to case is kept. With no match the size is 0.
      for (const TFtpListItem& item : FClient.DirectoryListing()) {
        if (item.Name == FSourceName) {
          found = &item;
          break;
        }
        if (!found && SameAsciiNoCase(item.Name, FSourceName)) found = &item;
      }
      const uint64_t size = found ? found->Size : 0;
      FTotalKB = double(size) / 1024;
      // DownloadFile does not set this size itself, so it has to be right here. FFileSize is in
      // bytes and the totals are in KB: 1536 bytes count as 1.5.
      FFileSize = double(size);
      FTotalFiles = 1;
    }
  } else if (FIsFolder) {
    TDirectoryInfo info;
    GetDirectoryInfo(FSourceName, true, info);
    FTotalKB = double(info.Size) / 1024;
    FTotalFiles = info.Files;
  } else {
    FFileSize = double(GetFileSizeByName(FSourceName));
    FTotalKB = FFileSize / 1024;
    FTotalFiles = 1;
  }
  FDoneKB = 0;
  FDoneKBNow = 0;
  FDisplay.SetLabel("lTotalFilesShow", std::to_string(FTotalFiles));
  FDisplay.SetLabel("lftpTotSizeShow", FormatMB(FTotalKB / 1024));
  FDisplay.Pump(true);
}

void TExplorerTransfer::Transfer() {
  Hook();
  try {
    FConsoleDir = CurrentDir("/");
    if (FDirection == TDirection::Download)
      Download(FSourceName, FTargetDir, FIsFolder);
    else
      Upload(FSourceName, FTargetDir, FIsFolder);
  } catch (...) {
    // The hook must not outlive a failed or aborted transfer either, so it is removed before the
    // exception goes on.
    Unhook();
    throw;
  }
  Unhook();
  FDisplay.Pump(true);
}

// File names are checked as well here, so a name that cannot be used locally stops the job during
// counting, before anything is written.
void TExplorerTransfer::CountDownload(const std::string& name) {
  CountFolder(name, FTotalKB, FTotalFiles, true, 0);
}

// Only sizes and counts are wanted for a folder that is being skipped, so its file names are not
// checked.
void TExplorerTransfer::CountRemoteFolder(const std::string& name, double& kb, int32_t& count) {
  CountFolder(name, kb, count, false, 0);
}

// Goes into the folder, adds its files to kb and count, then recurses and steps back up. The sums
// are added to what the caller passes in, so they have to start at a known value.
void TExplorerTransfer::CountFolder(const std::string& name, double& kb, int32_t& count, bool checkFiles,
                                    int depth) {
  // a folder counted is one gone into: its name must not lead anywhere but one level down
  CheckSafeListedName(name);
  const std::string saved = FConsoleDir;
  const std::string path = FConsoleDir + name;
  // Tested before the folder is entered. The top folder has depth 0, so at most kMaxFolderDepth
  // levels are walked, which bounds the recursion.
  if (depth >= kMaxFolderDepth) throw EZevroError(TooDeepMessage(path));
  work::ThrowIfAborted(FDisplay);
  FDisplay.Pump();
  ChangeDir(name, path);
  FConsoleDir = WithSlash(path);
  OnConsolePath(path, [&] { FClient.List(); });
  // Sub-folder names are copied out first, because each deeper call lists another folder and
  // replaces the client's listing.
  std::vector<std::string> folders;
  for (const TFtpListItem& item : FClient.DirectoryListing()) {
    if (IsDotName(item.Name)) continue;
    if (item.ItemType == TFtpItemType::Directory) {
      folders.push_back(item.Name);
      continue;
    }
    if (checkFiles) CheckSafeListedName(item.Name);
    kb += double(item.Size) / 1024;
    ++count;
  }
  for (const std::string& folder : folders) CountFolder(folder, kb, count, checkFiles, depth + 1);
  OnConsolePath(path, [&] { FClient.ChangeDirUp(); });
  FConsoleDir = saved;
}

void TExplorerTransfer::ShowFile(const std::string& shownName) {
  FDisplay.SetLabel("lFileNameShow", shownName);
  FDisplay.SetLabel("lFileSizeShow", KbText(FFileSize));
}

// Called for skipped files too, so the totals still reach their end. With FDoneKB at 10 and a file
// of 2048 bytes, FDoneKB becomes 12. FFileSize is cleared last, after its share has been added.
void TExplorerTransfer::FileDone() {
  FDoneKB += FFileSize / 1024;
  FDoneKBNow = FDoneKB;
  ++FFilesDone;
  FFileSize = 0;
  // a folder skipped with No adds the console's count, which may be more than was counted here
  FDisplay.SetLabel("lFilesLeftShow",
                    std::to_string(std::max<int64_t>(0, int64_t(FTotalFiles) - FFilesDone)));
  FDisplay.Pump();
}

// Looks in the client's latest listing, so the folder in question must be the last one listed.
// Names that differ only in ASCII case count as equal, and a folder matches as well as a file.
bool TExplorerTransfer::ListedHas(const std::string& name) const {
  const std::string wanted = LowerAscii(name);
  for (const TFtpListItem& item : FClient.DirectoryListing())
    if (LowerAscii(item.Name) == wanted) return true;
  return false;
}

bool TExplorerTransfer::AskFileOverwrite(const std::string& path) {
  switch (FQuestion.AskOverwrite(OverwriteText(path))) {
    case TOverwriteAnswer::Yes:
      return true;
    case TOverwriteAnswer::YesToAll:
      // Stays set for the rest of the transfer, including sub-folders, until CountTotals clears
      // it.
      FYesToAll = true;
      return true;
    default:
      return false;  // No, and a box closed without an answer, skip the file
  }
}

// The name is given to the server relative to its current folder; consoleDir serves only to form
// the path passed to OnConsolePath.
void TExplorerTransfer::Retrieve(const std::string& consoleDir, const std::string& name,
                                 const std::string& local, bool canOverwrite) {
  OnConsolePath(consoleDir + name, [&] { FClient.Get(name, local, canOverwrite); });
}

void TExplorerTransfer::Store(const std::string& local, const std::string& remote, const std::string& shown) {
  OnConsolePath(shown, [&] { FClient.Put(local, remote); });
}

// ---------------------------------------------------------------------------------------------------
// Download

void TExplorerTransfer::Download(const std::string& name, const std::string& localFolder, bool isFolder) {
  work::ThrowIfAborted(FDisplay);
  if (!IsFolderPath(localFolder))
    throw EZevroError(Quoted(localFolder) + " " + Lang.Text("does not exists!"));
  if (isFolder)
    DownloadFolder(name, WithSlash(localFolder), 0);
  else
    DownloadFile(name, WithSlash(localFolder));
}

// localFolder must end with a slash. The depth and name checks come before the local folder is
// made, so a refused folder leaves nothing behind on disk.
void TExplorerTransfer::DownloadFolder(const std::string& name, const std::string& localFolder, int depth) {
  work::ThrowIfAborted(FDisplay);
  CheckSafeListedName(name);
  const std::string saved = FConsoleDir;
  const std::string path = FConsoleDir + name;
  if (depth >= kMaxFolderDepth) throw EZevroError(TooDeepMessage(path));
  const std::string target = localFolder + name;
  MakeLocalFolder(target);
  ChangeDir(name, path);
  // the server's own name of the folder, for the labels and questions
  FConsoleDir = CurrentDir(path);
  OnConsolePath(path, [&] { FClient.List(); });
  // The whole listing is copied and its names checked before the first file is fetched, so a bad
  // name fails the folder before any of its files is written.
  std::vector<std::pair<std::string, uint64_t>> files;
  std::vector<std::string> folders;
  for (const TFtpListItem& item : FClient.DirectoryListing()) {
    work::ThrowIfAborted(FDisplay);
    if (IsDotName(item.Name)) continue;
    CheckSafeListedName(item.Name);
    if (item.ItemType == TFtpItemType::Directory)
      folders.push_back(item.Name);
    else
      files.emplace_back(item.Name, item.Size);
  }
  const std::string into = target + "/";
  for (const auto& [file, size] : files) {
    work::ThrowIfAborted(FDisplay);
    FFileSize = double(size);
    const std::string local = into + file;
    // For a new file this is false without a question, and the file is fetched with overwriting
    // forbidden. After Yes it is true. After No it is false while the file still exists, so the
    // fetch is skipped. The order of the tests matters: "yes to all" has to come first to suppress
    // the question.
    const bool overwrite = FYesToAll || (Exists(local) && AskFileOverwrite(local));
    if (overwrite || !Exists(local)) {
      ShowFile(Shown(FConsoleDir + file));
      Retrieve(FConsoleDir, file, local, overwrite);
    }
    FileDone();
  }
  for (const std::string& folder : folders) DownloadFolder(folder, into, depth + 1);
  OnConsolePath(path, [&] { FClient.ChangeDirUp(); });
  FConsoleDir = saved;
}

void TExplorerTransfer::DownloadFile(const std::string& name, const std::string& localFolder) {
  CheckSafeListedName(name);
  bool overwrite = FYesToAll;
  const std::string local = localFolder + name;
  if (Exists(local)) {
    // Declining returns before any counter moves. FFileSize still holds the value from
    // CountTotals.
    if (ShowMessageBox(OverwriteText(local), TMsgKind::Confirmation, mbYes | mbNo) != idYes) return;
    overwrite = true;
  }
  ShowFile(Shown(FConsoleDir + name));
  Retrieve(FConsoleDir, name, local, overwrite);
  FDoneKB += FFileSize / 1024;
  FDoneKBNow = FDoneKB;
}

// ---------------------------------------------------------------------------------------------------
// Upload

void TExplorerTransfer::Upload(const std::string& source, const std::string& consoleFolder, bool isFolder) {
  work::ThrowIfAborted(FDisplay);
  if (isFolder)
    UploadFolder(WithoutSlash(source), 0);
  else
    UploadFile(source, consoleFolder);
}

void TExplorerTransfer::UploadFile(const std::string& source, const std::string& consoleFolder) {
  const std::string name = LastComponent(source);
  CheckConsoleName(name, source);
  // The listing is of the server's current folder, while the file is stored under consoleFolder,
  // so the question is only about the right file when both are the same folder.
  OnConsolePath(FConsoleDir, [&] { FClient.List(); });
  const bool exists = ListedHas(name);
  FDisplay.SetLabel("lFileSizeShow", KbText(FFileSize));
  FDisplay.SetLabel("lFileNameShow", source);
  bool overwrite = FYesToAll;
  if (exists)
    overwrite = ShowMessageBox(OverwriteText(Shown(FConsoleDir + name)), TMsgKind::Confirmation,
                               mbYes | mbNo) == idYes;
  if (!exists || overwrite) {
    const std::string remote = WithSlash(consoleFolder) + name;
    Store(source, remote, remote);
  }
}

// source must not end with a slash. Until ChangeDir below, the server is still in the parent
// folder, so the early returns need no step back up.
void TExplorerTransfer::UploadFolder(const std::string& source, int depth) {
  work::ThrowIfAborted(FDisplay);
  const std::string name = LastComponent(source);
  CheckConsoleName(name, source);
  const std::string saved = FConsoleDir;
  const std::string path = FConsoleDir + name;
  if (depth >= kMaxFolderDepth) throw EZevroError(TooDeepMessage(source));
  OnConsolePath(FConsoleDir, [&] { FClient.List(); });
  const bool exists = ListedHas(name);
  if (exists && !FYesToAll) {
    switch (FQuestion.AskOverwrite(OverwriteText(Shown(path)))) {
      case TOverwriteAnswer::Yes:
        break;
      case TOverwriteAnswer::YesToAll:
        FYesToAll = true;
        break;
      case TOverwriteAnswer::No: {
        double kb = 0;
        int32_t count = 0;
        // Skipping with No adds what the console already holds to the progress, so the bar and the
        // files left move on. The count enters the folder and comes back out, so the next sibling
        // starts from the right place.
        CountRemoteFolder(name, kb, count);
        FDoneKB += kb;
        FDoneKBNow = FDoneKB;
        FFilesDone += count;
        FDisplay.SetLabel("lFilesLeftShow",
                          std::to_string(std::max<int64_t>(0, int64_t(FTotalFiles) - FFilesDone)));
        return;
      }
      case TOverwriteAnswer::Closed:
        // A box closed without an answer skips the folder as No does, but adds nothing to the
        // progress.
        return;
    }
  }
  if (!exists) OnConsolePath(path, [&] { FClient.MakeDir(name); });
  ChangeDir(name, path);
  FConsoleDir = CurrentDir(path);
  std::vector<TLocalEntry> files;
  std::vector<std::string> folders;
  ReadLocalFolder(source, FDisplay, files, folders);
  // Has to follow ChangeDir: the earlier listing was of the parent, and ListedHas below must look
  // at the files inside this folder.
  OnConsolePath(path, [&] { FClient.List(); });
  const std::string from = WithSlash(source);
  for (const TLocalEntry& file : files) {
    work::ThrowIfAborted(FDisplay);
    const bool there = ListedHas(file.Name);
    const std::string local = from + file.Name;
    CheckConsoleName(file.Name, local);
    FFileSize = double(file.Size);
    ShowFile(local);
    // A file not yet there is stored without a question. One that is there needs "yes to all" or a
    // Yes for that file; otherwise only FileDone runs for it.
    const bool overwrite = FYesToAll || (there && AskFileOverwrite(Shown(FConsoleDir + file.Name)));
    if (!there || overwrite) Store(local, file.Name, FConsoleDir + file.Name);
    FileDone();
  }
  // Runs after this folder's files are finished, because each sub-folder replaces the client's
  // listing that ListedHas depends on.
  for (const std::string& folder : folders) UploadFolder(from + folder, depth + 1);
  OnConsolePath(path, [&] { FClient.ChangeDirUp(); });
  FConsoleDir = saved;
}

// ---------------------------------------------------------------------------------------------------
// Progress

void TExplorerTransfer::IdFTP1Work(uint64_t bytes) {
  work::ThrowIfAborted(FDisplay);
  const double kb = double(bytes) / 1024;
  FDoneKBNow = kb + FDoneKB;
  // A file's last piece always sets the controls, so its values do not stay behind when it is done,
  // but only a paced report forces a repaint: a folder of small files would otherwise repaint once
  // a file.
  const bool due = FPace.Due();
  if (!due && !(FFileSize > 0 && double(bytes) >= FFileSize)) return;
  auto bar = [&](std::string_view control, int64_t percent) {
    // A negative percent leaves the bar as it is. Others are held to 0 to 100, as a file may
    // deliver more bytes than its listing said.
    if (percent >= 0) FDisplay.SetBar(control, int(std::clamp<int64_t>(percent, 0, 100)));
  };
  bar("pbFile", BarPercent(double(bytes), FFileSize));
  bar("pbTotal", BarPercent(FDoneKBNow, FTotalKB));
  FDisplay.SetLabel("lFileTransferedShow", FormatFixed2(kb) + " kb");
  FDisplay.SetLabel("lftpTotTransferedShow", FormatMB(FDoneKBNow / 1024));
  FDisplay.Pump(due);
}

}  // namespace explorer
