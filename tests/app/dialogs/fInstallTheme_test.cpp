// The theme import dialog: theme folders added (their pictures in any case), renamed, previewed and
// removed, then imported into a temporary program folder with the settings written; and the
// refusals, each leaving the dialog open with its rows.
#include "support/DialogScript.h"
#include "support/NamedControl.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"
#include "support/TestPictures.h"

#include "app/dialogs/fInstallTheme.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/uConfig.h"
#include "platform/AppPaths.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct TControls {
  // D must stay the first member: the initialisers below look the controls up in it, and members
  // are set in the order they are declared.
  QWidget& D;
  TListView* lvThemes = NamedControl<TListView>(D, "lvThemes");
  QLineEdit* eNewname = NamedControl<QLineEdit>(D, "eNewname");
  QPushButton* btnAdd = NamedControl<QPushButton>(D, "btnAdd");
  QPushButton* btnEdit = NamedControl<QPushButton>(D, "btnEdit");
  QPushButton* btnRemove = NamedControl<QPushButton>(D, "btnRemove");
  QPushButton* btnPreview = NamedControl<QPushButton>(D, "btnPreview");
  QPushButton* btnOk = NamedControl<QPushButton>(D, "btnOk");
  QPushButton* btnCancel = NamedControl<QPushButton>(D, "btnCancel");
  QWidget* pPreview = NamedControl<QWidget>(D, "pPreview");
  QLabel* imgMain = NamedControl<QLabel>(D, "imgMain");
  QLabel* imgLoading = NamedControl<QLabel>(D, "imgLoading");
  explicit TControls(QWidget& d) : D(d) {}
};

// A program folder with "Default" and "Blue" installed, and theme folders to import from.
struct TFixture {
  TTempDir Program{"theme-program"};
  // Kept apart from the program folder, so a picture found there after the import must have been
  // copied.
  TTempDir Sources{"theme-sources"};
  AppPaths Paths = AppPaths::ForTest(Program.Path());
  TFixture() {
    // [Mine] is a section the theme settings do not use. It is there to show that saving keeps
    // foreign entries.
    Program.Write("config.ini", "[Themes]\nCount=2\nTheme1=Default\nTheme2=Blue\n[Mine]\nx=1\n");
    // Fills the global Config, which holds the installed names the dialog compares with, so the
    // file must be written first.
    LoadConfig(Paths);
  }
  // A theme folder with its three pictures under these names; a null name leaves that one out.
  QString Source(const std::string& name, const char* screen = "screen.png", const char* wait = "wait.png",
                 const char* icon = "icon1.png") const {
    const std::string folder = Sources / name;
    fs::create_directories(folder);
    if (screen) Quarters(320, 240).save(QString::fromStdString(folder + "/" + screen), "PNG");
    // Mirrored left to right, so the two screens differ: at the top left the main screen is red
    // and this one green. A preview that swapped them would be caught.
    if (wait)
      Quarters(320, 240).mirrored(true, false).save(QString::fromStdString(folder + "/" + wait), "PNG");
    if (icon) Quarters(64, 64).save(QString::fromStdString(folder + "/" + icon), "PNG");
    return QString::fromStdString(folder);
  }
  // Reads the file again into a separate TConfig, so that the check covers what was saved and not
  // just what the global Config holds.
  std::vector<std::string> SavedThemes() const {
    TConfig saved;
    ReadConfig(Paths, saved);
    return saved.Themes;
  }
};

// Gives the three columns of one row in order: name, whether it is installed, and source folder.
QStringList Row(TListView* list, int i) {
  return {list->Row(i)->text(0), list->Row(i)->text(1), list->Row(i)->text(2)};
}

}  // namespace

class TfInstallThemeTest : public QObject {
  Q_OBJECT
 private slots:
  void opensEmptyWithThePreviewHidden() {
    TFixture f;
    TfInstallTheme d(f.Paths);
    TControls c(d);
    QCOMPARE(d.windowTitle(), QStringLiteral("Themes"));
    QCOMPARE(c.lvThemes->ColumnCaption(0), QStringLiteral("Theme"));
    QCOMPARE(c.lvThemes->ColumnCaption(1), QStringLiteral("Installed"));
    QCOMPARE(c.lvThemes->ColumnCaption(2), QStringLiteral("Source Folder"));
    QCOMPARE(c.eNewname->maxLength(), 40);
    // These controls act on the selected row, and an empty list has none.
    QVERIFY(!c.btnEdit->isEnabled() && !c.btnRemove->isEnabled() && !c.eNewname->isEnabled());
    // The dialog has to be on screen first: isVisible is false for a child of a hidden window, so
    // the next check would prove nothing.
    d.show();
    QVERIFY(!c.pPreview->isVisible());
    QCOMPARE(c.btnPreview->text(), QStringLiteral("Show Preview"));
    const int low = d.height();
    SaveScreenshot(d, QStringLiteral("theme-import-empty"));
    c.btnPreview->click();
    QVERIFY(c.pPreview->isVisible());
    QCOMPARE(c.btnPreview->text(), QStringLiteral("Hide Preview"));
    // The window grows by the panel plus the one layout gap that comes with it. The resize can
    // arrive through the event loop, so the check is repeated until it holds.
    QTRY_COMPARE(d.height(), low + c.pPreview->height() + d.layout()->spacing());
    c.btnPreview->click();
    QTRY_COMPARE(d.height(), low);
    // The popup offers the buttons' actions, enabled like them.
    d.PopupMenu1Popup();
    QCOMPARE(d.mnuAddTheme->text(), QStringLiteral("Add"));
    QVERIFY(d.mnuAddTheme->isEnabled());
    QVERIFY(!d.mnuEdit->isEnabled() && !d.mnuRemove->isEnabled());
  }

  void importsFoldersIntoTheProgramFolderAndWritesTheSettings() {
    TFixture f;
    TScriptedDialogs dialogs;
    TScriptedMessageBox boxes;
    // The first folder has its picture names in mixed case, the second uses the plain ones. Both
    // must be accepted.
    dialogs.answers << f.Source("Sunset", "SCREEN.PNG", "Wait.Png", "ICON1.png") << f.Source("night sky");
    TfInstallTheme d(f.Paths);
    TControls c(d);
    // Exactly as long as the name field allows, to test the limit from both sides.
    const QString longName(40, QLatin1Char('N'));
    const TDialogRun run = RunDialogScript(
        d,
        [&] {
          c.btnAdd->click();
          // Adds the second folder through the popup's action, to show that it does the same as
          // the button.
          d.mnuAddTheme->trigger();
          QCOMPARE(c.lvThemes->Count(), 2);
          // Calling Source again with the same names just rewrites the same pictures and returns
          // the same path, so it can serve as the expected value.
          QCOMPARE(Row(c.lvThemes, 0),
                   (QStringList{"Sunset", "No", f.Source("Sunset", "SCREEN.PNG", "Wait.Png", "ICON1.png")}));
          // The new row is selected, with its name in the box and its screens in the preview.
          QCOMPARE(c.lvThemes->Selected(), c.lvThemes->Row(1));
          QCOMPARE(c.eNewname->text(), QStringLiteral("night sky"));
          QVERIFY(c.btnEdit->isEnabled() && c.btnRemove->isEnabled());
          QVERIFY(!c.imgMain->pixmap().isNull() && !c.imgLoading->pixmap().isNull());
          // A 41st character is not taken.
          c.eNewname->clear();
          QTest::keyClicks(c.eNewname, longName + QStringLiteral("X"));
          QCOMPARE(c.eNewname->text(), longName);
          // Typing alone does not rename; the Edit button puts the text into the selected row.
          c.btnEdit->click();
          QCOMPARE(c.lvThemes->Row(1)->text(0), longName);
          c.btnPreview->click();
          // Goes back to the first theme, so the pictures compared below must follow the
          // selection.
          c.lvThemes->SelectRow(c.lvThemes->Row(0), true);
          // 320 by 240 becomes 209 by 161: the picture fills the preview and its proportions are
          // not kept.
          QCOMPARE(c.imgMain->pixmap().size(), QSize(209, 161));
          // The stretched main screen keeps its quarters: red at the top left.
          QCOMPARE(c.imgMain->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
          QCOMPARE(c.imgLoading->pixmap().toImage().pixelColor(10, 10), QColor(Qt::green));
          SaveScreenshot(d, QStringLiteral("theme-import"));
          c.btnOk->click();
        },
        [&] { return d.exec(); });
    QCOMPARE(run.Result, 1);
    QVERIFY(!run.LeftOpen);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"2\" Themes imported"});
    QCOMPARE(boxes.Last().kind, TMsgKind::Information);
    // The imported files have fixed spellings whatever the source used: "SCREEN.PNG" must arrive
    // as "Screen.png". The exact names matter on a file system that tells case apart.
    for (const std::string& theme : {std::string("Sunset"), longName.toStdString()})
      for (const char* file : {"Screen.png", "Wait.png", "icon1.png"})
        QVERIFY2(fs::is_regular_file(f.Paths.ThemesDir() + "/" + theme + "/" + file),
                 (theme + "/" + file).c_str());
    // The installed themes keep their places and the new ones follow in row order, the second
    // under its new name.
    const std::vector<std::string> wanted = {"Default", "Blue", "Sunset", longName.toStdString()};
    QCOMPARE(Config.Themes, wanted);
    QCOMPARE(f.SavedThemes(), wanted);
    QVERIFY(ReadWholeFile(f.Paths.ConfigIni()).find("[Mine]\nx=1\n") != std::string::npos);
  }

  void refusalsKeepTheDialogOpenWithItsRows() {
    TFixture f;
    TScriptedDialogs dialogs;
    // Yes to the remove question.
    TScriptedMessageBox boxes({idOK, idOK, idOK, idYes});
    // The null argument leaves out wait.png, and the icon keeps its default name, so just one
    // picture is missing.
    const QString noWait = f.Source("Broken", "screen.png", nullptr);
    // The last answer, a null string, stands for a cancelled folder dialog.
    dialogs.answers << noWait << f.Source("blue") << QString();
    TfInstallTheme d(f.Paths);
    TControls c(d);
    const TDialogRun run = RunDialogScript(
        d,
        [&] {
          c.btnAdd->click();
          QCOMPARE(c.lvThemes->Count(), 0);
          QCOMPARE(boxes.Last().text, "\"" + noWait.toStdString() + "/wait.png\" does not exists!");
          // The folder is called "blue" and the installed theme "Blue"; names that differ only in
          // case count as the same theme.
          c.btnAdd->click();
          // Installed as "Blue": marked, and refused by Ok with the name as the settings spell it.
          QCOMPARE(Row(c.lvThemes, 0).mid(0, 2), (QStringList{"blue", "Yes"}));
          c.btnOk->click();
          QCOMPARE(boxes.Last().text, std::string("Theme \"Blue\" is allready selected!"));
          // The refusal selects the row it is about, so the user can rename it at once.
          QCOMPARE(c.lvThemes->Selected(), c.lvThemes->Row(0));
          // A cancelled folder dialog adds nothing.
          c.btnAdd->click();
          QCOMPARE(c.lvThemes->Count(), 1);
          // A blank name is refused; the row keeps its name.
          c.eNewname->setText(QStringLiteral("   "));
          c.btnEdit->click();
          QCOMPARE(boxes.Last().text, std::string("Enter a new name for this theme"));
          QCOMPARE(c.lvThemes->Row(0)->text(0), QStringLiteral("blue"));
          c.btnRemove->click();
          QCOMPARE(boxes.Last().kind, TMsgKind::Confirmation);
          QCOMPARE(boxes.Last().text, std::string("\"blue\" \nRemove?"));
          QCOMPARE(c.lvThemes->Count(), 0);
          // Removing the last row brings back the empty state: nothing selected, the buttons off
          // and the name cleared.
          QVERIFY(!c.btnEdit->isEnabled() && c.eNewname->text().isEmpty());
          // With no rows left, Ok reports zero themes as an error and does not close the dialog.
          c.btnOk->click();
          QCOMPARE(boxes.Last().text, std::string("\"0\" Themes imported"));
          QCOMPARE(boxes.Last().kind, TMsgKind::Error);
          QVERIFY(d.isVisible());
          c.btnCancel->click();
        },
        [&] { return d.exec(); });
    QCOMPARE(run.Result, 2);
    QCOMPARE(Config.Themes, (std::vector<std::string>{"Default", "Blue"}));
    // Not even the themes folder may be made when nothing was imported.
    QVERIFY(!fs::exists(f.Paths.ThemesDir()));
  }

  void aPictureThatCannotBeReadSaysSoInThePreview() {
    TFixture f;
    TScriptedDialogs dialogs;
    const QString folder = f.Source("Damaged");
    // Overwrites a good picture, so the file is present under the right name but cannot be
    // decoded.
    WriteWholeFile(folder.toStdString() + "/screen.png", "not a picture");
    dialogs.answers << folder;
    TScriptedMessageBox boxes;
    TfInstallTheme d(f.Paths);
    TControls c(d);
    c.btnAdd->click();
    // Adding reports no error here; the unreadable picture is reported in the preview instead,
    // with its file name.
    QVERIFY(boxes.Boxes().empty());
    QVERIFY(c.imgMain->pixmap().isNull());
    QVERIFY(c.imgMain->text().contains(QStringLiteral("screen.png")));
    // Plain text keeps characters such as "<" in a folder name from being read as markup.
    QCOMPARE(c.imgMain->textFormat(), Qt::PlainText);
    // The two screens are loaded independently, so a damaged one does not hide the other.
    QVERIFY(!c.imgLoading->pixmap().isNull());
  }
};

ZT_QTEST(TfInstallThemeTest)

#include "fInstallTheme_test.moc"
