// Extraction of a whole image (with the executable patch on) whose bytes from the volume descriptor on
// are the input, then of a few chosen entries as the browser extracts them: names from the tables must
// stay inside the target folder, and what is written is bounded by what the image holds.
#include <filesystem>

#include "core/uConfig.h"
#include "core/uISOExtract.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"

namespace fs = std::filesystem;

namespace {

// Nothing beside the target folders, at most one file or folder per entry, and no byte of the image
// written twice.
void Written(const std::string& folder, const TxISO& iso, uint64_t imageBytes) {
  for (const auto& e : fs::directory_iterator(fuzz::Scratch()))
    FUZZ_CHECK_MSG(
        e.path().filename() == "in.iso" || e.path().filename() == "out" || e.path().filename() == "chosen",
        e.path().string());
  FUZZ_CHECK(fuzz::TreeEntries(folder) <= iso.Entries.size());
  const uint64_t written = fuzz::TreeBytes(folder);
  FUZZ_CHECK_MSG(written <= imageBytes,
                 std::to_string(written) + " bytes extracted from " + std::to_string(imageBytes));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietMessageBoxes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetScratch();
  const std::string path = fuzz::WriteImage("in.iso", data, size);
  const uint64_t imageBytes = 32 * 2048 + size;
  const std::string out = fuzz::At("out");
  fs::create_directories(out);
  TxISO iso;
  try {
    iso.Open(path);
  } catch (const EZevroError&) {
    return 0;
  }
  if (!iso.Valid) return 0;
  iso.SetAutoPatch(true);
  try {
    iso.ExtractFolder(0, out);
  } catch (const EZevroError&) {}
  Written(out, iso, imageBytes);

  // The browser's extraction of chosen entries: the root's first few, each into one folder.
  const std::string chosen = fuzz::At("chosen");
  fs::create_directories(chosen);
  std::vector<uint32_t> items;
  for (uint32_t i = 0; i < iso.Entries.size() && items.size() < 8; ++i)
    if (iso.Entries[i].ParentId == 0) items.push_back(i);
  try {
    iso.ExtractEntries(items, chosen, nullptr, work::NullDisplay());
  } catch (const EZevroError&) {}
  Written(chosen, iso, imageBytes);
  return 0;
}
