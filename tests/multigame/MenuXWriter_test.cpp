// The MenuX writer end to end: stand-in media, the real tollan, images checked with the reader.
#include <gtest/gtest.h>

#include "DiscWriterFixture.h"
#include "multigame/uMultigame.h"
#include "support/ScriptedMessageBox.h"
#include "support/XdiReader.h"

namespace {

using menuindex::MenuEntry;

struct MenuXWriter : TDiscWriterFixture {};

// Title, folder, picture and description of each game, in cp1252 as the index holds them. The
// second picture would clash with the first one's cover.png, so it goes by the game's number
// instead, and the third game shows the default picture.
const std::vector<MenuEntry> kExpectedIndex = {
    {"Caf\xE9 \xDCn\xEF"
     "code ??",
     "Alpha", "cover.png", "First game"},
    {"Beta & <Co>",
     "\xDC"
     "ber Beta",
     "game2.png", "Beta & <Co>"},
    {"Gamma", "Gamma Three", "icon1.png", "Third  TITLE=Evil"},
};

}  // namespace

TEST_F(MenuXWriter, ImageHoldsTheMenuAndEveryGameTheIndexNames) {
  const work::TWorkOutcome outcome = Project.CreateMenuXImage(Paths, Image(), "Default", Display, Options);
  ASSERT_TRUE(Finished(outcome));

  const TCheckedImage img = CheckImage(Image());
  for (const auto& p : img.Problems) ADD_FAILURE() << p;
  // Sorted without regard to case; plain byte order would put "Gamma Three" before "backdir.xbe".
  EXPECT_EQ(img.Order.at(""), (std::vector<std::string>{"Alpha", "backdir.xbe", "default.xbe", "Gamma Three",
                                                        "MenuX", "ReDir.xbe",
                                                        "\xDC"
                                                        "ber Beta"}));
  EXPECT_EQ(img.Order.at("MenuX"), (std::vector<std::string>{"media", "menu.xdi", "sshot"}));
  EXPECT_EQ(img.Order.at("MenuX/media"),
            (std::vector<std::string>{"ambient.wma", "Dn.png", "fontb.xpr", "fontn.xpr", "launch.wav",
                                      "menu.wav", "screen.png", "Up.png", "wait.png"}));
  // Every media file came from the media file of its own name.
  for (const char* f : {"ambient.wma", "Dn.png", "fontb.xpr", "fontn.xpr", "launch.wav", "menu.wav",
                        "screen.png", "Up.png", "wait.png"})
    EXPECT_EQ(img.Data(*img.Find(std::string("MenuX/media/") + f)), std::string("menux:") + f);
  for (const char* f : {"default.xbe", "ReDir.xbe", "backdir.xbe"})
    EXPECT_EQ(img.Data(*img.Find(f)), std::string("menux:") + f);

  // The index, read back record by record, names one folder and one picture per game...
  const std::vector<MenuEntry> index = ReadBackIndex(img.Data(*img.Find("MenuX/menu.xdi")));
  EXPECT_EQ(index, kExpectedIndex);
  // ...and the reader finds each of them on the disc.
  TxISO iso;
  iso.Open(Image());
  ASSERT_TRUE(iso.Valid);
  const auto paths = ReaderPaths(iso);
  for (const MenuEntry& e : index) {
    EXPECT_NE(FindOnDisc(paths, e.dir + "/default.xbe"), nullptr) << e.dir;
    // Looked up under the name the index holds, since the menu has nothing else to go by; a
    // picture renamed in just one of the two places fails here.
    EXPECT_NE(FindOnDisc(paths, "MenuX/sshot/" + e.gfx), nullptr) << e.gfx;
  }
  // Two pictures named alike stay two pictures; the default picture comes once.
  EXPECT_EQ(img.Order.at("MenuX/sshot"), (std::vector<std::string>{"cover.png", "game2.png", "icon1.png"}));
  EXPECT_EQ(img.Data(*img.Find("MenuX/sshot/cover.png")), ReadWholeFile(PicA));
  EXPECT_EQ(img.Data(*img.Find("MenuX/sshot/game2.png")), ReadWholeFile(PicB));
  EXPECT_EQ(img.Data(*img.Find("MenuX/sshot/icon1.png")), "menux:icon1.png");
  // The games themselves: the folder game's files and the image game's records.
  EXPECT_EQ(img.Data(*img.Find("Alpha/data/level1.bin")), Pattern("level1", 70000));
  EXPECT_EQ(img.Data(*img.Find("Gamma Three/maps/deep/map.bin")), Pattern("map", 9000));

  EXPECT_TRUE(RunFolders().empty());
  EXPECT_EQ(Display.Captions.back(), "Multigame ISO");
  EXPECT_EQ(Display.Label("lCreatingISOShow"), "multi.iso");
  EXPECT_EQ(Display.Label("lCreatingISO"), "Current ISO progress:");
  EXPECT_EQ(Display.Label("lCreatingFile"), "Current File progress:");
  // Looks at every value a bar was given and not just the last, so a brief overshoot past 100 or a
  // dip below 0 is caught.
  for (const auto& [bar, values] : Display.BarHistory)
    for (int v : values) EXPECT_TRUE(v >= 0 && v <= 100) << bar << " " << v;
  EXPECT_EQ(Display.Bars["pbOverallbar"], 100);
  EXPECT_EQ(LastStatus(Display), Image() + ": Finished");
  // The project is as it was.
  EXPECT_EQ(Project.GetGame(0).Picture, PicA);
  // The index holds this text with two spaces; the CR and LF still here show that they were
  // replaced in a copy and not in the project.
  EXPECT_EQ(Project.GetGame(2).Description, "Third\r\nTITLE=Evil");
}

TEST_F(MenuXWriter, ThemePicturesComeFromTheThemeFoundInAnyCase) {
  ASSERT_TRUE(Finished(Project.CreateMenuXImage(Paths, Image(), "Blue", Display, Options)));
  const TCheckedImage img = CheckImage(Image());
  // The theme's files are spelt differently from the names on the disc: Wait.png fills wait.png
  // and ICON1.png fills icon1.png.
  EXPECT_EQ(img.Data(*img.Find("MenuX/media/wait.png")), "blue:Wait.png");
  EXPECT_EQ(img.Data(*img.Find("MenuX/media/screen.png")), "blue:SCREEN.png");
  EXPECT_EQ(img.Data(*img.Find("MenuX/sshot/icon1.png")), "blue:ICON1.png");
  // "DEFAULT" is the media's own.
  ASSERT_TRUE(Finished(Project.CreateMenuXImage(Paths, Image("d.iso"), "DEFAULT", Display, Options)));
  const TCheckedImage d = CheckImage(Image("d.iso"));
  EXPECT_EQ(d.Data(*d.Find("MenuX/media/wait.png")), "menux:wait.png");
}

TEST_F(MenuXWriter, CreateFilesWritesTheMenuIntoAFolder) {
  // A project of its own, because loose files can be made only for games that are folders; the
  // fixture's project includes a disc image and is refused at the end of the test.
  uMultigame::TGameHolder folders;
  folders.SetDiscSizeMB(8000);
  folders.AddGame("Alpha", "", Alpha, PicA);
  folders.AddGame("Beta", "b", Beta, "");
  const std::string target = (Dir / "target").string();
  // Stands for an earlier menu's picture: it has to vanish, or the tree comparison finds one file
  // too many.
  Put(target + "/MenuX/sshot/old.png", "old");
  // The second round adds a trailing slash and also runs over the first round's output, so writing
  // into a folder that already holds a complete menu is covered as well.
  for (const std::string& t : {target, target + "/"}) {
    const work::TWorkOutcome outcome = folders.CreateMenuXFiles(Paths, t, "Default", Display, Options);
    ASSERT_TRUE(Finished(outcome));
    std::map<std::string, std::string> tree = TreeOf(target);
    const std::vector<MenuEntry> index = ReadBackIndex(tree["MenuX/menu.xdi"]);
    EXPECT_EQ(index, (std::vector<MenuEntry>{{"Alpha", "Alpha", "cover.png", "Alpha"},
                                             {"Beta",
                                              "\xDC"
                                              "ber Beta",
                                              "icon1.png", "b"}}));
    // Its records are compared just above, so its bytes are left out of the comparison of the
    // whole tree.
    tree.erase("MenuX/menu.xdi");
    // Folders are keys that end in a slash and have no content, so a missing or extra folder shows
    // up too.
    std::map<std::string, std::string> want = {{"MenuX/", ""},
                                               {"MenuX/media/", ""},
                                               {"MenuX/sshot/", ""},
                                               {"MenuX/sshot/cover.png", ReadWholeFile(PicA)},
                                               {"MenuX/sshot/icon1.png", "menux:icon1.png"}};
    for (const char* f : {"default.xbe", "ReDir.xbe", "backdir.xbe"}) want[f] = std::string("menux:") + f;
    for (const char* f : {"ambient.wma", "Dn.png", "fontb.xpr", "fontn.xpr", "launch.wav", "menu.wav",
                          "screen.png", "Up.png", "wait.png"})
      want[std::string("MenuX/media/") + f] = std::string("menux:") + f;
    EXPECT_EQ(tree, want);  // the old picture is gone, no exchange file is left
    EXPECT_TRUE(RunFolders().empty());
  }
  EXPECT_TRUE(folders.CanCreateMenuXFiles());
  EXPECT_FALSE(Project.CanCreateMenuXFiles());
  // A folder whose name looks like a file name is a folder all the same.
  uMultigame::TGameHolder dotted;
  dotted.SetDiscSizeMB(100);
  Put(Games + "/Game.v2/default.xbe", MakeXbe(u"V2"));
  dotted.AddGame("V2", "", Games + "/Game.v2", "");
  EXPECT_TRUE(dotted.CanCreateMenuXFiles());
}

TEST_F(MenuXWriter, TheGameListHoldsOneLineOfEachKindPerGame) {
  // A stand-in that keeps tollan's input before running the real one.
  const std::string kept = (Dir / "kept.dll").string();
  // Removed first so that Put creates a new file and does not write into whatever the name refers
  // to. In the script exec replaces the shell, so the exit code the builder sees is tollan's own.
  fs::remove(Prog + "/tollan");
  Put(Prog + "/tollan", "#!/bin/sh\ncp creator.dll '" + kept + "'\nexec '" TOLLAN_PROGRAM "' \"$@\"\n");
  ::chmod((Prog + "/tollan").c_str(), 0755);
  ASSERT_TRUE(Finished(Project.CreateMenuXImage(Paths, Image(), "Default", Display, Options)));
  // A blank line stands before each game but the first. "TITLE=Evil" has to stay inside the INFO
  // line, as on a line of its own it would look like the start of another game.
  EXPECT_EQ(ReadWholeFile(kept),
            "TITLE=Caf\xE9 \xDCn\xEF"
            "code ??\r\nINFO=First game\r\nGFX=cover.png\r\nDIR=Alpha\r\n"
            "\r\nTITLE=Beta & <Co>\r\nINFO=Beta & <Co>\r\nGFX=game2.png\r\nDIR=\xDC"
            "ber Beta\r\n"
            "\r\nTITLE=Gamma\r\nINFO=Third  TITLE=Evil\r\nGFX=icon1.png\r\nDIR=Gamma Three\r\n");
}

// Each stand-in for tollan that misbehaves ends the run with its own message, and leaves nothing.
TEST_F(MenuXWriter, AFailingIndexWriterEndsTheRun) {
  // In turn: an exit code with the program's output passed on; a ten-byte index, reported as 0 kb;
  // a real index cut to 300 bytes; a list of a single title, which gives 1 entry for 3 games; a
  // program that outlives its time limit; and a shell that kills itself, reported by signal
  // instead of exit code. Message is looked for as a part of the outcome's text.
  struct TCase {
    const char* Script;
    const char* Message;
    bool Hangs = false;  // given a short time-out; the others the default, whatever the machine's load
  } cases[] = {
      {"echo 'ERROR Opening creator.dlx file'; exit 1",
       "failed (exit code 1):\nERROR Opening creator.dlx file"},
      {"printf 0123456789 > creator.dlx", "Config file is 0 kb, please retry."},
      {"'" TOLLAN_PROGRAM "' \"$@\" >/dev/null; head -c 300 creator.dlx > x; mv x creator.dlx",
       "is not a complete menu index"},
      {"printf 'TITLE=only\\r\\n' > creator.dll; exec '" TOLLAN_PROGRAM "' \"$@\"",
       "holds 1 entries for 3 games"},
      {"exec sleep 30", "did not finish within 300 ms", true},
      {"kill -9 $$", "failed (signal 9)"},
  };
  // Options lives on from case to case, so the saved limit is put back for each one that does not
  // hang.
  const auto standard = Options.TollanTimeout;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Script);
    Options.TollanTimeout = c.Hangs ? std::chrono::milliseconds(300) : standard;
    fs::remove(Prog + "/tollan");
    Put(Prog + "/tollan", std::string("#!/bin/sh\n") + c.Script + "\n");
    ::chmod((Prog + "/tollan").c_str(), 0755);
    const work::TWorkOutcome outcome = Project.CreateMenuXImage(Paths, Image(), "Default", Display, Options);
    ASSERT_TRUE(Failed(outcome));
    EXPECT_NE(outcome.Message.find(c.Message), std::string::npos) << outcome.Message;
    EXPECT_FALSE(fs::exists(Image()));
    EXPECT_TRUE(RunFolders().empty());
    EXPECT_EQ(LastStatus(Display), Image() + ": Error!");
  }
}
