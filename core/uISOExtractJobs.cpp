// The extraction job list: checks on add, totals, the ".ejf" job file and the folder scan.
#include <filesystem>
#include <system_error>

#include "core/uConfig.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/JobFile.h"
#include "platform/SafeName.h"
#include "platform/TextCodec.h"
#include "platform/Volume.h"

namespace fs = std::filesystem;

namespace {

// Callers run this right after Open, which reports a file that is no image through Valid.
// ScanFolder tests Valid itself, because there such a file is skipped and not an error.
void RefuseInvalid(const TxISO& Job) {
  if (!Job.Valid)
    throw EZevroError(Quoted(Job.ImageFile) + " " + Lang.Text("does not seem like a XISO-File"));
}

}  // namespace

// The given object is not owned and has to outlive the holder; null selects the facts of the real
// system.
TxISOHolder::TxISOHolder(IVolumeFacts* Volumes) : FVolumes(Volumes ? Volumes : &SystemVolumeFacts()) {}

TxISOHolder::~TxISOHolder() = default;

// Adds ExtraKB to the sizes of the queued jobs on the target's volume and throws when the free
// space is smaller. ExtraKB is the size of a job not yet in the list; for a queued one it must be
// 0, or the job counts twice. With 4000 and 3000 KB queued on the volume and 2000 extra, 9000 KB
// must be free, and exactly 9000 passes.
void TxISOHolder::CheckFreeSpace(const std::string& Target, int64_t ExtraKB) const {
  if (Config.RemoveISO) return;
  // Jobs count against each other when their targets lie on the same volume.
  const uint64_t volume = FVolumes->VolumeKey(Target);
  int64_t sumKB = ExtraKB;
  for (const auto& q : FItems) {
    if (FVolumes->VolumeKey(q->TargetFolder) == volume) sumKB += q->TotalSize / 1024;
  }
  const double freeKB = static_cast<double>(GetFreeDiskSpace(Target, FVolumes)) / 1024.0;
  if (freeKB < static_cast<double>(sumKB)) {
    throw EZevroError("There is not enough free space on disk");
  }
}

// Job must already be in the list with its new target set: its size then comes in through the
// list, and the address comparison keeps it from clashing with itself.
void TxISOHolder::CheckEditedTarget(const TxISO& Job) const {
  CheckFreeSpace(Job.TargetFolder, 0);
  for (const auto& q : FItems) {
    if (q.get() != &Job && SameTextNoCase(q->TargetFolder, Job.TargetFolder)) {
      throw EZevroError(Quoted(q->TargetFolder) + " " + Lang.Text("is allready selected!"));
    }
  }
}

// Both comparisons ignore case, so the two spellings can differ; NameQueued decides whether the
// message shows the queued one or the one being added.
void TxISOHolder::CheckDuplicates(const std::string& ImageFile, const std::string& TargetFolder,
                                  bool NameQueued) const {
  const std::string& suffix = Lang.Text("is allready selected!");
  for (const auto& q : FItems) {
    if (SameAsciiNoCase(q->ImageFile, ImageFile)) {
      throw EZevroError(Quoted(NameQueued ? q->ImageFile : ImageFile) + " " + suffix);
    }
    if (SameTextNoCase(q->TargetFolder, TargetFolder)) {
      throw EZevroError(Quoted(NameQueued ? q->TargetFolder : TargetFolder) + " " + suffix);
    }
  }
}

// Makes no checks, so callers finish theirs first. The raw pointer stays good after the move
// because the list owns the job on the heap. When OnJobAdded runs, the job is already listed and
// counted in FTotalKB.
void TxISOHolder::Append(std::unique_ptr<TxISO> Job) {
  TxISO* job = Job.get();
  FItems.push_back(std::move(Job));
  job->AutoPatch = Config.AutoPatch;
  FTotalKB += job->TotalSize / 1024;
  if (OnJobAdded) OnJobAdded(job);
  job->SetStatus(Lang.Text("Waiting"));
}

// Takes ownership at once: when a check throws, the job is destroyed and the list is unchanged.
void TxISOHolder::AddJob(std::unique_ptr<TxISO> Job) {
  CheckFreeSpace(Job->TargetFolder, Job->TotalSize / 1024);
  CheckDuplicates(Job->ImageFile, Job->TargetFolder, true);
  Append(std::move(Job));
}

// Duplicates are checked before the image is opened, as the two paths are enough for that. The
// space check has to wait for Open, which supplies TotalSize.
void TxISOHolder::AddImage(const std::string& ImageFile, const std::string& TargetFolder) {
  CheckDuplicates(ImageFile, TargetFolder, false);
  auto job = std::make_unique<TxISO>();
  job->Open(ImageFile);
  RefuseInvalid(*job);
  job->SetTarget(TargetFolder);
  CheckFreeSpace(job->TargetFolder, job->TotalSize / 1024);
  Append(std::move(job));
}

void TxISOHolder::Delete(int Index) {
  (void)GetJob(Index);  // an index the list does not hold is the list error
  const auto at = FItems.begin() + Index;
  // Copied before the erase, which destroys the job. The size is rounded per job just as in
  // Append, so the total drops by what was added.
  const std::string image = (*at)->ImageFile;
  const int64_t kb = (*at)->TotalSize / 1024;
  FItems.erase(at);
  FTotalKB -= kb;
  if (OnJobRemoved) OnJobRemoved(image);
}

// Searches from the newest job back and compares exactly, with case, unlike CheckDuplicates. The
// list keeps ownership, so the pointer ends with the job.
TxISO* TxISOHolder::FindByImage(const std::string& ImageFile) const {
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
    if ((*it)->ImageFile == ImageFile) return it->get();
  }
  return nullptr;
}

// Removes the job FindByImage would return, and at most that one; an unknown name changes nothing.
void TxISOHolder::RemoveByImage(const std::string& ImageFile) {
  for (int i = Count() - 1; i >= 0; --i) {
    if (FItems[static_cast<size_t>(i)]->ImageFile == ImageFile) {
      Delete(i);
      return;
    }
  }
}

// Jobs join those already queued, so the space and duplicate checks count both. Just the two paths
// come from the file; size and title are read from the image again.
void TxISOHolder::LoadFromFile(const std::string& FileName) {
  TIniFile ini(FileName);
  const int n = jobfile::JobCount(ini);
  if (n <= 0) throw EZevroError("No job's in the jobfile");
  jobfile::ForEachJob(n, [&](const std::string& section) {
    auto job = std::make_unique<TxISO>();
    job->Open(jobfile::ReadPath(ini, section, "isoimage"));
    RefuseInvalid(*job);
    job->SetTarget(jobfile::ReadPath(ini, section, "targetfolder"));
    AddJob(std::move(job));
  });
}

void TxISOHolder::SaveToFile(const std::string& FileName) const {
  jobfile::Write(
      FileName, Count(),
      [&](TIniFile& ini, const std::string& section, int i) {
        ini.WriteString(section, "isoimage", FItems[static_cast<size_t>(i)]->ImageFile);
        ini.WriteString(section, "targetfolder", FItems[static_cast<size_t>(i)]->TargetFolder);
      },
      {}, "Count");
}

// A title "Halo: 2" gives "Halo 2"; if the title is unusable, "/x/Game.iso" gives "Game".
std::string TitleFolderName(const TxISO& Job) {
  std::string name = SafeFileName(Job.Title);
  // An untitled image, or a title that is no folder name, is named after its file instead.
  const fs::path image(Job.ImageFile);
  if (!IsSafeNameComponent(name)) name = image.stem().string();
  if (!IsSafeNameComponent(name)) name = image.filename().string();
  return name;
}

// Walks sub-folders depth first and queues each valid image with a target beside it: "/g/a.iso"
// titled "Foo" goes to "/g/Foo". An exception from AddJob ends the whole scan, while jobs added
// before it stay queued.
void TxISOHolder::ScanFolder(const std::string& Folder) {
  std::error_code ec;
  fs::directory_iterator it(Folder, ec), end;
  // A folder that cannot be listed contributes nothing, as an empty one would.
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    // The entry's own type, without following a link, so a link to a folder does not pass for a
    // folder and lead the recursion in circles.
    const fs::file_status st = it->symlink_status(ec);
    // Ends the listing of this folder alone; ec is local to each call, so the parent's loop goes
    // on.
    if (ec) break;
    if (fs::is_directory(st)) {
      ScanFolder(path.string());
      continue;
    }
    const fs::file_status target = fs::is_symlink(st) ? it->status(ec) : st;
    if (fs::is_directory(target)) continue;  // never follow a folder link
    // A pipe, socket or device named like an image is none (opening a pipe would wait for a writer).
    if (fs::exists(target) && !fs::is_regular_file(target)) continue;
    if (LowerAscii(path.extension().string()) != ".iso") continue;
    auto job = std::make_unique<TxISO>();
    job->Open(path.string());
    if (!job->Valid) continue;
    job->SetTarget((fs::path(Folder) / TitleFolderName(*job)).string());
    AddJob(std::move(job));
  }
}
