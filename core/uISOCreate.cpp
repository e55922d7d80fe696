/*
 * Keeps the list of image jobs, each with a source, a target folder and an image name, and the
 * running totals of their files and kilobytes. New jobs enter through AddJob, including those
 * LoadFromFile reads back, so typed and loaded jobs meet the same checks. They leave through
 * Delete, which RemoveBySource also uses. Totals are stored through two setters that notify
 * listeners, and must stay equal to the sums over the list.
 */
#include "core/uISOCreate.h"

#include <algorithm>

#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "core/uTools.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/IniFile.h"
#include "platform/JobFile.h"
#include "platform/TextCodec.h"

namespace {

constexpr uint64_t kFourGiB = 4294967296ull;

[[noreturn]] void AlreadySelected(const std::string& text, const std::string& value) {
  throw EZevroError(Lang.Text(text) + " \"" + value + "\" " + Lang.Text("is allready selected!"));
}

}  // namespace

std::string WithIsoExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  // Whatever follows the last dot is replaced: "Game" and "Game.bin" both give "Game.iso", but
  // "Game 1.5" gives "Game 1.iso". A name already ending in ".iso" is unchanged, so reloading a
  // saved job keeps its name.
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".iso";
}

void TcISO::SetStatus(const std::string& text) {
  Status = text;
  if (OnStatus) OnStatus(Source, Status);
}

// A null argument selects the system's own volume facts. The space and file system checks go
// through this pointer later, so an object passed in must outlive the holder.
TcISOHolder::TcISOHolder(IVolumeFacts* volumes) : Volumes(volumes ? volumes : &SystemVolumeFacts()) {}

TcISOHolder::~TcISOHolder() = default;

// Target folders play no part, so two jobs cannot share an image name even in different folders.
// except lets a job being edited keep its own name.
bool TcISOHolder::ImageNameInUse(const std::string& name, const TcISO* except) const {
  const std::string wanted = LowerAscii(name);
  return std::any_of(Jobs.begin(), Jobs.end(),
                     [&](const auto& j) { return j.get() != except && LowerAscii(j->ImageName) == wanted; });
}

bool TcISOHolder::SourceInUse(const std::string& source, const TcISO* except) const {
  const std::string wanted = LowerAscii(source);
  return std::any_of(Jobs.begin(), Jobs.end(),
                     [&](const auto& j) { return j.get() != except && LowerAscii(j->Source) == wanted; });
}

void TcISOHolder::CheckFreeSpace(const std::string& target, uint64_t ownKB, const TcISO* except) const {
  // "The same drive" is the same volume: jobs whose targets lie on it share its free space.
  const uint64_t volume = Volumes->VolumeKey(target);
  uint64_t queuedKB = 0;
  // Queued jobs on the volume are counted as space already spoken for. The edited job is left out
  // because its size arrives as ownKB and would count twice.
  for (const auto& j : Jobs)
    if (j.get() != except && Volumes->VolumeKey(j->TargetFolder) == volume) queuedKB += j->TotalSize / 1024;
  const uint64_t freeKB = Volumes->FreeBytes(target) / 1024;
  // With 10000 KB free and 6000 queued, a job of 4000 passes and one of 4001 throws.
  if (freeKB < queuedKB + ownKB) throw EZevroError("There is not enough free space on disk");
}

// Every check that can refuse the job comes before it joins the list, so a refusal leaves the list
// and totals as they were and the unique_ptr frees the job.
void TcISOHolder::AddJob(const std::string& source, const std::string& targetFolder,
                         const std::string& imageName, bool fromFtp) {
  if (targetFolder.empty()) throw EZevroError(Lang.Text("Select target folder!"));
  // An empty local source would measure (and later build) whatever the current folder is.
  if (source.empty()) throw EZevroError(Lang.Text("Select source folder"));
  auto job = std::make_unique<TcISO>();
  job->Source = source;
  job->FromFtp = fromFtp;
  job->TargetFolder = WithSlash(targetFolder);

  const std::string name = WithIsoExtension(imageName);
  if (ImageNameInUse(name, job.get())) AlreadySelected("Filename", name);
  job->ImageName = name;
  job->Status = Lang.Text("Waiting");
  if (SourceInUse(source, job.get())) AlreadySelected("Source Folder", source);

  if (fromFtp) {
    // Has to fill TotalSize and FileCount as the local branch does; the size checks and totals
    // below read them.
    MeasureConsoleFolder(*job);
  } else {
    TDirectoryInfo info;
    GetDirectoryInfo(source, true, info);
    job->TotalSize = static_cast<uint64_t>(info.Size);
    job->FileCount = static_cast<uint64_t>(info.Files);
  }

  // The comparison includes 4 GiB itself because a file system such as FAT32 holds files of at
  // most one byte less.
  if (job->TotalSize >= kFourGiB && !CanHoldLargeFiles(Volumes->FileSystemType(job->TargetFolder)))
    throw EZevroError(Lang.Text("Non-NTFS partition and 4GB filesize!"));
  // RemoveSource lifts the space check for local jobs only; a job from FTP is checked whatever the
  // setting.
  if (!(Config.RemoveSource && !fromFtp)) CheckFreeSpace(job->TargetFolder, job->TotalSize / 1024, nullptr);

  // The move below empties job, so the address is taken first. It stays valid when the vector
  // grows, since the vector holds pointers.
  TcISO* added = job.get();
  Jobs.push_back(std::move(job));
  SetTotalFiles(TotalFiles + added->FileCount);
  // Rounded down per job, 1536 bytes counting as 1 KB. Delete must subtract the same rounded
  // figure or the total drifts.
  SetTotalKB(TotalKB + static_cast<long double>(added->TotalSize / 1024));
  if (OnJobAdded) OnJobAdded(added);
}

void TcISOHolder::EditJob(TcISO* job, const std::string& newTarget, const std::string& newImageName) {
  const std::string name = WithIsoExtension(newImageName);
  if (ImageNameInUse(name, job)) AlreadySelected("Filename", name);
  const std::string target = WithSlash(newTarget);
  // Both checks precede the assignments, so a refused edit changes neither name nor folder.
  if (!(Config.RemoveSource && !job->FromFtp)) CheckFreeSpace(target, job->TotalSize / 1024, job);
  job->ImageName = name;
  job->TargetFolder = target;
}

void TcISOHolder::Delete(size_t index) {
  (void)GetJob(index);  // an index the list does not hold is the list error
  // These are copied because erase destroys the job, while the totals and the listener need its
  // values afterwards.
  const uint64_t files = Jobs[index]->FileCount;
  const uint64_t kb = Jobs[index]->TotalSize / 1024;
  const std::string source = Jobs[index]->Source;
  Jobs.erase(Jobs.begin() + static_cast<std::ptrdiff_t>(index));
  SetTotalFiles(TotalFiles - files);
  SetTotalKB(TotalKB - static_cast<long double>(kb));
  if (OnJobRemoved) OnJobRemoved(source);
}

// Searches from the newest job back and compares exactly, unlike SourceInUse, which ignores case.
// The list still owns the job returned, so the pointer lasts only until that job is deleted.
TcISO* TcISOHolder::FindBySource(const std::string& source) const {
  for (auto it = Jobs.rbegin(); it != Jobs.rend(); ++it)
    if ((*it)->Source == source) return it->get();
  return nullptr;
}

void TcISOHolder::RemoveBySource(const std::string& source) {
  const TcISO* job = FindBySource(source);
  if (!job) return;
  for (size_t i = 0; i < Jobs.size(); ++i)
    if (Jobs[i].get() == job) return Delete(i);
}

void TcISOHolder::SetTotalFiles(uint64_t files) {
  TotalFiles = files;
  if (OnFilesChanged) OnFilesChanged(files);
}

void TcISOHolder::SetTotalKB(long double kb) {
  TotalKB = kb;
  if (OnSizeChanged) OnSizeChanged(kb);
}

// Size, file count and status are not saved; loading measures each source again and starts the job
// as "Waiting".
void TcISOHolder::SaveToFile(const std::string& fileName) const {
  jobfile::Write(fileName, static_cast<int>(Jobs.size()),
                 [&](TIniFile& ini, const std::string& section, int i) {
                   const TcISO& job = *Jobs[static_cast<size_t>(i)];
                   ini.WriteString(section, "isoname", job.ImageName);
                   ini.WriteString(section, "targetdir", job.TargetFolder);
                   ini.WriteString(section, "source", job.Source);
                   ini.WriteBool(section, "local", !job.FromFtp);
                 });
}

void TcISOHolder::LoadFromFile(const std::string& fileName) {
  TIniFile ini(fileName);
  const int count = jobfile::JobCount(ini);
  if (count == 0) throw EZevroError("There are no jobs in this file");
  // Jobs are added to those already in the list, so a saved job whose source or image name is
  // already queued is refused by AddJob. A missing "local" key means a local source.
  jobfile::ForEachJob(count, [&](const std::string& section) {
    AddJob(jobfile::ReadPath(ini, section, "source"), jobfile::ReadPath(ini, section, "targetdir"),
           jobfile::ReadPath(ini, section, "isoname"), !ini.ReadBool(section, "local", true));
  });
}
