/*
 * Exercises TCDROM against a virtual ASPI transport, so that command bytes, decoding of replies
 * and error handling can be checked without hardware. MakeDrive hands the transport to TCDROM and
 * keeps a raw pointer to it, through which a test plants replies or faults in a unit before a call
 * and reads the recorded requests after it. With ErrorEnable off a failing command shows in its
 * result or its output record; with it on, many commands throw ECDROMError instead. Reads are
 * checked through the number stored at the start of each sector of a generated image.
 */
#include "drive/CDROM.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DriveFixture.h"
#include "support/AspiVirtual.h"
#include "support/ScriptedMessageBox.h"

namespace {

using Bytes = std::vector<uint8_t>;

// V does not own anything: it points at the transport held by CD, so it is valid just as long as
// CD lives. Last() needs at least one recorded request, because back() on an empty vector is
// undefined.
struct TDrive {
  TVirtualDrive* V;
  std::unique_ptr<TCDROM> CD;
  TVirtualUnit& U() { return V->Unit(); }
  const TVirtualRequest& Last() { return V->Requests.back(); }
};

// The raw pointer has to be taken before the move, since v is null afterwards. The unit is also
// added before TCDROM is built, so the bus is already populated when the constructor runs. An
// empty image name gives a drive with no medium.
TDrive MakeDrive(const std::string& image, uint8_t ha = 0, uint8_t t = 0, uint8_t l = 0,
                 TVirtualLayout layout = TVirtualLayout::Burned) {
  auto v = std::make_unique<TVirtualDrive>();
  v->AddUnit(ha, t, l, image, layout);
  TVirtualDrive* raw = v.get();
  return {raw, std::make_unique<TCDROM>(std::move(v))};
}

// The static makes the image on the first call and returns the same path later, so tests in one
// run share a single file and must not alter it. It has 64 sectors, so valid blocks are 0 to 63.
std::string SmallImage() {
  static std::string path = WritePatternImage("cdrom.iso", 64);
  return path;
}

}  // namespace

// Each case makes one call and compares the request that reached the transport. Target and LUN are
// both 1 rather than the usual 0, so a method that drops the address it was given is noticed.
TEST(CDROM, CommandBlocksOfEveryCommand) {
  TDrive d = MakeDrive(SmallImage(), 0, 1, 1);
  TCDROM& cd = *d.CD;
  // The largest transfer in the table is the 32768 bytes of Read12, which fits here with room to
  // spare.
  uint8_t buf[65536];
  TDeviceInfo info;
  TCDCapabilities caps;
  TCapacity cap;
  TSubChannel sub;
  TTrackInfo track;
  TATIP atip;
  TDiscInfo disc;
  TWriteParameters wp;
  const uint8_t params[16] = {};
  const uint8_t cue[24] = {};
  struct Case {
    const char* name;
    std::function<void()> call;
    Bytes cdb;
    uint32_t length;
    bool out;
  };
  // Multi-byte CDB fields are big-endian. Read12 and Read10 take an exclusive end: 30620h to
  // 30630h sends start 00 03 06 20 and count 10h, hence 16 * 2048 = 32768 bytes. SetLimits
  // likewise sends the difference, 180h - 100h = 80h. ReadCD, Write10, SynchronizeCache and
  // PlayAudio take a count and send it unchanged, so mixing up the two conventions changes the
  // expected bytes.
  const Case cases[] = {
      {"RequestSence", [&] { cd.RequestSence(0, 1, 1); }, {0x03, 0, 0, 0, 0xFF, 0}, 255, false},
      {"Inquiry", [&] { cd.Inquiry(0, 1, 1, info); }, {0x12, 0, 0, 0, 0x24, 0}, 36, false},
      {"ModeSense",
       [&] { cd.ModeSense(0, 1, 1, caps); },
       {0x5A, 0x20, 0x2A, 0, 0, 0, 0, 0, 0x26, 0},
       38,
       false},
      {"Read12 16 at 30620h",
       [&] { cd.Read12(0, 1, 1, 0x30620, 0x30630, buf); },
       {0xA8, 0, 0, 0x03, 0x06, 0x20, 0, 0, 0, 0x10, 0, 0},
       32768,
       false},
      {"Read12 count 0",
       [&] { cd.Read12(0, 1, 1, 5, 5, buf); },
       {0xA8, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0},
       0,
       false},
      {"TestUnitReady", [&] { cd.TestUnitReady(0, 1, 1); }, {0, 0, 0, 0, 0, 0}, 0, false},
      {"HayCDMetido", [&] { cd.HayCDMetido(0, 1, 1); }, {0, 0, 0, 0, 0, 0}, 14, false},
      {"ReadDVDStructure",
       [&] { cd.ReadDVDStructure(0, 1, 1, 0x04, buf); },
       {0xAD, 0, 0, 0, 0, 0, 0, 0x04, 0x08, 0x00, 0, 0},
       2048,
       false},
      {"PreventAllowRemoveMedium",
       [&] { cd.PreventAllowRemoveMedium(0, 1, 1, true); },
       {0x1E, 0, 0, 0, 1, 0},
       0,
       false},
      {"Seek6", [&] { cd.Seek6(0, 1, 1, 0x012345); }, {0x0B, 0x01, 0x23, 0x45, 0, 0}, 0, false},
      {"Seek10", [&] { cd.Seek10(0, 1, 1, 0x01020304); }, {0x2B, 0, 1, 2, 3, 4, 0, 0, 0, 0}, 0, false},
      {"SetLimits",
       [&] { cd.SetLimits(0, 1, 1, true, true, 0x100, 0x180); },
       {0x33, 0x23, 0, 0, 0x01, 0x00, 0, 0x00, 0x80, 0},
       0,
       false},
      {"Read10", [&] { cd.Read10(0, 1, 1, 2, 4, buf); }, {0x28, 0, 0, 0, 0, 2, 0, 0, 2, 0}, 4096, false},
      {"ReadCapacity",
       [&] { cd.ReadCapacity(0, 1, 1, 0, cap); },
       {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       8,
       false},
      {"ReadSubChannel format 2",
       [&] { cd.ReadSubChannel(0, 1, 1, 2, 5, sub); },
       {0x42, 0x02, 0x40, 0x02, 0, 0, 5, 0, 24, 0},
       24,
       false},
      {"ReadSubChannel format 1",
       [&] { cd.ReadSubChannel(0, 1, 1, 1, 0, sub); },
       {0x42, 0x02, 0x40, 0x01, 0, 0, 0, 0, 16, 0},
       16,
       false},
      {"GetConfiguration",
       [&] { cd.GetConfiguration(0, 1, 1, 0x0107, buf); },
       {0x46, 0x02, 0x01, 0x07, 0, 0, 0, 0, 36, 0},
       36,
       false},
      {"ReadTrackInformation",
       [&] { cd.ReadTrackInformation(0, 1, 1, 1, 2, track); },
       {0x52, 1, 0, 0, 0, 2, 0, 0, 36, 0},
       36,
       false},
      {"ReadATIP", [&] { cd.ReadATIP(0, 1, 1, atip); }, {0x43, 0x02, 0x04, 0, 0, 0, 0, 0, 48, 0}, 48, false},
      {"ReadDiscInformation",
       [&] { cd.ReadDiscInformation(0, 1, 1, disc); },
       {0x51, 0, 0, 0, 0, 0, 0, 0, 50, 0},
       50,
       false},
      {"ModeSelect10_Errores",
       [&] { cd.ModeSelect10_Errores(0, 1, 1, std::span<const uint8_t, 16>(params)); },
       {0x55, 0x10, 0, 0, 0, 0, 0, 0, 16, 0},
       16,
       true},
      {"ModeSelectEscribir",
       [&] { cd.ModeSelectEscribir(0, 1, 1, wp); },
       {0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0},
       60,
       true},
      {"SendCuesheet", [&] { cd.SendCuesheet(0, 1, 1, cue); }, {0x5D, 0, 0, 0, 0, 0, 0, 0, 24, 0}, 24, true},
      {"ModeSense_Errores",
       [&] { cd.ModeSense_Errores(0, 1, 1, buf); },
       {0x5A, 0x20, 0x01, 0, 0, 0, 0, 0, 30, 0},
       30,
       false},
      {"BorrarCDRW",
       [&] { cd.BorrarCDRW(0, 1, 1, 1, 0x10); },
       {0xA1, 0x11, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0},
       0,
       false},
      {"ReadCDMSF",
       [&] {
         // The end address is exclusive: 0:2:0 is frame 150 and 0:2:3 is frame 153, so three
         // sectors of 2048 bytes are transferred. The addresses go into the CDB as plain binary
         // minutes, seconds and frames.
         cd.ReadCDMSF(0, 1, 1, {0, 2, 0}, {0, 2, 3}, buf);
       },
       {0xB9, 0, 0, 0, 2, 0, 0, 2, 3, 0x10, 0, 0},
       3 * 2048,
       false},
      {"ReadCD",
       [&] { cd.ReadCD(0, 1, 1, 7, 2, 0xF8, 0x00, 2352, buf); },
       {0xBE, 0, 0, 0, 0, 7, 0, 0, 2, 0xF8, 0, 0},
       2 * 2352,
       false},
      {"Write10",
       [&] { cd.Write10(0, 1, 1, 9, 1, std::span<const uint8_t>(buf, 2048)); },
       {0x2A, 0, 0, 0, 0, 9, 0, 0, 1, 0},
       2048,
       true},
      {"SynchronizeCache",
       [&] { cd.SynchronizeCache(0, 1, 1, 3, 4); },
       {0x35, 0x02, 0, 0, 0, 3, 0, 0, 4, 0},
       0,
       false},
      {"CloseSessionTrack",
       [&] { cd.CloseSessionTrack(0, 1, 1, 2, 0x0102); },
       {0x5B, 0x01, 2, 0, 0x01, 0x02, 0, 0, 0, 0},
       0,
       false},
      {"PlayAudioMSF",
       [&] {
         // Six different values make a swapped minute, second or frame visible in bytes 3 to 8.
         cd.PlayAudioMSF(0, 1, 1, {1, 2, 3}, {4, 5, 6});
       },
       {0x47, 0, 0, 1, 2, 3, 4, 5, 6, 0},
       0,
       false},
      {"PlayAudioTrack",
       [&] { cd.PlayAudioTrack(0, 1, 1, 2, 5); },
       {0x48, 0, 0, 0, 2, 0, 0, 5, 1, 0},
       0,
       false},
      {"PauseResume", [&] { cd.PauseResume(0, 1, 1, true); }, {0x4B, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 0, false},
      {"PlayAudio",
       [&] { cd.PlayAudio(0, 1, 1, 0x10, 0x20); },
       {0xA5, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x20, 0, 0},
       0,
       false},
      {"SetStartStopUnit", [&] { cd.SetStartStopUnit(0, 1, 1, 2); }, {0x1B, 0, 0, 0, 2, 0}, 0, false},
      {"SetCDSpeed",
       [&] { cd.SetCDSpeed(0, 1, 1, 0x1234, 0xFFFF); },
       {0xBB, 0, 0x12, 0x34, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0},
       0,
       false},
      {"LoadUnload",
       [&] { cd.LoadUnload(0, 1, 1, 2); },
       {0xA6, 0x01, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0},
       0,
       false},
      {"SendEvent", [&] { cd.SendEvent(0, 1, 1); }, {0x5D, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, 0, false},
      {"SetReadAhead",
       [&] { cd.SetReadAhead(0, 1, 1, 0x100, 0x200); },
       {0xA7, 0, 0, 0, 0x01, 0x00, 0, 0, 0x02, 0x00, 0, 0},
       0,
       false},
  };
  for (const Case& c : cases) {
    // Without the clear, front() below would still be the request of the first case.
    d.V->Requests.clear();
    c.call();
    ASSERT_FALSE(d.V->Requests.empty()) << c.name;
    // A method may send more than one request, so the command under test is taken from the front,
    // not the back. The assertion above is what makes front() valid.
    const TVirtualRequest& r = d.V->Requests.front();
    EXPECT_EQ(r.CDB, c.cdb) << c.name;
    EXPECT_EQ(r.DataLength, c.length) << c.name;
    // Only the direction bit is tested; the other flags of the request are left free.
    EXPECT_EQ((r.Flags & SRB_DIR_OUT) != 0, c.out) << c.name;
    EXPECT_EQ(r.Target, 1) << c.name;
    EXPECT_EQ(r.Lun, 1) << c.name;
  }
}

// The first failure does not end the sequence: all three requests go out although the result is
// false.
TEST(CDROM, ReadTOCSendsItsThreeRequests) {
  TDrive d = MakeDrive(SmallImage());
  TTOC toc;
  EXPECT_FALSE(d.CD->ReadTOC(0, 0, 0, toc));  // the virtual drive has no TOC
  ASSERT_EQ(d.V->Requests.size(), 3u);
  // Bit 1 of byte 1 asks for addresses as MSF, so the first two requests differ in address form.
  // The third is told apart by the format in byte 2, where 2 selects the full TOC.
  EXPECT_EQ(d.V->Requests[0].CDB[1], 0x00);
  EXPECT_EQ(d.V->Requests[1].CDB[1], 0x02);
  EXPECT_EQ(d.V->Requests[2].CDB[2], 0x02);
  for (auto& r : d.V->Requests) EXPECT_EQ(r.CDB[0], 0x43);
}

// Two kinds of refusal happen before anything is sent. A range that is reversed or too large for
// the buffer throws even with ErrorEnable off, while block numbers that the CDB cannot hold merely
// give false.
TEST(CDROM, Read12RefusalsSendNothing) {
  TDrive d = MakeDrive(SmallImage());
  std::vector<uint8_t> buf(32768);
  EXPECT_THROW(d.CD->Read12(0, 0, 0, 10, 9, buf), ECDROMError);
  // 1048576 sectors of 2048 bytes are 2147483648 bytes, one more than a signed 32-bit value can
  // hold.
  EXPECT_THROW(d.CD->Read12(0, 0, 0, 0, 1048576, buf), ECDROMError);
  EXPECT_THROW(d.CD->Read12(0, 0, 0, 0, 17, buf), ECDROMError);  // buffer of 16 sectors
  // The difference is 4294967295, which would overflow in 32-bit signed arithmetic. This throws
  // although the start is negative, so the size refusal wins over the block range refusal.
  EXPECT_THROW(d.CD->Read12(0, 0, 0, INT32_MIN, INT32_MAX, buf), ECDROMError);
  // Blocks that do not fit the command's 32-bit field fail instead of wrapping.
  EXPECT_FALSE(d.CD->Read12(0, 0, 0, 0xFFFFFFF8LL, 0x100000008LL, buf));
  // One sector fits the buffer, so the negative start alone decides, and that gives false rather
  // than an exception.
  EXPECT_FALSE(d.CD->Read12(0, 0, 0, -1, 0, buf));
  EXPECT_TRUE(d.V->Requests.empty());
  // The end is exclusive, so the last block is FFFFFFFFh and still fits in 32 bits. The request is
  // therefore sent and the drive turns it down, which the count of one request confirms.
  EXPECT_FALSE(d.CD->Read12(0, 0, 0, 0xFFFFFFF0LL, 0x100000000LL, buf));  // fits, beyond the disc
  EXPECT_EQ(d.V->Requests.size(), 1u);
}

TEST(CDROM, Read12Outcomes) {
  TDrive d = MakeDrive(SmallImage());
  std::vector<uint8_t> buf(16 * 2048);
  int finished = 0;
  d.CD->OnReadCDFinish = [&](TWin32ASPI*) { ++finished; };
  // A clean read comes first to show that the range works without faults. Two sectors go into a
  // buffer of 16, so a buffer larger than the transfer is accepted.
  ASSERT_TRUE(d.CD->Read12(0, 0, 0, 3, 5, buf));
  EXPECT_EQ(SectorTag(&buf[0]), 3u);
  // Block 4 must land exactly one sector after block 3.
  EXPECT_EQ(SectorTag(&buf[2048]), 4u);

  struct Case {
    const char* name;
    std::function<void(TVirtualUnit&)> fault;
    bool ok;
  };
  // Block 4 is the second of the two requested, so an error anywhere in the range fails the whole
  // read. A single unit attention is absorbed and the read still succeeds. When a request
  // completes but carries a check condition, the sense key decides: 0 counts as success, 3 as
  // failure.
  const Case cases[] = {
      {"medium error", [](TVirtualUnit& u) { u.MediumErrorBlocks = {4}; }, false},
      {"no medium", [](TVirtualUnit& u) { u.NoMedium = true; }, false},
      {"time-out", [](TVirtualUnit& u) { u.TimeOuts = 1; }, false},
      {"short transfer", [](TVirtualUnit& u) { u.ShortTransfers = 1; }, false},
      {"one unit attention", [](TVirtualUnit& u) { u.UnitAttentions = 1; }, true},
      {"completed, check, no sense",
       [](TVirtualUnit& u) { u.CompleteWithCheck = 1, u.CompleteWithCheckKey = 0; }, true},
      {"completed, check, medium error",
       [](TVirtualUnit& u) { u.CompleteWithCheck = 1, u.CompleteWithCheckKey = 3; }, false},
  };
  for (const Case& c : cases) {
    TVirtualUnit& u = d.U();
    // Faults live in the unit and would leak into the next case. CompleteWithCheckKey needs no
    // reset, because both cases that use CompleteWithCheck set the key too.
    u.MediumErrorBlocks.clear();
    u.NoMedium = false;
    u.TimeOuts = u.ShortTransfers = u.UnitAttentions = u.CompleteWithCheck = 0;
    c.fault(u);
    finished = 0;
    EXPECT_EQ(d.CD->Read12(0, 0, 0, 3, 5, buf), c.ok) << c.name;
    // The finish event fires once whatever the outcome, also when a unit attention came first.
    EXPECT_EQ(finished, 1) << c.name;
  }
}

// A sense key has four bits, so 255 cannot be confused with a real one and can signal that there
// is no usable key.
TEST(CDROM, RequestSenceKeys) {
  TDrive d = MakeDrive(SmallImage());
  struct Case {
    uint8_t code, key;
    bool errorMode;
    uint8_t expect;
  };
  TScriptedMessageBox box;
  // F0h is 70h with the valid bit set, so it is accepted like 70h and 71h. Response code 72h gives
  // 255 in normal mode, yet with ErrorEnable on the key from byte 2 is returned.
  for (Case c : {Case{0x70, 0x03, false, 3}, Case{0x71, 0x06, false, 6}, Case{0xF0, 0x02, false, 2},
                 Case{0x72, 0x03, false, 255}, Case{0x72, 0x03, true, 3}}) {
    std::memset(d.U().StoredSense, 0, 18);
    d.U().StoredSense[0] = c.code;
    d.U().StoredSense[2] = c.key;
    // Byte 12 is the additional sense code; 3Ah selects the text expected in the message box
    // below.
    d.U().StoredSense[12] = 0x3A;
    d.CD->ErrorEnable = c.errorMode;
    EXPECT_EQ(d.CD->RequestSence(0, 0, 0), c.expect) << int(c.code);
  }
  ASSERT_EQ(box.Boxes().size(), 1u);  // the error mode reports the sense
  EXPECT_EQ(box.Last().text, "Medio no presente");
  d.CD->ErrorEnable = false;
  d.U().TimeOuts = 1;
  EXPECT_EQ(d.CD->RequestSence(0, 0, 0), 255);
}

TEST(CDROM, InquiryDecoding) {
  // Adapter, target and LUN all differ, so swapped address fields would show.
  TDrive d = MakeDrive(SmallImage(), 2, 3, 4);
  // This is a reference into the virtual unit, so every later write to q changes what the next
  // Inquiry receives.
  Bytes& q = d.U().InquiryData;
  q.assign(36, 0);
  q[0] = (2 << 5) | 0x1F;  // qualifier 2, type 1Fh
  q[1] = 0x80;
  q[2] = 0xC5;
  q[3] = 0x80 | 0x00;
  // Of the flags checked below, bit 7 is RelAdr, bit 4 is Sync and bit 0 is SftRe. Bit 1 stays
  // clear, which gives CmdQue false.
  q[7] = 0x80 | 0x10 | 0x01;
  std::memcpy(&q[8], "ABC     ", 8);
  std::memcpy(&q[16], "DRIVE\0\0\0\0\0\0\0\0\0\0\0", 16);
  std::memcpy(&q[32], "1.0 ", 4);
  TDeviceInfo i;
  d.CD->Inquiry(2, 3, 4, i);
  EXPECT_EQ(i.HostAdapter, 2);
  EXPECT_EQ(i.Target, 3);
  EXPECT_EQ(i.Lun, 4);
  EXPECT_EQ(i.Qualifier, 4);
  EXPECT_EQ(i.DeviceType, 10);
  EXPECT_EQ(i.ResponseFormat, 1);
  // The version parts are masked but not shifted: C5h gives C0h for the top two bits, 0 for the
  // middle three and 5 for the low three.
  EXPECT_EQ(i.ISOVersion, 0xC0);
  EXPECT_EQ(i.ECMAVersion, 0x00);
  EXPECT_EQ(i.VersionHigh, 0xC0);
  EXPECT_EQ(i.ANSIVersion, 0x05);
  EXPECT_TRUE(i.Removable);
  EXPECT_TRUE(i.AERC);
  EXPECT_FALSE(i.TrmIOP);
  EXPECT_TRUE(i.RelAdr);
  EXPECT_TRUE(i.Sync);
  EXPECT_TRUE(i.SftRe);
  EXPECT_FALSE(i.CmdQue);
  EXPECT_EQ(i.Vendor, "ABC     ");
  // The explicit length is needed because the product field keeps its zero bytes; a plain literal
  // would end after "DRIVE".
  EXPECT_EQ(i.Product, std::string("DRIVE\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(i.Revision, "1.0 ");

  struct Map {
    uint8_t byte0, byte3, qualifier, type, format;
  };
  // Qualifier and format are translated, not copied. The top three bits of byte 0 map 0 to 0, 1 to
  // 1, 3 to 2 and 4 to 3, while 2 gave 4 above: 65h is 3 << 5 | 5, so qualifier 2 and type 5. For
  // the low bits of byte 3, 0 gives 1, 1 gives 0, 2 gives 2 and 7 gives 3.
  for (Map m : {Map{0x05, 0x01, 0, 5, 0}, Map{0x65, 0x02, 2, 5, 2}, Map{0x29, 0x07, 1, 9, 3},
                Map{0x8A, 0x00, 3, 10, 1}}) {
    q[0] = m.byte0;
    q[3] = m.byte3;
    d.CD->Inquiry(2, 3, 4, i);
    EXPECT_EQ(i.Qualifier, m.qualifier) << int(m.byte0);
    EXPECT_EQ(i.DeviceType, m.type) << int(m.byte0);
    EXPECT_EQ(i.ResponseFormat, m.format) << int(m.byte3);
  }

  d.CD->Inquiry(2, 3, 5, i);  // nobody there
  // The record still holds the previous decode, so these checks also prove that a failed Inquiry
  // overwrites old values instead of leaving them to be mistaken for a reply.
  EXPECT_EQ(i.HostAdapter, 255);
  EXPECT_EQ(i.Target, 255);
  EXPECT_EQ(i.Lun, 255);
  EXPECT_EQ(i.Qualifier, 3);
  EXPECT_EQ(i.DeviceType, 10);
  EXPECT_EQ(i.ResponseFormat, 3);
  EXPECT_TRUE(i.Vendor.empty());
  EXPECT_FALSE(i.Removable);
  d.CD->ErrorEnable = true;
  try {
    d.CD->Inquiry(2, 3, 5, i);
    FAIL();
  } catch (const ECDROMError& e) {
    EXPECT_EQ(e.ErrorCode, 0x31200);
  }
}

TEST(CDROM, ModeSenseDecoding) {
  TDrive d = MakeDrive(SmallImage());
  Bytes page(22, 0);
  page[0] = 0x2A;
  page[2] = 0x05;             // CD-R read, method 2
  page[3] = 0x01;             // CD-R write
  page[4] = 0x44;             // multi-session, digital port 1
  page[5] = 0x91;             // bar code, C2, CD-DA
  // Mechanism code 4 is reported as 3, as the table further down shows. 0Ah sets bits 3 and 1 and
  // leaves bit 0 clear, hence Eject and LockState without Lock.
  page[6] = (4 << 5) | 0x0A;  // changer; eject, lock state
  page[7] = 0x09;             // slot selection, separate volume
  // Speeds, volume levels and buffer size are big-endian pairs, so these two bytes read as 1234h.
  page[8] = 0x12, page[9] = 0x34;
  page[10] = 0x01, page[11] = 0x00;
  page[12] = 0x02, page[13] = 0x00;
  page[14] = 0x0A, page[15] = 0x0B;
  page[17] = (3 << 4) | 0x04;  // BCK length 24, RCK
  page[18] = 0x00, page[19] = 0xAA;
  page[20] = 0xBB, page[21] = 0x00;
  d.U().ModePage = page;
  // The page follows an 8-byte header and the block descriptors, so it starts at offset 8 or 16
  // depending on this length. Both must decode alike. The 38 bytes ModeSense requests are 8 + 8 +
  // 22, just enough for the longer form.
  for (uint8_t bdl : {0, 8}) {
    d.U().BlockDescriptorLength = bdl;
    TCDCapabilities c;
    d.CD->ModeSense(0, 0, 0, c);
    EXPECT_EQ(c.LoadingMechanism, 3) << int(bdl);
    EXPECT_TRUE(c.CDRRead);
    EXPECT_FALSE(c.CDRWRead);
    EXPECT_TRUE(c.Method2);
    EXPECT_TRUE(c.CDRWrite);
    EXPECT_FALSE(c.CDRWWrite);
    EXPECT_TRUE(c.MultiSession);
    EXPECT_TRUE(c.DigitalPort1);
    EXPECT_TRUE(c.ReadBarCode);
    EXPECT_TRUE(c.C2Pointers);
    EXPECT_TRUE(c.CDDACommands);
    EXPECT_TRUE(c.Eject);
    EXPECT_TRUE(c.LockState);
    EXPECT_FALSE(c.Lock);
    EXPECT_TRUE(c.SlotSelection);
    EXPECT_TRUE(c.SeparateVolume);
    EXPECT_EQ(c.MaxReadSpeed, 0x1234);
    EXPECT_EQ(c.VolumeLevels, 0x0100);
    EXPECT_EQ(c.BufferSize, 0x0200);
    EXPECT_EQ(c.CurrentReadSpeed, 0x0A0B);
    EXPECT_EQ(c.MaxWriteSpeed, 0x00AA);
    EXPECT_EQ(c.CurrentWriteSpeed, 0xBB00);
    EXPECT_EQ(c.BCKLength, 24);
    EXPECT_TRUE(c.RCK);
  }
  struct Map {
    uint8_t code, expect;
  };
  // Codes 4 and 5 close the gap left by 3 and become 3 and 4; codes 3, 6 and 7 share 5. That
  // leaves 6 free to mark a failed request.
  for (Map m : {Map{0, 0}, Map{1, 1}, Map{2, 2}, Map{3, 5}, Map{4, 3}, Map{5, 4}, Map{6, 5}, Map{7, 5}}) {
    d.U().ModePage[6] = uint8_t(m.code << 5);
    TCDCapabilities c;
    d.CD->ModeSense(0, 0, 0, c);
    EXPECT_EQ(c.LoadingMechanism, m.expect) << int(m.code);
  }
  // A huge block-descriptor length stays inside the local buffer; a failure gives 6.
  d.U().BlockDescriptorLength = 255;
  TCDCapabilities c;
  d.CD->ModeSense(0, 0, 0, c);
  d.U().NoMedium = true;
  d.U().TimeOuts = 1;
  d.CD->ModeSense(0, 0, 0, c);
  EXPECT_EQ(c.LoadingMechanism, 6);
  EXPECT_FALSE(c.CDRRead);
}

TEST(CDROM, SenseTextsAndMSF) {
  int present = 0;
  // SenseText must return a valid pointer even for a code without text, as the result is
  // dereferenced here. Of the 116 codes below 74h, nine are gaps, which leaves 107.
  for (int asc = 0; asc < 0x74; ++asc) present += *TCDROM::SenseText(uint8_t(asc)) != 0;
  EXPECT_EQ(present, 107);
  for (uint8_t gap : {0x0E, 0x0F, 0x23, 0x3C, 0x4D, 0x4F, 0x56, 0x5F, 0x70, 0x74, 0xFF})
    EXPECT_STREQ(TCDROM::SenseText(gap), "") << int(gap);
  EXPECT_STREQ(TCDROM::SenseText(0x01), "No hay señal de Indice/Sector");
  EXPECT_STREQ(TCDROM::SenseText(0x1A), "Error en tamaño de la lista de parametros");
  EXPECT_STREQ(TCDROM::SenseText(0x50), "Error al escribir añadido");
  EXPECT_STREQ(TCDROM::SenseText(0x73), "Error en control del CD");
  EXPECT_STREQ(TCDROM::SenseText(0x3A), "Medio no presente");

  struct Case {
    int32_t lba;
    TMSF msf;
  };
  // A second has 75 frames and a minute 4500. Block 0 maps to 0:0:0, so no 150-frame lead-in
  // offset is added. The last case is 355500 + 4425 + 74 = 359999, the final frame before minute
  // 80.
  for (Case c : {Case{4500, {1, 0, 0}}, Case{74, {0, 0, 74}}, Case{75, {0, 1, 0}}, Case{0, {0, 0, 0}},
                 Case{4500 * 79 + 75 * 59 + 74, {79, 59, 74}}}) {
    TMSF m;
    TCDROM::LBA2MSF(c.lba, m);
    EXPECT_EQ(m.Minutes, c.msf.Minutes) << c.lba;
    EXPECT_EQ(m.Seconds, c.msf.Seconds) << c.lba;
    EXPECT_EQ(m.Frames, c.msf.Frames) << c.lba;
    EXPECT_EQ(TCDROM::MSF2LBA(TCDROM::PackMSF(m)), c.lba);
  }
  EXPECT_EQ(TCDROM::MSF2LBA(0x000001), 4500);  // minutes in the low byte
}

TEST(CDROM, ErrorModeOfTheFamily) {
  TDrive d = MakeDrive("");  // no medium: every medium command ends in a check condition
  // The box has to exist before ErrorEnable is set, because from then on failures put up message
  // boxes.
  TScriptedMessageBox box;
  std::vector<std::tuple<uint8_t, uint8_t, uint8_t, std::string>> reported;
  d.CD->EnError = [&](uint8_t sk, uint8_t asc, uint8_t ascq, const std::string& t) {
    reported.emplace_back(sk, asc, ascq, t);
  };
  EXPECT_FALSE(d.CD->TestUnitReady(0, 0, 0));  // normal mode: result only
  EXPECT_TRUE(box.Boxes().empty());
  d.CD->ErrorEnable = true;
  // TestUnitReady reports the sense through both EnError and a box, but still returns false rather
  // than throwing.
  EXPECT_FALSE(d.CD->TestUnitReady(0, 0, 0));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0],
            std::make_tuple(uint8_t(2), uint8_t(0x3A), uint8_t(0), std::string("Medio no presente")));
  EXPECT_EQ(box.Boxes().size(), 1u);
  try {
    d.CD->SetStartStopUnit(0, 0, 0, 2);
    FAIL();
  } catch (const ECDROMError& e) {
    EXPECT_EQ(e.ErrorCode, 0x31B00);
    EXPECT_STREQ(e.what(), "Error al intentar arrancar/parar la unidad");
  }
  // The commands above may have aborted requests too, so the count restarts here.
  d.V->Aborts.clear();
  EXPECT_THROW(d.CD->SynchronizeCache(0, 0, 0, 0, 0), ECDROMError);
  EXPECT_EQ(d.V->Aborts.size(), 1u);  // aborted before raising
  std::vector<uint8_t> buf(4096);
  EXPECT_FALSE(d.CD->Read12(0, 0, 0, 0, 1, buf));  // read failures never raise
  // The count is cumulative: the failed read aborts its request as well, even though it does not
  // throw.
  EXPECT_EQ(d.V->Aborts.size(), 2u);
}

// In the error mode every command that raises does so with its own code and text; the
// virtual drive has no medium, so each of them fails.
TEST(CDROM, ErrorModeCodesAndTexts) {
  TDrive d = MakeDrive("");
  TCDROM& cd = *d.CD;
  cd.ErrorEnable = true;
  TScriptedMessageBox box;
  uint8_t buf[8192] = {};
  TDeviceInfo info;
  TCDCapabilities caps;
  TCapacity cap;
  TSubChannel sub;
  TATIP atip;
  TDiscInfo disc;
  struct Case {
    const char* name;
    std::function<void()> call;
    int32_t code;
    std::string text;
  };
  // Inquiry and ModeSense go to LUN 1, where no unit was added, because a drive without a medium
  // still answers them. The code often holds the opcode, as 12h in 31200h, but not reliably:
  // several commands share 3BE00h, and LoadUnload with opcode A6h gives 3BB00h. The text is
  // therefore compared as well.
  const Case cases[] = {
      {"Inquiry", [&] { cd.Inquiry(0, 0, 1, info); }, 0x31200,
       "Error al realizar la peticion de informacion."},
      {"ModeSense", [&] { cd.ModeSense(0, 0, 1, caps); }, 0x35A00, "Error al realizar Modo Sense"},
      {"ReadDVDStructure", [&] { cd.ReadDVDStructure(0, 0, 0, 0, buf); }, 0x3BE00,
       "Error al ejecutar comando \"Read DVD Structure\"."},
      {"PreventAllowRemoveMedium", [&] { cd.PreventAllowRemoveMedium(0, 0, 0, true); }, 0x3BE00,
       "Error al ejecutar comando \"PreventAllowRemoveMedium\"."},
      {"Seek6", [&] { cd.Seek6(0, 0, 0, 1); }, 0x3BE00, "Error al ejecutar comando \"Seek6\""},
      {"SetLimits", [&] { cd.SetLimits(0, 0, 0, false, false, 0, 1); }, 0x3BE00,
       "Error al ejecutar comando \"SetLimits\""},
      {"ReadCapacity", [&] { cd.ReadCapacity(0, 0, 0, 0, cap); }, 0x3BE00,
       "Error al ejecutar comando \"LeerCapacidad\"."},
      {"ReadSubChannel", [&] { cd.ReadSubChannel(0, 0, 0, 1, 0, sub); }, 0x34200,
       "Error al leer el Subcanal"},
      {"ReadATIP", [&] { cd.ReadATIP(0, 0, 0, atip); }, 0x34300, "Error al leer ATIP"},
      {"ReadDiscInformation", [&] { cd.ReadDiscInformation(0, 0, 0, disc); }, 0x35A00,
       "Error al pedir Informacion del CD"},
      {"ModeSense_Errores", [&] { cd.ModeSense_Errores(0, 0, 0, buf); }, 0x35A00,
       "Error al realizar modo sense de correccion de errores"},
      {"ReadCDMSF",
       [&] {
         cd.ReadCDMSF(0, 0, 0, {0, 2, 0}, {0, 2, 1}, buf);
       },
       0x3B900, "Error al leer en formato MSF."},
      {"SynchronizeCache", [&] { cd.SynchronizeCache(0, 0, 0, 0, 0); }, 0x3BE00,
       "Ha ocurrido un error al realizar el comando de sincronizar cache"},
      {"CloseSessionTrack", [&] { cd.CloseSessionTrack(0, 0, 0, 1, 1); }, 0x3BE00,
       "Ha ocurrido un error al realizar el comando de cerrar pista/sesion"},
      {"PlayAudioMSF",
       [&] {
         cd.PlayAudioMSF(0, 0, 0, {0, 2, 0}, {0, 3, 0});
       },
       0x34700, "Error al intentar reproducir la pista de audio.\""},
      {"PlayAudioTrack", [&] { cd.PlayAudioTrack(0, 0, 0, 1, 2); }, 0x34800,
       "Error al intentar reproducir la pista de audio.\""},
      {"PauseResume", [&] { cd.PauseResume(0, 0, 0, false); }, 0x34B00,
       "Error al intentar pausar la pista de audio.\""},
      {"PlayAudio", [&] { cd.PlayAudio(0, 0, 0, 0, 1); }, 0x3A500,
       "No se ha podido reproducir la pista audio seleccionada."},
      {"SetStartStopUnit", [&] { cd.SetStartStopUnit(0, 0, 0, 2); }, 0x31B00,
       "Error al intentar arrancar/parar la unidad"},
      {"LoadUnload", [&] { cd.LoadUnload(0, 0, 0, 2); }, 0x3BB00, "Error al abrir bandeja."},
      {"SendEvent", [&] { cd.SendEvent(0, 0, 0); }, 0x3BB00, "Error al enviar evento."},
      {"SetReadAhead", [&] { cd.SetReadAhead(0, 0, 0, 0, 1); }, 0x3BB00,
       "Error al establecer \"Read Ahead\"."},
  };
  int inquiryFinished = 0, modeSenseFinished = 0;
  cd.OnInquiryFinish = [&](TWin32ASPI*) { ++inquiryFinished; };
  cd.OnModeSenseFinish = [&](TWin32ASPI*) { ++modeSenseFinished; };
  for (const Case& c : cases) {
    try {
      c.call();
      // ADD_FAILURE lets the remaining cases run, whereas FAIL would leave the test at the first
      // silent command.
      ADD_FAILURE() << c.name << " raised nothing";
    } catch (const ECDROMError& e) {
      EXPECT_EQ(e.ErrorCode, c.code) << c.name;
      EXPECT_EQ(std::string(e.what()), c.text) << c.name;
    }
  }
  // A command whose error was raised does not fire its event.
  EXPECT_EQ(inquiryFinished, 0);
  EXPECT_EQ(modeSenseFinished, 0);
}

TEST(CDROM, VirtualDriveLayoutsAndAMissingImage) {
  const std::string img = SmallImage();
  struct Case {
    std::string path;
    TVirtualLayout layout;
    uint32_t block;
    bool reads;
  };
  // A pressed layout places the image at PRESSED_GAME_AREA_BLOCK, a burned one at block 0, so both
  // blocks lead to image sector 3. A missing image still leaves a working manager and a device of
  // type 5; just the read fails.
  for (const Case& c : {Case{img, TVirtualLayout::Pressed, PRESSED_GAME_AREA_BLOCK + 3, true},
                        Case{img, TVirtualLayout::Burned, 3, true},
                        Case{img + ".missing", TVirtualLayout::Burned, 3, false}}) {
    TCDROM cd(std::make_unique<TVirtualDrive>(c.path, c.layout));
    ASSERT_TRUE(cd.ASPIAvailable) << c.path;
    EXPECT_EQ(cd.GetDeviceType(0, 0, 0), 5);
    std::vector<uint8_t> buf(2048);
    EXPECT_EQ(cd.Read12(0, 0, 0, c.block, c.block + 1, buf), c.reads) << c.path;
    if (c.reads) {
      EXPECT_EQ(SectorTag(buf.data()), 3u) << c.path;
    }
  }
  // Below a pressed disc's game area the blocks read as zeros.
  TCDROM pressed(std::make_unique<TVirtualDrive>(img, TVirtualLayout::Pressed));
  std::vector<uint8_t> buf(2048);
  ASSERT_TRUE(pressed.Read12(0, 0, 0, 7, 8, buf));
  // Image sector 7 would carry the tag 7, so 0 shows that the image does not appear at the start
  // of the disc.
  EXPECT_EQ(SectorTag(buf.data()), 0u);
}

TEST(CDROM, VirtualDiscCapacityAndReadiness) {
  struct Case {
    TVirtualLayout layout;
    uint32_t last;
  };
  // Capacity is the last valid block, not a count: 64 sectors give 63, shifted by the start of the
  // game area on a pressed disc.
  for (Case c :
       {Case{TVirtualLayout::Burned, 63}, Case{TVirtualLayout::Pressed, PRESSED_GAME_AREA_BLOCK + 63}}) {
    TDrive d = MakeDrive(SmallImage(), 0, 0, 0, c.layout);
    TCapacity cap;
    ASSERT_TRUE(d.CD->ReadCapacity(0, 0, 0, 0, cap));
    EXPECT_EQ(cap.LastLBA, c.last);
    EXPECT_EQ(cap.BlockLength, 2048u);
    EXPECT_TRUE(d.CD->TestUnitReady(0, 0, 0));
    EXPECT_TRUE(d.CD->HayCDMetido(0, 0, 0));
    std::vector<uint8_t> buf(2048);
    EXPECT_TRUE(d.CD->Read12(0, 0, 0, c.last, c.last + 1, buf));
    EXPECT_FALSE(d.CD->Read12(0, 0, 0, c.last + 1, c.last + 2, buf));  // past the end
    // Taking the medium out of the same unit must show at once, so neither call may rely on its
    // earlier success.
    d.U().NoMedium = true;
    EXPECT_FALSE(d.CD->TestUnitReady(0, 0, 0));
    EXPECT_FALSE(d.CD->ReadCapacity(0, 0, 0, 0, cap));
  }
}
