#include "core/uISOExtract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/SafeName.h"
#include "platform/TextCodec.h"

using namespace xdvdfs;

namespace {

constexpr std::string_view kIdentifierFound = "Identifier found - [OK!]";
constexpr std::string_view kIdentifierNotFound = "Identifier not found! Possible corruption?";
// Enough for every real header and certificate; the title is read from these bytes only.
constexpr uint64_t kTitleBytes = 64 * 1024;
// Image data moves through buffers of this size; progress is still reported per sector.
constexpr size_t kCopyChunk = 1 << 20;

// A stored name as the user sees it in a message: its local form, NUL bytes shown as "?".
std::string ShownName(std::string_view bytes) {
  std::string shown = ImageNameToLocal(bytes);
  std::replace(shown.begin(), shown.end(), '\0', '?');
  return shown;
}

// Makes one folder of an extraction. A link standing at the path is removed first, so the files
// below go into a real folder inside the target and not where the link points.
void MakeFolder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(path.c_str());
  ::mkdir(path.c_str(), 0777);  // an existing folder or a failure is not reported
}

// Copies n bytes at byte `from` of the image to the target's current position. Throws when the image
// ends first.
void CopyRange(TFileStream& image, uint64_t from, TFileStream& target, uint64_t n,
               std::vector<uint8_t>& buffer, const std::string& imageFile) {
  auto cut = [&] { return EZevroError("Cannot read " + Quoted(imageFile) + ": unexpected end of file"); };
  loff_t in = static_cast<loff_t>(from);
  while (n > 0) {
    const ssize_t r = ::copy_file_range(image.Fd(), &in, target.Fd(), nullptr, n, 0);
    if (r > 0) {
      n -= static_cast<uint64_t>(r);
      continue;
    }
    if (r == 0) throw cut();
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) {
      throw EZevroError("Cannot read " + Quoted(imageFile) + ". " + SystemErrorText(errno));
    }
    break;  // not possible between these two files: go through a buffer
  }
  if (n > 0 && buffer.empty()) buffer.resize(kCopyChunk);
  while (n > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(n, buffer.size()));
    const size_t got = image.PRead(buffer.data(), want, static_cast<uint64_t>(in));
    if (got < want) throw cut();
    target.Write(buffer.data(), got);
    in += static_cast<loff_t>(got);
    n -= got;
  }
}

}  // namespace

std::string EntryLocalName(const TDirEntry& Entry, const std::string& SourceText) {
  const std::string_view bytes = Entry.NameBytes();
  std::string local = ImageNameToLocal(bytes);
  if (!IsSafeNameComponent(bytes) || !IsSafeNameComponent(local)) {
    throw EZevroError(Quoted(ShownName(bytes)) + " cannot be used as a file name (an entry of " + SourceText +
                      ")");
  }
  return local;
}

std::string TxISO::SourceText() const {
  // A disc has no file; its drive names it.
  if (!ImageFile.empty()) return Quoted(ImageFile);
  if (!DriveName.empty()) return "the disc in the drive " + Quoted(DriveName);
  return "the disc in the drive at " + std::to_string(HostAdapter) + ":" + std::to_string(TargetId) + ":" +
         std::to_string(Lun);
}

void TxISO::SetStatus(const std::string& Text) {
  Status = Text;
  if (OnStatus) OnStatus(ImageFile, Text);
}

void TxISO::ResetContents() {
  Entries.clear();
  EntryNames.Clear();
  UnreadFolders.clear();
  FileCount = 0;
  FolderCount = 0;
  TotalSize = 0;
  Title.clear();
  Valid = false;
}

void TxISO::Open(const std::string& File) {
  ImageFile = File;
  ResetContents();
  IdentifyMessage.clear();
  IdentifyResult.clear();
  TFileStream image = TFileStream::OpenRead(File);
  try {
    const uint64_t imageSize = image.Size();
    Descriptor.fill(0);
    image.PRead(Descriptor.data(), Descriptor.size(), kDescriptorOffset);  // a short file reads as zeros
    const auto d = DecodeVolumeDescriptor(Descriptor);
    if (!d) {
      SetIdentifyMessage(std::string(kIdentifierNotFound));
      SetIdentifyResult(std::string(kIdentifierNotFound));
      return;
    }
    SetIdentifyMessage(std::string(kIdentifierFound));
    SetIdentifyResult(std::string(kIdentifierFound));
    WalkTree(
        [&](uint32_t Sector, uint32_t Size) {
          const uint64_t at = SectorOffset(Sector);
          std::vector<uint8_t> table(static_cast<size_t>(ReadableLength(at, Size, imageSize)));
          table.resize(image.PRead(table.data(), table.size(), at));
          return table;
        },
        d->RootSector, d->RootSize, imageSize);
    if (const TDirEntry* xbe = TitleEntry()) {
      const uint64_t at = SectorOffset(xbe->StartSector);
      // Bounded by the entry: bytes past its end belong to other files and count as zero.
      std::vector<uint8_t> head(
          static_cast<size_t>(ReadableLength(at, std::min<uint64_t>(xbe->FileSize, kTitleBytes), imageSize)));
      head.resize(image.PRead(head.data(), head.size(), at));
      Title = TitleFromXbeBytes(head);
    }
    SourceKind = 1;
    Valid = true;
  } catch (...) {
    ResetContents();
    throw;
  }
}

namespace {

struct TWalk {
  TxISO& Iso;
  const TxISO::TTableReader& ReadTable;
  const TTreeLimits& Limits;
  uint64_t SourceBytes = 0;  // what the source holds; 0: not known
  int64_t Counter = 0;
  uint64_t Claimed = 0;  // table bytes asked for, read or not
  uint64_t Listed = 0;   // table bytes read and file bytes the source holds, of the entries listed
  int FailedReads = 0;
  bool Stopped = false;
  std::unordered_set<uint32_t> Seen;  // table sectors read in this walk
  struct TLevel {
    int32_t Id;
    std::string Path;
  };
  std::vector<TLevel> Levels;  // the folders whose tables are being read, from the root down

  // Counts bytes of the source as listed; false when the listed bytes pass what the source holds
  // (files that share their data, tables that lie over one another).
  bool List(uint64_t bytes) {
    Listed += bytes;
    return SourceBytes == 0 || Listed <= SourceBytes;
  }
  static constexpr const char* kMoreThanTheSource = "its tables and files come to more than the image holds";

  void Unread(int32_t id, const std::string& path, std::string reason) {
    Iso.UnreadFolders.push_back({id, path, std::move(reason)});
  }
  // Ends the walk in folder `id`: it and every folder above it miss what was not listed.
  void Stop(int32_t id, const std::string& path, const std::string& reason) {
    Stopped = true;
    Unread(id, path, reason);
    for (auto level = Levels.rbegin(); level != Levels.rend(); ++level)
      if (level->Id != id) Unread(level->Id, path, reason);
  }

  // The table of folder `id` at `depth` (the root is 0).
  void Table(uint32_t Sector, uint32_t Size, int32_t id, const std::string& path) {
    if (Size == 0) return;
    const uint32_t wanted = std::min(Size, Limits.OneTable);
    if (FailedReads >= Limits.FailedReads) {
      return Stop(id, path, std::to_string(FailedReads) + " folder tables could not be read");
    }
    if (Claimed + wanted > Limits.TableBytes) {
      return Stop(id, path, "the image's folder tables come to more than " + SizeText(Limits.TableBytes));
    }
    Claimed += wanted;
    Seen.insert(Sector);
    const std::vector<uint8_t> table = ReadTable(Sector, wanted);
    if (table.size() < wanted) ++FailedReads;  // a short table still gives what it holds
    if (!List(table.size())) return Stop(id, path, kMoreThanTheSource);
    if (Size > wanted) Unread(id, path, "its table is larger than " + SizeText(Limits.OneTable));
    Levels.push_back({id, path});
    const int64_t sectors = SectorsFor(wanted);
    for (int64_t i = 0; i < sectors && !Stopped; ++i) {
      uint64_t pos = static_cast<uint64_t>(i) * kSectorSize;
      const uint64_t end = pos + kSectorSize;
      if (pos >= table.size()) break;
      while (pos < end && !Stopped) {
        std::optional<TDirEntry> e = DecodeDirEntry(table, static_cast<size_t>(pos), &Iso.EntryNames);
        if (!e) break;
        if (Iso.Entries.size() >= Limits.Entries) {
          Stop(id, path, "the image holds more than " + std::to_string(Limits.Entries) + " entries");
          break;
        }
        e->ParentId = id;
        const uint64_t next = AfterEntry(pos, e->NameLength);
        if (e->IsFolder()) {
          ++Iso.FolderCount;
          ++Counter;
          const bool hasTable = e->FileSize != 0 && e->StartSector != 0;
          e->FolderId = hasTable ? static_cast<int32_t>(Counter) : -1;
          Iso.Entries.push_back(std::move(*e));
          if (hasTable) {
            // The entry may move as the list grows: what the sub-folder needs is taken first.
            const TDirEntry& folder = Iso.Entries.back();
            const int32_t folderId = folder.FolderId;
            const uint32_t sector = folder.StartSector, size = folder.FileSize;
            const std::string sub = (path.empty() ? "" : path + "/") + ShownName(folder.NameBytes());
            if (static_cast<int>(Levels.size()) > Limits.Depth)
              Unread(folderId, sub, "it lies deeper than " + std::to_string(Limits.Depth) + " folders");
            else if (Seen.count(sector))
              Unread(folderId, sub, "its table belongs to another folder as well");
            else
              Table(sector, size, folderId, sub);
          }
        } else {
          if (!List(SourceBytes ? ReadableLength(SectorOffset(e->StartSector), e->FileSize, SourceBytes)
                                : 0)) {
            Stop(id, path, kMoreThanTheSource);
            break;
          }
          Iso.TotalSize += e->FileSize;
          ++Iso.FileCount;
          Iso.Entries.push_back(std::move(*e));
        }
        pos = next;
      }
    }
    Levels.pop_back();
  }
};

}  // namespace

void TxISO::WalkTree(const TTableReader& ReadTable, uint32_t RootSector, uint32_t RootSize,
                     uint64_t SourceBytes) {
  UnreadFolders.clear();
  TWalk walk{*this, ReadTable, Limits, SourceBytes};
  walk.Table(RootSector, RootSize, 0, "");
}

std::string TxISO::UnreadText(const TUnreadFolder& Folder) const {
  const std::string which =
      Folder.Path.empty() ? "the image's root folder" : "the folder " + Quoted(Folder.Path);
  std::string source = SourceText();
  source[0] = char(std::toupper(static_cast<unsigned char>(source[0])));  // it starts the sentence
  return source + " could not be read whole: " + which + " was not read whole (" + Folder.Reason + ")";
}

void TxISO::RefuseUnread() const {
  if (!UnreadFolders.empty()) throw EZevroError(UnreadText(UnreadFolders.front()));
}

const TDirEntry* TxISO::TitleEntry() const {
  for (const TDirEntry& e : Entries) {
    if (e.ParentId == 0 && SameName(e.NameBytes(), "default.xbe")) return &e;
  }
  return nullptr;
}

std::string TxISO::TitleFromXbeBytes(std::span<const uint8_t> Bytes) {
  return XbeTitleFromData(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

namespace {

struct TExtraction {
  TxISO& Iso;
  TCDROM* Drive;
  work::IWorkDisplay& Display;
  const TChildIndex Children;
  std::unordered_set<int32_t> OnPath;
  std::unordered_map<int32_t, const TxISO::TUnreadFolder*> Unread;
  const TxISO::TUnreadFolder* FirstUnread = nullptr;  // met in this run

  void Folder(int32_t FolderId, const std::filesystem::path& Target) {
    Iso.SetStatus(Lang.Text("Active"));
    if (Display.AbortRequested()) {
      Iso.SetStatus(Lang.Text("Aborted"));
      ::Abort();
    }
    if (const auto u = Unread.find(FolderId); u != Unread.end() && !FirstUnread) FirstUnread = u->second;
    OnPath.insert(FolderId);
    Items(Children.Children(FolderId), Target, false);
    OnPath.erase(FolderId);
  }

  // The entries at these places of the list into Target, in this order. StopBeforeEach: an abort
  // ends the run before the next entry begins, whatever it is.
  void Items(std::span<const uint32_t> indexes, const std::filesystem::path& Target, bool stopBeforeEach) {
    // Local names made in this folder, and the stored names they came from: two entries that
    // become one name (equal bytes, or cp1252 bytes that read as the other's UTF-8) would
    // overwrite each other.
    std::unordered_map<std::string, std::string_view> made;
    for (uint32_t index : indexes) {
      if (stopBeforeEach && Display.AbortRequested()) {
        Iso.SetStatus(Lang.Text("Aborted"));
        ::Abort();
      }
      if (index >= Iso.Entries.size()) throw EZevroError("No such entry in " + Iso.SourceText());
      const TDirEntry& e = Iso.Entries[index];
      const std::string name = EntryLocalName(e, Iso.SourceText());
      const std::string path = (Target / name).string();
      if (const auto [was, fresh] = made.emplace(name, e.NameBytes()); !fresh) {
        throw EZevroError("The entries " + Quoted(Cp1252ToUtf8(was->second)) + " and " +
                          Quoted(Cp1252ToUtf8(e.NameBytes())) + " of " + Iso.SourceText() +
                          " would both be extracted as " + Quoted(path));
      }
      if (e.IsFolder()) {
        MakeFolder(path);
        // A folder without a table is still entered: its status and abort check come as for any
        // folder, and it lists nothing. Id 0 or an id on the path would lead back up the tree.
        const int32_t id = e.FolderId > 0 ? e.FolderId : -1;
        if (!OnPath.count(id)) Folder(id, path);
      } else if (Iso.SourceKind == 1) {
        Iso.ExtractFile(path, e.StartSector, e.FileSize, Display);
      } else {
        Iso.ExtractDiscFile(path, e.StartSector, e.FileSize, Drive, Display);
      }
    }
  }
};

}  // namespace

void TxISO::ExtractFolder(int32_t FolderId, const std::string& Target, TCDROM* Drive,
                          work::IWorkDisplay& Display) {
  TExtraction run{*this, Drive, Display, TChildIndex(Entries), {}, {}};
  for (const TUnreadFolder& u : UnreadFolders) run.Unread.emplace(u.FolderId, &u);
  run.Folder(FolderId, std::filesystem::path(Target));
  // What the walk could not read is missing from the target: the run cannot count as finished.
  if (run.FirstUnread) throw EZevroError(UnreadText(*run.FirstUnread));
}

void TxISO::ExtractEntries(std::span<const uint32_t> Items, const std::string& Target, TCDROM* Drive,
                           work::IWorkDisplay& Display) {
  TExtraction run{*this, Drive, Display, TChildIndex(Entries), {}, {}};
  for (const TUnreadFolder& u : UnreadFolders) run.Unread.emplace(u.FolderId, &u);
  run.Items(Items, std::filesystem::path(Target), true);
  if (run.FirstUnread) throw EZevroError(UnreadText(*run.FirstUnread));
}

work::TWorkOutcome TxISO::RunExtraction(int32_t FolderId, const std::string& Target, TCDROM* Drive,
                                        work::IWorkDisplay& Display) {
  work::TWorkOutcome outcome = work::RunWork([&] { ExtractFolder(FolderId, Target, Drive, Display); });
  if (outcome.IsFinished() && Display.AbortRequested()) return work::TWorkOutcome::Aborted();
  return outcome;
}

void TxISO::ExtractFile(const std::string& TargetFile, int64_t Sector, int64_t Size,
                        work::IWorkDisplay& Display) {
  if (Display.AbortRequested()) {
    SetStatus(Lang.Text("Aborted"));
    ::Abort();
  }
  if (Sector < 0 || Size < 0) throw EZevroError("Invalid file position in " + Quoted(ImageFile));
  TFileStream image = TFileStream::OpenRead(ImageFile);
  const uint64_t start = static_cast<uint64_t>(Sector) * kSectorSize;
  const uint64_t size = static_cast<uint64_t>(Size);
  // An empty file has no data sectors; its start sector is never read.
  if (size > 0 && !RangeInside(start, size, image.Size())) {
    throw EZevroError("Cannot read " + Quoted(ImageFile) + ": unexpected end of file");
  }
  std::vector<uint8_t> buffer;
  bool complete = true;
  {
    TFileStream target = TFileStream::Create(TargetFile);
    try {
      FileDone = 0;
      uint64_t copied = 0, counted = 0;
      while (counted < size) {
        const uint64_t block = std::min<uint64_t>(kSectorSize, size - counted);
        if (block == kSectorSize && Display.AbortRequested()) {
          SetStatus(Lang.Text("Aborted"));
          complete = false;
          break;
        }
        if (counted == copied) {
          const uint64_t n = std::min<uint64_t>(kCopyChunk, size - copied);
          CopyRange(image, start + copied, target, n, buffer, ImageFile);
          copied += n;
        }
        counted += block;
        TotalDone += static_cast<int64_t>(block);
        FileDone += static_cast<int64_t>(block);
        Display.Progress({TargetFile, TotalSize, Size, TotalDone, FileDone, static_cast<int64_t>(block)});
        Display.Pump();
      }
    } catch (...) {
      ::unlink(TargetFile.c_str());
      throw;
    }
  }
  if (!complete) {
    // A cut file must not look finished, so it is neither kept nor patched.
    ::unlink(TargetFile.c_str());
    return;
  }
  const std::string name = std::filesystem::path(TargetFile).filename().string();
  // A "default.xbe" that is no executable of the console is left as extracted.
  if (AutoPatch && SameName(name, "default.xbe") && IsPlausibleXbe(TargetFile)) {
    SetStatus(Lang.Text("Patching"));
    PatchXbe(TargetFile, "");
  }
}

bool TxISO::ReplaceFile(const std::string& NewFile, int64_t Sector, int64_t OldSize) {
  TFileStream source = TFileStream::OpenRead(NewFile);
  TFileStream image = TFileStream::OpenReadWrite(ImageFile);
  const uint64_t size = source.Size();
  if (OldSize < 0 || size != static_cast<uint64_t>(OldSize))
    throw EZevroError(Lang.Text("Different Filesizes"));
  const uint64_t start = static_cast<uint64_t>(std::max<int64_t>(Sector, 0)) * kSectorSize;
  if (Sector < 0 || (size > 0 && !RangeInside(start, size, image.Size()))) {
    // Writing there would grow the image instead of replacing a file in it.
    throw EZevroError(Quoted(ImageFile) + " does not hold a file at that place");
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(size, kCopyChunk)));
  for (uint64_t done = 0; done < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size - done, buffer.size()));
    if (source.PRead(buffer.data(), n, done) != n) {
      throw EZevroError("Cannot read " + Quoted(NewFile) + ": unexpected end of file");
    }
    image.PWrite(buffer.data(), n, start + done);
    done += n;
  }
  image.Sync();  // a late write error must not come back as success
  return true;
}
