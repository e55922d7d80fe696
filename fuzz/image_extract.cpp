// Extraction of a whole image (with the executable patch on) whose bytes from the volume descriptor on
// are the input: names from the tables must stay inside the target folder, and what is written is
// bounded by what the image holds.
#include <filesystem>

#include "core/uConfig.h"
#include "core/uISOExtract.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"

namespace fs = std::filesystem;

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
  // Nothing beside the target folder, at most one file or folder per entry, and no byte of the image
  // written twice.
  size_t beside = 0;
  for (const auto& e : fs::directory_iterator(fuzz::Scratch())) beside += e.path().filename() != "in.iso";
  FUZZ_CHECK(beside == 1);
  FUZZ_CHECK(fuzz::TreeEntries(out) <= iso.Entries.size());
  const uint64_t written = fuzz::TreeBytes(out);
  FUZZ_CHECK_MSG(written <= imageBytes,
                 std::to_string(written) + " bytes extracted from " + std::to_string(imageBytes));
  return 0;
}
