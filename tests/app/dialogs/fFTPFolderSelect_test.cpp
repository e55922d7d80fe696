// The FTP job dialog in its three modes: the checks of Ok in their order, the target it hands back, a
// picked image's title joining the target, and the console folder browser behind the target field.
#include "support/ConsoleStandIn.h"
#include "support/FtpSettingsScope.h"
#include "support/ModalDriver.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/ShippedLanguages.h"
#include "support/TempDir.h"
#include "support/XbeFixture.h"

#include "app/dialogs/fFTPFolderSelect.h"
#include "app/dialogs/fXBoxFolderSelect.h"
#include "app/widgets/PathEdit.h"
#include "core/XDFSMakerUnit.h"
#include "core/uConfig.h"

#include <QLabel>
#include <QPushButton>
#include <filesystem>

namespace {

// Replaces the default console folder for one test. Saved is initialised before the constructor
// body runs, so it holds the old settings, and the destructor puts the whole FTP block back even
// when a failed check leaves the test early.
struct TDefaultTarget {
  TFTPConfig Saved = Config.FTP;
  explicit TDefaultTarget(const std::string& dir) { Config.FTP.DefaultXboxDir = dir; }
  ~TDefaultTarget() { Config.FTP = Saved; }
};

// An image built by our builder whose root "default.xbe" carries Title.
std::string GameImage(const TTempDir& dir, const std::string& name, const std::u16string& title) {
  const std::string source = dir / (name + "-src");
  dir.Write(name + "-src/default.xbe", MakeTestXbe({title}));
  dir.Write(name + "-src/media/intro.bik", std::string(3000, 'm'));
  const std::string image = dir / (name + ".iso");
  TXBOX_FILESYSTEM builder;
  builder.SetSource(source);
  builder.SetImageFile(image);
  // Without the image the later checks would mean nothing, so the run is aborted here.
  if (!builder.CreateImage(image, source, false).IsFinished()) qFatal("image not built");
  return image;
}

// Finds a path field by its object name. findChild gives null for an unknown name and the callers
// use the result unchecked, so renaming a widget in the dialog means changing it here too.
TPathEdit* Field(QWidget* d, const char* name) {
  return d->findChild<TPathEdit*>(QString::fromLatin1(name));
}

QPushButton* Button(QWidget* d, const char* name) {
  return d->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Presses Ok and gives the error it showed ("" when none); the dialog must still be up after one.
std::string OkError(TfFTPFolderSelect* d, TScriptedMessageBox& boxes) {
  // Drops boxes from earlier steps, so whatever is found below was raised by this press.
  boxes.Clear();
  Button(d, "btnOk")->click();
  if (boxes.Boxes().empty()) return "";
  // This text matches no expected error, so a dialog that closes despite its error fails the
  // comparison in the test.
  if (!d->isVisible()) return "closed after an error";
  return boxes.Last().text;
}

}  // namespace

// Opens the dialog through its three entry functions, for a folder, for an image and for editing a
// target. The calls block, so the steps run inside WhenModal handlers, which store what they see
// in locals for comparison afterwards. A failing QCOMPARE inside a handler would return from the
// lambda alone and leave the dialog up.
class TfFTPFolderSelectTest : public QObject {
  Q_OBJECT
 private slots:
  void folderJobChecksInTheirOrder() {
    TScriptedMessageBox boxes;
    TTempDir dir("jobdialog");
    TDefaultTarget def("/E/games/");
    // A dialog built without a mode gives the full height, the base for measuring how much folder
    // mode takes away.
    const int fullHeight = TfFTPFolderSelect().height();
    std::vector<std::string> errors;
    int height = 0;
    bool isoShown = true;
    QString hint, target;
    WhenModal<TfFTPFolderSelect>([&](TfFTPFolderSelect& shown) {
      TfFTPFolderSelect* d = &shown;
      height = d->height();
      isoShown = d->findChild<QWidget*>(QStringLiteral("pISOSelect"))->isVisible();
      hint = d->findChild<QLabel*>(QStringLiteral("Label1"))->text();
      target = Field(d, "ComboEdit1")->text();
      SaveScreenshot(*d, QStringLiteral("ftp-job-dialog-folder"));
      // Nothing is filled in but the default target, so the missing source is reported first.
      errors.push_back(OkError(d, boxes));
      Field(d, "DirectoryEdit1")->setText(QString::fromStdString(dir / "missing"));
      errors.push_back(OkError(d, boxes));
      Field(d, "DirectoryEdit1")->setText(QString::fromStdString(dir.Path()));
      // A target of just blanks and a tab counts as empty.
      Field(d, "ComboEdit1")->setText(QStringLiteral("  \t"));
      errors.push_back(OkError(d, boxes));
      // blanks around the target never reach the console path
      Field(d, "ComboEdit1")->setText(QStringLiteral(" /E/games "));
      // All checks pass now: this press gives "" and closes the dialog, which lets
      // SelectFTPFolderJob return.
      errors.push_back(OkError(d, boxes));
    });
    // "before" shows that the incoming target is ignored in this mode: the field opens with the
    // configured default, and the variable is overwritten on return.
    std::string folder, boxDir = "before";
    QCOMPARE(SelectFTPFolderJob(folder, boxDir), 1);
    QCOMPARE(errors, (std::vector<std::string>{"Select source folder",
                                               "\"" + (dir / "missing") + "\" does not exists!",
                                               "Select target folder!", ""}));
    // The last OkError call cleared the earlier boxes, so this covers the final press.
    QCOMPARE(boxes.Boxes().size(), size_t(0));
    QCOMPARE(folder, dir.Path());
    // The field held " /E/games ": the blanks are trimmed and the closing "/" is added.
    QCOMPARE(boxDir, std::string("/E/games/"));
    QVERIFY(!isoShown);
    QCOMPARE(height, fullHeight - 64);
    QCOMPARE(hint, QStringLiteral("(/E/games/) (/F/games/) (/E/apps/)"));
    QCOMPARE(target, QStringLiteral("/E/games/"));
  }

  void aPickedImageNamesItsFolder() {
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    TTempDir dir("jobdialog");
    // Given without a closing "/", so the first pick also shows that one is put between the folder
    // and the title.
    TDefaultTarget def("/E/games");
    const std::string halo = GameImage(dir, "halo", u"Halo 2");
    const std::string dots = GameImage(dir, "dots", u". .");
    // A title full of separators and parent steps, which must end up as one harmless-looking
    // folder name.
    const std::string hostile = GameImage(dir, "hostile", u"..\\..\\x/y");
    // The file exists and has 81,920 bytes, but all are zero, so it is refused for its content and
    // not for being absent.
    const std::string invalid = dir.Write("not-an-image.iso", std::string(40 * 2048, '\0'));
    struct TPick {
      std::string file;
      QString target;  // the target field afterwards
      QString fileField;
    };
    std::vector<TPick> picks;
    int height = 0;
    std::vector<std::string> errors;
    WhenModal<TfFTPFolderSelect>([&](TfFTPFolderSelect& shown) {
      TfFTPFolderSelect* d = &shown;
      height = d->height();
      errors.push_back(OkError(d, boxes));
      // The picker hands back a file that does not exist; the field takes it, and it is Ok that
      // reports it. The target gains no title from it, as the first entry in picks shows.
      dialogs.answers << QString::fromStdString(dir / "gone.iso");
      Field(d, "FilenameEdit1")->Browse();
      errors.push_back(OkError(d, boxes));
      // The box of the last failed Ok is dropped, so the count after the run covers the picks and
      // the final Ok.
      boxes.Clear();
      // The same image comes twice on purpose: the title is appended per pick, not once per file.
      for (const std::string& file : {halo, halo, dots, hostile, invalid}) {
        dialogs.answers << QString::fromStdString(file);
        Field(d, "FilenameEdit1")->Browse();
        picks.push_back({file, Field(d, "ComboEdit1")->text(), Field(d, "FilenameEdit1")->text()});
        if (picks.size() == 1) SaveScreenshot(*d, QStringLiteral("ftp-job-dialog-image"));
      }
      // The invalid pick emptied the file field, so a good image has to be chosen again before Ok
      // can pass. This adds "Halo 2/" to the target once more.
      dialogs.answers << QString::fromStdString(halo);
      Field(d, "FilenameEdit1")->Browse();
      // Pressed without OkError, which would clear the warning that is checked after the run.
      Button(d, "btnOk")->click();
    });
    std::string image, boxDir;
    QCOMPARE(SelectFTPImageJob(image, boxDir), 1);
    QCOMPARE(image, halo);
    QCOMPARE(height, TfFTPFolderSelect().height() - 65);
    QCOMPARE(errors, (std::vector<std::string>{"Select an ISO-File!",
                                               "\"" + (dir / "gone.iso") + "\" does not exists!"}));
    // Nothing follows "at", so the first picker opens without a start folder.
    QCOMPARE(dialogs.asked.first(), QStringLiteral("open ISO File (*.iso)|*.iso at "));
    // every confirmed pick appends its title; a title of only blanks and dots adds nothing, and a
    // title can never reach past its own folder
    QCOMPARE(picks[0].target, QStringLiteral("/E/games/Halo 2/"));
    QCOMPARE(picks[1].target, QStringLiteral("/E/games/Halo 2/Halo 2/"));
    QCOMPARE(picks[2].target, picks[1].target);
    // From "..\..\x/y" the separators are removed and the rest stays: "..", "..", "x" and "y" join
    // to "....xy", a single folder name.
    QCOMPARE(picks[3].target, QStringLiteral("/E/games/Halo 2/Halo 2/....xy/"));
    // The refused image leaves the target alone but empties the file field.
    QCOMPARE(picks[4].target, picks[3].target);
    QCOMPARE(picks[4].fileField, QString());
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(boxes.Last().text, "\"" + invalid + "\" does not seem like a XISO-File");
    QCOMPARE(boxes.Last().kind, TMsgKind::Warning);
    // Three picks of the one image and one of the hostile title, in the order they were made.
    QCOMPARE(boxDir, std::string("/E/games/Halo 2/Halo 2/....xy/Halo 2/"));
  }

  void theBrowseButtonAsksTheConsole() {
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    TTempDir dir("jobdialog");
    TTempDir root("console");
    std::filesystem::create_directories(root / "E/games/Halo");
    TConsoleStandIn console(root.Path());
    TFtpSettingsScope settings(console.Port(), "xbox", "xbox");
    // The browser gives back this folder when Ok is pressed without moving, even though the target
    // field holds a path under /F/ at that time.
    Config.FTP.DefaultXboxDir = "/E/games/";
    const std::string halo = GameImage(dir, "halo", u"Halo 2");
    QStringList fields;
    WhenModal<TfFTPFolderSelect>([&](TfFTPFolderSelect& shown) {
      TfFTPFolderSelect* d = &shown;
      TPathEdit* target = Field(d, "ComboEdit1");
      // Cancel in the browser leaves the field
      target->setText(QStringLiteral("/F/"));
      // Armed inside the outer handler and before the click, because the click opens a second
      // modal dialog and does not return until that one is closed.
      WhenModal<TfXBoxFolderSelect>([](TfXBoxFolderSelect& shown) {
        TfXBoxFolderSelect* b = &shown;
        Button(b, "btnCancel")->click();
      });
      target->Button()->click();
      fields << target->text();
      dialogs.answers << QString::fromStdString(halo);
      // The title joins "/F/", giving "/F/Halo 2/", and is remembered for the next folder taken
      // from the console.
      Field(d, "FilenameEdit1")->Browse();
      fields << target->text();
      WhenModal<TfXBoxFolderSelect>([](TfXBoxFolderSelect& shown) {
        TfXBoxFolderSelect* b = &shown;
        Button(b, "btnOk")->click();
      });
      // The console's folder replaces the whole field rather than being appended to it, and the
      // title of the earlier pick is then added again.
      target->Button()->click();
      fields << target->text();
      Button(d, "btnCancel")->click();
    });
    std::string image, boxDir = "kept";
    QCOMPARE(SelectFTPImageJob(image, boxDir), 2);
    // the folder the console reported, "/" appended, then the picked image's title
    QCOMPARE(fields, (QStringList{"/F/", "/F/Halo 2/", "/E/games/Halo 2/"}));
    QCOMPARE(boxDir, std::string("/E/games/Halo 2/"));  // written whatever closed the dialog
    QVERIFY(boxes.Boxes().empty());
  }

  void editingChecksOnlyTheTarget() {
    TScriptedMessageBox boxes;
    // Differs from the target passed in below, so the field's content can be traced to the caller
    // and not to the settings.
    TDefaultTarget def("/E/games/");
    std::vector<std::string> errors;
    bool sourceEnabled = true;
    QString source, target;
    WhenModal<TfFTPFolderSelect>([&](TfFTPFolderSelect& shown) {
      TfFTPFolderSelect* d = &shown;
      sourceEnabled = Field(d, "DirectoryEdit1")->isEnabled();
      source = Field(d, "DirectoryEdit1")->text();
      target = Field(d, "ComboEdit1")->text();
      SaveScreenshot(*d, QStringLiteral("ftp-job-dialog-edit"));
      // The target has to be checked here although the source is locked.
      Field(d, "ComboEdit1")->setText(QString());
      errors.push_back(OkError(d, boxes));
      Field(d, "ComboEdit1")->setText(QStringLiteral("/F/apps"));
      errors.push_back(OkError(d, boxes));
    });
    // Goes in as the current target and comes back changed: "/F/apps" is typed and "/F/apps/" is
    // returned.
    std::string boxDir = "/E/apps/";
    // a source that no longer exists passes: it cannot be changed here
    QCOMPARE(EditFTPJobTarget("/no/such/folder", boxDir), 1);
    QVERIFY(!sourceEnabled);
    QCOMPARE(source, QStringLiteral("/no/such/folder"));
    QCOMPARE(target, QStringLiteral("/E/apps/"));
    QCOMPARE(errors, (std::vector<std::string>{"Select target folder!", ""}));
    QCOMPARE(boxDir, std::string("/F/apps/"));
    // a blank field leaves the target as it was
    WhenModal<TfFTPFolderSelect>([](TfFTPFolderSelect& shown) {
      TfFTPFolderSelect* d = &shown;
      Field(d, "ComboEdit1")->setText(QStringLiteral("   "));
      Button(d, "btnCancel")->click();
    });
    // Also shows that a changed target is not needed to leave: Cancel gives 2 and skips the checks
    // of Ok.
    QCOMPARE(EditFTPJobTarget("/src", boxDir), 2);
    QCOMPARE(boxDir, std::string("/F/apps/"));
  }

  void captionsFitInEveryLanguage() {
    const QStringList problems = CutOffCaptionsInEveryLanguage(
        QT_TESTCASE_SOURCEDIR "/../..", [] { return std::make_unique<TfFTPFolderSelect>(); },
        QStringLiteral("ftp-job-dialog-deutsch"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
  }
};

ZT_QTEST(TfFTPFolderSelectTest)

#include "fFTPFolderSelect_test.moc"
