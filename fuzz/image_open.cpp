// The image reader: open, walk and the title of "default.xbe", on an image file whose bytes from the
// volume descriptor on are the input; then the records an upload of the image would send.
#include <unordered_set>

#include "core/uISOExtract.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/TextCodec.h"
#include "transfer/BoostList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetScratch();
  const std::string path = fuzz::WriteImage("in.iso", data, size);
  const uint64_t imageBytes = 32 * 2048 + size;
  TxISO iso;
  try {
    iso.Open(path);
  } catch (const EZevroError&) {
    return 0;
  }
  if (!iso.Valid) {
    FUZZ_CHECK(iso.Entries.empty() && iso.Title.empty());
    return 0;
  }

  // Every entry lies in a table of the image, and each table byte holds at most one entry's start:
  // an entry takes 16 bytes at least.
  FUZZ_CHECK_MSG(
      iso.Entries.size() <= imageBytes / 16,
      std::to_string(iso.Entries.size()) + " entries from " + std::to_string(imageBytes) + " bytes");
  int32_t files = 0, folders = 0;
  int64_t total = 0;
  std::unordered_set<int32_t> known{0};
  int32_t lastId = 0;
  for (const TDirEntry& e : iso.Entries) {
    FUZZ_CHECK(e.NameLength > 0 && e.NameText()[e.NameLength] == '\0');
    FUZZ_CHECK_MSG(known.count(e.ParentId), "parent " + std::to_string(e.ParentId) + " not walked before");
    if (e.IsFolder()) {
      ++folders;
      FUZZ_CHECK(e.FolderId == -1 || e.FolderId > lastId);
      if (e.FolderId > 0) {
        known.insert(e.FolderId);
        lastId = e.FolderId;
      }
    } else {
      ++files;
      total += e.FileSize;
      FUZZ_CHECK(e.FolderId == 0);
    }
  }
  FUZZ_CHECK(files == iso.FileCount && folders == iso.FolderCount && total == iso.TotalSize);
  FUZZ_CHECK(IsValidUtf8(iso.Title) && iso.Title.size() <= 3 * 40);

  // The upload's records: one per entry, plus the job's own folder.
  try {
    upload::CheckEntryNames(iso.Entries);
  } catch (const EZevroError&) {}
  std::vector<upload::TBoostFile> list;
  upload::BuildBoostList(iso.Entries, 0, "/E/games/x", list);
  FUZZ_CHECK(list.size() <= iso.Entries.size() + 1);
  return 0;
}
