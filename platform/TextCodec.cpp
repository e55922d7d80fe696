/*
 * Converts text between UTF-8, cp1252 and UTF-16, and carries arbitrary bytes through valid UTF-8
 * and back. Reading UTF-8 goes through DecodeUtf8, which moves the index only on success; on a
 * malformed sequence a caller either gives up or steps over one byte itself, which keeps its loop
 * from standing still. The case folding works on bytes in place and never changes a string's
 * length.
 */
#include "platform/TextCodec.h"

#include <cstdint>

namespace {

// cp1252 0x80..0x9F; 0 marks the five undefined bytes, which map to the C1 code point of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes the shortest form: U+20AC becomes E2 82 AC. There is no range check here, so callers must
// pass neither a surrogate nor a value above U+10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decodes one code point at s[i], advancing i; false on a malformed sequence (overlong, surrogate, > U+10FFFF).
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
  const auto b0 = uint8_t(s[i]);
  int len;
  char32_t c;
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  }
  // C0 and C1 could only start overlong forms of ASCII, and F5 and up would lie past U+10FFFF; a
  // continuation byte cannot start a character either.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07;
  } else
    return false;
  // Must come before the loop, which reads s[i + k]: a character cut off at the end of the text
  // counts as malformed.
  if (i + len > s.size()) return false;
  for (int k = 1; k < len; ++k) {
    const auto b = uint8_t(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  // Two-byte overlongs are already excluded by the lead byte. E0 80 80 would give 0 and ED A0 80
  // the surrogate U+D800; both are refused here.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
    return false;
  cp = c;
  i += len;
  return true;
}

// The cp1252 byte of a code point, -1 when the code page lacks it.
int Cp1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  // U+20AC is found at k = 0 and gives 0x80; U+0081 matches the empty slot k = 1 and gives 0x81.
  // U+0080 matches nothing, because its slot holds the euro sign.
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] ? kHigh[k] == c : char32_t(0x80 + k) == c) return 0x80 + k;
  return -1;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  char32_t c;
  while (i < s.size())
    if (!DecodeUtf8(s, i, c)) return false;
  return true;
}

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (char ch : s) {
    const auto b = uint8_t(ch);
    char32_t c = b;
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80]) c = kHigh[b - 0x80];
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t c;
    if (!DecodeUtf8(s, i, c)) return std::nullopt;
    const int b = Cp1252Byte(c);
    if (b < 0) return std::nullopt;
    out += char(b);
  }
  return out;
}

std::string Utf8ToCp1252Lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t c;
    if (!DecodeUtf8(s, i, c)) {
      out += '?';
      ++i;
      continue;
    }
    const int b = Cp1252Byte(c);
    out += b < 0 ? '?' : char(b);
  }
  return out;
}

std::string ImageNameToLocal(std::string_view s) {
  // The whole name is judged at once: a single malformed byte makes all of it cp1252, including
  // parts that are valid UTF-8 by themselves.
  return IsValidUtf8(s) ? std::string(s) : Cp1252ToUtf8(s);
}

namespace {

constexpr char32_t kByteBase = 0xEF00;  // U+EF80..U+EFFF stand for the bytes 0x80..0xFF

bool StandsForAByte(char32_t c) {
  return c >= kByteBase + 0x80 && c <= kByteBase + 0xFF;
}

}  // namespace

std::string BytesToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t at = i;
    char32_t c;
    // A lone byte E9 fails to decode and becomes U+EFE9. c is looked at only after a successful
    // decode, as it is unset otherwise.
    if (DecodeUtf8(bytes, i, c) && !StandsForAByte(c)) {
      out.append(bytes.substr(at, i - at));
      continue;
    }
    // An invalid sequence moves on by one byte; a character of the escape range by all of its own.
    if (i == at) i = at + 1;
    // Only bytes from 0x80 up get here, since ASCII decodes and lies outside the escape range.
    // U+EF80 itself (EE BE 80) becomes U+EFEE, U+EFBE, U+EF80.
    for (size_t k = at; k < i; ++k) AppendUtf8(out, kByteBase + uint8_t(bytes[k]));
  }
  return out;
}

std::string Utf8ToBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = i;
    char32_t c;
    if (DecodeUtf8(text, i, c) && StandsForAByte(c)) {
      out += char(c - kByteBase);
    } else {
      if (i == at) i = at + 1;  // not UTF-8 at all: kept as it is
      out.append(text.substr(at, i - at));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; the extra step of i then skips
      // the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    char32_t c;
    if (!DecodeUtf8(s, i, c)) return std::nullopt;
    if (c >= 0x10000) {
      // What is left fits in 20 bits, ten for each surrogate: U+1F600 leaves 0xF600, which splits
      // into D83D and DE00.
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool SameAsciiNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    auto b = uint8_t(out[i]);
    if (b >= 'A' && b <= 'Z') {
      out[i] = char(b + 32);
    } else if (b == 0xC3 && i + 1 < out.size()) {
      // U+00C0..U+00DE except U+00D7 (multiplication sign) fold to U+00E0..U+00FE.
      const auto n = uint8_t(out[i + 1]);
      if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = char(n + 0x20);
      ++i;
    }
  }
  return out;
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
  // Comparing sizes first is sound because folding keeps the length.
  return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}
