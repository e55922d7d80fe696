// The reader on a disc in a drive: the open (descriptor search, walk, title) and the extraction of the
// whole disc, through the drive layer and the Linux manager, with a drive stand-in whose disc is the
// input. Input: a layout byte (bit 0: a pressed game disc, else a disc written from an image), then
// the image from the volume descriptor on.
#include <filesystem>

#include "core/uISOExtract.h"
#include "drive/CDROM.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SgStandIn.h"
#include "platform/Errors.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietMessageBoxes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::ResetScratch();
  std::string image(32 * 2048, '\0');
  image.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  const uint64_t first = (data[0] & 1) ? xdvdfs::kPressedDiscGameArea : 0;
  fuzz::TImageSgSys sys(image, first);
  TCDROM drive(std::make_unique<TLinuxSgManager>(std::vector<TSgNode>{fuzz::StandInNode()}, sys));

  TxISO iso;
  if (!iso.OpenDisc(0, 0, 0, &drive)) {
    FUZZ_CHECK(iso.Entries.empty());
    return 0;
  }
  const uint64_t sectors = image.size() / 2048 + 1;
  FUZZ_CHECK_MSG(
      iso.Entries.size() <= image.size() / 16,
      std::to_string(iso.Entries.size()) + " entries from " + std::to_string(image.size()) + " bytes");
  // The walk reads each table once, in commands of at most 32 blocks.
  FUZZ_CHECK_MSG(sys.BlocksRead <= 2 * sectors + 64,
                 std::to_string(sys.BlocksRead) + " blocks read for a disc of " + std::to_string(sectors));

  const std::string out = fuzz::At("out");
  fs::create_directories(out);
  const size_t before = sys.Commands;
  try {
    iso.ExtractFolder(0, out, &drive);
  } catch (const EZevroError&) {}
  FUZZ_CHECK(fuzz::TreeEntries(out) <= iso.Entries.size());
  FUZZ_CHECK_MSG(
      fuzz::TreeBytes(out) <= image.size(),
      std::to_string(fuzz::TreeBytes(out)) + " bytes extracted from " + std::to_string(image.size()));
  FUZZ_CHECK(sys.Commands - before <= iso.Entries.size() + sectors);
  return 0;
}
