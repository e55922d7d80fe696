// What the disc writers refuse, each before anything is created, and the question before an existing
// image is replaced.
#include <gtest/gtest.h>

#include <functional>

#include "DiscWriterFixture.h"
#include "multigame/uMultigame.h"
#include "support/ScriptedMessageBox.h"

namespace {

enum class TWriter { MenuXImage, MXMImage, MenuXFiles };

struct DiscWriterRefusals : TDiscWriterFixture {
  // Only the path is set here; the folder exists once FoldersOnly or the test creates it.
  std::string Target = (Dir / "target").string();

  work::TWorkOutcome Run(TWriter writer, const std::string& target, const std::string& theme = "Default") {
    // CreateMXMImage takes no theme argument and gets it from the project's skin, while the two
    // MenuX writers are also given it directly.
    Project.SetSkin(theme);
    switch (writer) {
      case TWriter::MenuXImage:
        return Project.CreateMenuXImage(Paths, target, theme, Display, Options);
      case TWriter::MXMImage:
        return Project.CreateMXMImage(Paths, target, Display, Options);
      case TWriter::MenuXFiles:
        break;
    }
    return Project.CreateMenuXFiles(Paths, target, theme, Display, Options);
  }

  // Refused with `text` in the message, and nothing made: no image, no run folder, an empty target.
  void ExpectRefused(TWriter writer, const std::string& text, const std::string& theme = "Default") {
    // The image writers get the path of a file to create, the file writer a folder.
    const std::string target = writer == TWriter::MenuXFiles ? Target : Image();
    const work::TWorkOutcome outcome = Run(writer, target, theme);
    // An assertion that fails here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(outcome.IsFailed()) << text;
    EXPECT_NE(outcome.Message.find(text), std::string::npos) << outcome.Message;
    EXPECT_FALSE(fs::exists(Image()));
    EXPECT_TRUE(RunFolders().empty());
    if (writer == TWriter::MenuXFiles && fs::exists(Target)) {
      EXPECT_TRUE(fs::is_empty(Target));
    }
  }

  // The project of folder games only, for "Create files".
  void FoldersOnly() {
    // Index 2 is Gamma, the one game that is an image. The call relies on the fixture's order and
    // must not be repeated within a test.
    Project.Remove(Project.GetGame(2));
    fs::create_directories(Target);
  }
};

}  // namespace

TEST_F(DiscWriterRefusals, MissingMediaAreNamedWithWhereTheyWereExpected) {
  // Removed under their stored names, while the message gives the spelling the writer asks for, so
  // the letter case differs.
  fs::remove(Prog + "/media/UP.PNG");
  fs::remove(Prog + "/media/Menu.wav");
  ExpectRefused(TWriter::MenuXImage, "Media files are not complete or missing\n" +
                                         Q(Prog + "/media/menu.wav") + "\n" + Q(Prog + "/media/Up.png"));
  FoldersOnly();
  ExpectRefused(TWriter::MenuXFiles,
                "Media files are not complete or missing\n" + Q(Prog + "/media/menu.wav"));

  // menu.wav and UP.PNG are still gone, but the first file named to the MXM writer is its own skin
  // file.
  fs::remove(Prog + "/media/MXMenu/Skin/mxm_skin.xml");
  ExpectRefused(TWriter::MXMImage,
                "Media files are not complete or missing\n" + Q(Prog + "/media/mxmenu/skin/MXM_Skin.xml"));
}

TEST_F(DiscWriterRefusals, ThemeFilesAreMediaToo) {
  fs::remove(Prog + "/Themes/blue/ICON1.png");
  ExpectRefused(TWriter::MenuXImage, "missing\n" + Q(Prog + "/Themes/blue/icon1.png"), "Blue");
  ExpectRefused(TWriter::MenuXImage, "missing\n" + Q(Prog + "/Themes/Green/wait.png"), "Green");
  ExpectRefused(TWriter::MXMImage, "missing\n" + Q(Prog + "/Themes/Green/SCREEN.PNG"), "Green");
  // The theme name goes into the path as given, so a name that climbs out of Themes ends as a
  // missing file too.
  ExpectRefused(TWriter::MXMImage, "missing\n" + Q(Prog + "/Themes/../x/SCREEN.PNG"), "../x");
}

TEST_F(DiscWriterRefusals, AMissingTollan) {
  // Removes the link, not the program behind it. It must go before the Put below, which could
  // otherwise write through the link into the real program.
  fs::remove(Prog + "/tollan");
  ExpectRefused(TWriter::MenuXImage, Q(Prog + "/tollan") + " Cannot be found.");
  // A plain file without the right to execute, so it is found but cannot be started.
  Put(Prog + "/tollan", "not a program");
  ExpectRefused(TWriter::MenuXImage, Q(Prog + "/tollan") + " cannot be started. Permission denied");
  // The MXM menu needs no index writer.
  EXPECT_TRUE(Finished(Run(TWriter::MXMImage, Image())));
}

TEST_F(DiscWriterRefusals, TargetsThatWouldHurtAGame) {
  for (TWriter w : {TWriter::MenuXImage, TWriter::MXMImage}) {
    // The second spelling names the same file, so comparing the path texts would not be enough.
    for (const std::string& target : {GammaIso, Games + "/./gamma.iso"}) {
      const work::TWorkOutcome o = Run(w, target);
      ASSERT_TRUE(Failed(o));
      EXPECT_EQ(o.Message, Q(target) + " is one of the games of the image");
    }
    // An image written into a game folder would lie among the very files it is made from.
    const work::TWorkOutcome inside = Run(w, Alpha + "/data/out.iso");
    ASSERT_TRUE(Failed(inside));
    EXPECT_EQ(inside.Message, Q(Alpha + "/data/out.iso") + " lies inside the game folder " + Q(Alpha));
    EXPECT_FALSE(fs::exists(Alpha + "/data/out.iso"));
  }
  EXPECT_EQ(ReadWholeFile(Alpha + "/default.xbe"), MakeXbe(u"Alpha"));

  // The folder must exist, so that the refusal comes from the image game and not from a missing
  // target.
  fs::create_directories(Target);
  ExpectRefused(TWriter::MenuXFiles, Q(GammaIso) + " is a disc image; only a MenuX image can hold its files");
  FoldersOnly();
  // The game folder itself, the same with a closing slash, and a folder below it.
  for (const std::string& target : {Alpha, Alpha + "/", Alpha + "/data"}) {
    const work::TWorkOutcome o = Run(TWriter::MenuXFiles, target);
    ASSERT_TRUE(o.IsFailed()) << target;
    EXPECT_NE(o.Message.find("lies inside the game folder " + Q(Alpha)), std::string::npos) << o.Message;
  }
  EXPECT_EQ(ReadWholeFile(Alpha + "/default.xbe"), MakeXbe(u"Alpha"));
  EXPECT_FALSE(fs::exists(Alpha + "/MenuX"));
  // With the games now acceptable, the missing folder is the only thing left to refuse.
  fs::remove_all(Target);
  ExpectRefused(TWriter::MenuXFiles, Q(Target) + " does not exists!");
}

TEST_F(DiscWriterRefusals, TargetVolume) {
  // The size is set by hand, as the fixture's files are tiny: 5000 MB is above the 4096 MB that a
  // FAT volume can hold in one file.
  Project.SetUsedSizeMB(5000);
  Volumes.Type = "vfat";
  ExpectRefused(TWriter::MenuXImage, "Non-NTFS partition and 4GB filesize!");
  ExpectRefused(TWriter::MXMImage, "Non-NTFS partition and 4GB filesize!");
  Volumes.Type = "ext4";
  // One byte short of 5000 * 1048576 = 5242880000.
  Volumes.Free = uint64_t{5000} * 1048576 - 1;
  ExpectRefused(TWriter::MenuXImage, "There is not enough free space on disk");
  ExpectRefused(TWriter::MXMImage, "There is not enough free space on disk");
  Volumes.Free += 1;  // exactly enough is enough
  EXPECT_TRUE(Finished(Run(TWriter::MXMImage, Image())));
}

// A game's folder on the disc takes the last part of its path, so "other/alpha" becomes "alpha"
// and clashes with Alpha, letter case being ignored. Some names trouble one menu only: "menux" and
// a leading blank stop the MenuX writer, "Skin" the MXM writer.
TEST_F(DiscWriterRefusals, GameFolderNamesThatTheMenuCannotCarry) {
  // A fourth game in the folder given; what each writer says of it ("" : it is built).
  const struct {
    const char* Folder;
    std::string MenuX, MXM;
  } cases[] = {
      {"other/alpha", Q(Alpha) + " and " + Q(Games + "/other/alpha") + " would both be the folder \"alpha\"",
       Q(Alpha) + " and " + Q(Games + "/other/alpha") + " would both be the folder \"alpha\""},
      {"menux",
       Q(Games + "/menux") + " would be the folder \"menux\" on the disc, a name the menu uses itself", ""},
      {"Skin", "", "would be the folder \"Skin\" on the disc, a name the menu uses itself"},
      {" Lead", "which cannot start with a blank in a MenuX menu", ""},
      {"tab\there", "which cannot hold a backslash or a control character",
       "which cannot hold a backslash or a control character"},
      {"日本", "has a name that cannot be stored in a disc image",
       "has a name that cannot be stored in a disc image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Folder);
    const std::string folder = Games + "/" + c.Folder;
    Put(folder + "/default.xbe", MakeXbe(u"X"));
    Project.AddGame("Fourth", "", folder, "");
    for (TWriter w : {TWriter::MenuXImage, TWriter::MXMImage}) {
      const std::string& text = w == TWriter::MenuXImage ? c.MenuX : c.MXM;
      if (!text.empty()) {
        ExpectRefused(w, text);
      } else {
        EXPECT_TRUE(Finished(Run(w, Image())));
        // A leftover image would bring up the overwrite question in the next run and break the
        // check that a refusal leaves none.
        fs::remove(Image());
      }
    }
    // The fourth game is at index 3; without it the next case starts from the fixture's three
    // again.
    Project.Remove(Project.GetGame(3));
  }
}

TEST_F(DiscWriterRefusals, AMissingPicture) {
  // Gamma had no picture; now it names a file that was never made, while its game stays valid.
  Project.EditGame("Gamma", "", GammaIso, (Dir / "gone.png").string(), Project.GetGame(2));
  ExpectRefused(TWriter::MenuXImage, Q((Dir / "gone.png").string()) + " does not exists!");
  ExpectRefused(TWriter::MXMImage, Q((Dir / "gone.png").string()) + " does not exists!");
}

TEST_F(DiscWriterRefusals, AnExistingImageIsReplacedOnlyAfterTheQuestion) {
  for (TWriter w : {TWriter::MenuXImage, TWriter::MXMImage}) {
    // Put back for each writer, as the round before ended with a real image in its place.
    Put(Image(), "an earlier image");
    // Answers in order: No for the first run, Yes for the second.
    TScriptedMessageBox boxes({idNo, idYes});
    EXPECT_TRUE(Aborted(Run(w, Image())));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Last().text, Q(Image()) + " allready exists overwrite ?");
    EXPECT_EQ(boxes.Last().kind, TMsgKind::Confirmation);
    // After No the old file is untouched and the work ends as aborted, not as failed.
    EXPECT_EQ(ReadWholeFile(Image()), "an earlier image");
    EXPECT_TRUE(RunFolders().empty());
    EXPECT_EQ(LastStatus(Display), Image() + ": Aborted");

    EXPECT_TRUE(Finished(Run(w, Image())));
    EXPECT_TRUE(CheckImage(Image()).Problems.empty());
  }
}

TEST_F(DiscWriterRefusals, ACopyThatFailsEndsTheRun) {
  FoldersOnly();
  fs::create_directories(Target + "/backdir.xbe");  // a folder where the menu's file goes
  const work::TWorkOutcome o = Run(TWriter::MenuXFiles, Target);
  ASSERT_TRUE(Failed(o));
  // rfind with position 0 tests for a prefix, which leaves the reason at the end of the message
  // open.
  EXPECT_EQ(o.Message.rfind("cannot copy file " + Q(Prog + "/media/BackDir.xbe") + ". Cannot create file " +
                                Q(Target + "/backdir.xbe"),
                            0),
            0u)
      << o.Message;
  // The run stops at the failed copy, so the menu index never reaches the target.
  EXPECT_FALSE(fs::exists(Target + "/MenuX/menu.xdi"));
  EXPECT_TRUE(RunFolders().empty());
}
