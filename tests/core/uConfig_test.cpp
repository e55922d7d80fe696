/*
 * Checks how settings travel between config.ini, a TConfig and the FTP client, with each test
 * working in its own scratch folder. ReadConfig and WriteConfig work on a TConfig that the caller
 * passes, while LoadConfig and SaveConfig use the process-wide Config. Tests that use Config load
 * or assign it first, since it outlives the test that changed it. The refusal cases matter as much
 * as the values: a file that exists but cannot be read must survive until the user agrees to
 * replace it, and that answer comes from a scripted message box.
 */
#include "core/uConfig.h"
#include "platform/Errors.h"
#include "platform/FtpClient.h"
#include "platform/IniFile.h"
#include "platform/Protect.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace {

// cfg is a copy, so the caller's settings stay as they were. ReadConfig changes it in place, which
// lets a test pass in a start value and see whether the file replaced it.
TConfig Read(const AppPaths& paths, TConfig cfg = {}) {
  ReadConfig(paths, cfg);
  return cfg;
}

}  // namespace

TEST(Config, NoFileGivesTheDefaults) {
  TTempDir dir;
  const TConfig c = Read(AppPaths::ForTest(dir.Path()));
  EXPECT_EQ(c.FTP.Host, kPlaceholderHost);
  EXPECT_EQ(c.FTP.Username, "");
  EXPECT_EQ(c.FTP.Password, "");
  EXPECT_EQ(c.FTP.DefaultXboxDir, "/E/games/");
  EXPECT_EQ(c.FTP.Port, 21);
  EXPECT_EQ(c.FTP.Timeout, -1);
  // The stored -1 must not become -1000 ms: it comes out as 0, the same as an explicit Timeout=0.
  EXPECT_EQ(FTPTimeoutMs(c.FTP), 0);
  EXPECT_EQ(c.Language, "English");
  EXPECT_EQ(c.Multigame.Theme, "Default");
  EXPECT_EQ(c.Multigame.Skin, "Default");
  EXPECT_EQ(c.Multigame.DiscSize, "4300 mb DVD-R(W)");
  EXPECT_EQ(c.Multigame.ImageDir, "");
  EXPECT_EQ(c.Multigame.ThemeServer, "");
  EXPECT_EQ(c.DonationPage, "");
  EXPECT_EQ(c.Themes, std::vector<std::string>{"Default"});
  EXPECT_FALSE(c.FTP.PassiveMode || c.FTP.AllowBoostMode || c.RemoveSource || c.RemoveISO || c.AutoPatch);
}

TEST(Config, ValueFormsAndThemeCounts) {
  struct Case {
    std::string file;
    std::function<void(const TConfig&)> check;
  } cases[] = {
      {"[Themes]\nCount=2\nTheme1=Blue\n",
       [](const TConfig& c) {
         // Count decides how many themes are read, not the keys present: Theme2 is missing, so its
         // place is filled with "Default".
         EXPECT_EQ(c.Themes, (std::vector<std::string>{"Blue", "Default"}));
       }},
      {"[Themes]\nCount=-1\nTheme1=Blue\n",
       [](const TConfig& c) { EXPECT_EQ(c.Themes, (std::vector<std::string>{"Kept"})); }},
      {"[themes]\ncount=0\ntheme1=Blue\n",
       [](const TConfig& c) { EXPECT_EQ(c.Themes, std::vector<std::string>{"Default"}); }},
      {"[Themes]\nCount=1000000000\n",
       [](const TConfig& c) { EXPECT_EQ(c.Themes.size(), size_t(kMaxThemes)); }},
      {"[FTP]\nPassiveMode=yes\nAllowBoostMode=2\nTimeout=0x1E\nPort=abc\n",
       [](const TConfig& c) {
         // A flag is read as a number: "yes" is none and falls back to false, while 2 is true
         // because it is not zero. 0x1E is read as hexadecimal, 30 seconds or 30000 ms, and a port
         // that is no number keeps the default 21.
         EXPECT_FALSE(c.FTP.PassiveMode);
         EXPECT_TRUE(c.FTP.AllowBoostMode);
         EXPECT_EQ(c.FTP.Timeout, 30);
         EXPECT_EQ(FTPTimeoutMs(c.FTP), 30000);
         EXPECT_EQ(c.FTP.Port, 21);
       }},
      {"[FTP]\nTimeout=0\n[ISOExtraction]\nautopatch=1\n[isocreation]\nREMOVESOURCE=5\n",
       [](const TConfig& c) {
         // Section and key names match whatever their case, and 5 counts as true like any other
         // number but zero.
         EXPECT_EQ(FTPTimeoutMs(c.FTP), 0);
         EXPECT_TRUE(c.AutoPatch);
         EXPECT_TRUE(c.RemoveSource);
         EXPECT_FALSE(c.RemoveISO);
       }},
      {"[FTP]\nTimeout=2147483\n", [](const TConfig& c) { EXPECT_EQ(FTPTimeoutMs(c.FTP), 2147483000LL); }},
  };
  // The last case stays just inside 32 bits: 2147483 * 1000 is 2147483000, below 2147483647.
  for (const auto& c : cases) {
    TTempDir dir;
    dir.Write("config.ini", c.file);
    TConfig start;
    // The start value tells a replaced list from one left alone: a negative Count keeps "Kept", a
    // Count of 0 gives the single "Default", and a huge one is cut at kMaxThemes.
    start.Themes = {"Kept"};
    SCOPED_TRACE(c.file);
    c.check(Read(AppPaths::ForTest(dir.Path()), start));
  }
}

TEST(Config, NewFileHoldsSectionsAndKeysInSaveOrder) {
  // Port comes before PassiveMode on save (not in read order); every value in its written form.
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  WriteConfig(paths, Read(paths));
  // The whole text is compared, so the case of the keys, the blank line between sections and the
  // empty values are all part of the expected form.
  EXPECT_EQ(ReadWholeFile(paths.ConfigIni()),
            "[FTP]\nHost=set-console-address.invalid\nUsername=\nPassword=\nDefaultxboxdir=/E/games/\n"
            "Port=21\nPassiveMode=0\nTimeout=-1\nAllowBoostMode=0\n"
            "\n[Language]\nLanguage=English\n"
            "\n[Multigame]\nTheme=Default\nSkin=Default\nDiscsize=4300 mb DVD-R(W)\nImagedir=\nThemeServer=\n"
            "\n[Themes]\nCount=1\nTheme1=Default\n"
            "\n[ISOCreation]\nRemovesource=0\n"
            "\n[ISOExtraction]\nRemoveISO=0\nAutopatch=0\n"
            "\n[Donate]\nPage=\n");
}

// Saving changes keys inside the existing file instead of writing it anew. Going from five themes
// to three therefore leaves Theme4 and Theme5 behind, and the section [Mine], which the settings
// do not know, survives.
TEST(Config, SaveOverFiveThemesKeepsStaleKeysAndOtherSections) {
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  dir.Write("config.ini",
            "[Themes]\nCount=5\nTheme1=a\nTheme2=b\nTheme3=c\nTheme4=d\nTheme5=e\n[Mine]\nx=1\n");
  TConfig c = Read(paths);
  ASSERT_EQ(c.Themes.size(), 5u);
  c.Themes = {"Red", "Green", "Blue"};
  c.FTP.Host = "192.168.1.20";
  c.FTP.Port = 2121;
  c.FTP.Timeout = 30;
  c.FTP.PassiveMode = true;
  c.Language = "Deutsch";
  c.Multigame.ImageDir = "/home/me/pics";
  c.Multigame.ThemeServer = "http://themes.example/get";
  c.AutoPatch = true;
  c.DonationPage = "https://donate.example/zevro";
  WriteConfig(paths, c);

  const TIniFile ini(paths.ConfigIni());
  EXPECT_EQ(ini.ReadInteger("Themes", "Count", 0), 3);
  EXPECT_EQ(ini.ReadString("Themes", "Theme4", ""), "d");
  EXPECT_EQ(ini.ReadString("Themes", "Theme5", ""), "e");
  EXPECT_EQ(ini.ReadString("Mine", "x", ""), "1");
  EXPECT_EQ(ini.ReadString("FTP", "PassiveMode", ""), "1");
  // The file had no [FTP] section, so its keys appear in the order in which they were saved.
  EXPECT_EQ(ini.ReadSectionKeys("FTP"),
            (std::vector<std::string>{"Host", "Username", "Password", "Defaultxboxdir", "Port", "PassiveMode",
                                      "Timeout", "AllowBoostMode"}));

  const TConfig back = Read(paths);
  // The leftover Theme4 and Theme5 do not come back, because reading stops at Count=3.
  EXPECT_EQ(back.Themes, c.Themes);
  EXPECT_EQ(back.FTP.Host, "192.168.1.20");
  EXPECT_EQ(back.FTP.Port, 2121);
  EXPECT_EQ(back.FTP.Timeout, 30);
  EXPECT_TRUE(back.FTP.PassiveMode);
  EXPECT_EQ(back.Language, "Deutsch");
  EXPECT_EQ(back.Multigame.ImageDir, "/home/me/pics");
  EXPECT_EQ(back.Multigame.ThemeServer, "http://themes.example/get");
  EXPECT_TRUE(back.AutoPatch);
  EXPECT_EQ(back.DonationPage, "https://donate.example/zevro");

  // An empty theme list writes nothing to [Themes].
  c.Themes.clear();
  WriteConfig(paths, c);
  EXPECT_EQ(TIniFile(paths.ConfigIni()).ReadInteger("Themes", "Count", 0), 3);
}

TEST(Config, ClearPasswordFromAnOlderFileIsReplacedByTheProtectedForm) {
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  dir.Write("config.ini", "[FTP]\nHost=10.0.0.2\nPassword=hunter2\n");
  LoadConfig(paths);
  EXPECT_EQ(Config.FTP.Password, "hunter2");
  SaveConfig(paths);
  const std::string text = ReadWholeFile(paths.ConfigIni());
  // The whole text is searched, so the clear password may not remain under another key either.
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  EXPECT_TRUE(IsProtectedSecret(TIniFile(paths.ConfigIni()).ReadString("FTP", "Password", "")));
  // Emptied first, so that the password found after the next load can only come from the file.
  Config = TConfig{};
  LoadConfig(paths);
  EXPECT_EQ(Config.FTP.Password, "hunter2");

  // The same file under another user's key: the password reads as empty, the rest as stored.
  TTempDir other;
  // Only config.ini is copied, without what belongs to the first user. A password that cannot be
  // unprotected must not stop the other settings from loading.
  std::filesystem::copy_file(paths.ConfigIni(), other / "config.ini");
  const TConfig c = Read(AppPaths::ForTest(other.Path()));
  EXPECT_EQ(c.FTP.Password, "");
  EXPECT_EQ(c.FTP.Host, "10.0.0.2");

  // An empty password is stored empty.
  Config.FTP.Password.clear();
  SaveConfig(paths);
  // The fallback "x" tells a key stored with an empty value from a key that is missing.
  EXPECT_EQ(TIniFile(paths.ConfigIni()).ReadString("FTP", "Password", "x"), "");
}

TEST(Config, UnwritableFolderRaisesAndKeepsTheFile) {
  TTempDir dir;
  // The state folder's place is taken by a file: nothing can be written there.
  dir.Write("state", "not a folder");
  // Nothing can be created below a regular file, not even by root, so this needs no check of the
  // user as a permission test would.
  const AppPaths paths(dir.Path(), dir / "state", dir / "user");
  // Reading must still succeed here: a config.ini that cannot exist counts as missing, and only
  // the write raises.
  TConfig c = Read(paths);
  try {
    WriteConfig(paths, c);
    FAIL() << "no error";
  } catch (const EZevroError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + paths.ConfigIni());
  }
  EXPECT_EQ(ReadWholeFile(dir / "state"), "not a folder");
}

// "config.ini" in the forms that exist but cannot be read; each returns what it leaves in its place.
struct TUnreadable {
  const char* what;
  std::function<void(const TTempDir&)> make;
};

std::vector<TUnreadable> UnreadableForms() {
  std::vector<TUnreadable> forms = {
      {"a folder", [](const TTempDir& d) { d.Write("config.ini/inside.txt", "mine"); }},
      {"over the size limit",
       [](const TTempDir& d) {
         // Write returns the path, and resize_file then stretches the file to 65 MiB with zeros,
         // so its start still looks like good settings.
         std::filesystem::resize_file(d.Write("config.ini", "[FTP]\nHost=h\n"), 65ull << 20);
       }},
  };
  // Without permission to read: root reads anything, so only for other users.
  if (::geteuid() != 0)
    forms.push_back({"without permission", [](const TTempDir& d) {
                       const std::string f = d.Write("config.ini", "[FTP]\nHost=h\n");
                       std::filesystem::permissions(f, std::filesystem::perms::none);
                     }});
  return forms;
}

// Takes each form through the same steps: loading fails, a direct write fails, "No" changes
// nothing and "Yes" moves the old one aside. Falling back to defaults without a word would let the
// next save wipe out the user's settings.
TEST(Config, AnUnreadableFileIsNeverWrittenOverUnasked) {
  for (const TUnreadable& form : UnreadableForms()) {
    SCOPED_TRACE(form.what);
    TTempDir dir;
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    form.make(dir);
    EXPECT_TRUE(ConfigUnreadable(paths));
    EXPECT_THROW(LoadConfig(paths), EZevroError);
    // Writing the file directly refuses too.
    EXPECT_ANY_THROW(WriteConfig(paths, DefaultConfig(paths)));
    // Loading failed, so Config is filled by hand. The language differs from the default, which
    // lets the read after "Yes" prove that these settings were written.
    Config = DefaultConfig(paths);
    Config.Language = "Deutsch";
    {
      // No: nothing is written, silently.
      TScriptedMessageBox boxes({idNo});
      // EAbort is the exception for a cancelled action that needs no message, hence the check that
      // only the question was shown.
      EXPECT_THROW(SaveConfig(paths), EAbort);
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Last().kind, TMsgKind::Confirmation);
      EXPECT_EQ(boxes.Last().text,
                Quoted(paths.ConfigIni()) +
                    " could not be read.\rReplace it with the current settings? The old one is "
                    "kept as " +
                    Quoted(paths.ConfigIni() + ".unreadable") + ".");
      EXPECT_TRUE(ConfigUnreadable(paths));
      EXPECT_FALSE(std::filesystem::exists(paths.ConfigIni() + ".unreadable"));
    }
    // Yes: the old one is kept aside and the settings are written anew.
    TScriptedMessageBox boxes({idYes});
    SaveConfig(paths);
    EXPECT_FALSE(ConfigUnreadable(paths));
    EXPECT_EQ(Read(paths).Language, "Deutsch");
    EXPECT_TRUE(std::filesystem::exists(paths.ConfigIni() + ".unreadable"));
  }
  // A second unreadable file does not take the place of the first one kept.
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  dir.Write("config.ini.unreadable", "first");
  // This time config.ini is a folder, and it must be moved with its contents. As the name
  // ".unreadable" is taken, it gets the suffix "-2".
  dir.Write("config.ini/inside.txt", "second");
  Config = DefaultConfig(paths);
  TScriptedMessageBox boxes({idYes});
  SaveConfig(paths);
  EXPECT_EQ(ReadWholeFile(dir / "config.ini.unreadable"), "first");
  EXPECT_EQ(ReadWholeFile(dir / "config.ini.unreadable-2/inside.txt"), "second");
  EXPECT_FALSE(ConfigUnreadable(paths));
}

TEST(Config, DefaultsAreThoseOfAMissingFile) {
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  // The file says Deutsch, so an English result shows that DefaultConfig does not take its values
  // from it.
  dir.Write("config.ini", "[Language]\nLanguage=Deutsch\n");
  const TConfig d = DefaultConfig(paths), none = Read(AppPaths::ForTest(dir / "elsewhere"));
  EXPECT_EQ(d.Language, "English");
  EXPECT_EQ(d.Language, none.Language);
  EXPECT_EQ(d.FTP.Host, none.FTP.Host);
  EXPECT_EQ(d.Multigame.DiscSize, none.Multigame.DiscSize);
  EXPECT_EQ(d.Themes, none.Themes);
}

TEST(Config, MissingStateFolderIsMade) {
  TTempDir dir;
  // Neither "xdg" nor the folder below it exists, so the save has to make both levels.
  const AppPaths paths(dir.Path(), dir / "xdg/zevrotool", dir / "xdg/zevrotool");
  TConfig c = Read(paths);
  c.Language = "Suomi";
  WriteConfig(paths, c);
  EXPECT_EQ(Read(paths).Language, "Suomi");
}

TEST(Config, FtpSettingsSetUpAClient) {
  TFTPConfig ftp;
  ftp.Host = "192.168.0.9";
  ftp.Port = 2121;
  ftp.Username = "xbox";
  ftp.Password = "secret";
  ftp.PassiveMode = true;
  ftp.Timeout = 7;  // taken at connect time, not stored in the client
  TFtpClient client;
  ApplyFTPConfig(ftp, client);
  EXPECT_EQ(client.Host, "192.168.0.9");
  EXPECT_EQ(client.Port, 2121);
  EXPECT_EQ(client.Username, "xbox");
  EXPECT_EQ(client.Password, "secret");
  EXPECT_TRUE(client.Passive);
}
