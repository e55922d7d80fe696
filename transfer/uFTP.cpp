/*
 * Builds upload jobs from local folders or disc images and keeps them in a queue with running
 * totals. The adding calls and the job file loader meet in MakeJob, which sets the kind, lets
 * SetPath gather the records and then hands the job to Add. Add refuses a path already queued, and
 * otherwise adds the job's counts to the totals. Delete subtracts the counts the job holds at that
 * moment, so they must not change while it is queued.
 */
#include "transfer/uFTP.h"

#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/IniFile.h"
#include "platform/JobFile.h"
#include "platform/TextCodec.h"

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>

namespace {

constexpr uint64_t k4GiB = 1ull << 32;

std::string Quoted(const std::string& text, std::string_view englishKey) {
  return "\"" + text + "\" " + Lang.Text(englishKey);
}

// The folder's names in name order (an unreadable folder gives none).
std::vector<std::string> FolderNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  // readdir gives no fixed order; sorting makes record order and folder ids repeatable for the
  // same contents. The order is bytewise, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TFTPFileList

void TFTPFileList::SetStatus(const std::string& status) {
  Status = status;
  if (OnStatus) OnStatus(Path, BoxDir, status);
}

void TFTPFileList::AddEntry(TDirEntry entry) {
  if (entry.IsFolder()) {
    ++FolderCount;
  } else {
    ++FileCount;
    TotalSize += static_cast<int64_t>(entry.FileSize);
  }
  FEntries.push_back(std::move(entry));
}

void TFTPFileList::SetPath(const std::string& path) {
  // Both checks run before anything is cleared, so a path refused here leaves the job's former
  // contents in place.
  if (path.empty()) throw EZevroError("No Folder");
  if (Kind == 0 ? !IsFolderPath(path) : !RegularFileSize(path)) {
    throw EZevroError(Quoted(path, "does not exists!"));
  }
  // A source set again starts over rather than adding to what it held.
  FEntries.clear();
  FNames.Clear();
  TotalSize = 0;
  FolderCount = 0;
  FileCount = 0;
  Title.clear();
  Valid = false;
  Path = path;
  if (Kind == 0) {
    int64_t counter = 0;
    ScanFolder(Path, counter);
  } else {
    Valid = ReadImage(Path);
  }
}

// Depth first; a folder's id is the counter on entry. Names beginning with "." are skipped with all
// below them; links to folders and anything that is neither file nor folder are not sent either. A
// folder that holds something deeper than an image may go stops the walk.
void TFTPFileList::ScanFolder(const std::string& dir, int64_t& counter, int depth) {
  // Kept in a local because the counter moves on during the walk. With root 0, subfolder "a" gets
  // 1, "a/b" gets 2 and a later sibling "c" gets 3, while the records of "a" and "c" both carry
  // ParentId 0.
  const int32_t id = static_cast<int32_t>(counter);
  std::string base = dir;
  if (base.empty() || base.back() != '/') base += '/';
  for (const std::string& name : FolderNames(base)) {
    if (name.empty() || name[0] == '.') continue;
    std::string full = base + name;
    struct stat lst {
    }, st{};
    // lstat describes the name itself and stat what it leads to; a dangling link fails the second
    // and is skipped.
    if (::lstat(full.c_str(), &lst) != 0 || ::stat(full.c_str(), &st) != 0) continue;
    bool folder = S_ISDIR(st.st_mode);
    // A link to a regular file passes and is sent with its target's size. Leaving out links to
    // folders also keeps the walk from looping through a link to a parent.
    if (folder ? S_ISLNK(lst.st_mode) : !S_ISREG(st.st_mode)) continue;
    if (depth > xdvdfs::kMaxTreeDepth)
      throw EZevroError(Quoted(dir) + " lies deeper than " + std::to_string(xdvdfs::kMaxTreeDepth) +
                        " folders");
    // FileSize takes a 32-bit value, so a file of exactly 4 GiB would be recorded as 0 bytes.
    if (!folder && static_cast<uint64_t>(st.st_size) >= k4GiB) {
      throw EZevroError("\"" + full + "\" is 4 GiB or larger and cannot be sent to the console");
    }
    TDirEntry e;
    e.SetName(name, &FNames);
    e.FileSize = folder ? 0 : static_cast<uint32_t>(st.st_size);
    e.Attributes = folder ? xdvdfs::kAttrDirectory : xdvdfs::kAttrArchive;
    e.ParentId = id;
    if (folder) {
      ++counter;
      e.FolderId = static_cast<int32_t>(counter);
    }
    AddEntry(std::move(e));
    // Descending after AddEntry puts a folder's record ahead of everything inside it.
    if (folder) ScanFolder(full, counter, depth + 1);
  }
}

bool TFTPFileList::ReadImage(const std::string& image) {
  TxISO iso;
  iso.Open(image);
  if (!iso.Valid) return false;
  iso.RefuseUnread();  // a job would send the image with folders missing
  // The reader's list becomes the job's: one list per job, never a copy beside the reader's.
  FEntries = std::move(iso.Entries);
  // The moved records bypass AddEntry, so the counts have to be taken over from the reader.
  FolderCount = iso.FolderCount;
  FileCount = iso.FileCount;
  TotalSize = iso.TotalSize;
  SetTitle(iso.Title);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// TFTPFileListHolder

void TFTPFileListHolder::MakeJob(uint8_t kind, const std::string& path, const std::string& boxDir) {
  auto job = std::make_unique<TFTPFileList>();
  // The kind must be set before the path, since SetPath chooses its check and its builder by it.
  job->SetKind(kind);
  job->SetPath(path);
  job->SetBoxDir(boxDir);
  Add(std::move(job));
}

void TFTPFileListHolder::AddJob(const std::string& path, const std::string& boxDir) {
  size_t dot = path.rfind('.');
  // Only the text after the last dot counts, in any ASCII case: "Game.ISO" is an image,
  // "game.iso.bak" a folder job.
  bool iso = dot != std::string::npos && LowerAscii(path.substr(dot)) == ".iso";
  MakeJob(iso ? 1 : 0, path, boxDir);
}

void TFTPFileListHolder::AddImageJob(const std::string& path, const std::string& boxDir) {
  MakeJob(1, path, boxDir);
}

void TFTPFileListHolder::AddFolderJob(const std::string& path, const std::string& boxDir) {
  MakeJob(0, path, boxDir);
}

void TFTPFileListHolder::Add(std::unique_ptr<TFTPFileList> job) {
  std::string key = LowerAscii(job->Path);
  // Paths differing only in ASCII case count as the same source, whatever their kind or BoxDir.
  // The throw comes before any total changes.
  for (const auto& queued : FJobs) {
    if (LowerAscii(queued->Path) == key) throw EZevroError(Quoted(job->Path, "is allready selected!"));
  }
  TFTPFileList* added = job.get();
  FJobs.push_back(std::move(job));
  TotalKB += static_cast<double>(added->TotalSize) / 1024;
  FolderCount += added->FolderCount;
  FileCount += added->FileCount;
  if (OnJobAdded) OnJobAdded(added);
  // Set after OnJobAdded, so a handler that installs OnStatus on the job there also hears this
  // first status.
  added->SetStatus(Lang.Text("Waiting"));
}

void TFTPFileListHolder::Delete(int index) {
  TFTPFileList* job = GetJob(index);
  // The erase below frees the job, so whatever the totals and OnJobRemoved need is copied first.
  const int32_t folders = job->FolderCount, files = job->FileCount;
  const int64_t size = job->TotalSize;
  const std::string path = job->Path;
  FJobs.erase(FJobs.begin() + index);
  TotalKB -= static_cast<double>(size) / 1024;
  FolderCount -= folders;
  FileCount -= files;
  if (OnJobRemoved) OnJobRemoved(path);
}

// Matches by address, not by path; a pointer that is not in the queue changes nothing.
void TFTPFileListHolder::Remove(TFTPFileList* job) {
  for (size_t i = 0; i < FJobs.size(); ++i) {
    if (FJobs[i].get() == job) {
      Delete(static_cast<int>(i));
      return;
    }
  }
}

void TFTPFileListHolder::RemoveByPath(const std::string& path) {
  if (TFTPFileList* job = FindByPath(path)) Remove(job);
}

TFTPFileList* TFTPFileListHolder::FindByPath(const std::string& path) const {
  std::string key = LowerAscii(path);
  for (auto it = FJobs.rbegin(); it != FJobs.rend(); ++it) {
    if (LowerAscii((*it)->Path) == key) return it->get();
  }
  return nullptr;
}

void TFTPFileListHolder::LoadFromFile(const std::string& fileName) {
  TIniFile ini(fileName);
  const int count = jobfile::JobCount(ini);
  if (count <= 0) throw EZevroError("No job's in the jobfile");
  jobfile::ForEachJob(count, [&](const std::string& section) {
    // The stored kind decides, not the extension, so a folder named "x.iso" loads as a folder job
    // again. A missing value means folder.
    uint8_t kind = ini.ReadInteger(section, "iso", 0) != 0 ? 1 : 0;
    MakeJob(kind, jobfile::ReadPath(ini, section, "File"), jobfile::ReadPath(ini, section, "boxdir"));
  });
}

// Only source, destination and kind are written; loading goes through MakeJob, which gathers
// records and sizes afresh from the disk.
void TFTPFileListHolder::SaveToFile(const std::string& fileName) const {
  jobfile::Write(fileName, Count(), [&](TIniFile& ini, const std::string& section, int i) {
    const TFTPFileList* job = GetJob(i);
    ini.WriteString(section, "File", job->Path);
    ini.WriteString(section, "boxdir", job->BoxDir);
    ini.WriteString(section, "iso", job->Kind == 1 ? "1" : "0");
  });
}
