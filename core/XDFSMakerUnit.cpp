/*
 * Builds a disc image in two recursive passes over the source tree. CreateImage runs WriteImage
 * and turns its result into an outcome; WriteImage first has Scan gather the tree into plans with
 * table sizes and entry offsets fixed, then has WriteFolder assign sectors and append tables and
 * file data. Sources supply listings and copies, while the builder holds the shared output,
 * progress counters and limits. Scanning must finish before writing, because a folder's table size
 * depends on its whole list of entries. Tables and the ISO sectors are patched afterwards, once
 * the values they need are known.
 */
#include "core/XDFSMakerUnit.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>
#include <unordered_map>

#include "core/ImageOutput.h"
#include "core/XDFSMakerPaths.h"
#include "core/XdvdfsLayout.h"
#include "core/uLanguage.h"
#include "core/uTools.h"
#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;

namespace XDFSMakerUnit {

namespace {

constexpr uint64_t kSector = xdvdfs::kSectorSize;
constexpr size_t kCopyChunk = 65536;
// 65536 units of 4 bytes: an entry starting at or past this point could not be reached by a
// RightOffset.
constexpr uint64_t kMaxTableOffset = 262144;  // 16-bit offsets in 4-byte units
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;
// 32 zero sectors (0 to 31) and the volume descriptor in sector 32 come first, so the root table
// starts here.
constexpr uint64_t kRootSector = 33;
constexpr uint64_t kTailBytes = 32 * 32768;

// The folder and archive bits follow IsFolder alone; from Attributes only read-only, hidden and
// system pass through.
uint8_t AttributeByte(const TEntradaDir& e) {
  uint8_t b = e.IsFolder ? xdvdfs::kAttrDirectory : xdvdfs::kAttrArchive;
  b |= static_cast<uint8_t>(e.Attributes &
                            (xdvdfs::kAttrReadOnly | xdvdfs::kAttrHidden | xdvdfs::kAttrSystem));
  return b;
}

// Writes the plan's entries into a 0xFF-filled table buffer at their offsets.
void SerializeEntries(const TFolderPlan& plan, std::vector<uint8_t>& table) {
  // The whole buffer is refilled on each call, so WriteFolder can encode the same plan again once
  // the sub-folders' sectors are known.
  std::fill(table.begin(), table.end(), xdvdfs::kPadByte);
  for (const TEntradaDir& e : plan.Entries) {
    TDirEntry d;
    d.LeftOffset = e.LeftOffset;
    d.RightOffset = e.RightOffset;
    d.StartSector = e.StartSector;
    d.FileSize = static_cast<uint32_t>(e.Size);
    d.Attributes = AttributeByte(e);
    d.SetName(e.Name);
    xdvdfs::EncodeDirEntry(d, table, e.Offset);
  }
}

// ---- the ISO 9660 sectors 16 and 17 ----------------------------------------------------------

void EncodeIsoSectors(uint32_t volumeSectors, uint8_t* out /* 4096 bytes */) {
  std::memset(out, 0, 4096);
  uint8_t* pvd = out;
  pvd[0] = 1;
  std::memcpy(pvd + 1, "CD001", 5);
  pvd[6] = 1;
  // ISO 9660 stores such numbers twice, little-endian and then big-endian; the 16-bit fields below
  // do the same, 2048 (0x0800) becoming 00 08 08 00.
  StoreLE32(pvd + 80, volumeSectors);
  StoreBE32(pvd + 84, volumeSectors);
  const uint8_t one16[4] = {0x01, 0x00, 0x00, 0x01};
  std::memcpy(pvd + 120, one16, 4);
  std::memcpy(pvd + 124, one16, 4);
  const uint8_t block16[4] = {0x00, 0x08, 0x08, 0x00};
  std::memcpy(pvd + 128, block16, 4);
  std::memset(pvd + 190, ' ', 4 * 128);
  std::memset(pvd + 702, ' ', 3 * 37);
  // Sixteen '0' digits and a zero byte, left by the memset above, are the standard's form for a
  // date that is not given.
  for (size_t date : {813, 830, 847, 864}) std::memset(pvd + date, '0', 16);
  pvd[881] = 1;
  uint8_t* s17 = out + 2048;
  s17[0] = 0xFF;
  std::memcpy(s17 + 1, "ZEVRO", 5);
  s17[6] = 1;
}

// ---- the local folder ------------------------------------------------------------------------

class TLocalSource : public TBuildSource {
 public:
  explicit TLocalSource(TXBOX_FILESYSTEM& builder) : B(builder) {}

  void Gather(const TEntradaDir& folder, std::vector<TEntradaDir>& out) override {
    const std::string dir = WithSlash(folder.SourcePath);
    DIR* d = ::opendir(dir.c_str());
    if (!d) throw EZevroError(Quoted(dir) + " cannot be read. " + SystemErrorText(errno));
    struct Closer {
      DIR* d;
      ~Closer() { ::closedir(d); }
    } closer{d};
    while (const dirent* de = ::readdir(d)) {
      const std::string name = de->d_name;
      // Drops "." and "..", and also other names that begin with a dot; these are not noted in
      // LeftOut.
      if (name.empty() || name[0] == '.') continue;
      const std::string path = dir + name;
      struct stat st {};
      // lstat shows a link as a link. For links, stat then overwrites st, so the size and
      // attributes taken below are those of the target.
      if (::lstat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) Changed(path);  // gone since the folder was listed
        throw EZevroError(Quoted(path) + " cannot be read. " + SystemErrorText(err));
      }
      if (S_ISLNK(st.st_mode)) {
        // A link counts as the file it points to; links to folders are never followed.
        if (::stat(path.c_str(), &st) != 0) {
          B.LeaveOut(path, "a link that leads nowhere");
          continue;
        }
        if (S_ISDIR(st.st_mode)) {
          B.LeaveOut(path, "a link to a folder");
          continue;
        }
        if (!S_ISREG(st.st_mode)) {
          B.LeaveOut(path, "a link to something that is neither a file nor a folder");
          continue;
        }
      }
      if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        B.LeaveOut(path, "neither a file nor a folder");
        continue;
      }
      TEntradaDir e;
      // A name that cannot be stored throws and ends the build, unlike the entries above that are
      // merely left out.
      e.Name = ImageNameFromLocal(name, path);
      e.IsFolder = S_ISDIR(st.st_mode);
      // Read-only means that the owner's write bit is missing; the group and other bits do not
      // count.
      e.Attributes = (st.st_mode & S_IWUSR) ? 0 : xdvdfs::kAttrReadOnly;
      if (e.IsFolder) {
        e.SourcePath = path + "/";
      } else {
        e.Size = static_cast<uint64_t>(st.st_size);
        e.SourcePath = path;
      }
      e.ProgressName = path;
      out.push_back(std::move(e));
    }
    // A folder that is itself one of the games, wherever it lies in the tree, also receives that
    // game's entry and picture files.
    if (const TGame* game = B.Games.FindByPath(dir)) B.AddGameFiles(*game, dir, out);
  }

  void CheckFolder(const TFolderPlan& folder) override {
    // Only the folder's existence is tested here; a local file whose size changed is noticed when
    // it is copied.
    if (!IsFolderPath(folder.SourcePath)) Changed(WithoutSlash(folder.SourcePath));
  }

  bool CopyFile(TXBOX_FILESYSTEM& builder, const TEntradaDir& file) override {
    return builder.CopyLocalFile(file);
  }

 private:
  TXBOX_FILESYSTEM& B;
};

}  // namespace

// ---- names -----------------------------------------------------------------------------------

std::string ImageNameFromLocal(const std::string& name, const std::string& where) {
  // The length limit applies to the converted bytes: "é" takes two bytes in UTF-8 but counts as
  // one here.
  std::optional<std::string> bytes = Utf8ToCp1252(name);
  if (!bytes) throw EZevroError(Quoted(where) + " has a name that cannot be stored in a disc image");
  if (bytes->empty()) throw EZevroError(Quoted(where) + " has an empty name");
  if (bytes->size() > xdvdfs::kMaxNameLength)
    throw EZevroError(Quoted(where) + " has a name longer than 255 bytes");
  return *bytes;
}

// ---- games -----------------------------------------------------------------------------------

void TGame::SetEntryFile(const std::string& fileName) {
  EntryFile = fileName;
  if (!fileName.empty())
    if (auto size = RegularFileSize(fileName)) Size += *size;
}

void TGame::SetPictureFile(const std::string& fileName) {
  PictureFile = fileName;
  if (!fileName.empty())
    if (auto size = RegularFileSize(fileName)) Size += *size;
}

void TGameList::Add(std::unique_ptr<TGame> game) {
  // The size is read before the move, and the total is not adjusted if the game's Size changes
  // later.
  Size += game->Size;
  Items.push_back(std::move(game));
}

TGame* TGameList::FindByPath(const std::string& path) const {
  auto fold = [](const std::string& s) { return LowerAscii(WithoutSlash(s)); };
  const std::string wanted = fold(path);
  // Searching from the back makes the game added last win when two share a path. Trailing slashes
  // and ASCII case are ignored.
  for (auto it = Items.rbegin(); it != Items.rend(); ++it)
    if (fold((*it)->Path) == wanted) return it->get();
  return nullptr;
}

// ---- the builder -----------------------------------------------------------------------------

TXBOX_FILESYSTEM::TXBOX_FILESYSTEM() : Buffer(kCopyChunk) {}
TXBOX_FILESYSTEM::~TXBOX_FILESYSTEM() = default;

void TXBOX_FILESYSTEM::SetSource(const std::string& rootFolder) {
  RootFolder = rootFolder;
  TDirectoryInfo info;
  GetDirectoryInfo(WithoutSlash(rootFolder), true, info);
  ExtraSize = static_cast<uint64_t>(info.Size);
  TotalSize = Games.Size + ExtraSize;
  // The build itself does not reset this counter, so progress starts from zero only when the
  // source has been set anew.
  BytesWritten = 0;
}

void TXBOX_FILESYSTEM::AddGame(const std::string& gamePath, const std::string& entryFile,
                               const std::string& pictureFile) {
  auto game = std::make_unique<TGame>();
  // SetPath assigns Size while the two setters add to it, so it must come first; Add then takes
  // the finished sum into the list's total.
  game->SetPath(gamePath);
  game->SetEntryFile(entryFile);
  game->SetPictureFile(pictureFile);
  Games.Add(std::move(game));
  TotalSize = Games.Size + ExtraSize;
}

void TXBOX_FILESYSTEM::Progress(const std::string& fileName, uint64_t fileSize, uint64_t filePos) {
  // BytesWritten is sent as it stands, so the copy loops raise it before they report.
  FDisplay->Progress({fileName, static_cast<int64_t>(TotalSize), static_cast<int64_t>(fileSize),
                      static_cast<int64_t>(BytesWritten), static_cast<int64_t>(filePos), 0});
  FDisplay->Pump();
}

uint64_t TXBOX_FILESYSTEM::Now() const {
  if (FileTimeNow) return FileTimeNow();
  const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
  // Nanoseconds become 100 ns ticks since 1970; the constant below is the distance from 1601,
  // where Windows file times begin, to 1970 (11644473600 seconds).
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since1970).count() / 100;
  return static_cast<uint64_t>(ticks) + 116444736000000000ull;
}

void TXBOX_FILESYSTEM::AddGameFiles(const TGame& game, const std::string& folderProgress,
                                    std::vector<TEntradaDir>& out) {
  // Without an entry file the picture is not added either.
  if (game.EntryFile.empty()) return;
  for (const std::string* file : {&game.EntryFile, &game.PictureFile}) {
    struct stat st {};
    // A file that is unset, missing or not a regular file is skipped without an error.
    if (file->empty() || ::stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    TEntradaDir e;
    const std::string name = LastComponent(*file);
    e.Name = ImageNameFromLocal(name, *file);
    e.Size = static_cast<uint64_t>(st.st_size);
    e.Attributes = (st.st_mode & S_IWUSR) ? 0 : xdvdfs::kAttrReadOnly;
    e.SourcePath = *file;
    // Set explicitly because the folder may come from a game image, whose source could not copy a
    // file from the local disk.
    e.Source = Local;
    e.ProgressName = folderProgress + name;
    // A game taken from an earlier multigame disc holds the old menu file: the new one takes its
    // place (the console finds names without regard to case).
    std::erase_if(out, [&](const TEntradaDir& o) { return !o.IsFolder && SameAsciiNoCase(o.Name, e.Name); });
    out.push_back(std::move(e));
  }
}

void TXBOX_FILESYSTEM::AddGameFolders(std::vector<TEntradaDir>& out) {
  for (size_t i = 0; i < Games.Count(); ++i) {
    const TGame& game = *Games.GetGame(i);
    TEntradaDir e;
    e.IsFolder = true;
    e.Attributes = xdvdfs::kAttrDirectory;
    // The position counts from 1 and serves as the last resort for a name, as in "Game1".
    e.Name = GameFolderImageName(game, i + 1);
    if (game.Image) {
      // GameSources owns the source and the entry only points to it, so the list must outlive the
      // plan's use.
      GameSources.push_back(MakeImageGameSource(*this, game));
      e.Source = GameSources.back().get();
      e.SourcePath = game.Path;
      // Id 0 is the image's root folder; it is also the id at which the image source adds the
      // game's entry and picture files.
      e.ImageFolderId = 0;
    } else {
      e.Source = Local;
      e.SourcePath = WithSlash(game.Path);
    }
    e.ProgressName = game.Path;
    out.push_back(std::move(e));
  }
}

// Copies exactly the size that the table announces, testing for a change before, during and after
// the copy. A 5000-byte file goes out as one piece, and since 5000 % 2048 is 904, 1144 zeros
// follow to complete its third sector. Full pieces are 32 sectors long, so only the last one can
// need filling. False means an abort was seen between two pieces.
bool TXBOX_FILESYSTEM::CopyLocalFile(const TEntradaDir& file) {
  TFileStream in = TFileStream::OpenRead(file.SourcePath);
  if (in.Size() != file.Size) Changed(file.SourcePath);
  const bool inKernel = file.Size >= kKernelCopyFrom;
  uint64_t pos = 0;
  while (pos < file.Size) {
    if (AbortRequested()) return false;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kCopyChunk, file.Size - pos));
    // Fewer bytes only where the file ends: it shrank since it was measured.
    if (Out->AppendFrom(in, pos, want, inKernel) < want) Changed(file.SourcePath);
    pos += want;
    BytesWritten += want;
    Progress(file.ProgressName, file.Size, pos);
    if (const size_t part = want % kSector) {
      Out->AppendZeros(kSector - part);
      BytesWritten += kSector - part;
      Progress(file.ProgressName, file.Size, pos);
    }
  }
  uint8_t probe;
  // A byte readable just past the announced size means that the file has grown, which the loop
  // above cannot notice.
  if (file.Size > 0 && in.PRead(&probe, 1, file.Size) != 0) Changed(file.SourcePath);
  return true;
}

void TXBOX_FILESYSTEM::LeaveOut(const std::string& path, const std::string& why) {
  LeftOut.push_back(Quoted(path) + " (" + why + ")");
}

// Example: "é" is stored as E9, which is not valid UTF-8 and reads back through cp1252 as "é";
// "Ã©" is stored as C3 A9, which is valid UTF-8 and reads back as "é" too. Two entries with
// identical stored bytes are refused as well.
void TXBOX_FILESYSTEM::RefuseNamesThatReadBackAsOne(const std::vector<TEntradaDir>& entries) const {
  // The reader takes stored bytes that are valid UTF-8 as they stand and others as cp1252, so the
  // cp1252 bytes of one name may read back as another name of the folder.
  std::unordered_map<std::string, const TEntradaDir*> local;
  for (const TEntradaDir& e : entries) {
    const auto [was, fresh] = local.emplace(ImageNameToLocal(e.Name), &e);
    if (!fresh)
      throw EZevroError(Quoted(WithoutSlash(was->second->ProgressName)) + " and " +
                        Quoted(WithoutSlash(e.ProgressName)) +
                        " would come back out of the image as one name, " + Quoted(was->first));
  }
}

// Gathers one folder, recurses into its sub-folders, then sorts the entries and lays out the
// table. Children come first because a folder entry's Size is its child's table size. Nothing is
// written here and sectors stay unassigned; the entries are moved into the returned plan, while
// the source pointers remain borrowed.
std::unique_ptr<TFolderPlan> TXBOX_FILESYSTEM::Scan(TEntradaDir& folder, bool isRoot, int depth) {
  auto plan = std::make_unique<TFolderPlan>();
  plan->Source = folder.Source;
  plan->SourcePath = folder.SourcePath;
  plan->ProgressName = folder.ProgressName;
  const std::string shown = Quoted(WithoutSlash(folder.ProgressName));
  std::vector<TEntradaDir> got;
  folder.Source->Gather(folder, got);
  // The games' folders join a local root only; a console root keeps just what its source listed.
  if (isRoot && folder.Source == Local) AddGameFolders(got);
  // The reader's limits: a tree beyond them would come back from the image only in part.
  if (!got.empty() && depth > Limits.Depth)
    throw EZevroError(shown + " lies deeper than " + std::to_string(Limits.Depth) +
                      " folders; a disc image holds no deeper tree");
  // The count runs over the whole tree and is tested before going deeper, so an oversized tree
  // stops the scan early.
  FScanEntries += got.size();
  if (FScanEntries > Limits.Entries)
    throw EZevroError(shown + " brings the tree to more than " + std::to_string(Limits.Entries) +
                      " entries; a disc image holds no more");
  RefuseNamesThatReadBackAsOne(got);

  for (TEntradaDir& e : got) {
    // Must be settled before the recursion, which calls Gather through this pointer.
    if (!e.Source) e.Source = folder.Source;
    // Names from a console or a game image have not passed through ImageNameFromLocal, so the
    // limits are tested again for them.
    if (e.Name.empty()) throw EZevroError(Quoted(e.ProgressName) + " has an empty name");
    if (e.Name.size() > xdvdfs::kMaxNameLength)
      throw EZevroError(Quoted(e.ProgressName) + " has a name longer than 255 bytes");
    if (e.IsFolder) {
      e.Attributes |= xdvdfs::kAttrDirectory;
      std::unique_ptr<TFolderPlan> child = Scan(e, false, depth + 1);
      e.Size = child->TableSize;
      // An empty folder keeps Size 0 and no plan, so WriteFolder never visits it and its
      // StartSector stays 0.
      if (e.Size > 0) e.Folder = std::move(child);
    } else if (e.Size > kMaxFileSize) {
      throw EZevroError(Quoted(e.ProgressName) + " is 4 GiB or larger; a disc image cannot hold it");
    }
    e.SectorCount = static_cast<uint32_t>(xdvdfs::SectorsFor(static_cast<int64_t>(e.Size)));
  }

  // Table order: name order, equal names kept in a fixed order by their raw bytes.
  std::vector<size_t> order(got.size());
  // Indices are sorted rather than entries, because the gathered order is still needed for
  // SubFolders.
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int c = xdvdfs::CompareNames(got[a].Name, got[b].Name);
    return c != 0 ? c < 0 : got[a].Name < got[b].Name;
  });
  std::vector<size_t> tableIndexOf(got.size());
  plan->Entries.reserve(got.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // Maps a gathered position to its table position: gathered c, a, b gives order 1, 2, 0 and
    // tableIndexOf 2, 0, 1. The entries in got are moved from here on, so only the plan's may be
    // used.
    tableIndexOf[order[i]] = i;
    plan->Entries.push_back(std::move(got[order[i]]));
  }

  uint64_t pos = 0;
  for (TEntradaDir& e : plan->Entries) {
    // The entry may be placed beyond pos; bytes skipped that way keep the 0xFF fill from
    // SerializeEntries. Only the start of an entry is held to the offset limit.
    const uint64_t at = xdvdfs::PlaceEntry(pos, e.Name.size());
    if (at >= kMaxTableOffset)
      throw EZevroError(Quoted(plan->ProgressName) +
                        " holds too many entries for one folder of a disc image");
    e.Offset = static_cast<uint32_t>(at);
    pos = xdvdfs::AfterEntry(at, e.Name.size());
  }
  for (size_t i = 0; i < plan->Entries.size(); ++i) {
    // The table becomes a plain chain in name order: each entry points right to the next, so a
    // successor at byte 24 is stored as 6. The limit above keeps the cast from losing bits.
    plan->Entries[i].LeftOffset = 0;
    plan->Entries[i].RightOffset =
        i + 1 < plan->Entries.size() ? static_cast<uint16_t>(plan->Entries[i + 1].Offset / 4) : 0;
  }
  plan->TableSize = static_cast<uint32_t>(xdvdfs::RoundUpToSector(pos));
  // A sum over the whole tree, like FScanEntries; WriteImage zeroes both before the root scan.
  FScanTables += plan->TableSize;
  if (FScanTables > Limits.TableBytes)
    throw EZevroError(shown + " brings the folder tables to more than " +
                      xdvdfs::SizeText(Limits.TableBytes) + "; a disc image holds no more");

  const bool byName = plan->Source->SubFoldersByName();
  for (size_t i = 0; i < plan->Entries.size(); ++i) {
    // With the gathered order c, a, b from above, the folders are visited at table positions 2, 0,
    // 1 instead of 0, 1, 2.
    const size_t index = byName ? i : tableIndexOf[i];
    if (plan->Entries[index].Folder) plan->SubFolders.push_back(index);
  }
  return plan;
}

// Writes the folder's table, its files' data and then each sub-folder with its whole subtree. On
// entry nextSector must be the sector just after this folder's table. With a one-sector table at
// 33 it is 34: files of 3000 and 10 bytes start at 34 and 36, and the first sub-folder's table at
// 37. False means an abort; this table then keeps its first form, without the sub-folders'
// sectors.
bool TXBOX_FILESYSTEM::WriteFolder(TFolderPlan& plan, uint64_t& nextSector) {
  plan.Source->CheckFolder(plan);
  // Only the root can arrive without entries, since empty sub-folders have no plan.
  if (!plan.Entries.empty() && AbortRequested()) return false;
  const uint64_t tableStart = Out->Size();

  for (TEntradaDir& e : plan.Entries) {
    if (e.IsFolder) continue;
    if (nextSector + e.SectorCount > 0xFFFFFFFFull)
      throw EZevroError(Quoted(e.ProgressName) + " lies beyond the largest disc image");
    e.StartSector = static_cast<uint32_t>(nextSector);
    // An empty file takes no sectors, so it shares its StartSector with whatever comes next.
    nextSector += e.SectorCount;
  }
  std::vector<uint8_t> table(plan.TableSize);
  if (!table.empty()) {
    SerializeEntries(plan, table);
    // This first version reserves the table's place ahead of the data; its non-empty sub-folder
    // entries still have StartSector 0.
    Out->Append(table.data(), table.size());
  }

  for (const TEntradaDir& e : plan.Entries) {
    if (e.IsFolder) continue;
    if (AbortRequested()) return false;
    if (!e.Source->CopyFile(*this, e)) return false;
    // Every source must leave the image exactly where its table says the next thing begins.
    if (Out->Size() != (uint64_t{e.StartSector} + e.SectorCount) * kSector) Changed(e.ProgressName);
  }

  for (size_t index : plan.SubFolders) {
    if (AbortRequested()) return false;
    TEntradaDir& e = plan.Entries[index];
    if (nextSector + e.SectorCount > 0xFFFFFFFFull)
      throw EZevroError(Quoted(e.ProgressName) + " lies beyond the largest disc image");
    e.StartSector = static_cast<uint32_t>(nextSector);
    // Stepping over the sub-folder's table before the call meets the condition that WriteFolder
    // expects of nextSector.
    nextSector += e.SectorCount;
    if (!WriteFolder(*e.Folder, nextSector)) return false;
  }

  // The sub-folders' sectors are known by now, so the same buffer is encoded again and laid over
  // the first version.
  SerializeEntries(plan, table);
  Out->WriteAt(tableStart, table);
  return true;
}

void TXBOX_FILESYSTEM::RefuseOutputInsideSources(const std::string& imageFile,
                                                 const std::string& source) const {
  // The file as it will be created: links in its folder resolved, the file itself not followed.
  const fs::path image = fs::absolute(imageFile);
  const fs::path where = fs::weakly_canonical(image.parent_path()) / image.filename();
  auto refuseInside = [&](const std::string& folder) {
    const fs::path root = fs::weakly_canonical(fs::absolute(folder));
    // Compares path components, not text: an image in /a/bc is not inside /a/b. Running out of
    // root components, or reaching its empty last one, means the image lies inside.
    auto w = where.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++w) {
      if (r->empty()) break;  // the trailing "/" of a folder path
      if (w == where.end() || *r != *w) return;
    }
    throw EZevroError(Quoted(imageFile) + " lies inside the source folder " + Quoted(WithoutSlash(folder)));
  };
  refuseInside(source);
  for (size_t i = 0; i < Games.Count(); ++i) {
    const TGame& game = *Games.GetGame(i);
    // With an error code, equivalent gives false instead of throwing when the image file does not
    // exist yet.
    std::error_code ec;
    if (!game.Image)
      refuseInside(game.Path);
    else if (fs::equivalent(where, game.Path, ec))
      throw EZevroError(Quoted(imageFile) + " is one of the games of the image");
  }
}

void TXBOX_FILESYSTEM::RefuseOutputAmongTheFiles(const std::string& imageFile,
                                                 const TFolderPlan& plan) const {
  // An earlier image that the source reaches through a link (symbolic or hard) is one of the files
  // to copy: told by its device and inode, before anything is opened for writing.
  struct stat out {};
  // Without an existing regular file at the target there is nothing that a source file could be
  // the same as.
  if (::lstat(imageFile.c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return;
  std::function<void(const TFolderPlan&)> look = [&](const TFolderPlan& folder) {
    for (const TEntradaDir& e : folder.Entries) {
      if (e.Folder) look(*e.Folder);
      struct stat st {};
      // SourcePath is a local file's path only for entries of the Local source; those of a console
      // or game image cannot be compared this way.
      if (e.IsFolder || e.Source != Local || ::stat(e.SourcePath.c_str(), &st) != 0) continue;
      if (st.st_dev == out.st_dev && st.st_ino == out.st_ino)
        throw EZevroError(Quoted(imageFile) + " is one of the files of the source (" + Quoted(e.SourcePath) +
                          ")");
    }
  };
  look(plan);
}

work::TWorkOutcome TXBOX_FILESYSTEM::CreateImage(const std::string& imageFile, const std::string& source,
                                                 bool fromFtp, work::IWorkDisplay& display) {
  if (!fromFtp && (source.empty() || !IsFolderPath(source)))
    return work::TWorkOutcome::Failed(Quoted(WithoutSlash(source)) + " " + Lang.Text("does not exists!"));
  FDisplay = &display;
  bool complete = false;
  // WriteImage returns false when a poll saw the abort, which RunWork still counts as finished;
  // complete tells the two apart below.
  work::TWorkOutcome outcome = work::RunWork([&] { complete = WriteImage(imageFile, source, fromFtp); });
  // The display belongs to the caller, so the pointer is not kept past the build.
  FDisplay = &work::NullDisplay();
  if (outcome.IsFinished() && !complete) return work::TWorkOutcome::Aborted();
  if (outcome.IsFinished() && !LeftOut.empty()) {
    // Finished, with what the image lacks said at the end.
    constexpr size_t kNamed = 10;
    outcome.Message = "The image was made without " + std::to_string(LeftOut.size()) +
                      (LeftOut.size() == 1 ? " entry" : " entries") + " of the source: ";
    // At most ten are named: with 12 left out, ten are listed and the message ends in "and 2
    // more".
    for (size_t i = 0; i < LeftOut.size() && i < kNamed; ++i) outcome.Message += (i ? ", " : "") + LeftOut[i];
    if (LeftOut.size() > kNamed)
      outcome.Message += " and " + std::to_string(LeftOut.size() - kNamed) + " more";
  }
  return outcome;
}

bool TXBOX_FILESYSTEM::WriteImage(const std::string& imageFile, const std::string& source, bool fromFtp) {
  TLocalSource local(*this);
  Local = &local;
  GameSources.clear();
  // Clears the members that point at this call's locals on each way out, exceptions included.
  // Dropping Out here writes nothing, since it does not flush on destruction.
  struct Reset {
    TXBOX_FILESYSTEM& b;
    ~Reset() {
      b.Out.reset();
      b.GameSources.clear();
      b.Local = nullptr;
    }
  } reset{*this};

  std::unique_ptr<TBuildSource> console;
  TEntradaDir root;
  root.IsFolder = true;
  if (!fromFtp) {
    root.Source = &local;
    root.SourcePath = WithSlash(source);
  } else {
    // Owned by this function, so it outlives the plan declared later, whose entries point to it.
    console = MakeConsoleBuildSource(*this, source);
    root.Source = console.get();
    root.SourcePath = source;
  }
  root.ProgressName = root.SourcePath;

  LeftOut.clear();
  FScanEntries = 0;
  FScanTables = 0;
  std::unique_ptr<TFolderPlan> plan = Scan(root, true, 0);
  // Folder listings come in no set order; sorting makes the closing message the same from run to
  // run.
  std::sort(LeftOut.begin(), LeftOut.end());
  // Both refusals come before the output is created, so a refused target is left untouched.
  if (!fromFtp) RefuseOutputInsideSources(imageFile, source);
  RefuseOutputAmongTheFiles(imageFile, *plan);

  // The image is written beside its target and takes its name only once it is what the build
  // leaves: a failure removes it and any earlier image stays as it was.
  TReplacingFile file = TReplacingFile::Create(imageFile);
  Out = std::make_unique<TImageOutput>(file.Stream(), KernelCopy);
  bool complete = false;
  try {
    uint8_t descriptor[kSector] = {};
    xdvdfs::TVolumeDescriptor d;
    d.RootSector = static_cast<uint32_t>(kRootSector);
    d.RootSize = plan->TableSize;
    d.FileTime = Now();
    xdvdfs::EncodeVolumeDescriptor(d, descriptor);
    // Covers sectors 0 to 31, including 16 and 17, whose contents need the final sector count and
    // are filled in below.
    Out->AppendZeros(32 * kSector);
    Out->Append(descriptor, kSector);

    // The root table's place is counted here, as WriteFolder does for sub-folders: a 2048-byte
    // table gives 33 + 1 = 34.
    uint64_t nextSector = kRootSector + plan->TableSize / kSector;
    complete = WriteFolder(*plan, nextSector);

    uint8_t iso[2 * kSector];
    // Counted before the tail is appended, so the recorded volume size does not include it. This
    // also runs after a polled abort, so the partial image gets its ISO sectors too.
    const uint64_t sectors = (Out->Size() + kSector - 1) / kSector;
    EncodeIsoSectors(static_cast<uint32_t>(sectors), iso);
    Out->WriteAt(16 * kSector, iso);
    Out->AppendZeros(kTailBytes);
    Out->Flush();
  } catch (const EAbort&) {
    // An abort inside a copy leaves the image as far as it came, but never in place of an earlier one.
    try {
      // This path adds neither the ISO sectors nor the tail. Errors while saving the partial image
      // are swallowed so that the abort is what reaches the caller.
      Out->Flush();
      Out.reset();
      if (!file.Replaces()) file.Commit();
    } catch (...) {}
    throw;
  }
  // Out refers to the file's stream, so it is let go before the file is committed; its bytes were
  // flushed above.
  Out.reset();
  // An aborted build leaves its partial image only where no earlier image would be lost for it.
  if (complete || !file.Replaces()) file.Commit();
  return complete;
}

}  // namespace XDFSMakerUnit
