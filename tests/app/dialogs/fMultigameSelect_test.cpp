// The game dialog of the multigame tabs: a folder or an image proposes its title, a pick that cannot
// be used is refused and leaves the field as it was, pictures that cannot be read or made menu
// pictures are refused naming the file, Ok's checks in their order, and edit mode.
#include "support/DialogScript.h"
#include "support/GameImages.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/ShippedLanguages.h"
#include "support/TempDir.h"

#include "app/dialogs/fMultigameSelect.h"
#include "app/widgets/PathEdit.h"
#include "core/uConfig.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

struct TControls {
  TPathEdit *Folder, *Image, *Picture;
  QLineEdit *Name, *Description;
  QPushButton *ClearImage, *Ok, *Cancel;
  QWidget *FolderPanel, *ImagePanel;
  // Both panels are in the same dialog; which one is shown depends on whether it is run for a
  // folder or for an image.
  explicit TControls(QDialog& d)
      : Folder(d.findChild<TPathEdit*>(QStringLiteral("deSelectGameFolder"))),
        Image(d.findChild<TPathEdit*>(QStringLiteral("feSelectGameISO"))),
        Picture(d.findChild<TPathEdit*>(QStringLiteral("feGameMenuImage"))),
        Name(d.findChild<QLineEdit*>(QStringLiteral("eGameMenuName"))),
        Description(d.findChild<QLineEdit*>(QStringLiteral("eGamediscription"))),
        ClearImage(d.findChild<QPushButton*>(QStringLiteral("btnClearImage"))),
        Ok(d.findChild<QPushButton*>(QStringLiteral("btnOk"))),
        Cancel(d.findChild<QPushButton*>(QStringLiteral("btnCancel"))),
        FolderPanel(d.findChild<QWidget*>(QStringLiteral("pFolderSelect"))),
        ImagePanel(d.findChild<QWidget*>(QStringLiteral("pISOSelect"))) {}
};

// The values passed to the dialog by the fixture's two run methods and read back after Ok. Folder
// also carries the image path when the dialog is run for an image.
struct TValues {
  std::string Folder, Name, Description, Picture;
};

// A game folder, its image, a folder without a game, and the dialog.
struct TFixture {
  TTempDir Dir{"game-dialog"};
  std::string Game = MakeGameFolder(Dir / "Halo", u"Halo: Combat Evolved");
  // Built from Game, which must be declared before it; both therefore carry the same title.
  std::string Image = BuildImageOf(Game, Dir / "halo.iso");
  std::string Bare = Dir / "bare";
  TValues V;
  TfMultigameSelect Dialog;
  // Must follow Dialog, since its constructor searches the finished dialog for the controls.
  TControls C{Dialog};
  TFixture() { fs::create_directories(Bare); }

  TDialogRun Folder(const std::function<void()>& script, bool editMode = false) {
    return RunDialogScript(Dialog, script, [&] {
      return Dialog.ExecuteFolder(editMode, V.Folder, V.Name, V.Description, V.Picture);
    });
  }
  // The underscore keeps the name apart from the Image member. Edit mode is fixed to false because
  // the image test adds a new game.
  TDialogRun Image_(const std::function<void()>& script) {
    return RunDialogScript(Dialog, script, [&] {
      return Dialog.ExecuteImage(false, V.Folder, V.Name, V.Description, V.Picture);
    });
  }
  // The format is given apart from the name, so the same helper also writes the JPEG used by the
  // Ok checks.
  std::string Png(const std::string& name, int w = 64, int h = 48, const char* format = "PNG") const {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const std::string path = Dir / name;
    img.save(QString::fromStdString(path), format);
    return path;
  }
  // A picture of noise whose PNG is too large for the menu: it must be shrunk.
  std::string Noise(const std::string& name) const {
    QImage img(400, 400, QImage::Format_RGB32);
    // The fixed seed gives the same noise on each run, so the size of the resulting PNG does not
    // vary. Noise hardly compresses, which is why 400 by 400 pixels are enough.
    QRandomGenerator random(7);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, random.generate() | 0xFF000000u);
    const std::string path = Dir / name;
    img.save(QString::fromStdString(path), "BMP");
    return path;
  }
};

}  // namespace

class TfMultigameSelectTest : public QObject {
  Q_OBJECT
 private slots:
  void aFolderProposesItsTitleAndOnlyAGameFolderIsTaken() {
    const TConfig saved = Config;
    // Set to a path found nowhere else in the test, so the start folder of the picture dialog can
    // be traced to this setting.
    Config.Multigame.ImageDir = "/pictures";
    TFixture f;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    const std::string picture = f.Png("cover.png");
    // Three picks in order: a folder without a game, which is refused, then the game folder, then
    // the picture.
    dialogs.answers << QString::fromStdString(f.Bare) << QString::fromStdString(f.Game)
                    << QString::fromStdString(picture);
    auto& c = f.C;
    const TDialogRun run = f.Folder([&] {
      QVERIFY(c.ImagePanel->isHidden() && !c.FolderPanel->isHidden());
      QVERIFY(c.Folder->Edit()->isReadOnly() && c.Picture->Edit()->isReadOnly());
      c.Folder->Browse();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + f.Bare + "/DEFAULT.XBE \"does not exists!"});
      // The refused pick leaves the field empty, as it was before.
      QCOMPARE(c.Folder->text(), QString());
      c.Folder->Browse();
      QCOMPARE(c.Folder->text(), QString::fromStdString(f.Game));
      // The title fills both the name and the description, colon included, since neither is a
      // folder name.
      QCOMPARE(c.Name->text(), QStringLiteral("Halo: Combat Evolved"));
      QCOMPARE(c.Description->text(), QStringLiteral("Halo: Combat Evolved"));
      c.Picture->Browse();
      QCOMPARE(c.Picture->text(), QString::fromStdString(picture));
      // Markup typed by the user must come back letter for letter; the check after the run
      // compares the tags too.
      c.Description->setText(QStringLiteral("The <b>first</b> one"));
      SaveScreenshot(f.Dialog, QStringLiteral("dialog-multigame-game-folder"));
      c.Ok->click();
    });
    QCOMPARE(run.Result, 1);
    QCOMPARE(f.V.Folder, f.Game);
    QCOMPARE(f.V.Name, std::string("Halo: Combat Evolved"));
    QCOMPARE(f.V.Description, std::string("The <b>first</b> one"));
    QCOMPARE(f.V.Picture, picture);
    // The picture dialog starts in the settings' picture folder.
    QCOMPARE(dialogs.asked.last().section(QStringLiteral(" at "), -1), QStringLiteral("/pictures"));
    // Only the first pick was refused, so the later picks and Ok showed no box.
    QCOMPARE(boxes.Texts().size(), size_t(1));
    Config = saved;
  }

  void anImageProposesItsTitleAndANonImageIsRefused() {
    TFixture f;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    const std::string junk = f.Dir.Write("junk.iso", std::string(70000, 'x'));
    dialogs.answers << QString::fromStdString(junk) << QString::fromStdString(f.Image);
    auto& c = f.C;
    const TDialogRun run = f.Image_([&] {
      QVERIFY(!c.ImagePanel->isHidden() && c.FolderPanel->isHidden());
      c.Image->Browse();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + junk + "\" does not seem like a XISO-File"});
      QCOMPARE(c.Image->text(), QString());
      c.Image->Browse();
      QCOMPARE(c.Name->text(), QStringLiteral("Halo: Combat Evolved"));
      SaveScreenshot(f.Dialog, QStringLiteral("dialog-multigame-game-image"));
      c.Ok->click();
    });
    QCOMPARE(run.Result, 1);
    // The image path comes back in the same value that holds the folder in the other mode.
    QCOMPARE(f.V.Folder, f.Image);
    // A picture is optional: Ok accepts the game without one.
    QCOMPARE(f.V.Picture, std::string());
    QVERIFY(dialogs.asked.first().startsWith(QStringLiteral("open ISO File (*.iso)|*.iso")));
  }

  void aPictureThatCannotBeShownIsRefusedNamingTheFile() {
    TFixture f;
    const std::string good = f.Png("good.png");
    // Starts with the real eight-byte PNG signature but has no valid data after it, so looking at
    // the extension or the signature alone would accept it.
    const std::string damaged = f.Dir.Write("damaged.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
    const std::string targa = f.Dir.Write("cover.tga", std::string(200, '\0'));
    const std::string large = f.Noise("noise.bmp");
    const std::string gone = f.Dir / "gone.png";
    struct Case {
      std::string Picked;
      bool Taken;
    };
    const Case cases[] = {{damaged, false}, {targa, false}, {gone, false}, {large, true}};
    for (const Case& c : cases) {
      TScriptedDialogs dialogs;
      TScriptedMessageBox boxes;
      // Each case starts from a good picture, so a refused pick can be seen to leave the old path
      // in place rather than clear it.
      f.C.Picture->setText(QString::fromStdString(good));
      dialogs.answers << QString::fromStdString(c.Picked);
      f.C.Picture->Browse();
      // For the large picture the field keeps the path of the picked file, even though its pixels
      // have to be shrunk for the menu.
      QCOMPARE(f.C.Picture->text().toStdString(), c.Taken ? c.Picked : good);
      QCOMPARE(boxes.Texts().size(), size_t(c.Taken ? 0 : 1));
      if (!c.Taken) {
        QVERIFY2(boxes.Last().text.find(c.Picked) != std::string::npos, boxes.Last().text.c_str());
        QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      }
    }
  }

  // The values go in through the Execute call, so the script just clicks Ok. The cases share the
  // game made by the outer fixture f, which lives until the loop is over.
  void okChecksInOrderAndEditModeKeepsThePath() {
    TFixture f;
    const std::string picture = f.Png("cover.jpg", 30, 20, "JPEG");
    struct Case {
      const char* What;
      std::string Folder, Name, Picture;
      bool Edit;
      // Parts of the expected texts, searched for and not compared whole, so the missing picture
      // can be given by its file name.
      std::vector<std::string> Boxes;
      int Result;  // 0: the dialog stays open
    };
    const Case cases[] = {
        {"no folder", "", "Halo", "", false, {"Select game-folder"}, 0},
        {"blank folder", "  ", "Halo", "", false, {"Select game-folder"}, 0},
        {"blank name", f.Game, "   ", "", false, {"Select a menu-name"}, 0},
        {"name, no description", f.Game, "Halo", "", false, {}, 1},
        {"a picture", f.Game, "Halo", picture, false, {}, 1},
        // A picture that went away since it was chosen is not kept.
        {"picture gone", f.Game, "Halo", f.Dir / "gone.jpg", true, {"gone.jpg"}, 0},
        {"edit", f.Game, "Halo 2", "", true, {}, 1},
    };
    for (const Case& c : cases) {
      // A new dialog for each case, so no field text is left over from the case before.
      TFixture g;
      TScriptedMessageBox boxes;
      g.V = {c.Folder, c.Name, "", c.Picture};
      auto& controls = g.C;
      const TDialogRun run = g.Folder(
          [&] {
            // The folder field is locked in edit mode and open otherwise.
            QCOMPARE(!controls.Folder->isEnabled(), c.Edit);
            controls.Ok->click();
          },
          c.Edit);
      QVERIFY2(run.Result == (c.Result ? c.Result : 2), c.What);
      QVERIFY2(run.LeftOpen == (c.Result == 0), c.What);
      QVERIFY2(boxes.Texts().size() == c.Boxes.size(), c.What);
      for (size_t i = 0; i < c.Boxes.size(); ++i)
        QVERIFY2(boxes.Texts()[i].find(c.Boxes[i]) != std::string::npos, c.What);
      // Holds for refused and accepted runs alike: a refusal must not write to the caller's
      // values, and Ok returns them as given because the script changed nothing.
      QCOMPARE(g.V.Folder, c.Folder);
      QCOMPARE(g.V.Name, c.Name);
    }
    // Remove image empties the picture field.
    f.C.Picture->setText(QStringLiteral("x.png"));
    f.C.ClearImage->click();
    QCOMPARE(f.C.Picture->text(), QString());
  }

  void captionsFitInEveryLanguage() {
    // Takes a function that makes the dialog, not a finished one, so that it can be built with the
    // texts of the language being checked.
    const QStringList problems = CutOffCaptionsInEveryLanguage(
        QT_TESTCASE_SOURCEDIR "/../..", [] { return std::make_unique<TfMultigameSelect>(); },
        QStringLiteral("dialog-multigame-game-deutsch"));
    // Joins the problems into one message, so a single failure lists each caption that is cut off.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
  }
};

ZT_QTEST(TfMultigameSelectTest)

#include "fMultigameSelect_test.moc"
