/*
 * Imports theme folders into a temporary program folder and checks the copied pictures, the saved
 * settings and what remains after a failure. Add turns a source folder into a row, Rename or a
 * direct change of the row sets the theme's name, and Import checks the rows, copies their
 * pictures and records the names both in Config and in config.ini. Later tests make a step fail on
 * purpose and compare disk, settings and row list with their state before it.
 */
#include "multigame/ThemeImport.h"

#include "core/uConfig.h"
#include "multigame/ThemeName.h"
#include "platform/AppPaths.h"
#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>

#include <filesystem>

using namespace themes;
namespace fs = std::filesystem;

namespace {

// A temporary program folder with its settings, and theme folders to import from.
class ThemeImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadConfig(FPaths, Config);
    // Set in memory only, so config.ini does not exist until an import writes it; later checks
    // rely on that.
    Config.Themes = {"Default", "blue"};
  }

  // A theme folder below the sources with its three pictures under the given names.
  std::string Source(const std::string& name, const char* screen = "screen.png",
                     const char* wait = "wait.png", const char* icon = "icon1.png") {
    // Each picture's text names its source folder, so a copy can be traced back even after the
    // theme was renamed. A null wait or icon leaves that picture out, while the screen is written
    // in every case.
    const std::string folder = FSources / name;
    FSources.Write(name + "/" + screen, "screen of " + name);
    if (wait) FSources.Write(name + "/" + wait, "wait of " + name);
    if (icon) FSources.Write(name + "/" + icon, "icon of " + name);
    return folder;
  }
  std::string Installed(const std::string& theme, const char* file) const {
    return ReadWholeFile(FPaths.ThemesDir() + "/" + theme + "/" + file);
  }
  std::vector<std::string> SavedThemes() const {
    // Reads into a fresh TConfig, so the answer comes from disk and not from the fixture's Config.
    TConfig saved;
    ReadConfig(FPaths, saved);
    return saved.Themes;
  }

  // The temporary folders stand before FPaths because its initialiser needs FProgram's path.
  TTempDir FProgram{"program"};
  TTempDir FSources{"sources"};
  AppPaths FPaths = AppPaths::ForTest(FProgram.Path());
  TConfig Config;
};

}  // namespace

TEST_F(ThemeImportTest, AddFindsThePicturesInAnyCaseAndMarksInstalledNames) {
  TThemeImport import(FPaths, Config);
  const std::string red = Source("Red", "SCREEN.PNG", "Wait.Png", "ICON1.png");
  // The trailing slash is kept in SourceFolder, but the picture paths must not get a second one.
  const TThemeStep added = import.Add(red + "/");
  ASSERT_TRUE(added.Ok) << added.Message;
  EXPECT_EQ(added.Row, 0);
  EXPECT_EQ(import.Rows[0].Name, "Red");
  EXPECT_EQ(import.Rows[0].SourceFolder, red + "/");
  EXPECT_FALSE(import.Rows[0].Installed);
  EXPECT_EQ(import.MainScreenFile(0), red + "/SCREEN.PNG");
  EXPECT_EQ(import.LoadingScreenFile(0), red + "/Wait.Png");

  EXPECT_TRUE(import.Add(Source("Blue")).Ok);
  // "Blue" matches the installed "blue" without regard to case. Add accepts such a row and marks
  // it; the refusal comes in Import.
  EXPECT_TRUE(import.Rows[1].Installed);

  // Each round leaves out one picture. The casts give both tuples the same type, which the braced
  // list needs; a bare nullptr would have a type of its own.
  for (auto [wait, icon, missing] : {std::tuple{(const char*)nullptr, "icon1.png", "wait.png"},
                                     std::tuple{"wait.png", (const char*)nullptr, "icon1.png"}}) {
    const std::string folder = Source(std::string("Lacks-") + missing, "screen.png", wait, icon);
    const TThemeStep step = import.Add(folder);
    EXPECT_FALSE(step.Ok);
    EXPECT_EQ(step.Message, "\"" + folder + "/" + missing + "\" does not exists!");
  }
  // The two refused folders added no rows.
  EXPECT_EQ(import.Rows.size(), 2u);
  EXPECT_EQ(import.RemoveQuestion(1), "\"Blue\" \nRemove?");
  import.Remove(1);
  EXPECT_EQ(import.Rows.size(), 1u);
}

TEST_F(ThemeImportTest, RenameRefusesBlankAndUnusableNames) {
  TThemeImport import(FPaths, Config);
  ASSERT_TRUE(import.Add(Source("Red")).Ok);
  EXPECT_EQ(import.Rename(0, "   ").Message, "Enter a new name for this theme");
  EXPECT_EQ(import.Rename(0, "../x").Message, "Invalid characters in filename: \"../x\"");
  EXPECT_EQ(import.Rename(0, "a/b").Message, "Invalid characters in filename: \"a/b\"");
  // A refused rename keeps the old name.
  EXPECT_EQ(import.Rows[0].Name, "Red");
  const std::string forty(40, 'n');
  // A name that is too long is not refused but cut: 41 characters go in and 40 are kept.
  EXPECT_TRUE(import.Rename(0, forty + "X").Ok);
  EXPECT_EQ(import.Rows[0].Name, forty);
  // The limit counts characters, not bytes. With the second accented letter the input has 41
  // characters in 43 bytes, and the cut must leave 40 characters in 41 bytes; a limit of 40 bytes
  // would lose the last 'e'.
  const std::string wide = "\xC3\xA9" + std::string(39, 'e');  // 40 characters, 41 bytes
  EXPECT_TRUE(import.Rename(0, wide + "\xC3\xA9").Ok);
  EXPECT_EQ(import.Rows[0].Name, wide);
  EXPECT_TRUE(import.Rename(0, "Crimson").Ok);
  EXPECT_EQ(import.Rows[0].Name, "Crimson");
}

// Whatever the case of the source names, the installed files get the fixed names Screen.png,
// Wait.png and icon1.png. New themes follow the existing ones in row order.
TEST_F(ThemeImportTest, ImportCopiesThePicturesAndWritesTheSettings) {
  TThemeImport import(FPaths, Config);
  ASSERT_TRUE(import.Add(Source("Red", "SCREEN.PNG", "WAIT.png", "Icon1.PNG")).Ok);
  ASSERT_TRUE(import.Add(Source("Sea")).Ok);
  ASSERT_TRUE(import.Rename(1, "Deep Sea").Ok);
  const TThemeStep step = import.Import();
  ASSERT_TRUE(step.Ok) << step.Message;
  EXPECT_EQ(step.Message, "\"2\" Themes imported");
  EXPECT_EQ(Installed("Red", "Screen.png"), "screen of Red");
  EXPECT_EQ(Installed("Red", "Wait.png"), "wait of Red");
  EXPECT_EQ(Installed("Red", "icon1.png"), "icon of Red");
  // The row's name decides the target folder and SourceFolder decides the content, so "Deep Sea"
  // holds the pictures of Sea.
  EXPECT_EQ(Installed("Deep Sea", "Screen.png"), "screen of Sea");
  const std::vector<std::string> themes{"Default", "blue", "Red", "Deep Sea"};
  EXPECT_EQ(Config.Themes, themes);
  EXPECT_EQ(SavedThemes(), themes);
  const TIniFile ini(FPaths.ConfigIni());
  EXPECT_EQ(ini.ReadInteger("Themes", "Count", 0), 4);
  // The keys are numbered from 1, so the last of four themes is Theme4.
  EXPECT_EQ(ini.ReadString("Themes", "Theme4", ""), "Deep Sea");
}

// A good row "Red" stands before each bad one. That Red is not copied either shows that all rows
// are checked before the first copy.
TEST_F(ThemeImportTest, RefusedRowsLeaveDiskAndSettingsAsTheyWere) {
  fs::create_directories(FPaths.ThemesDir() + "/green");  // left from elsewhere, not in the settings
  struct Case {
    std::vector<std::pair<std::string, std::string>> rows;  // source folder, name
    std::string message;
    int row;
  } cases[] = {
      {{}, "\"0\" Themes imported", -1},
      {{{"Red", "Red"}, {"Blue", "Blue"}}, "Theme \"blue\" is allready selected!", 1},
      {{{"Red", "Red"}, {"Sea", "default"}}, "Theme \"Default\" is allready selected!", 1},
      {{{"Red", "Red"}, {"Sea", "RED"}}, "\"RED\" can not be created!", 1},
      {{{"Red", "Red"}, {"Sea", "Green"}}, "\"Green\" can not be created!", 1},
      {{{"Red", "Red"}, {"a:b", "a:b"}}, "Invalid characters in filename: \"a:b\"", 1},
      {{{"Red", "Red"}, {" Lead", " Lead"}}, "Invalid characters in filename: \" Lead\"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TThemeImport import(FPaths, Config);
    for (const auto& [folder, name] : c.rows) {
      // The name is written straight into the row, past the checks in Rename, so Import has to
      // find the bad ones by itself.
      ASSERT_TRUE(import.Add(Source(folder)).Ok);
      import.Rows.back().Name = name;
    }
    const TThemeStep step = import.Import();
    EXPECT_FALSE(step.Ok);
    EXPECT_EQ(step.Message, c.message);
    EXPECT_EQ(step.Row, c.row);
    EXPECT_EQ(import.Rows.size(), c.rows.size());
    EXPECT_FALSE(fs::exists(FPaths.ThemesDir() + "/Red"));
    EXPECT_FALSE(fs::exists(FPaths.ConfigIni()));
    EXPECT_EQ(Config.Themes, (std::vector<std::string>{"Default", "blue"}));
  }
  // A picture deleted after Add is found missing before anything is copied.
  TThemeImport import(FPaths, Config);
  ASSERT_TRUE(import.Add(Source("Red")).Ok);
  ASSERT_TRUE(import.Add(Source("Sea")).Ok);
  fs::remove(FSources / "Sea/wait.png");
  EXPECT_EQ(import.Import().Message, "\"" + FSources / "Sea" + "/wait.png\" does not exists!");
  EXPECT_FALSE(fs::exists(FPaths.ThemesDir() + "/Red"));
}

TEST_F(ThemeImportTest, ACopyThatFailsKeepsTheRowsBeforeItAndNothingOfItself) {
  // A file size limit binds root too: the second row's large picture cannot be written.
  TThemeImport import(FPaths, Config);
  ASSERT_TRUE(import.Add(Source("Red")).Ok);
  const std::string big = Source("Big");
  // Written while the old limit still holds; at 256 KiB it is four times the 64 KiB allowed during
  // the import.
  WriteWholeFile(big + "/icon1.png", std::string(256 * 1024, 'x'));
  ASSERT_TRUE(import.Add(Source("Sea")).Ok);

  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is ignored, the
  // write fails with an error that the import can report.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Starts as a copy so that the hard limit stays as it was; a process without privileges can then
  // raise the soft limit again.
  rlimit low = old;
  low.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  import.Rows.insert(import.Rows.begin() + 1, TImportRow{"Big", false, big});
  const TThemeStep step = import.Import();
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Limit and handler are put back before the checks, because the limit covers every file the
  // process writes.
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(step.Ok);
  EXPECT_EQ(step.Message, "cannot copy file \"" + big + "\"");
  EXPECT_FALSE(fs::exists(FPaths.ThemesDir() + "/Big"));
  EXPECT_FALSE(fs::exists(FPaths.ThemesDir() + "/Sea"));
  EXPECT_EQ(Installed("Red", "Screen.png"), "screen of Red");
  EXPECT_EQ(SavedThemes(), (std::vector<std::string>{"Default", "blue", "Red"}));
  // The installed row is gone from the list; the failed one is first and can be tried again.
  ASSERT_EQ(import.Rows.size(), 2u);
  EXPECT_EQ(import.Rows[0].Name, "Big");
  // Big was at index 1 when the import began. Red has since left the list, so the reported row is
  // 0, which fits the list as it is now.
  EXPECT_EQ(step.Row, 0);
  WriteWholeFile(big + "/icon1.png", "small now");
  const TThemeStep again = import.Import();
  ASSERT_TRUE(again.Ok) << again.Message;
  // The count covers this call alone: Big and Sea, without Red from the first try.
  EXPECT_EQ(again.Message, "\"2\" Themes imported");
  EXPECT_EQ(SavedThemes(), (std::vector<std::string>{"Default", "blue", "Red", "Big", "Sea"}));
}

// Theme folders, Config.Themes and the row list have to agree, so when the settings cannot be
// saved, all of them must return to their earlier state.
TEST_F(ThemeImportTest, SettingsThatCannotBeWrittenTakeTheImportBack) {
  // The state folder's place is taken by a file: neither Themes nor config.ini can be made.
  FProgram.Write("state", "not a folder");
  const AppPaths blocked(FProgram.Path(), FProgram / "state", FProgram / "user");
  TThemeImport import(blocked, Config);
  ASSERT_TRUE(import.Add(Source("Red")).Ok);
  EXPECT_EQ(import.Import().Message, "\"" + blocked.ThemesDir() + "\" can not be created!");

  // config.ini is a folder: the themes copied are removed again and the list is as before.
  fs::create_directories(FPaths.ConfigIni());
  TThemeImport second(FPaths, Config);
  ASSERT_TRUE(second.Add(Source("Sea")).Ok);
  const TThemeStep step = second.Import();
  EXPECT_FALSE(step.Ok);
  // The exact text is left open; it is enough that the user is told something.
  EXPECT_NE(step.Message, "");
  EXPECT_FALSE(fs::exists(FPaths.ThemesDir() + "/Sea"));
  EXPECT_EQ(Config.Themes, (std::vector<std::string>{"Default", "blue"}));
  // The row stays, so the import can be tried again without adding the folder anew.
  EXPECT_EQ(second.Rows.size(), 1u);
}
