/*
 * Checks TIniFile, which reads an INI file, answers lookups by section and key, and changes the
 * file on disk when UpdateFile is called. Names are matched without regard to case, and of
 * duplicates the first one counts. Most tests write a file, change it through one object and then
 * compare the raw bytes or read them back through a second object, so that values still held in
 * memory cannot hide a bad save. They also cover the text encoding of single lines, line breaks
 * inside names and values, and saves that fail.
 */
#include "platform/IniFile.h"
#include "platform/Errors.h"
#include "platform/TextCodec.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(IniFile, ReadsWithProfileRules) {
  TTempDir dir;
  // The sample mixes what the reader must cope with: a comment, a key before any section, blanks
  // around names and values, a line without an equals sign, a repeated key and a repeated section.
  const std::string path = dir.Write("a.ini",
                                     "; comment=ignored\r\n"
                                     "orphan=before any section\r\n"
                                     "[FTP]\r\n"
                                     "  Host  =  192.168.0.10  \r\n"
                                     "Empty=\r\n"
                                     "noequals\r\n"
                                     "Host=second one loses\r\n"
                                     "[ ftp ]\r\n"
                                     "Port=99\r\n"
                                     "[Other]\r\n"
                                     "Port=21\r\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("ftp", "HOST", "x"), "192.168.0.10");
  // A key with nothing after the equals sign exists and gives an empty string; the default is for
  // missing keys.
  EXPECT_EQ(ini.ReadString("FTP", "Empty", "def"), "");
  EXPECT_EQ(ini.ReadString("FTP", "Port", "none"), "none");  // the first section of the name wins
  EXPECT_EQ(ini.ReadString("FTP", "orphan", "d"), "d");
  EXPECT_EQ(ini.ReadString("FTP", "; comment", "d"), "d");
  EXPECT_EQ(ini.ReadString("Missing", "Host", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("Other", "Port", 0), 21);
  EXPECT_TRUE(ini.SectionExists("other"));
  EXPECT_FALSE(ini.SectionExists("Nope"));
  EXPECT_TRUE(ini.ValueExists("FTP", "empty"));
  EXPECT_FALSE(ini.ValueExists("FTP", "noequals"));
  // "[ ftp ]" is trimmed and matches FTP, so it is not listed a second time.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"FTP", "Other"}));
  // Unlike the section list, the key list keeps duplicates: Host appears twice although lookups
  // use just the first. Port is absent because it stands in the second FTP section.
  EXPECT_EQ(ini.ReadSectionKeys("FTP"), (std::vector<std::string>{"Host", "Empty", "Host"}));
}

TEST(IniFile, IntegerAndBooleanForms) {
  // The whole value must be a number that fits in 32 bits, otherwise the default is returned. So
  // "12abc" and 4294967296 (2 to the power 32) give -7, while -2147483648 just fits. As a boolean
  // any number but 0 is true, and "yes" is no number, so it gives the default.
  struct Case {
    const char* value;
    int asInt;    // with default -7
    bool asBool;  // with default false
  } cases[] = {
      {"30", 30, true},
      {"-1", -1, true},
      {"0x1E", 30, true},
      {"$1e", 30, true},
      {"0", 0, false},
      {"2", 2, true},
      {"yes", -7, false},
      {"", -7, false},
      {"12abc", -7, false},
      {"4294967296", -7, false},
      {"-2147483648", INT32_MIN, true},
      {"+5", 5, true},
      {"0x", -7, false},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    // Nothing is saved in this loop, so each case begins without the value of the one before.
    TIniFile ini(dir / "n.ini");
    ini.WriteString("S", "K", c.value);
    EXPECT_EQ(ini.ReadInteger("S", "K", -7), c.asInt) << c.value;
    EXPECT_EQ(ini.ReadBool("S", "K", false), c.asBool) << c.value;
  }
  TIniFile ini(dir / "n.ini");
  ini.WriteInt64("S", "Big", 5000000000LL);
  EXPECT_EQ(ini.ReadInt64("S", "Big", 0), 5000000000LL);
  // The same stored value reads well as 64 bits but is too large for ReadInteger, which falls back
  // to the default 3.
  EXPECT_EQ(ini.ReadInteger("S", "Big", 3), 3);
  ini.WriteBool("S", "B", true);
  EXPECT_EQ(ini.ReadString("S", "B", ""), "1");
  EXPECT_TRUE(ini.ReadBool("Missing", "B", true));
}

TEST(IniFile, WritesInPlaceAndKeepsEveryOtherLine) {
  TTempDir dir;
  const std::string path = dir.Write("c.ini",
                                     "; settings\n"
                                     "[Themes]\n"
                                     "Count=5\n"
                                     "Theme1=A\n"
                                     "Theme5=E\n"
                                     "\n"
                                     "[FTP]\n"
                                     "Host=old\n");
  TIniFile ini(path);
  // The lookup ignores case, but the line is rewritten with the caller's spelling: "Count=5"
  // becomes "count=3" under the unchanged header "[Themes]".
  ini.WriteInteger("themes", "count", 3);
  // A new key goes after the last key of its section and before the blank line, so the gap between
  // sections survives.
  ini.WriteString("Themes", "Theme2", "B");
  ini.WriteString("FTP", "Host", "new");
  // A new section is added at the end of the file with a blank line in front.
  ini.WriteString("Language", "Language", "English");
  EXPECT_EQ(ReadWholeFile(path).find("new"), std::string::npos) << "nothing is written before UpdateFile";
  ini.UpdateFile();
  EXPECT_EQ(ReadWholeFile(path),
            "; settings\n"
            "[Themes]\n"
            "count=3\n"
            "Theme1=A\n"
            "Theme5=E\n"
            "Theme2=B\n"
            "\n"
            "[FTP]\n"
            "Host=new\n"
            "\n"
            "[Language]\n"
            "Language=English\n");
}

TEST(IniFile, KeepsCrLfAndWritesUtf8OverCp1252) {
  TTempDir dir;
  // The literal is split after \xE7 because the "a" that follows is a hex digit and would be taken
  // into the escape.
  const std::string path = dir.Write("l.zlf",
                                     "[Fran\xE7"
                                     "ais]\r\nAbort=Arr\xEAt\r\n");
  TIniFile ini(path);
  // The file's cp1252 bytes are decoded to UTF-8 before the lookup, and case is folded for
  // accented letters too: Ç matches ç.
  EXPECT_EQ(ini.ReadString("FRANÇAIS", "abort", ""), "Arrêt");
  ini.WriteString("Français", "Start", "Démarrer");
  ini.UpdateFile();
  // The save writes the old lines as UTF-8 as well, and the added line takes the CR LF ending of
  // the file.
  EXPECT_EQ(ReadWholeFile(path), "[Français]\r\nAbort=Arrêt\r\nStart=Démarrer\r\n");
}

// A path that is not valid UTF-8 (a file name in some older code page) changes no other line of
// the file, and it comes back as the same bytes.
TEST(IniFile, EncodingIsDecidedPerLineAndOddBytesComeBack) {
  TTempDir dir;
  const std::string odd = "/games/caf\xE9";                  // Latin-1 "é": not valid UTF-8
  const std::string utf8 = "/games/Pok\xC3\xA9mon";          // "é" in UTF-8
  const std::string escape = "/x/\xEE\xBE\x80\xEE\xBF\xBF";  // U+EF80 and U+EFFF as they stand
  {
    TIniFile ini(dir / "jobs.ejf");
    ini.WriteString("Job1", "isoimage", odd);
    ini.WriteString("Job2", "isoimage", utf8);
    ini.WriteString("Job3", "isoimage", escape);
    ini.UpdateFile();
  }
  const std::string written = ReadWholeFile(dir / "jobs.ejf");
  // The saved file is valid UTF-8 although the path in Job1 is not, so its stray byte is stored in
  // another form and turned back on reading. Job3 makes sure that text already holding such
  // private-use characters is not mistaken for that form.
  EXPECT_TRUE(IsValidUtf8(written)) << written;
  EXPECT_NE(written.find("isoimage=" + utf8 + "\n"), std::string::npos);
  TIniFile back(dir / "jobs.ejf");
  EXPECT_EQ(back.ReadString("Job1", "isoimage", ""), odd);
  EXPECT_EQ(back.ReadString("Job2", "isoimage", ""), utf8);
  EXPECT_EQ(back.ReadString("Job3", "isoimage", ""), escape);

  // A file from elsewhere with one cp1252 line among UTF-8 ones: that line alone is cp1252.
  const std::string mixed =
      dir.Write("mixed.ini", "[Job1]\nisoimage=" + utf8 + "\n[Job2]\nisoimage=" + odd + "\n");
  TIniFile m(mixed);
  EXPECT_EQ(m.ReadString("Job1", "isoimage", ""), utf8);
  // Here the byte E9 was in the file itself, so it is read as cp1252 and becomes the UTF-8 pair C3
  // A9. A path set through WriteString instead comes back with its single byte E9.
  EXPECT_EQ(m.ReadString("Job2", "isoimage", ""), "/games/caf\xC3\xA9");
}

TEST(IniFile, ValueCannotAddLines) {
  TTempDir dir;
  TIniFile ini(dir / "j.ini");
  ini.WriteString("Job1", "Title", "Game\r\n[Job2]\nTitle=forged");
  ini.UpdateFile();
  TIniFile back(dir / "j.ini");
  EXPECT_FALSE(back.SectionExists("Job2"));
  // Each line break character becomes one blank: CR LF after "Game" gives two, the lone LF after
  // "[Job2]" gives one. The header text thus stays inside the value.
  EXPECT_EQ(back.ReadString("Job1", "Title", ""), "Game  [Job2] Title=forged");
}

TEST(IniFile, NamesWithALoneCarriageReturnAreWrittenWhereTheyWereRead) {
  // Writes turn line breaks in names into blanks; the lookups must match the names read likewise.
  TTempDir dir;
  const std::string path = dir.Write("cr.ini", "[A\rB]\nK\rey=1\n");
  TIniFile ini(path);
  // The names are taken as the reader reports them, because a caller that lists sections and keys
  // passes exactly these back to WriteString.
  const std::string section = ini.ReadSections().at(0), key = ini.ReadSectionKeys(section).at(0);
  ini.WriteString(section, key, "2");
  ini.UpdateFile();
  TIniFile back(path);
  // A lookup that missed would have added a second section instead of changing the first.
  EXPECT_EQ(back.ReadSections(), std::vector<std::string>{section});
  EXPECT_EQ(back.ReadString(section, key, ""), "2");
  EXPECT_EQ(back.ReadString("A B", "K ey", ""), "2");
}

TEST(IniFile, EveryByteOrderMarkAtTheStartIsDropped) {
  // A second mark would otherwise hide the first header, and come back as the first one once saved.
  TTempDir dir;
  const std::string path = dir.Write("bom.ini", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nk=1\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
  ini.WriteString("A", "k", "2");
  ini.UpdateFile();
  // Reads the saved file through a new object, so the header must also be found after a save.
  EXPECT_EQ(TIniFile(path).ReadString("A", "k", ""), "2");
}

TEST(IniFile, EraseAndDelete) {
  TTempDir dir;
  const std::string path = dir.Write("e.ini", "[Job1]\nA=1\nB=2\n[Jobcount]\nCount=1\n[JOB1]\nC=3\n");
  TIniFile ini(path);
  ini.DeleteKey("job1", "a");
  EXPECT_EQ(ini.ReadSectionKeys("Job1"), std::vector<std::string>{"B"});
  // Removes each section of that name whatever its case, so both "[Job1]" and "[JOB1]" go. The
  // whole name has to match, which is why "[Jobcount]" stays.
  ini.EraseSection("Job1");
  ini.UpdateFile();
  EXPECT_EQ(ReadWholeFile(path), "[Jobcount]\nCount=1\n");
}

TEST(IniFile, FailedSaveLeavesOldFile) {
  // Root is not bound by the folder's mode, so the save would succeed and the test would fail for
  // no fault of the code.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TTempDir dir;
  // The folder rather than the file is made read-only: no entry in it can then be created, renamed
  // or removed, and the save has to report that without touching the old content.
  const std::string sub = dir / "ro";
  std::filesystem::create_directories(sub);
  const std::string path = dir.Write("ro/config.ini", "[FTP]\nHost=old\n");
  ::chmod(sub.c_str(), 0555);
  TIniFile ini(path);
  ini.WriteString("FTP", "Host", "new");
  try {
    ini.UpdateFile();
    FAIL() << "no error";
  } catch (const EZevroError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  ::chmod(sub.c_str(), 0755);
  EXPECT_EQ(ReadWholeFile(path), "[FTP]\nHost=old\n");
}

TEST(IniFile, FailedSaveIntoMissingFolder) {
  TTempDir dir;
  const std::string path = dir / "gone/config.ini";
  // Opening a path that does not exist is no error; the failure comes from UpdateFile, which does
  // not create the missing folder.
  TIniFile ini(path);
  ini.WriteString("FTP", "Host", "new");
  EXPECT_THROW(ini.UpdateFile(), EZevroError);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(IniFile, SaveKeepsModeAndFollowsLink) {
  TTempDir dir;
  const std::string real = dir.Write("real.ini", "[A]\nK=1\n");
  ::chmod(real.c_str(), 0640);
  // The save goes through a link. Replacing the file at the link's own path would turn the link
  // into a plain file and leave real.ini with the old value.
  std::filesystem::create_symlink(real, dir / "link.ini");
  TIniFile ini(dir / "link.ini");
  ini.WriteString("A", "K", "2");
  ini.UpdateFile();
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadWholeFile(real), "[A]\nK=2\n");
  struct stat st {};
  ::stat(real.c_str(), &st);
  // The mask 0777 drops the file type bits that st_mode also holds, leaving the permissions to
  // compare.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Counts the folder's entries: real.ini and link.ini make two, so a file left over from saving
  // would show as a third.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "no temporary left";
}
