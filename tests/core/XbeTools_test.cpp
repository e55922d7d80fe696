#include "core/uTools2.h"
#include "platform/Errors.h"
#include "support/TempDir.h"
#include "support/XbeFixture.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

constexpr uint32_t kBase = kTestXbeBase, kEntry = 0x11223344, kThunk = 0x55667788;

void Put32(std::string& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = char(v >> (8 * i));
}

uint32_t Get32(const std::string& b, size_t off) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[off + i])) << (8 * i);
  return v;
}

// A small executable laid out like the console's: image header, certificate at certOffset, a title of
// UTF-16 code units, known entry point and thunk values.
std::string MakeXbe(const std::u16string& title, uint32_t certOffset = 0x178, size_t size = 0x1000) {
  std::string b = MakeTestXbe({title, size, certOffset, 0, kEntry, kThunk});
  for (size_t i = 0x1000; i < size; ++i) b[i] = char(i * 7);
  return b;
}

std::string Field(const std::string& b, uint32_t certOffset = 0x178) {
  return b.substr(certOffset + 0x0C, 80);
}

}  // namespace

TEST(Xbe, ReadsTheTitleOfAFileOrAGameFolder) {
  TTempDir dir;
  dir.Write("games/Halo/default.xbe", MakeXbe(u"Halo"));
  dir.Write("games/x.XBE.d/default.xbe", MakeXbe(u"Other"));
  dir.Write("games/x.XBE.d/notes", "not an xbe");
  dir.Write("games/Forty.xbe", MakeXbe(u"0123456789012345678901234567890123456789"));
  dir.Write("games/Wide.xbe", MakeXbe(u"Ça 日本"));
  dir.Write("games/Cert200.xbe", MakeXbe(u"Moved", 0x200));
  dir.Write("games/Short.xbe", "XBEH");

  EXPECT_EQ(ReadXbeTitle(dir / "games/Halo"), "Halo");
  EXPECT_EQ(ReadXbeTitle(dir / "games/Halo/default.xbe"), "Halo");
  // ".xbe" inside a folder name makes the path the executable itself.
  EXPECT_THROW(ReadXbeTitle(dir / "games/x.XBE.d"), EZevroError);
  EXPECT_EQ(ReadXbeTitle(dir / "games/Forty.xbe"), "0123456789012345678901234567890123456789");
  EXPECT_EQ(ReadXbeTitle(dir / "games/Wide.xbe"), "Ça 日本");
  EXPECT_EQ(ReadXbeTitle(dir / "games/Cert200.xbe"), "Moved");
  EXPECT_EQ(ReadXbeTitle(dir / "games/Short.xbe"), "") << "bytes beyond the end count as zero";
  EXPECT_EQ(XbeTitleFromData(MakeXbe(u"Halo 2")), "Halo 2");

  try {
    ReadXbeTitle(dir / "games/Missing");
    FAIL() << "no error";
  } catch (const EZevroError& e) {
    EXPECT_EQ(
        std::string(e.what()).rfind("Cannot open file \"" + (dir / "games/Missing/default.xbe") + "\". ", 0),
        0u)
        << e.what();
  }
}

TEST(Xbe, ImplausibleCertificateReadsByTheLowByteRule) {
  std::string b = MakeXbe(u"");
  Put32(b, 0x118, 0x00000080);  // below the base: the offset is 0x100 + 0x80
  const std::u16string t = u"Low";
  for (size_t i = 0; i < t.size(); ++i) b[0x180 + 0x0C + 2 * i] = char(t[i]);
  EXPECT_EQ(XbeTitleFromData(b), "Low");
  EXPECT_EQ(XbeTitleFromData(""), "");
}

TEST(Xbe, SetTitleInPlaceOrBeside) {
  TTempDir dir;
  const std::string orig = MakeXbe(u"A Much Longer Original Title Here", 0x178, 0x3000);
  const std::string file = dir.Write("g/default.xbe", orig);

  SetXbeTitle(file, "Short", true);
  EXPECT_EQ(ReadWholeFile(file), orig) << "kept as it was";
  const std::string renamed = ReadWholeFile(dir / "g/renamed.xbe");
  EXPECT_EQ(ReadXbeTitle(dir / "g/renamed.xbe"), "Short");
  EXPECT_EQ(Field(renamed), std::string("S\0h\0o\0r\0t\0", 10) + std::string(70, '\0'));
  EXPECT_EQ(renamed.substr(0, 0x184), orig.substr(0, 0x184));
  EXPECT_EQ(renamed.substr(0x184 + 80), orig.substr(0x184 + 80));

  SetXbeTitle(file, "Ελληνικά 0123456789012345678901234567890", false);
  EXPECT_FALSE(std::filesystem::exists(dir / "g/renamed.xbe"));
  EXPECT_EQ(ReadXbeTitle(file), "Ελληνικά 0123456789012345678901234567890");
  EXPECT_EQ(ReadWholeFile(file).size(), orig.size());

  // The certificate at 0x200: the title goes there, the header fields stay.
  const std::string moved = dir.Write("m.xbe", MakeXbe(u"Old", 0x200));
  SetXbeTitle(moved, "New", false);
  const std::string m = ReadWholeFile(moved);
  EXPECT_EQ(Field(m, 0x200).substr(0, 6), std::string("N\0e\0w\0", 6));
  EXPECT_EQ(Get32(m, 0x118), kBase + 0x200);
  EXPECT_EQ(Get32(m, 0x128), kEntry);
  EXPECT_EQ(Get32(m, 0x158), kThunk);
}

TEST(Xbe, SetTitleRefusalsLeaveTheFileAlone) {
  TTempDir dir;
  const std::string orig = MakeXbe(u"Title");
  const std::string file = dir.Write("default.xbe", orig);
  std::string implausible = MakeXbe(u"T");
  Put32(implausible, 0x118, kBase + 0x5000);  // beyond the file
  struct Case {
    std::string file, title, message;
    bool keep;
  } cases[] = {
      {file, std::string(41, 'x'), "The title \"" + std::string(41, 'x') + "\" is longer than 40 characters",
       false},
      {file, std::string(20, 'x') + "日本" + std::string(19, 'x'), "", false},
      {dir / "missing.xbe", "T", "Error copying file", false},
      {dir.Write("text.xbe", std::string(100, 'a')), "T",
       "\"" + (dir / "text.xbe") + "\" is not an executable of the console", false},
      {dir.Write("far.xbe", implausible), "T",
       "\"" + (dir / "far.xbe") + "\" is not an executable of the console", false},
      {dir.Write("sub/renamed.xbe", orig), "T", "Error copying file", true},
      // The copy cannot be made: the original keeps its title and the failure is reported.
      {dir.Write("blocked/default.xbe", orig), "T", "Error copying file", false},
  };
  std::filesystem::create_directories(dir / "blocked/renamed.xbe/inner");
  for (const auto& c : cases) {
    const std::string before = ReadWholeFile(c.file);
    try {
      SetXbeTitle(c.file, c.title, c.keep);
      ADD_FAILURE() << "no error for " << c.file << " " << c.title;
    } catch (const EZevroError& e) {
      if (!c.message.empty()) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
    }
    EXPECT_EQ(ReadWholeFile(c.file), before) << c.file;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "renamed.xbe"));

  // A 40-unit title is taken; "renamed.xbe" itself can be retitled in place.
  SetXbeTitle(dir / "sub/renamed.xbe", std::string(40, 'y'), false);
  EXPECT_EQ(ReadXbeTitle(dir / "sub/renamed.xbe"), std::string(40, 'y'));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), {}), 1);
}

TEST(Xbe, PatchIsItsOwnInverse) {
  TTempDir dir;
  const std::string orig = MakeXbe(u"Game", 0x178, 0x2345);
  const std::string file = dir.Write("default.xbe", orig);

  EXPECT_TRUE(PatchXbe(file, "  "));
  const std::string once = ReadWholeFile(file);
  EXPECT_EQ(Get32(once, 0x128), kEntry ^ 0x3C79CAE0u);
  EXPECT_EQ(Get32(once, 0x158), kThunk ^ 0xB4DCB1E4u);
  EXPECT_EQ(once.substr(0, 0x128), orig.substr(0, 0x128));
  EXPECT_EQ(once.substr(0x15C), orig.substr(0x15C));
  EXPECT_TRUE(PatchXbe(file, ""));
  EXPECT_EQ(ReadWholeFile(file), orig);

  EXPECT_TRUE(PatchXbe(file, "Patched default.xbe"));
  EXPECT_EQ(ReadWholeFile(file), orig);
  EXPECT_EQ(ReadWholeFile(dir / "Patched default.xbe"), once);
  dir.Write(" spaced ", "old");
  EXPECT_TRUE(PatchXbe(file, " spaced "));  // the name is taken as given
  EXPECT_EQ(ReadWholeFile(dir / " spaced "), once);
}

TEST(Xbe, PatchRefusals) {
  TTempDir dir;
  const std::string text = dir.Write("text.xbe", std::string(100, 'a'));
  EXPECT_THROW(PatchXbe(text, ""), EZevroError);
  EXPECT_THROW(PatchXbe(text, "Patched text.xbe"), EZevroError);
  EXPECT_EQ(ReadWholeFile(text), std::string(100, 'a'));
  EXPECT_FALSE(std::filesystem::exists(dir / "Patched text.xbe"));

  try {
    PatchXbe(dir / "missing.xbe", "");
    FAIL();
  } catch (const EZevroError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + (dir / "missing.xbe") + "\". ", 0), 0u);
  }
  try {
    PatchXbe(dir / "missing.xbe", "copy.xbe");
    FAIL();
  } catch (const EZevroError& e) {
    EXPECT_EQ(std::string(e.what()), "Error creating \"" + (dir / "copy.xbe") + "\"");
  }
  const std::string good = dir.Write("good.xbe", MakeXbe(u"G"));
  EXPECT_THROW(PatchXbe(good, "good.xbe"), EZevroError);
  EXPECT_EQ(ReadWholeFile(good), MakeXbe(u"G"));
  EXPECT_THROW(PatchXbe(good, "no/such/dir/copy.xbe"), EZevroError);
}

TEST(Xbe, RequireXbeNamesWhatItRefuses) {
  TTempDir dir;
  const std::string good = dir.Write("good.xbe", MakeXbe(u"G"));
  EXPECT_NO_THROW(RequireXbe(good));
  struct Case {
    std::string path, message;
  };
  const std::string text = dir.Write("text.xbe", std::string(100, 'a'));
  const std::string badCert = dir.Write("cert.xbe", MakeTestXbe({u"X", 0x1000, 0x0FF0, 0, kEntry, kThunk}));
  for (const Case& c : {Case{text, "\"" + text + "\" is not an executable of the console"},
                        Case{badCert, "\"" + badCert + "\" is not an executable of the console"},
                        Case{dir / "missing.xbe", "Cannot open file \"" + (dir / "missing.xbe") + "\". "}}) {
    try {
      RequireXbe(c.path);
      ADD_FAILURE() << c.path;
    } catch (const EZevroError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}
