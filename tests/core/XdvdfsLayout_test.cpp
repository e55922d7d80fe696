/*
 * Pins the volume descriptor, the directory entry, name comparison, sector arithmetic and the
 * child index to bytes and numbers worked out by hand. The two helpers build raw input: a
 * 2048-byte sector with either magic present or absent, and a directory record laid out byte by
 * byte. Decoding is tested on those raw bytes first, so the later encode-then-decode tests cannot
 * pass merely because both sides share a mistake. The tests keep no common state and run in any
 * order.
 */
#include "core/XdvdfsLayout.h"
#include "platform/SafeName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace xdvdfs;

namespace {

// The second magic starts at 2028 and is 20 bytes long, so it ends exactly at the sector's last
// byte. All other bytes are zero.
std::vector<uint8_t> DescriptorSector(bool first, bool second) {
  std::vector<uint8_t> s(kSectorSize, 0);
  if (first) std::memcpy(s.data(), "MICROSOFT*XBOX*MEDIA", 20);
  if (second) std::memcpy(s.data() + 2028, "MICROSOFT*XBOX*MEDIA", 20);
  return s;
}

// 14-byte header plus name, laid down by hand so the decoder is checked against the format, not
// against its own encoder.
std::vector<uint8_t> RawEntry(uint16_t left, uint16_t right, uint32_t start, uint32_t size, uint8_t attr,
                              const std::string& name) {
  // Multi-byte fields go low byte first: 0x0102 becomes 02 01. The length is a single byte at
  // offset 13, so a name passed here must not exceed 255 bytes or the stored length wraps.
  std::vector<uint8_t> b = {uint8_t(left),  uint8_t(left >> 8),  uint8_t(right),       uint8_t(right >> 8),
                            uint8_t(start), uint8_t(start >> 8), uint8_t(start >> 16), uint8_t(start >> 24),
                            uint8_t(size),  uint8_t(size >> 8),  uint8_t(size >> 16),  uint8_t(size >> 24),
                            attr,           uint8_t(name.size())};
  for (char c : name) b.push_back(static_cast<uint8_t>(c));
  return b;
}

}  // namespace

TEST(XdvdfsDescriptor, NeedsBothMagicsExactly) {
  struct Case {
    bool first, second;
    bool valid;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const auto& c : cases) {
    auto s = DescriptorSector(c.first, c.second);
    EXPECT_EQ(HasBothMagics(s), c.valid) << c.first << c.second;
    EXPECT_EQ(DecodeVolumeDescriptor(s).has_value(), c.valid);
  }
  auto lower = DescriptorSector(true, true);
  lower[2028] = 'm';  // case matters
  EXPECT_FALSE(HasBothMagics(lower));
  auto full = DescriptorSector(true, true);
  // One byte short of a sector cuts the last letter of the second magic, so a short buffer must be
  // refused rather than read past its end.
  EXPECT_FALSE(HasBothMagics(std::span(full).first(2047)));
}

TEST(XdvdfsDescriptor, FieldsRoundTripAndRestIsZero) {
  // The 0xAB fill makes the zero check below meaningful: a byte the encoder forgot to write would
  // still read 0xAB.
  std::vector<uint8_t> s(kSectorSize, 0xAB);
  EncodeVolumeDescriptor({33, 0xFFFFF800u, 0x01D9123456789ABCull}, s);
  auto d = DecodeVolumeDescriptor(s);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->RootSector, 33u);
  EXPECT_EQ(d->RootSize, 0xFFFFF800u);
  EXPECT_EQ(d->FileTime, 0x01D9123456789ABCull);
  // The fields are little-endian from byte 20: 33 at 20, then the size 0xFFFFF800 at 24 as 00 F8
  // FF FF, then eight bytes of file time up to 35.
  EXPECT_EQ(s[20], 33);
  EXPECT_EQ(s[24], 0x00);
  EXPECT_EQ(s[25], 0xF8);
  for (size_t i = 36; i < 2028; ++i) ASSERT_EQ(s[i], 0) << i;
}

TEST(XdvdfsEntry, DecodesHandMadeBytes) {
  // The bytes within each offset and within the start sector all differ, so a swapped byte order
  // shows up as a wrong value. The size has its top bit set and would turn negative in a signed
  // 32-bit field.
  auto b = RawEntry(0x0102, 0x0304, 0x11223344, 3221225472u, 0x10, "Game");
  auto e = DecodeDirEntry(b, 0);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->LeftOffset, 0x0102);
  EXPECT_EQ(e->RightOffset, 0x0304);
  EXPECT_EQ(e->StartSector, 0x11223344u);
  EXPECT_EQ(e->FileSize, 3221225472u);  // 3 GiB stays unsigned
  EXPECT_TRUE(e->IsFolder());
  EXPECT_EQ(e->NameBytes(), "Game");
  // The input ends right after "Game", so this terminator has to come from the decoder and not
  // from the buffer.
  EXPECT_EQ(e->NameText()[4], '\0');
}

TEST(XdvdfsEntry, LongestNameIsReadWholeAndTerminated) {
  const std::string name(255, 'n');
  auto b = RawEntry(0, 0, 40, 1, 0x20, name);
  auto e = DecodeDirEntry(b, 0);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->NameLength, 255);
  EXPECT_EQ(std::string(e->NameText()), name);
}

// A record is refused when its left offset is 0xFFFF, its name length is 0, or its bytes run out.
// The good record is 14 + 5 = 19 bytes; 13 bytes cut the header and 18 cut the name. An offset
// beyond the buffer yields no entry instead of an error.
TEST(XdvdfsEntry, WhereEntriesEnd) {
  auto good = RawEntry(0, 0, 40, 10, 0x20, "a.bin");
  auto endMark = RawEntry(0xFFFF, 0, 40, 10, 0x20, "a.bin");
  auto noName = RawEntry(0, 0, 40, 10, 0x20, "");
  std::vector<uint8_t> padded(2048, 0xFF);
  std::vector<uint8_t> zeros(2048, 0x00);
  std::vector<uint8_t> cutHeader(good.begin(), good.begin() + 13);
  std::vector<uint8_t> cutName(good.begin(), good.end() - 1);
  EXPECT_TRUE(DecodeDirEntry(good, 0));
  EXPECT_FALSE(DecodeDirEntry(endMark, 0));
  EXPECT_FALSE(DecodeDirEntry(noName, 0));
  EXPECT_FALSE(DecodeDirEntry(padded, 0));
  EXPECT_FALSE(DecodeDirEntry(zeros, 0));  // zero fill: name length 0 ends the sector too
  EXPECT_FALSE(DecodeDirEntry(cutHeader, 0));
  EXPECT_FALSE(DecodeDirEntry(cutName, 0));
  EXPECT_FALSE(DecodeDirEntry(good, good.size() + 5));
}

// An entry may not cross a sector boundary: at 2028 a 7-byte name needs 21 bytes and moves to
// 2048. The end is then rounded up to a multiple of 4, so 14 + 1 = 15 gives 16, while 14 + 6 = 20
// stays.
TEST(XdvdfsEntry, PlacementRules) {
  // An entry of 14 + n bytes stays where it starts when it ends exactly at the sector end.
  EXPECT_EQ(PlaceEntry(2048 - 20, 6), 2048u - 20);
  EXPECT_EQ(PlaceEntry(2048 - 20, 7), 2048u);
  EXPECT_EQ(PlaceEntry(2048 - 8, 1), 2048u);  // 8 bytes left, 15 needed
  EXPECT_EQ(PlaceEntry(4096, 255), 4096u);
  EXPECT_EQ(AfterEntry(0, 1), 16u);
  EXPECT_EQ(AfterEntry(0, 2), 16u);
  EXPECT_EQ(AfterEntry(0, 6), 20u);
  EXPECT_EQ(AfterEntry(2028, 6), 2048u);
}

TEST(XdvdfsEntry, EncodeWritesPaddingAndDecodesBack) {
  // The zero fill shows both edges of the padding: byte 19 must become 0xFF, and byte 20, beyond
  // the rounded length, must stay untouched.
  std::vector<uint8_t> t(2048, 0x00);
  TDirEntry e;
  e.LeftOffset = 0;
  e.RightOffset = 5;
  e.StartSector = 1234;
  e.FileSize = 4294967295u;
  e.Attributes = kAttrArchive | kAttrReadOnly;
  e.SetName("x.bin");
  EncodeDirEntry(e, t, 0);
  EXPECT_EQ(t[13], 5);
  EXPECT_EQ(t[19], 0xFF);  // 19 bytes, padded to 20
  EXPECT_EQ(t[20], 0x00);
  auto d = DecodeDirEntry(t, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->RightOffset, 5);
  EXPECT_EQ(d->StartSector, 1234u);
  EXPECT_EQ(d->FileSize, 4294967295u);
  EXPECT_EQ(d->Attributes, kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(d->NameBytes(), "x.bin");
  TDirEntry nameless;
  EXPECT_THROW(EncodeDirEntry(nameless, t, 0), std::length_error);
  // The entry needs 19 bytes, but only 8 remain from 2040 to the end of the table.
  EXPECT_THROW(EncodeDirEntry(e, t, 2040), std::length_error);
}

// Letters fold to upper case, which matters around "_" (0x5F): "z" counts as 0x5A and sorts before
// it, where lower-case folding would put it after. Bytes compare as unsigned, so 0xE9 follows "Z",
// and 0xC9 and 0xE9 stay different names. Digits are compared one by one, hence "file10" before
// "file9".
TEST(XdvdfsNames, OrderFoldsOnlyAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0}, {"abc", "abcd", -1},     {"Z", "_", -1},   {"z", "_", -1},
      {"a", "B", -1},    {"B", "a", 1},           {"\xE9", "Z", 1}, {"\xC9", "\xE9", -1},
      {"", "a", -1},     {"file10", "file9", -1}, {"[", "a", 1},    {"default.xbe", "DEFAULT.XBE", 0},
  };
  for (const auto& c : cases) {
    const int r = CompareNames(c.a, c.b);
    // Reduces the result to -1, 0 or 1, since its sign is what counts and not its size.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  EXPECT_TRUE(SameName("Media", "MEDIA"));
}

// A backslash and bytes above 0x7F are ordinary characters here; a slash, a NUL, an empty name and
// the two dot names are refused. The NUL case passes its length explicitly, because a plain
// literal would end at "a".
TEST(XdvdfsNames, SafeComponent) {
  struct Case {
    std::string name;
    bool safe;
  } cases[] = {
      {"a", true},    {"..a", true}, {"a\\b", true}, {"caf\xE9", true}, {"", false},
      {".", false},   {"..", false}, {"a/b", false}, {"/", false},      {std::string("a\0b", 3), false},
      {"../x", false}};
  for (const auto& c : cases) EXPECT_EQ(IsSafeNameComponent(c.name), c.safe) << c.name;
}

TEST(XdvdfsSectors, Arithmetic) {
  EXPECT_EQ(SectorsFor(0), 0);
  EXPECT_EQ(SectorsFor(-5), 0);
  EXPECT_EQ(SectorsFor(1), 1);
  EXPECT_EQ(SectorsFor(2048), 1);
  EXPECT_EQ(SectorsFor(2049), 2);
  // 4294967295 bytes round up to 2^32, and 2^32 / 2048 = 2097152. The next check needs 64-bit
  // multiplication, as the product does not fit in 32 bits.
  EXPECT_EQ(SectorsFor(4294967295ll), 2097152);
  EXPECT_EQ(SectorOffset(0xFFFFFFFFu), 0xFFFFFFFFull * 2048);
  // A descriptor at block 32 leaves the sector number unchanged; the pressed-disc constant shifts
  // it by 198144.
  EXPECT_EQ(DiscBlockFor(100, kPressedDiscDescriptorBlock), 198244u);
  EXPECT_EQ(DiscBlockFor(100, 32), 100u);
  EXPECT_EQ(RoundUpToSector(0), 0u);
  EXPECT_EQ(RoundUpToSector(2049), 4096u);
  EXPECT_TRUE(RangeInside(0, 10, 10));
  EXPECT_FALSE(RangeInside(1, 10, 10));
  // Adding 2 to the largest 64-bit offset wraps to 1, which a plain sum check would accept as
  // below 10.
  EXPECT_FALSE(RangeInside(~0ull, 2, 10));  // no wrap-around
  EXPECT_EQ(ReadableLength(8, 10, 10), 2u);
  EXPECT_EQ(ReadableLength(12, 10, 10), 0u);
}

// The walks over an image's entries take a folder's records from this index, in list order.
TEST(XdvdfsChildIndex, GroupsByFolderInListOrder) {
  std::vector<TDirEntry> entries(7);
  const int32_t parents[] = {0, 1, 0, 2, 1, 0, 2};
  for (size_t i = 0; i < entries.size(); ++i) entries[i].ParentId = parents[i];
  const xdvdfs::TChildIndex index(entries);
  auto of = [&](int32_t id) {
    const auto span = index.Children(id);
    return std::vector<uint32_t>(span.begin(), span.end());
  };
  EXPECT_EQ(of(0), (std::vector<uint32_t>{0, 2, 5}));
  EXPECT_EQ(of(1), (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(of(2), (std::vector<uint32_t>{3, 6}));
  EXPECT_TRUE(of(-1).empty());  // a folder without a table holds nothing
  EXPECT_TRUE(of(3).empty());
  EXPECT_TRUE(xdvdfs::TChildIndex(std::vector<TDirEntry>{}).Children(0).empty());
}

// The in-memory record stays small (its name lies in a shared block), and the name outlives the list
// it was read into: an entry copied out keeps it.
TEST(XdvdfsEntry, RecordIsSmallAndItsNameTravelsWithCopies) {
  static_assert(sizeof(TDirEntry) <= 64, "an entry list of a million entries must stay under 100 MB");
  TDirEntry copy;
  {
    // The inner scope destroys the list and the name store before the copy is read, so the copied
    // entry must itself keep the name's memory alive.
    TEntryNames names;
    std::vector<TDirEntry> list(3);
    list[0].SetName("first.bin", &names);
    list[1].SetName(std::string(300, 'n'), &names);  // at most 255 bytes are kept
    list[2].SetName("", &names);
    EXPECT_EQ(list[0].NameBytes(), "first.bin");
    EXPECT_EQ(list[1].NameLength, 255);
    EXPECT_EQ(std::string(list[1].NameText()), std::string(255, 'n'));
    EXPECT_EQ(list[2].NameBytes(), "");
    EXPECT_EQ(list[2].NameText()[0], '\0');
    copy = list[0];
    names.Clear();
  }
  EXPECT_EQ(copy.NameBytes(), "first.bin");
  EXPECT_EQ(std::string(copy.NameText()), "first.bin");
  // An entry that was never named still hands out a readable, terminated empty text, so callers
  // need no null check.
  TDirEntry unnamed;
  EXPECT_EQ(unnamed.NameBytes(), "");
  EXPECT_EQ(unnamed.NameText()[0], '\0');
}
