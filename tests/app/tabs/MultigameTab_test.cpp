// The multigame tab, used for MenuX and MXM: rows mirror the project, games added through the game
// dialog and by drops, edited and removed, the used space and the refusals of a disc size or a game
// that does not fit, the theme and skin lists, the preview, and both Create buttons driving the disc
// writers (stand-in media and the real tollan in a temporary program folder) to a finished image.
#include "support/FileDrop.h"
#include "support/GameImages.h"
#include "support/ImageChecker.h"
#include "support/MenuMedia.h"
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/dialogs/PGameHolder.h"
#include "app/dialogs/fMultigameSelect.h"
#include "app/dialogs/fPreview.h"
#include "app/dialogs/fSelectMGTarget.h"
#include "app/progress/ProgressWindow.h"
#include "app/tabs/JobListPopup.h"
#include "app/tabs/MultigameTab.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PathEdit.h"
#include "multigame/uMultigame.h"
#include "platform/AppPaths.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

namespace fs = std::filesystem;
using uMultigame::TGameHolder;

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A tab over its own project, started as the window starts it, in a program folder with stand-in
// menu media, real pictures for the preview, and the real tollan.
struct TTabRig {
  TTempDir Dir{"multigame-tab"};
  std::string Prog = Dir / "program";
  AppPaths Paths = AppPaths::ForTest(Prog);
  TGameHolder Project;
  TJobListPopup Popup;
  QAction SaveJob{nullptr};
  TMultigameTab Tab;
  explicit TTabRig(TMultigameTab::TKind kind) : Tab(kind, Project, Paths, Popup, &SaveJob) {
    PutMenuMedia(Prog);
    for (const char* picture : {"media/Screen.png", "media/wait.png", "media/Icon1.PNG"}) {
      QImage img(320, 240, QImage::Format_RGB32);
      img.fill(QColor(20, 40, 120));
      img.save(Q(Prog + "/" + picture), "PNG");
    }
    fs::create_symlink(TOLLAN_PROGRAM, Paths.TollanPath());
    Tab.WireModel();
    if (kind == TMultigameTab::MenuX) Tab.FillThemes({"Default", "blue"}, QStringLiteral("Default"));
    Tab.cbxMenuXDiscSizeChange();
    Tab.lvMenuXChange();
    Tab.cbxMenuXThemeChange();
  }
  std::string Game(const std::string& name, const std::u16string& title) const {
    return MakeGameFolder(Dir / ("games/" + name), title);
  }
  std::string Image(const std::string& name, const std::u16string& title) const {
    return BuildImageOf(Game(name + "-src", title), Dir / ("games/" + name + ".iso"));
  }
  QTreeWidgetItem* Row(int i) const { return Tab.lvGames->Row(i); }
  QStringList RowTexts(int i) const {
    QStringList texts{Row(i)->text(0)};
    for (int s = 0; s < 4; ++s) texts << TListView::SubItem(Row(i), s);
    return texts;
  }
};

// Runs Act on the game dialog once it is up, then presses its Ok.
void OnGameDialog(const std::function<void(TfMultigameSelect&)>& act) {
  WhenModal<TfMultigameSelect>([act](TfMultigameSelect& d) {
    act(d);
    d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    // A refused Ok leaves it open: it is cancelled then.
    if (d.isVisible()) d.reject();
  });
}

template <class W>
W* Field(QWidget& d, const char* name) {
  return d.findChild<W*>(QLatin1String(name));
}

// Answers the target dialog with Path.
void OnTargetDialog(const std::string& path, bool file) {
  WhenModal<TfSelectMGTarget>([path, file](TfSelectMGTarget& d) {
    Field<TPathEdit>(d, file ? "FilenameEdit1" : "DirectoryEdit1")->setText(Q(path));
    Field<QPushButton>(d, "btnOk")->click();
  });
}

}  // namespace

class TMultigameTabTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TProgressWindow::DefaultStartDelayMs = 0; }

  void rowsMirrorTheProjectAndTheDiscSizeIsGuarded() {
    TScriptedMessageBox boxes;
    TTabRig rig(TMultigameTab::MenuX);
    TMultigameTab& tab = rig.Tab;
    TGameHolder& project = rig.Project;
    QCOMPARE(project.DiscSizeMB, 4300);
    QCOMPARE(tab.pbUsed->maximum(), 4300);
    QCOMPARE(tab.lUsedDiscSpaceShow->text(), QStringLiteral("0 MB"));
    QVERIFY(!rig.SaveJob.isEnabled());

    // A 700 MB game, sparse on disk.
    std::string game = rig.Dir / "Halo";
    fs::create_directories(game);
    fs::resize_file(rig.Dir.Write("Halo/big.bin", ""), 700ull << 20);
    project.AddGame("Halo", "Combat", game, "");
    QCOMPARE(tab.lvGames->Count(), 1);
    QCOMPARE(rig.RowTexts(0), (QStringList{"Halo", "Combat", Q(game), "700", ""}));
    QCOMPARE(TListView::JobOf<uMultigame::TGame>(rig.Row(0)), &project.GetGame(0));
    QVERIFY(rig.Row(0)->isSelected());
    QVERIFY(tab.btnEdit->isEnabled());
    QVERIFY(tab.btnCreateISO->isEnabled());
    QVERIFY(tab.btnCreateFiles->isEnabled());
    QVERIFY(rig.SaveJob.isEnabled());
    QCOMPARE(tab.lUsedDiscSpaceShow->text(), QStringLiteral("703 MB"));
    QCOMPARE(tab.pbUsed->value(), 703);

    // Too small a disc is refused and the former size comes back.
    tab.cbxDiscSize->setCurrentIndex(tab.cbxDiscSize->findText(QStringLiteral("650 mb CD-R(W)")));
    tab.cbxMenuXDiscSizeChange();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"650 mb CD-R(W) cannot be selected\rUsed 703 MB"});
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QCOMPARE(tab.cbxDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    QCOMPARE(project.DiscSizeMB, 4300);
    // A size outside the table (from a job file) has no entry to go back to: the refusal ends.
    project.SetDiscSizeMB(4600);
    QCOMPARE(tab.pbUsed->maximum(), 4600);
    QCOMPARE(tab.cbxDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    tab.cbxDiscSize->setCurrentIndex(tab.cbxDiscSize->findText(QStringLiteral("650 mb CD-R(W)")));
    tab.cbxMenuXDiscSizeChange();
    QCOMPARE(int(boxes.Boxes().size()), 2);
    QCOMPARE(project.DiscSizeMB, 4600);
    QCOMPARE(tab.cbxDiscSize->currentIndex(), -1);
    project.SetDiscSizeMB(650);
    QCOMPARE(tab.cbxDiscSize->currentText(), QStringLiteral("650 mb CD-R(W)"));

    project.Remove(*project.FindByPath(game));
    QCOMPARE(tab.lvGames->Count(), 0);
    for (QPushButton* b : {tab.btnEdit, tab.btnRemove, tab.btnPreview, tab.btnCreateFiles, tab.btnCreateISO})
      QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(!rig.SaveJob.isEnabled());
  }

  void gamesAreAddedEditedAndRemovedInBothTabs() {
    for (TMultigameTab::TKind kind : {TMultigameTab::MenuX, TMultigameTab::MXM}) {
      TScriptedDialogs dialogs;
      TScriptedMessageBox boxes;
      TTabRig rig(kind);
      TMultigameTab& tab = rig.Tab;
      const std::string halo = rig.Game("Halo", u"Halo"), fable = rig.Image("fable", u"Fable");
      const QString cover = Q(rig.Dir / "cover.jpg");
      QImage(120, 90, QImage::Format_RGB32).save(cover, "JPEG");

      dialogs.answers << Q(halo);
      OnGameDialog([](TfMultigameSelect& d) { Field<TPathEdit>(d, "deSelectGameFolder")->Browse(); });
      tab.btnAddFolder->click();
      dialogs.answers << Q(fable) << cover;
      OnGameDialog([](TfMultigameSelect& d) {
        Field<TPathEdit>(d, "feSelectGameISO")->Browse();
        Field<QLineEdit>(d, "eGamediscription")->setText(QStringLiteral("A <i>tale</i>"));
        Field<TPathEdit>(d, "feGameMenuImage")->Browse();
      });
      tab.btnAddISO->click();
      QVERIFY2(boxes.Texts().empty(), boxes.Texts().empty() ? "" : boxes.Last().text.c_str());
      QCOMPARE(tab.lvGames->Count(), 2);
      QCOMPARE(rig.RowTexts(0), (QStringList{"Halo", "Halo", Q(halo), "0", ""}));
      QCOMPARE(rig.RowTexts(1), (QStringList{"Fable", "A <i>tale</i>", Q(fable), "0", cover}));
      QVERIFY(rig.Row(1)->isSelected());
      // An image game cannot go into a folder of menu files.
      QVERIFY(!tab.btnCreateFiles->isEnabled());
      QVERIFY(tab.btnCreateISO->isEnabled());

      // Edit keeps the path (the folder dialog serves the image game too) and the size.
      tab.lvGames->SelectRow(rig.Row(1), false);
      bool locked = false;
      OnGameDialog([&](TfMultigameSelect& d) {
        locked = !Field<TPathEdit>(d, "deSelectGameFolder")->isEnabled() &&
                 Field<TPathEdit>(d, "deSelectGameFolder")->text() == Q(fable);
        Field<QLineEdit>(d, "eGameMenuName")->setText(QStringLiteral("Fable TLC"));
        Field<QPushButton>(d, "btnClearImage")->click();
      });
      tab.btnEdit->click();
      QVERIFY(locked);
      QCOMPARE(rig.RowTexts(1), (QStringList{"Fable TLC", "A <i>tale</i>", Q(fable), "0", ""}));
      QCOMPARE(rig.Project.GetGame(1).MenuName, std::string("Fable TLC"));
      QCOMPARE(rig.Project.GetGame(1).Picture, std::string());

      // A name taken by another game, or a picture that cannot be read, leave the game as it was.
      OnGameDialog([](TfMultigameSelect& d) {
        Field<QLineEdit>(d, "eGameMenuName")->setText(QStringLiteral("HALO"));
      });
      tab.btnEdit->click();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"Name: \"HALO\" is allready selected!"});
      const std::string broken = rig.Dir.Write("broken.png", "not a picture");
      dialogs.answers << Q(broken);
      OnGameDialog([](TfMultigameSelect& d) { Field<TPathEdit>(d, "feGameMenuImage")->Browse(); });
      tab.btnEdit->click();
      QCOMPARE(boxes.Texts().size(), size_t(2));
      QVERIFY2(boxes.Last().text.find(broken) != std::string::npos, boxes.Last().text.c_str());
      QCOMPARE(rig.RowTexts(1), (QStringList{"Fable TLC", "A <i>tale</i>", Q(fable), "0", ""}));
      QCOMPARE(rig.Project.GetGame(1).MenuName, std::string("Fable TLC"));

      // Remove asks first; only Yes removes. The popup's Remove is the button's.
      boxes.Clear();
      boxes.Answer(idNo);
      boxes.Answer(idYes);
      tab.btnRemove->click();
      QCOMPARE(tab.lvGames->Count(), 2);
      rig.Popup.PrepareFor(tab.lvGames);
      QVERIFY(rig.Popup.mnuRemove->isEnabled());
      rig.Popup.mnuRemove->trigger();
      QCOMPARE(boxes.Texts(),
               (std::vector<std::string>{"\"Fable TLC\" \rRemove?", "\"Fable TLC\" \rRemove?"}));
      QCOMPARE(tab.lvGames->Count(), 1);
      QCOMPARE(rig.Project.Count(), 1);
      QCOMPARE(tab.btnCreateFiles->isEnabled(), kind == TMultigameTab::MenuX);
      QVERIFY(!tab.btnEdit->isEnabled());

      // A game that does not fit is refused.
      boxes.Clear();
      rig.Project.SetDiscSizeMB(650);
      const std::string big = rig.Game("Big", u"Big");
      fs::resize_file(big + "/big.bin", 700ull << 20);
      dialogs.answers << Q(big);
      OnGameDialog([](TfMultigameSelect& d) { Field<TPathEdit>(d, "deSelectGameFolder")->Browse(); });
      tab.btnAddFolder->click();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"Not enough space for this game!"});
      QCOMPARE(tab.lvGames->Count(), 1);
    }
  }

  void dropsAddFoldersAndImagesAndSkipTheRest() {
    TScriptedMessageBox boxes;
    TTabRig rig(TMultigameTab::MXM);
    const std::string halo = rig.Game("Halo", u"Halo 2"), fable = rig.Image("fable", u"Fable");
    const std::string note = rig.Dir.Write("games/readme.txt", "text");
    // A folder named like an image is a folder.
    const std::string v2 = rig.Game("Game.v2.iso", u"Version Two");
    DropOn(*rig.Tab.lvGames, QStringList{Q(halo), Q(note), Q(fable), Q(v2)});
    QVERIFY(boxes.Texts().empty());
    QCOMPARE(rig.Tab.lvGames->Count(), 3);
    QCOMPARE(rig.RowTexts(0), (QStringList{"Halo 2", "Halo 2", Q(halo), "0", ""}));
    QCOMPARE(rig.RowTexts(1), (QStringList{"Fable", "Fable", Q(fable), "0", ""}));
    QCOMPARE(rig.RowTexts(2).first(), QStringLiteral("Version Two"));
    // A failure ends the drop: the paths before it stay.
    const std::string bare = rig.Dir / "bare", other = rig.Game("Other", u"Other");
    fs::create_directories(bare);
    DropOn(*rig.Tab.lvGames, QStringList{Q(halo + "/"), Q(bare), Q(other)});
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Name: \"Halo 2\" is allready selected!"});
    QCOMPARE(rig.Tab.lvGames->Count(), 3);
    rig.Project.Remove(rig.Project.GetGame(0));
    DropOn(*rig.Tab.lvGames, QStringList{Q(halo + "/"), Q(bare), Q(other)});
    QCOMPARE(rig.Tab.lvGames->Count(), 3);
    QCOMPARE(rig.RowTexts(2).at(2), Q(halo));
    QCOMPARE(boxes.Texts().size(), size_t(2));
    QVERIFY2(boxes.Last().text.find(bare) != std::string::npos, boxes.Last().text.c_str());

    rig.Tab.resize(700, 420);
    SaveScreenshot(rig.Tab, QStringLiteral("tab-mxm-multigame"));
  }

  void themesAndSkinsAreChosenByName() {
    TScriptedMessageBox boxes;
    TTabRig menuX(TMultigameTab::MenuX), mxm(TMultigameTab::MXM);
    // Names that cannot be folder names are not offered.
    menuX.Tab.FillThemes({"Default", "Blue", "../up", "a/b", " Blank"}, QStringLiteral("blue"));
    QComboBox* themes = menuX.Tab.cbxSkin;
    QCOMPARE(themes->count(), 2);
    QCOMPARE(themes->currentText(), QStringLiteral("Blue"));
    // Refilling does not run the handler: the project keeps its theme until the user chooses.
    QCOMPARE(menuX.Project.Skin, std::string("Default"));
    themes->setCurrentIndex(1);
    emit themes->activated(1);
    QCOMPARE(menuX.Project.Skin, std::string("Blue"));
    // The project's theme (from a job file) selects its entry, ignoring case, or none.
    menuX.Project.SetSkin("DEFAULT");
    QCOMPARE(themes->currentText(), QStringLiteral("Default"));
    menuX.Project.SetSkin("Gone");
    QCOMPARE(themes->currentIndex(), -1);
    menuX.Tab.FillThemes({"Default"}, QStringLiteral("Gone"));
    QCOMPARE(themes->currentText(), QStringLiteral("Default"));

    QCOMPARE(mxm.Tab.cbxSkin->count(), 1);
    QCOMPARE(mxm.Project.Skin, std::string("Default"));
    mxm.Project.SetSkin("default");
    QCOMPARE(mxm.Tab.cbxSkin->currentText(), QStringLiteral("Default"));
    QVERIFY(boxes.Texts().empty());
  }

  void thePreviewOpensForTheProject() {
    for (TMultigameTab::TKind kind : {TMultigameTab::MenuX, TMultigameTab::MXM}) {
      TScriptedMessageBox boxes;
      TTabRig rig(kind);
      rig.Project.AddGame("Halo", "Combat", rig.Game("Halo", u"Halo"), "");
      QString caption;
      int rows = 0;
      WhenModal<TfPreview>([&](TfPreview& p) {
        caption = p.windowTitle();
        rows = p.Rows().Count();
        p.accept();
      });
      rig.Tab.btnPreview->click();
      QCOMPARE(caption,
               kind == TMultigameTab::MenuX ? QStringLiteral("MenuX") : QStringLiteral("Media X Menu"));
      QCOMPARE(rows, 1);
      QVERIFY(boxes.Texts().empty());
    }
  }

  void bothCreateButtonsWriteAFinishedImage() {
    for (TMultigameTab::TKind kind : {TMultigameTab::MenuX, TMultigameTab::MXM}) {
      TScriptedMessageBox boxes;
      TTabRig rig(kind);
      rig.Project.SetDiscSizeMB(8000);
      rig.Project.AddGame("Alpha", "First", rig.Game("Alpha", u"Alpha"), "");
      rig.Project.AddGame("Beta", "", rig.Game("Beta", u"Beta"), "");
      rig.Project.AddGame("Gamma", "Third", rig.Image("gamma", u"Gamma"), "");
      const std::string image = rig.Dir / "out/multi.iso";
      OnTargetDialog(image, true);
      boxes.Answer(idYes);  // the new folder "out"
      rig.Tab.btnCreateISO->click();
      QCOMPARE(boxes.Texts(),
               (std::vector<std::string>{"\"" + rig.Dir / "out" + "\" does not exists, create ?",
                                         "\"" + image + "\" Finished"}));
      const TCheckedImage disc = CheckImage(image);
      QVERIFY(disc.Problems.empty());
      for (const char* game : {"Alpha/default.xbe", "Beta/default.xbe", "Gamma/default.xbe"})
        QVERIFY2(disc.Find(game), game);
      if (kind == TMultigameTab::MenuX) {
        const TCheckedEntry* index = disc.Find("MenuX/menu.xdi");
        QVERIFY(index);
        QCOMPARE(disc.Data(*index).substr(0, 4), std::string("XDIw"));
      } else {
        for (const char* entry : {"Alpha/MXM_Entry.xml", "Gamma/MXM_SS.png"})
          QVERIFY2(disc.Find(entry), entry);
      }

      // Once the image is there, No to replacing it leaves it and says no more.
      const std::string before = ReadWholeFile(image);
      boxes.Clear();
      OnTargetDialog(image, true);
      rig.Tab.btnCreateISO->click();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + image + "\" allready exists overwrite ?"});
      QVERIFY(ReadWholeFile(image) == before);
      QVERIFY(fs::is_empty(rig.Paths.TmpDir()));
    }
  }

  void createFilesWritesTheMenuIntoAFolder() {
    TScriptedMessageBox boxes;
    TTabRig rig(TMultigameTab::MenuX);
    // A folder whose name has a dot is a folder all the same.
    rig.Project.AddGame("Alpha", "First", rig.Game("Alpha.v2", u"Alpha"), "");
    rig.Tab.cbxSkin->setCurrentIndex(rig.Tab.cbxSkin->findText(QStringLiteral("blue")));
    const std::string target = rig.Dir / "menu";
    QVERIFY(rig.Tab.btnCreateFiles->isEnabled());
    OnTargetDialog(target, false);
    boxes.Answer(idYes);
    rig.Tab.btnCreateFiles->click();
    QCOMPARE(boxes.Texts(), (std::vector<std::string>{"\"" + target + "\" does not exists, create ?",
                                                      "MenuX Files are created succesfully"}));
    QCOMPARE(ReadWholeFile(target + "/MenuX/media/screen.png"), std::string("blue:SCREEN.png"));
    QCOMPARE(ReadWholeFile(target + "/MenuX/menu.xdi").substr(0, 4), std::string("XDIw"));
    // Without the menu program's files nothing is written, and the message names what is missing.
    fs::remove(rig.Prog + "/media/Default.xbe");
    boxes.Clear();
    const std::string second = rig.Dir / "menu2";
    fs::create_directories(second);
    OnTargetDialog(second, false);
    rig.Tab.btnCreateFiles->click();
    QCOMPARE(boxes.Texts().size(), size_t(1));
    QVERIFY2(boxes.Last().text.find("Media files are not complete or missing") == 0,
             boxes.Last().text.c_str());
    QVERIFY2(boxes.Last().text.find("default.xbe") != std::string::npos, boxes.Last().text.c_str());
    QVERIFY(fs::is_empty(second));
  }

  void theTwoUsesNameTheirControlsApart() {
    TScriptedMessageBox boxes;
    TTabRig menuX(TMultigameTab::MenuX), mxm(TMultigameTab::MXM);
    struct Case {
      TMultigameTab& tab;
      QStringList names;
    };
    const Case cases[] = {
        {menuX.Tab,
         {"tabMenuX", "lvMenuX", "gbMenuXDisc", "cbxMenuXDiscSize", "lMenuXUsedDiscSpaceShow", "pbMenuxUsed",
          "lMenuXSelectTheme", "cbxMenuXTheme", "btnMenuXAddFolder", "btnMenuXCreateISO", "ddMenuX"}},
        {mxm.Tab,
         {"tabMXM", "LvMXM", "gbMXMDisc", "cbxMXMDiscSize", "lMXMUsedDiscSpaceShow", "pbMXMUsed",
          "lMXMSelectSkin", "cbxMXMSkin", "btnMXMAddFolder", "btnMXMCreateISO", "ddMXM"}},
    };
    for (const Case& c : cases) {
      QCOMPARE(c.tab.objectName(), c.names.first());
      for (const QString& name : c.names.mid(1)) QVERIFY2(c.tab.findChild<QObject*>(name), qPrintable(name));
    }
    // MXM writes images only: its Create files stays disabled with games too.
    mxm.Project.AddGame("Halo", "", mxm.Game("Halo", u"Halo"), "");
    QVERIFY(!mxm.Tab.btnCreateFiles->isEnabled());
    mxm.Tab.btnCreateFiles->setEnabled(true);
    mxm.Tab.btnCreateFiles->click();
    QVERIFY(boxes.Texts().empty());
    QCOMPARE(mxm.Tab.lSelectSkin->text(), QStringLiteral("Select skin:"));
    QCOMPARE(menuX.Tab.lSelectSkin->text(), QStringLiteral("Select Theme:"));
  }
};

ZT_QTEST(TMultigameTabTest)

#include "MultigameTab_test.moc"
