// The preferences window: what it shows of the settings, Ok storing and saving every field, a field
// refused with nothing taken, Cancel, and a settings file that could not be read.
#include "support/CaptionCheck.h"
#include "support/DialogScript.h"
#include "support/NamedControl.h"
#include "support/QtTestMain.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"

#include "app/dialogs/fOptions.h"
#include "app/widgets/PathEdit.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "platform/AppPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Every field of the settings as text, to compare whole records.
QStringList Fields(const TConfig& c) {
  // A field is known only by its position in this list, so both sides of a comparison must be
  // built here. A setting added to TConfig needs its own entry too, or the tests that compare
  // whole records will not notice it changing.
  QStringList f;
  auto add = [&f](const std::string& s) { f << QString::fromStdString(s); };
  add(c.FTP.Host);
  add(c.FTP.Username);
  add(c.FTP.Password);
  add(c.FTP.DefaultXboxDir);
  f << QString::number(c.FTP.PassiveMode) << QString::number(c.FTP.Port) << QString::number(c.FTP.Timeout)
    << QString::number(c.FTP.AllowBoostMode);
  add(c.Multigame.Theme);
  add(c.Multigame.Skin);
  add(c.Multigame.DiscSize);
  add(c.Multigame.ImageDir);
  add(c.Multigame.ThemeServer);
  add(c.Language);
  // The themes add as many entries as there are, so a different number of themes shifts everything
  // after them and changes the length of the list; two such records can never compare equal.
  for (const std::string& t : c.Themes) add(t);
  f << QString::number(c.RemoveSource) << QString::number(c.RemoveISO) << QString::number(c.AutoPatch);
  add(c.DonationPage);
  return f;
}

// The texts file the program ships.
std::string ShippedLangFile() {
  // QT_TESTCASE_SOURCEDIR is a string literal that the compiler joins to the path beside it, so
  // this works without a plus sign and does not depend on the working directory.
  return QT_TESTCASE_SOURCEDIR "/../../data/Lang.zlf";
}

// A program folder whose settings come from Ini (none when empty), loaded into Config.
struct TFixture {
  // Dir has to stay above Paths: members are initialised in the order they are declared, and Paths
  // is built from Dir.Path().
  TTempDir Dir{"options"};
  AppPaths Paths = AppPaths::ForTest(Dir.Path());
  // The file is written before anything is loaded, and the global Config is first set to the
  // defaults, so nothing a previous test left in it shows through. A file that ConfigUnreadable
  // reports is not loaded, and Config then keeps the defaults.
  explicit TFixture(const std::string& ini = {}) {
    if (!ini.empty()) Dir.Write("config.ini", ini);
    Config = DefaultConfig(Paths);
    if (!ConfigUnreadable(Paths)) LoadConfig(Paths);
    // English is loaded whatever Language the ini names, because the tests compare captions with
    // English words; the first test sets "deutsch" and still expects "Preferences".
    LoadLanguage(Paths, "English");
  }
  // The loaded texts are global, so a test that switched language must not pass it on to the next
  // one. This body runs before Dir is destroyed, so the folder is still there.
  ~TFixture() { LoadLanguage(Paths, "English"); }
};

// The window's controls by their names.
struct TControls {
  // D stands first because every initialiser below searches in it. The pointers belong to the
  // dialog and must not be used after it is gone.
  QWidget& D;
  QTabWidget* PageControl1 = NamedControl<QTabWidget>(D, "PageControl1");
  QWidget* tabLanguage = NamedControl<QWidget>(D, "tabLanguage");
  QWidget* tabFTP = NamedControl<QWidget>(D, "tabFTP");
  QComboBox* cbLanguage = NamedControl<QComboBox>(D, "cbLanguage");
  TPathEdit* deImageFolder = NamedControl<TPathEdit>(D, "deImageFolder");
  QComboBox* cbDefDisc = NamedControl<QComboBox>(D, "cbDefDisc");
  QComboBox* cbDefTheme = NamedControl<QComboBox>(D, "cbDefTheme");
  QComboBox* cbDefSkin = NamedControl<QComboBox>(D, "cbDefSkin");
  QLineEdit* eHost = NamedControl<QLineEdit>(D, "eHost");
  QLineEdit* eUsername = NamedControl<QLineEdit>(D, "eUsername");
  QLineEdit* ePassword = NamedControl<QLineEdit>(D, "ePassword");
  QLineEdit* ePort = NamedControl<QLineEdit>(D, "ePort");
  QCheckBox* cbPassiveMode = NamedControl<QCheckBox>(D, "cbPassiveMode");
  QLineEdit* eDefaultXboxDir = NamedControl<QLineEdit>(D, "eDefaultXboxDir");
  QSpinBox* ceTimeout = NamedControl<QSpinBox>(D, "ceTimeout");
  QCheckBox* cbBoostMode = NamedControl<QCheckBox>(D, "cbBoostMode");
  QCheckBox* cbRemoveAfterCreation = NamedControl<QCheckBox>(D, "cbRemoveAfterCreation");
  QCheckBox* cbRemoveFileAfterExtraction = NamedControl<QCheckBox>(D, "cbRemoveFileAfterExtraction");
  QCheckBox* cbAutopatch = NamedControl<QCheckBox>(D, "cbAutopatch");
  QLabel* lDefaultFolder = NamedControl<QLabel>(D, "lDefaultFolder");
  QPushButton* btnOk = NamedControl<QPushButton>(D, "btnOk");
  QPushButton* btnCancel = NamedControl<QPushButton>(D, "btnCancel");
  explicit TControls(QWidget& d) : D(d) {}
};

// Saves a picture of every page.
void ShootPages(TfOptions& d, const QString& tag) {
  // The window is left shown and on its first page, which a caller has to reckon with if it goes
  // on using the dialog.
  d.show();
  for (int i = 0; i < TControls(d).PageControl1->count(); ++i) {
    TControls(d).PageControl1->setCurrentIndex(i);
    // The name joins the tag, the index and the page's object name: tag "en", index 0 and the page
    // tabLanguage give "preferences-en-0-tabLanguage". The index keeps the pictures in tab order
    // when sorted by name.
    SaveScreenshot(d, QStringLiteral("preferences-%1-%2-%3")
                          .arg(tag)
                          .arg(i)
                          .arg(TControls(d).PageControl1->widget(i)->objectName()));
  }
  TControls(d).PageControl1->setCurrentIndex(0);
}

}  // namespace

// Drives the real preferences window against settings files in temporary folders and checks three
// things after each run: the global Config, the file on disk and the message boxes asked for. A
// test builds a TFixture first, since that fills Config, and only then the dialog, which shows
// what Config holds. Clicks and typing happen in a script run while exec() is blocking, and the
// result is 1 for Ok and 2 for Cancel. Since Config and the loaded language are shared by all
// tests, each test starts from its own fixture.
class TfOptionsTest : public QObject {
  Q_OBJECT
 private slots:
  void showsTheSettingsOnFivePages() {
    // The language "deutsch" and the theme "blue" are written in another case than the list
    // entries "Deutsch" and "Blue", so the checks below also prove that entries are matched
    // without regard to case.
    TFixture f(
        "[FTP]\nHost=192.168.0.9\nUsername=xbox\nPort=2121\nPassiveMode=1\nDefaultxboxdir=/F/apps/\n"
        "Timeout=30\nAllowBoostMode=1\n[Language]\nLanguage=deutsch\n"
        "[Multigame]\nTheme=blue\nSkin=Default\nDiscsize=700 mb CD-R(W)\nImagedir=/pics\n"
        "[Themes]\nCount=2\nTheme1=Default\nTheme2=Blue\n[ISOCreation]\nRemovesource=1\n"
        "[ISOExtraction]\nRemoveISO=0\nAutopatch=1\n");
    TfOptions d(f.Paths);
    TControls ui(d);
    QCOMPARE(d.windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(ui.PageControl1->count(), 5);
    const QStringList pages = {"Language", "Multigame", "FTP", "ISO Creation", "ISO Extraction"};
    for (int i = 0; i < 5; ++i) QCOMPARE(ui.PageControl1->tabText(i), pages[i]);
    QCOMPARE(ui.PageControl1->currentWidget(), ui.tabLanguage);
    QCOMPARE(ui.cbLanguage->count(), 11);
    QCOMPARE(ui.cbLanguage->currentText(), QStringLiteral("Deutsch"));
    QCOMPARE(ui.cbDefDisc->count(), 15);
    QCOMPARE(ui.cbDefDisc->itemText(0), QStringLiteral("4300 mb DVD-R(W)"));
    QCOMPARE(ui.cbDefDisc->itemText(14), QStringLiteral("800 mb CD-R(W)"));
    QCOMPARE(ui.cbDefDisc->currentText(), QStringLiteral("700 mb CD-R(W)"));
    // The two entries are those of the [Themes] section, where Count=2 covers Theme1 and Theme2.
    QCOMPARE(ui.cbDefTheme->count(), 2);
    QCOMPARE(ui.cbDefTheme->currentText(), QStringLiteral("Blue"));
    QCOMPARE(ui.cbDefSkin->count(), 1);
    QCOMPARE(ui.cbDefSkin->currentText(), QStringLiteral("Default"));
    QCOMPARE(ui.deImageFolder->text(), QStringLiteral("/pics"));
    QCOMPARE(ui.eHost->text(), QStringLiteral("192.168.0.9"));
    QCOMPARE(ui.eUsername->text(), QStringLiteral("xbox"));
    QCOMPARE(ui.ePassword->echoMode(), QLineEdit::Password);
    QCOMPARE(ui.ePort->text(), QStringLiteral("2121"));
    QVERIFY(ui.cbPassiveMode->isChecked());
    QCOMPARE(ui.eDefaultXboxDir->text(), QStringLiteral("/F/apps/"));
    QCOMPARE(ui.ceTimeout->value(), 30);
    QVERIFY(ui.cbBoostMode->isChecked());
    QVERIFY(ui.cbRemoveAfterCreation->isChecked());
    QVERIFY(!ui.cbRemoveFileAfterExtraction->isChecked());
    QVERIFY(ui.cbAutopatch->isChecked());
    QCOMPARE(ui.lDefaultFolder->text(), QStringLiteral("Default (XBox) Directory:"));
    QCOMPARE(ui.cbRemoveAfterCreation->text(), QStringLiteral("Remove source-folder after creation"));
    QVERIFY(d.width() >= 518 && d.height() >= 216);
    // The window is shown before its captions are measured, because the layout gives the controls
    // their final sizes only then.
    d.show();
    QVERIFY2(CutOffCaptions(&d).isEmpty(), qPrintable(CutOffCaptions(&d).join(QLatin1Char('\n'))));
    // A label left at Qt's default text format would treat a text that looks like HTML as markup,
    // so plain text is required of every label.
    for (QLabel* label : d.findChildren<QLabel*>()) QCOMPARE(label->textFormat(), Qt::PlainText);
    ShootPages(d, QStringLiteral("en"));
  }

  // An unknown language falls back to the first entry, while an unknown disc size or theme leaves
  // its box without a selection. Ok then stores what the window shows and not what the file said:
  // "Klingon" becomes "Dansk", and "1 mb floppy" and "Gone" become empty strings.
  void unknownEntriesSelectTheFirstLanguageAndNoDisc() {
    TFixture f(
        "[Language]\nLanguage=Klingon\n[Multigame]\nDiscsize=1 mb floppy\nTheme=Gone\n[Themes]\nCount=-1\n");
    // A negative count leaves the list as it was: here, empty.
    Config.Themes.clear();
    TfOptions d(f.Paths);
    QCOMPARE(TControls(d).cbLanguage->currentText(), QStringLiteral("Dansk"));
    QCOMPARE(TControls(d).cbDefDisc->currentIndex(), -1);
    // No installed themes: the one entry "Default", not selected by a theme that is not there.
    QCOMPARE(TControls(d).cbDefTheme->count(), 1);
    QCOMPARE(TControls(d).cbDefTheme->itemText(0), QStringLiteral("Default"));
    QCOMPARE(TControls(d).cbDefTheme->currentIndex(), -1);
    // No answers are scripted, as no question is expected; the check at the end proves that
    // unselected boxes do not hold up Ok.
    TScriptedMessageBox boxes;
    const TDialogRun run = RunDialogScript(
        d, [&] { TControls(d).btnOk->click(); }, [&] { return d.exec(); });
    QCOMPARE(run.Result, 1);
    QCOMPARE(Config.Language, std::string("Dansk"));
    QCOMPARE(Config.Multigame.DiscSize, std::string());
    QCOMPARE(Config.Multigame.Theme, std::string());
    QVERIFY(boxes.Boxes().empty());
  }

  void okSavesEverySettingAndTheyReadBack() {
    // The window has no field for either section. Page must reach the saved record through Config,
    // and [Mine] must survive the rewriting of the file.
    TFixture f("[Mine]\nKept=1\n[Donate]\nPage=https://donate.example/\n");
    TfOptions d(f.Paths);
    TControls ui(d);
    TScriptedMessageBox boxes;
    const TDialogRun run = RunDialogScript(
        d,
        [&] {
          ui.cbLanguage->setCurrentText(QStringLiteral("Suomi"));
          ui.deImageFolder->setText(QStringLiteral("/home/me/menu pictures"));
          ui.cbDefDisc->setCurrentText(QStringLiteral("8500 mb DVD-R(W)"));
          ui.cbDefTheme->setCurrentIndex(0);
          ui.cbDefSkin->setCurrentIndex(0);
          ui.eHost->setText(QStringLiteral("  10.0.0.5 "));
          ui.eUsername->setText(QStringLiteral("player\t"));
          // The "=" in the middle is also the sign that parts key and value in an ini file, so the
          // password has to come back whole and not cut off there.
          ui.ePassword->setText(QStringLiteral(" s3cr=t "));
          ui.ePort->setText(QStringLiteral(" 2121 "));
          ui.cbPassiveMode->setChecked(true);
          ui.eDefaultXboxDir->setText(QStringLiteral(" /F/games/ "));
          ui.ceTimeout->setValue(45);
          ui.cbBoostMode->setChecked(true);
          ui.cbRemoveAfterCreation->setChecked(true);
          ui.cbRemoveFileAfterExtraction->setChecked(true);
          ui.cbAutopatch->setChecked(true);
          ui.btnOk->click();
        },
        [&] { return d.exec(); });
    QCOMPARE(run.Result, 1);
    QVERIFY(!run.LeftOpen);
    QVERIFY(boxes.Boxes().empty());
    // The expected record starts from the defaults, so a field that Ok changed without being asked
    // to shows up as a difference as well.
    TConfig wanted = DefaultConfig(f.Paths);
    wanted.Language = "Suomi";
    wanted.Multigame.ImageDir = "/home/me/menu pictures";
    wanted.Multigame.DiscSize = "8500 mb DVD-R(W)";
    wanted.Multigame.Theme = "Default";
    wanted.Multigame.Skin = "Default";
    wanted.FTP.Host = "10.0.0.5";
    wanted.FTP.Username = "player";
    wanted.FTP.Password = "s3cr=t";
    wanted.FTP.Port = 2121;
    wanted.FTP.PassiveMode = true;
    wanted.FTP.DefaultXboxDir = "/F/games/";
    wanted.FTP.Timeout = 45;
    wanted.FTP.AllowBoostMode = true;
    wanted.RemoveSource = wanted.RemoveISO = wanted.AutoPatch = true;
    wanted.DonationPage = "https://donate.example/";
    QCOMPARE(Fields(Config), Fields(wanted));
    // The file holds them all; what it held besides stays.
    TConfig back;
    // Reading into a record of its own keeps this check apart from Config, which already holds the
    // right values in memory.
    ReadConfig(f.Paths, back);
    QCOMPARE(Fields(back), Fields(wanted));
    QVERIFY(ReadWholeFile(f.Paths.ConfigIni()).find("[Mine]\nKept=1\n") != std::string::npos);
    // The password must not stand in the file the way it was typed, although reading the file has
    // just given it back unchanged.
    QVERIFY(ReadWholeFile(f.Paths.ConfigIni()).find("s3cr=t") == std::string::npos);
    // Opened again, the window shows what was saved.
    LoadConfig(f.Paths);
    TfOptions again(f.Paths);
    QCOMPARE(TControls(again).cbLanguage->currentText(), QStringLiteral("Suomi"));
    QCOMPARE(TControls(again).ePassword->text(), QStringLiteral("s3cr=t"));
    QCOMPARE(TControls(again).ceTimeout->value(), 45);
    QCOMPARE(TControls(again).cbDefDisc->currentText(), QStringLiteral("8500 mb DVD-R(W)"));
  }

  void aWrongPortIsRefusedWithNothingTaken() {
    // 0 and 65536 lie one step outside the range, "21x" starts with a valid number, and
    // "99999999999" is too large for a 32-bit integer, so a conversion that stops early or
    // overflows would be caught.
    for (const QString& port :
         {QStringLiteral("abc"), QStringLiteral(""), QStringLiteral("0"), QStringLiteral("65536"),
          QStringLiteral("21x"), QStringLiteral("-21"), QStringLiteral("99999999999")}) {
      TFixture f("[FTP]\nHost=192.168.0.9\nPort=21\n");
      const QStringList before = Fields(Config);
      TfOptions d(f.Paths);
      TControls ui(d);
      TScriptedMessageBox boxes;
      const TDialogRun run = RunDialogScript(
          d,
          [&] {
            // Valid changes are made in other fields before the bad port, two of them on other
            // pages, to show that a refusal takes none of them, not even those that were in order.
            ui.eHost->setText(QStringLiteral("10.9.9.9"));
            ui.eUsername->setText(QStringLiteral("someone"));
            ui.cbLanguage->setCurrentText(QStringLiteral("Deutsch"));
            ui.cbAutopatch->setChecked(true);
            ui.ePort->setText(port);
            // The language page is brought to the front so that the change to the FTP page after
            // Ok can only be the window's own doing.
            ui.PageControl1->setCurrentWidget(ui.tabLanguage);
            ui.btnOk->click();
            // Refused: still open, on the port, which is selected for retyping.
            QVERIFY(d.isVisible());
            QCOMPARE(ui.PageControl1->currentWidget(), ui.tabFTP);
            // focusWidget() names the child that has the focus within this window, even if the
            // window itself is not the active one. The cast is there because QCOMPARE wants the
            // same type on both sides.
            QCOMPARE(d.focusWidget(), static_cast<QWidget*>(ui.ePort));
            // The refused Ok left exec() running, so Cancel has to end it; that is where the
            // result 2 comes from.
            ui.btnCancel->click();
          },
          [&] { return d.exec(); });
      QCOMPARE(run.Result, 2);
      QCOMPARE(int(boxes.Boxes().size()), 1);
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      QCOMPARE(QString::fromStdString(boxes.Last().text),
               "\"" + port.trimmed() + "\" is not a valid port: enter a whole number from 1 to 65535.");
      QCOMPARE(Fields(Config), before);
      // Nothing was written either.
      QCOMPARE(ReadWholeFile(f.Paths.ConfigIni()), std::string("[FTP]\nHost=192.168.0.9\nPort=21\n"));
    }
    // The ends of the range are taken.
    for (const char* port : {"1", "65535"}) {
      // EditedConfig() is asked directly for what the fields hold, so neither exec() nor Ok is
      // needed here.
      TFixture f;
      TfOptions d(f.Paths);
      TControls(d).ePort->setText(QString::fromLatin1(port));
      QCOMPARE(d.EditedConfig().FTP.Port, std::stoi(port));
    }
  }

  void cancelAndTheCloseBoxChangeNothing() {
    TFixture f("[FTP]\nHost=192.168.0.9\n");
    const QStringList before = Fields(Config);
    // Both rounds share one fixture, so a change that slipped through on Cancel would still be
    // there to fail the second round.
    for (int way = 0; way < 2; ++way) {
      TfOptions d(f.Paths);
      const TDialogRun run = RunDialogScript(
          d,
          [&] {
            TControls(d).eHost->setText(QStringLiteral("10.1.1.1"));
            TControls(d).cbLanguage->setCurrentText(QStringLiteral("Norsk"));
            if (way == 0)
              TControls(d).btnCancel->click();
            else
              d.close();
          },
          [&] { return d.exec(); });
      // Only "not Ok" is required here, so that the check suits the button and the close box
      // alike.
      QCOMPARE(run.Result == 1, false);
      QCOMPARE(Fields(Config), before);
    }
    QCOMPARE(ReadWholeFile(f.Paths.ConfigIni()), std::string("[FTP]\nHost=192.168.0.9\n"));
    QCOMPARE(ShowOptionsResultAfterEscape(f), 2);
  }

  void anUnreadableSettingsFileIsReplacedOnlyWhenConfirmed() {
    TFixture f;
    // Writing a file below "config.ini" makes that name a folder, which cannot be read as a
    // settings file. It comes after the fixture, whose constructor found no settings file at all.
    f.Dir.Write("config.ini/inside.txt", "mine");
    Config = DefaultConfig(f.Paths);
    const QStringList before = Fields(Config);
    TfOptions d(f.Paths);
    // The answers are used up in order: the first Ok meets No, the second meets Yes.
    TScriptedMessageBox boxes({idNo, idYes});
    const std::string file = f.Paths.ConfigIni();
    const TDialogRun run = RunDialogScript(
        d,
        [&] {
          TControls(d).eHost->setText(QStringLiteral("10.2.2.2"));
          // No: nothing written and nothing taken; the window stays open.
          TControls(d).btnOk->click();
          // A failed check in here returns from the lambda only and not from the test, so the
          // second Ok would not be clicked and the checks after the run would fail too.
          QVERIFY(d.isVisible());
          QCOMPARE(int(boxes.Boxes().size()), 1);
          QCOMPARE(boxes.Last().kind, TMsgKind::Confirmation);
          // rfind with position 0 can match only at the start, so this pins the beginning of the
          // message and leaves the rest of its wording free.
          QVERIFY(boxes.Last().text.rfind("\"" + file + "\" could not be read.", 0) == 0);
          QVERIFY(fs::is_directory(file));
          QCOMPARE(Fields(Config), before);
          // Yes: the old one kept aside, the settings written.
          TControls(d).btnOk->click();
        },
        [&] { return d.exec(); });
    QCOMPARE(run.Result, 1);
    QCOMPARE(int(boxes.Boxes().size()), 2);
    QVERIFY(fs::is_regular_file(file));
    // The old folder was moved as a whole to "config.ini.unreadable", with the file inside it
    // intact.
    QCOMPARE(ReadWholeFile(file + ".unreadable/inside.txt"), std::string("mine"));
    TConfig back;
    ReadConfig(f.Paths, back);
    QCOMPARE(back.FTP.Host, std::string("10.2.2.2"));
    QCOMPARE(Config.FTP.Host, std::string("10.2.2.2"));
  }

  void longTextsFitEveryPage() {
    // The shipped texts, in the languages with the longest words.
    for (const char* language : {"Deutsch", "Suomi", "Nederlands"}) {
      TFixture f;
      // The texts have to be in the program folder before LoadLanguage looks for them there.
      fs::copy_file(ShippedLangFile(), f.Dir / "Lang.zlf");
      LoadLanguage(f.Paths, language);
      TfOptions d(f.Paths);
      QCOMPARE(TControls(d).btnCancel->text().toStdString(), Lang.Text("Cancel"));
      // Without this check, a language that failed to load would leave the short English captions
      // in place, and the test would pass without measuring any long ones.
      QVERIFY(TControls(d).btnCancel->text() != QStringLiteral("Cancel"));
      d.show();
      for (int i = 0; i < TControls(d).PageControl1->count(); ++i) {
        TControls(d).PageControl1->setCurrentIndex(i);
        // The picture is thrown away; grab() is called because rendering the page makes Qt carry
        // out any layout still pending before the captions are measured.
        d.grab();
        const QStringList cut = CutOffCaptions(&d);
        QVERIFY2(cut.isEmpty(), qPrintable(QString::fromLatin1(language) + QStringLiteral(": ") +
                                           cut.join(QLatin1Char('\n'))));
      }
      // The QByteArray makes this a comparison of the text, where two bare char pointers would be
      // compared by address. Dutch is measured like the others but not photographed.
      if (QByteArray(language) != "Nederlands") ShootPages(d, QString::fromLatin1(language).toLower());
    }
  }

 private:
  // The key press is queued before ShowOptions blocks and is delivered by the event loop that the
  // window runs, when the window is the active modal one. Queued afterwards it would come too
  // late, as ShowOptions returns only once the window is closed.
  int ShowOptionsResultAfterEscape(TFixture& f) {
    QTimer::singleShot(0, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) QTest::keyClick(modal, Qt::Key_Escape);
    });
    return ShowOptions(f.Paths);
  }
};

ZT_QTEST(TfOptionsTest)

#include "fOptions_test.moc"
