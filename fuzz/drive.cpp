// The drive layer's decoders (sense data, INQUIRY, MODE SENSE, TOC, sub-channel, track, disc and
// ATIP replies, read completions, the device scan) through the Linux pass-through manager, with a
// kernel stand-in answering every call from the input. Input: a mode byte (bit 0: errors raise and
// report, bit 1: scan for devices first), then the answers.
#include <filesystem>
#include <set>
#include <tuple>

#include "drive/CDROM.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SgStandIn.h"
#include "platform/Errors.h"

namespace {

// Runs the device scan over four empty files named like device nodes. Its calls take their answers
// from sys first, so the commands after it read from where the scan stopped.
void Scan(fuzz::TInputSgSys& sys) {
  fuzz::ResetScratch();
  std::filesystem::create_directories(fuzz::At("dev"));
  for (const char* n : {"sg0", "sg1", "sr0", "sr1"}) fuzz::WriteFile(std::string("dev/") + n, "");
  const std::vector<TSgNode> found = EnumerateDevNodes(fuzz::At("dev"), sys);
  FUZZ_CHECK(found.size() <= 4);
  const std::vector<TSgNode> nodes = AssignAspiAddresses(found);
  // Every drive kept gets its own address inside adapters, targets and LUNs 0-7.
  std::set<std::tuple<int, int, int>> taken;
  for (const TSgNode& n : nodes) {
    FUZZ_CHECK(n.Type == 5 && n.HaId < 8 && n.AspiTarget < 8 && n.AspiLun < 8);
    // The second member is false when the address is already in the set, so a repeated one fails
    // here.
    FUZZ_CHECK(taken.emplace(n.HaId, n.AspiTarget, n.AspiLun).second);
  }
  FUZZ_CHECK(nodes.size() <= found.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietMessageBoxes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::TInputSgSys sys(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (data[0] & 2) Scan(sys);

  TCDROM drive(std::make_unique<TLinuxSgManager>(std::vector<TSgNode>{fuzz::StandInNode()}, sys));
  drive.ErrorEnable = data[0] & 1;
  FUZZ_CHECK(drive.HostAdapterCount == 1);
  drive.EnError = [&](uint8_t SK, uint8_t, uint8_t, const std::string&) { FUZZ_CHECK(SK <= 0x0F); };

  // The steps share one input, so their order is part of its layout: a step added, removed or
  // moved shifts the bytes the later ones get, and saved inputs then test something else.
  fuzz::Step([&] { drive.TestUnitReady(0, 0, 0); });
  fuzz::Step([&] {
    TDeviceInfo info;
    drive.Inquiry(0, 0, 0, info);
    // The lengths are those of the fixed INQUIRY text fields, 8, 16 and 4 bytes; they are checked
    // just when info carries the adapter asked for.
    if (info.HostAdapter == 0)
      FUZZ_CHECK(info.Vendor.size() == 8 && info.Product.size() == 16 && info.Revision.size() == 4 &&
                 info.DeviceType <= 10 && info.Qualifier <= 4 && info.ResponseFormat <= 3);
  });
  fuzz::Step([&] {
    TCDCapabilities caps;
    drive.ModeSense(0, 0, 0, caps);
    FUZZ_CHECK(caps.LoadingMechanism <= 6);
  });
  fuzz::Step([&] {
    const uint8_t key = drive.RequestSence(0, 0, 0);
    // A sense key has four bits, so 255 cannot be mistaken for one and is accepted as a separate
    // result.
    FUZZ_CHECK(key <= 0x0F || key == 255);
  });
  fuzz::Step([&] {
    TTOC toc;
    drive.ReadTOC(0, 0, 0, toc);
    FUZZ_CHECK(toc.Tracks.size() <= 101 && toc.FullTOC.size() <= 8 * 101);
  });
  for (uint8_t format = 0; format < 5; ++format)
    fuzz::Step([&] {
      TSubChannel sub;
      drive.ReadSubChannel(0, 0, 0, format, 1, sub);
      // A media catalog number has 13 digits and an ISRC 12 characters; shorter or empty results
      // pass as well.
      FUZZ_CHECK(sub.Raw.size() <= 48 && sub.Catalog.size() <= 13 && sub.ISRC.size() <= 12);
    });
  // From here on the steps check no result of their own: they run the decoders and the buffer
  // handling on whatever the answers hold.
  fuzz::Step([&] {
    TTrackInfo track;
    drive.ReadTrackInformation(0, 0, 0, 1, 1, track);
  });
  fuzz::Step([&] {
    TDiscInfo disc;
    drive.ReadDiscInformation(0, 0, 0, disc);
  });
  fuzz::Step([&] {
    TATIP atip;
    drive.ReadATIP(0, 0, 0, atip);
  });
  fuzz::Step([&] {
    TCapacity cap;
    drive.ReadCapacity(0, 0, 0, 0, cap);
  });
  fuzz::Step([&] {
    uint8_t config[36];
    drive.GetConfiguration(0, 0, 0, 0x0010, config);
  });
  fuzz::Step([&] {
    uint8_t page[30];
    drive.ModeSense_Errores(0, 0, 0, page);
  });
  fuzz::Step([&] {
    // Two blocks for the range 32 to 34; range and buffer must change together.
    std::vector<uint8_t> blocks(2 * 2048);
    drive.Read12(0, 0, 0, 32, 34, blocks);
  });
  fuzz::Step([&] {
    std::vector<uint8_t> blocks(2048);
    drive.Read10(0, 0, 0, 16, 17, blocks);
  });
  fuzz::Step([&] {
    std::vector<uint8_t> blocks(2352);
    drive.ReadCD(0, 0, 0, 0, 1, 0xF8, 0, 2352, blocks);
  });
  fuzz::Step([&] {
    std::vector<uint8_t> structure(2048);
    drive.ReadDVDStructure(0, 0, 0, 0, structure);
  });
  fuzz::Step([&] { drive.HayCDMetido(0, 0, 0); });
  return 0;
}
