/*
 * Checks the conversions between Windows-1252, UTF-8, UTF-16 and raw bytes, mostly as round trips.
 * The strict conversions answer nullopt for what they cannot represent, while the lossy one puts a
 * question mark in its place.
 */
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, Cp1252BothWays) {
  struct Case {
    std::string cp, utf8;
  } cases[] = {
      {"plain", "plain"},
      {"\x80", "€"},
      {"\x8A\x9F", "ŠŸ"},
      {"Fran\xE7"
       "ais",
       "Français"},
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
      {"\xA0\xFF", "\u00A0ÿ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp);
  }
  // Covers the five bytes the code page leaves undefined as well: they map to the control
  // characters of the same number, so no byte is lost.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, char(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << b;
  }
  EXPECT_EQ(Utf8ToCp1252("日本"), std::nullopt);
  EXPECT_EQ(Utf8ToCp1252("\xC3"), std::nullopt);
}

TEST(TextCodec, Cp1252LossyMarksWhatTheCodePageLacks) {
  EXPECT_EQ(Utf8ToCp1252Lossy("Café €5"),
            "Caf\xE9 \x80"
            "5");
  // One mark stands for one character, not one byte: two characters of three bytes each give two
  // marks.
  EXPECT_EQ(Utf8ToCp1252Lossy("日本 game"), "?? game");
  EXPECT_EQ(Utf8ToCp1252Lossy("a\xFFz\xC3"), "a?z?");
  EXPECT_EQ(Utf8ToCp1252Lossy("😀"), "?");
}

TEST(TextCodec, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("Jeu é 日本 😀"));
  // In order: a cut sequence, two overlong forms of the slash, a surrogate, a value above
  // U+10FFFF, and a stray byte.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFFz"})
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  EXPECT_EQ(ImageNameToLocal("Caf\xE9"), "Café");
  EXPECT_EQ(ImageNameToLocal("Café"), "Café");
}

TEST(TextCodec, Utf16) {
  EXPECT_EQ(Utf16ToUtf8(u"Halo 😀 é"), "Halo 😀 é");
  EXPECT_EQ(Utf8ToUtf16("Halo 😀 é"), std::u16string(u"Halo 😀 é"));
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xFF"), std::nullopt);
}

TEST(TextCodec, CaseFolding) {
  EXPECT_TRUE(SameTextNoCase("ENGLISH", "English"));
  EXPECT_TRUE(SameTextNoCase("FRANÇAIS", "français"));
  // These signs lie 0x20 apart, as the accented letter pairs around them do, but are not a pair of
  // cases.
  EXPECT_FALSE(SameTextNoCase("×", "÷"));
  EXPECT_FALSE(SameTextNoCase("Deutsch", "Deutch"));
}

// A byte that is not part of valid UTF-8 becomes the character U+EF00 plus its value. Input that
// already holds such a character must have its bytes converted too, or U+EF80 would come back as
// the single byte 80.
TEST(TextCodec, AnyBytesGoThroughUtf8AndBack) {
  const std::string cases[] = {
      "",
      "plain",
      "caf\xC3\xA9",  // valid UTF-8 stays as it is
      "caf\xE9",
      "\xFF\xFE",
      "a\xC3",  // stray bytes, a sequence cut at the end
      "\xEE\xBE\x80",
      "x\xEE\xBF\xBFy\xE9",  // characters that stand for bytes, mixed
      std::string("\x80\x00\x81", 3),
  };
  for (const std::string& bytes : cases) {
    const std::string text = BytesToUtf8(bytes);
    EXPECT_TRUE(IsValidUtf8(text)) << bytes;
    EXPECT_EQ(Utf8ToBytes(text), bytes) << bytes;
  }
  EXPECT_EQ(BytesToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(BytesToUtf8("\xE9"), "\xEE\xBF\xA9");  // U+EFE9
}
