// The multigame build with a game image that is the input (from the volume descriptor on) beside a
// small root folder; the built image is read back and must hold the game's tree as the reader saw it,
// byte for byte, and be no larger than what it holds.
#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include "core/uISOExtract.h"
#include "fuzz/FuzzSupport.h"
#include "multigame/MultigameBuild.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"

namespace fs = std::filesystem;

namespace {

struct TSide {
  const TxISO& Iso;
  TFileStream File;
  std::multimap<int32_t, const TDirEntry*> Children;

  explicit TSide(const TxISO& iso) : Iso(iso), File(TFileStream::OpenRead(iso.ImageFile)) {
    for (const TDirEntry& e : iso.Entries) Children.emplace(e.ParentId, &e);
  }
  std::string Data(const TDirEntry& e) {
    std::string bytes(e.FileSize, '\0');
    bytes.resize(File.PRead(bytes.data(), bytes.size(), xdvdfs::SectorOffset(e.StartSector)));
    return bytes;
  }
  // A folder's entries as the builder stores them: by name, equal names by their bytes.
  std::vector<const TDirEntry*> Of(int32_t id) {
    std::vector<const TDirEntry*> out;
    if (id < 0) return out;
    const auto range = Children.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    std::stable_sort(out.begin(), out.end(), [](const TDirEntry* a, const TDirEntry* b) {
      const int c = xdvdfs::CompareNames(a->NameBytes(), b->NameBytes());
      return c != 0 ? c < 0 : a->NameBytes() < b->NameBytes();
    });
    return out;
  }
};

// The source folder `from` of the game image against the built folder `to`.
void Compare(TSide& game, int32_t from, TSide& built, int32_t to, int depth) {
  const std::vector<const TDirEntry*> a = game.Of(from), b = built.Of(to);
  FUZZ_CHECK_MSG(a.size() == b.size(),
                 std::to_string(a.size()) + " entries became " + std::to_string(b.size()));
  for (size_t i = 0; i < a.size(); ++i) {
    const TDirEntry &x = *a[i], &y = *b[i];
    FUZZ_CHECK(x.NameBytes() == y.NameBytes() && x.IsFolder() == y.IsFolder());
    FUZZ_CHECK((x.Attributes & 0x07) == (y.Attributes & 0x07));
    if (x.IsFolder()) {
      // A folder the reader did not enter (no table, or one that leads back up) is built empty.
      const int32_t inner = x.FolderId > from ? x.FolderId : -1;
      Compare(game, inner, built, y.FolderId, depth + 1);
    } else {
      FUZZ_CHECK(x.FileSize == y.FileSize);
      FUZZ_CHECK(game.Data(x) == built.Data(y));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetScratch();
  const std::string game = fuzz::WriteImage("game.iso", data, size);
  const std::string root = fuzz::At("root");
  fs::create_directories(root);
  fuzz::WriteFile("root/readme.txt", "root file");
  const std::string out = fuzz::At("out.iso");

  // The project takes only a game image the reader opens whole (it refuses one it cannot read whole).
  TxISO source;
  source.Open(game);
  if (!source.Valid || !source.UnreadFolders.empty()) return 0;
  std::string folderName;
  try {
    uMultigame::TMultigameBuild names;
    names.AddGame(game);
    folderName = names.DiscFolderName(0);
  } catch (const EZevroError&) {}
  if (!uMultigame::BuildMultigameImage({game}, root, out, nullptr, nullptr, work::NullDisplay()).IsFinished())
    return 0;

  // Nothing but what the game holds (its file data and its tables, each at most the image, since the
  // reader lists no more than the image holds), the root's table and file, the head and the tail.
  const uint64_t built = fs::file_size(out);
  const uint64_t imageBytes = 32 * 2048 + size;
  FUZZ_CHECK_MSG(built <= 2 * imageBytes + 4 * 2048 + (1u << 20),
                 std::to_string(built) + " bytes built from an image of " + std::to_string(imageBytes));

  TxISO back;
  back.Open(out);
  FUZZ_CHECK(back.Valid && back.UnreadFolders.empty());
  TSide a(source), b(back);
  const std::vector<const TDirEntry*> top = b.Of(0);
  FUZZ_CHECK(top.size() == 2);
  const TDirEntry* folder = top[0]->IsFolder() ? top[0] : top[1];
  FUZZ_CHECK(folder->IsFolder() && folder->NameBytes() == folderName);
  Compare(a, 0, b, folder->FolderId, 0);
  return 0;
}
