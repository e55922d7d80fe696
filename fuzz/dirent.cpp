// The directory-entry and volume-descriptor decoders, the placement rules and the name order, each
// checked against its encoder or its own laws.
#include <cstring>
#include <vector>

#include "core/XdvdfsLayout.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"

using namespace xdvdfs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> in(data, size);

  // Every decodable position encodes back to the same header and name bytes.
  for (size_t pos = 0; pos < size && pos < 64; ++pos) {
    const auto e = DecodeDirEntry(in, pos);
    if (!e) continue;
    FUZZ_CHECK(e->NameLength > 0 && pos + EntryBytes(e->NameLength) <= size);
    std::vector<uint8_t> back(AfterEntry(0, e->NameLength));
    EncodeDirEntry(*e, back, 0);
    FUZZ_CHECK(std::memcmp(back.data(), data + pos, EntryBytes(e->NameLength)) == 0);
    const auto again = DecodeDirEntry(back, 0);
    FUZZ_CHECK(again && again->NameBytes() == e->NameBytes() && again->StartSector == e->StartSector &&
               again->FileSize == e->FileSize && again->Attributes == e->Attributes);
  }

  // A descriptor decodes only with both magics, and encodes back to its own fields.
  if (const auto d = DecodeVolumeDescriptor(in)) {
    std::vector<uint8_t> sector(kSectorSize);
    EncodeVolumeDescriptor(*d, sector);
    const auto again = DecodeVolumeDescriptor(sector);
    FUZZ_CHECK(again && again->RootSector == d->RootSector && again->RootSize == d->RootSize &&
               again->FileTime == d->FileTime);
  }

  // Placement: an entry never straddles a sector, and the table only grows.
  if (size >= 3) {
    const uint64_t pos = (uint64_t(data[0]) << 8 | data[1]) * 4;
    const size_t n = size_t(data[2]) + 1;
    const uint64_t at = PlaceEntry(pos, n);
    FUZZ_CHECK(at >= pos && (at == pos || at % kSectorSize == 0));
    FUZZ_CHECK(at % kSectorSize + EntryBytes(n) <= kSectorSize);
    FUZZ_CHECK(AfterEntry(at, n) % 4 == 0 && AfterEntry(at, n) >= at + EntryBytes(n));
  }

  // Name order: antisymmetric, and equal exactly for the same bytes up to the case of a-z.
  const std::string_view a(reinterpret_cast<const char*>(data), size / 2);
  const std::string_view b(reinterpret_cast<const char*>(data) + size / 2, size - size / 2);
  const int ab = CompareNames(a, b), ba = CompareNames(b, a);
  FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
  FUZZ_CHECK(CompareNames(a, a) == 0 && SameName(a, b) == (ab == 0));
  if (ab == 0) FUZZ_CHECK(a.size() == b.size());
  return 0;
}
