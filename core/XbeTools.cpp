// The XBE title and encoding tools declared in uTools2.h.
#include "core/uTools2.h"

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kOffBase = 0x104, kOffHeaderSize = 0x108, kOffCert = 0x118, kOffEntry = 0x128,
                   kOffThunk = 0x158;
constexpr uint64_t kImageHeaderSize = 0x178;
constexpr uint64_t kTitleInCert = 0x0C, kTitleBytes = 2 * kXbeTitleUnits;
constexpr size_t kCopyBlock = 1 << 20;

// Random access to an executable, zeros beyond its end.
struct TXbeView {
  std::function<size_t(void*, size_t, uint64_t)> read;
  uint64_t size;

  void Bytes(void* buf, size_t n, uint64_t off) const {
    std::memset(buf, 0, n);
    if (off < size) read(buf, size_t(std::min<uint64_t>(n, size - off)), off);
  }
  uint32_t U32(uint64_t off) const {
    uint8_t b[4];
    Bytes(b, 4, off);
    return LoadLE32(b);
  }
};

TXbeView FileView(TFileStream& f) {
  return {[&f](void* buf, size_t n, uint64_t off) { return f.PRead(buf, n, off); }, f.Size()};
}

bool HasMagic(const TXbeView& v) {
  char m[4];
  v.Bytes(m, 4, 0);
  return v.size >= 4 && std::memcmp(m, "XBEH", 4) == 0;
}

// The certificate's offset from its address and the base address, when that lies inside the file and
// its headers and after the image header.
std::optional<uint64_t> CertificateOffset(const TXbeView& v) {
  if (!HasMagic(v)) return std::nullopt;
  const uint32_t base = v.U32(kOffBase), cert = v.U32(kOffCert);
  if (cert < base) return std::nullopt;
  const uint64_t off = cert - base, end = off + kTitleInCert + kTitleBytes;
  if (off < kImageHeaderSize || end > v.size || end > v.U32(kOffHeaderSize)) return std::nullopt;
  return off;
}

std::string TitleOf(const TXbeView& v) {
  const auto cert = CertificateOffset(v);
  const uint64_t off = cert ? *cert : 0x100 + (v.U32(kOffCert) & 0xFF);
  uint8_t raw[kTitleBytes];
  v.Bytes(raw, sizeof raw, off + kTitleInCert);
  std::u16string units;
  for (size_t i = 0; i < kTitleBytes; i += 2)
    if (const char16_t u = LoadLE16(raw + i)) units += u;
  return Utf16ToUtf8(units);
}

[[noreturn]] void NotAnXbe(const std::string& path) {
  throw EZevroError(Quoted(path) + " is not an executable of the console");
}

std::string SiblingPath(const std::string& file, const std::string& name) {
  const fs::path p(file);
  return (p.has_parent_path() ? p.parent_path() / name : fs::path(name)).string();
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Copies src in large blocks, with src's permission bits, into a new version of dst, lets edit
// change it, and puts it in dst's place once it is on the device (it may be renamed on over the
// original). On any failure dst stays as it was and onError's message is thrown.
void CopyAndEdit(TFileStream& src, const std::string& dst, const std::function<void(TFileStream&)>& edit,
                 const std::string& onError) {
  try {
    TReplacingFile file = TReplacingFile::Create(dst);
    TFileStream& out = file.Stream();
    std::vector<char> buf(kCopyBlock);
    uint64_t off = 0;
    for (size_t n; (n = src.PRead(buf.data(), buf.size(), off)) > 0; off += n) out.Write(buf.data(), n);
    struct stat st {};
    if (::fstat(src.Fd(), &st) == 0) ::fchmod(out.Fd(), st.st_mode & 07777);
    edit(out);
    out.Sync();
    file.Commit();
  } catch (const EZevroError&) {
    throw EZevroError(onError);
  }
}

void XorField(TFileStream& f, uint64_t off, uint32_t mask) {
  uint8_t b[4];
  if (f.PRead(b, 4, off) != 4) throw EZevroError("Cannot read file " + Quoted(f.Path()));
  StoreLE32(b, LoadLE32(b) ^ mask);
  f.PWrite(b, 4, off);
}

void PatchFields(TFileStream& f) {
  XorField(f, kOffEntry, kXbeEntryMask);
  XorField(f, kOffThunk, kXbeThunkMask);
}

}  // namespace

namespace {

std::optional<std::string> FindDefaultXbe(const std::string& folder) {
  std::error_code ec;
  const fs::path exact = fs::path(folder) / "default.xbe";
  if (fs::is_regular_file(exact, ec)) return exact.string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (LowerAscii(it->path().filename().string()) == "default.xbe" && fs::is_regular_file(it->path(), ec))
      return it->path().string();
  return std::nullopt;
}

}  // namespace

std::string DefaultXbeOf(const std::string& folder) {
  return FindDefaultXbe(folder).value_or((fs::path(folder) / "default.xbe").string());
}

bool HasDefaultXbe(const std::string& folder) {
  return FindDefaultXbe(folder).has_value();
}

std::string ReadXbeTitle(const std::string& path) {
  const std::string file = LowerAscii(path).find(".xbe") != std::string::npos ? path : path + "/default.xbe";
  auto f = TFileStream::OpenRead(file);
  return TitleOf(FileView(f));
}

std::string XbeTitleFromData(std::string_view data) {
  const TXbeView v{[data](void* buf, size_t n, uint64_t off) {
                     std::memcpy(buf, data.data() + off, n);
                     return n;
                   },
                   data.size()};
  return TitleOf(v);
}

bool IsPlausibleXbe(const std::string& path) {
  try {
    auto f = TFileStream::OpenRead(path);
    return CertificateOffset(FileView(f)).has_value();
  } catch (const EZevroError&) {
    return false;
  }
}

void RequireXbe(const std::string& path) {
  auto f = TFileStream::OpenRead(path);
  if (!CertificateOffset(FileView(f))) NotAnXbe(path);
}

void SetXbeTitle(const std::string& xbeFile, const std::string& newTitle, bool keepOriginal) {
  const auto units = Utf8ToUtf16(newTitle);
  if (!units) throw EZevroError("The title " + Quoted(newTitle) + " is not valid text");
  if (units->size() > size_t(kXbeTitleUnits))
    throw EZevroError("The title " + Quoted(newTitle) + " is longer than 40 characters");
  uint8_t field[kTitleBytes] = {};
  for (size_t i = 0; i < units->size(); ++i) StoreLE16(field + 2 * i, (*units)[i]);

  std::optional<TFileStream> src;
  try {
    src.emplace(TFileStream::OpenRead(xbeFile));
  } catch (const EZevroError&) {
    throw EZevroError("Error copying file");
  }
  const auto cert = CertificateOffset(FileView(*src));
  if (!cert) NotAnXbe(xbeFile);

  const std::string copy = SiblingPath(xbeFile, "renamed.xbe");
  // The copy would replace the very file it is made from, which must stay as it was.
  if (keepOriginal && SameFile(copy, xbeFile)) throw EZevroError("Error copying file");
  // Without keepOriginal the copy is written under a passing name when xbeFile is "renamed.xbe" itself.
  const std::string work = SameFile(copy, xbeFile) ? SiblingPath(xbeFile, ".renamed.xbe.tmp") : copy;
  CopyAndEdit(
      *src, work, [&](TFileStream& out) { out.PWrite(field, sizeof field, *cert + kTitleInCert); },
      "Error copying file");
  if (!keepOriginal && ::rename(work.c_str(), xbeFile.c_str()) != 0) {
    ::unlink(work.c_str());
    throw EZevroError("Error copying file");
  }
}

bool PatchXbe(const std::string& xbeFile, const std::string& copyName) {
  std::string trimmed = copyName;
  trimmed.erase(0, trimmed.find_first_not_of(" \t"));
  trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
  if (trimmed.empty()) {
    auto f = TFileStream::OpenReadWrite(xbeFile);
    if (!CertificateOffset(FileView(f))) NotAnXbe(xbeFile);
    PatchFields(f);
    return true;
  }
  const std::string copy = SiblingPath(xbeFile, copyName);
  const std::string onError = "Error creating " + Quoted(copy);
  std::optional<TFileStream> src;
  try {
    src.emplace(TFileStream::OpenRead(xbeFile));
  } catch (const EZevroError&) {
    throw EZevroError(onError);
  }
  if (!CertificateOffset(FileView(*src))) NotAnXbe(xbeFile);
  if (SameFile(copy, xbeFile)) throw EZevroError(onError);
  CopyAndEdit(*src, copy, PatchFields, onError);
  return true;
}
