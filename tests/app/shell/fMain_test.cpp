// The main window as it starts: layout, first-start state, texts, models, and a screenshot per tab.
#include "support/BuildHelpers.h"
#include "support/CaptionCheck.h"
#include "support/ModalDriver.h"
#include "support/PlainTextCheck.h"
#include "support/QtTestMain.h"
#include "support/TempDir.h"

#include "app/dialogs/fDonate.h"
#include "app/dialogs/fInfo.h"
#include "app/dialogs/fInstallTheme.h"
#include "app/dialogs/fOptions.h"
#include "app/dialogs/fThemedownload.h"
#include "app/seams/IdleHook.h"
#include "app/seams/QtTexts.h"
#include "app/shell/CaptionTable.h"
#include "app/shell/fMain.h"
#include "app/tabs/CreationTab.h"
#include "app/tabs/ExtractionTab.h"
#include "app/tabs/FtpExplorerTab.h"
#include "app/tabs/FtpQueueTab.h"
#include "app/tabs/ImageBrowserTab.h"
#include "app/tabs/JobListPopup.h"
#include "app/tabs/MultigameTab.h"
#include "app/tabs/PictureEditorTab.h"
#include "app/tabs/ScanTab.h"
#include "app/tabs/XbePatchTab.h"
#include "app/tabs/XbeTitleTab.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PageControl.h"
#include "app/widgets/PictureView.h"
#include "app/widgets/PopupMenu.h"
#include "app/widgets/UpDown.h"
#include "core/XDFSMakerUnit.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "platform/AppPaths.h"
#include "support/AspiVirtual.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// The window without any drive unless the test hands it one.
std::unique_ptr<TfMain> StartWindow(const TTempDir& dir, TDriveFactory drives = NoDriveFactory()) {
  // Each window gets its paths from the test's own folder, so a settings or texts file must be
  // written there before this call to count at the start. A file written later takes effect once
  // something reads it again, such as LoadLanguage or FillThemeList.
  auto window = std::make_unique<TfMain>(AppPaths::ForTest(dir.Path()), std::move(drives));
  window->show();
  // A window that is not exposed in time gives just a warning. The pictures come from grab(),
  // which renders the widget itself and needs no visible screen.
  if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
  return window;
}

QString ShotDir() {
  // Without ZT_BUILD_DIR the pictures go below the current directory. mkpath also succeeds when
  // the folder is there already, so this can run for every picture.
  QString build = qEnvironmentVariable("ZT_BUILD_DIR", QDir::currentPath());
  QString dir = build + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir;
}

// Every tab shown in turn at the default size and at the window's minimum size: its picture saved,
// its captions checked.
QStringList ShootAndCheckTabs(TfMain& w, const QString& tag) {
  // Problems are collected and handed back instead of asserted here. One run then names every
  // cut-off caption on every tab and size, and the calling slot fails once with the whole list.
  QStringList problems;
  TLeftTabBar* bar = w.PageControl->LeftTabBar();
  struct TSize {
    QString Tag;
    QSize Asked;  // the window is made as small as it goes for an empty size
  };
  // With the tag "en" the first pass writes names starting "main-en-" at 814x509, the second
  // "main-en-min-". The default QSize() of the second entry is -1x-1, so isValid() is false and
  // marks the pass without a fixed size.
  for (const TSize& size : {TSize{tag, QSize(814, 509)}, TSize{tag + QStringLiteral("-min"), QSize()}}) {
    // Asking for 1x1 does not give that size: Qt raises it to the window's minimum. The captions
    // are thus checked where space is tightest, whatever that minimum is in the current language.
    w.resize(size.Asked.isValid() ? size.Asked : QSize(1, 1));
    for (int i = 0; i < w.PageControl->count(); ++i) {
      w.PageControl->setCurrentIndex(i);
      // The grab has to come before the checks below. It makes Qt lay out the page just switched
      // to, so the caption check measures final sizes and not those left from the previous page or
      // window size.
      QPixmap shot = w.grab();
      QWidget* page = w.PageControl->widget(i);
      const QString where = QStringLiteral("%1 %2x%3").arg(page->objectName()).arg(w.width()).arg(w.height());
      // The index is padded to two digits so the files sort in tab order: tab 3 with the tag "de"
      // becomes "main-de-03-" followed by the page's object name.
      shot.save(QStringLiteral("%1/main-%2-%3-%4.png")
                    .arg(ShotDir(), size.Tag)
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(page->objectName()));
      // If the captions or controls need more than 814x509, Qt keeps the window larger than asked,
      // and the picture shows it. The second pass has no asked size to compare with.
      if (size.Asked.isValid() && shot.size() != size.Asked)
        problems << QStringLiteral("%1: window is %2x%3").arg(where).arg(shot.width()).arg(shot.height());
      for (const QString& p : CutOffCaptions(page)) problems << where + QStringLiteral(": ") + p;
      // The tab texts belong to the bar and not to the page, so the page check above does not
      // reach them. The room the bar gives a tab is compared with the room the bar says its text
      // needs.
      if (bar->tabRect(i).width() < bar->NeededWidth(i))
        problems << QStringLiteral("tab %1 \"%2\" is cut off").arg(i).arg(bar->tabText(i));
    }
  }
  // Callers go on testing after this, so the window goes back to its starting size and first tab.
  w.resize(814, 509);
  w.PageControl->setCurrentIndex(0);
  return problems;
}

// The texts file the program ships.
std::string ShippedLangFile() {
  // QT_TESTCASE_SOURCEDIR is a string literal set by the build, joined with the path at compile
  // time. The file is found from the test's source folder, whatever directory the test runs in.
  return QT_TESTCASE_SOURCEDIR "/../../data/Lang.zlf";
}

// A German section for the texts the window takes, with long words where German has them.
const char* kGerman = R"([Deutsch]
Add=Hinzufügen
Edit=Bearbeiten
Remove=Entfernen
Start=Starten
ISO Extraction=ISO-Extraktion
ISO Creation=ISO-Erstellung
Extract to=Extrahieren nach
Size=Größe
Status=Zustand
XBE-Title=XBE-Titel
Files=Dateien
Folders=Ordner
Total ISO's=ISOs gesamt
Total size=Gesamtgröße
Add Folder=Ordner hinzufügen
Source Folder=Quellordner
Target Folder=Zielordner
Filename=Dateiname
Add ISO=ISO hinzufügen
Preview=Vorschau
Create files=Dateien erstellen
Create ISO image=ISO-Abbild erstellen
Name=Name
Discription=Beschreibung
Game folder=Spielordner
Image=Bild
Disc-size=Diskgröße
Used=Belegt
Select Theme=Thema wählen
Disc=Disk
Select skin=Oberfläche wählen
Apply patch=Patch anwenden
XBE-File=XBE-Datei
Title=Titel
Create a new file=Neue Datei anlegen
Edit Title=Titel bearbeiten
New Title=Neuer Titel
Edit XBE-Title=XBE-Titel bearbeiten
Load job=Auftrag laden
Save job=Auftrag speichern
Exit=Beenden
Close=Schließen
Options=Einstellungen
Preferences=Voreinstellungen
Scan Folder=Ordner durchsuchen
Select All=Alle auswählen
Deselect All=Alle abwählen
Remove All=Alle entfernen
Extract Selected=Ausgewählte extrahieren
FTP Selected=Ausgewählte per FTP
Install=Installieren
Total Files=Dateien gesamt:
Extract Folder=Ordner extrahieren
Extract File/Folder=Datei/Ordner extrahieren
Replace File=Datei ersetzen
File=Datei
)";

// A language whose every text is made from its key, chosen in the settings.
void WriteLanguage(const TTempDir& dir, const std::string& name,
                   const std::function<std::string(const std::string& key)>& text) {
  // The section holds one "key=text" line for each key the program knows, so no text is left to a
  // fallback. The function's result must stay on one line, as a line break would begin another
  // entry.
  std::string section = "[" + name + "]\n";
  for (int i = 0; i < TLanguage::Count; ++i) {
    const std::string key(TLanguage::Key(i));
    section += key + "=" + text(key) + "\n";
  }
  dir.Write("Lang.zlf", section);
  // The language setting must be the same name as the section above; a name without a section ends
  // in English, as aLanguageWithoutSectionGivesEnglish shows.
  dir.Write("config.ini", "[Language]\nLanguage=" + name + "\n");
}

void WriteGerman(const TTempDir& dir) {
  dir.Write("Lang.zlf", kGerman);
  dir.Write("config.ini", "[Language]\nLanguage=Deutsch\n");
}

// Every caption of the window a language can reach, by name: labels, buttons, group boxes, menus,
// menu items, tab texts (by their sheet) and list columns (list + "#" + column).
QMap<QString, QString> AllCaptions(TfMain& w) {
  QMap<QString, QString> c;
  for (QWidget* x : w.findChildren<QWidget*>()) {
    // The map is keyed by object name, so a widget without one has no place in it. Two widgets of
    // the same name would share an entry, the later one replacing the earlier.
    if (x->objectName().isEmpty()) continue;
    // The casts are tried in turn and the first match wins. QAbstractButton covers push buttons,
    // check boxes, radio buttons and tool buttons alike, so these need no branch of their own.
    if (auto* l = qobject_cast<QLabel*>(x))
      c[x->objectName()] = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(x))
      c[x->objectName()] = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(x))
      c[x->objectName()] = g->title();
    else if (auto* m = qobject_cast<QMenu*>(x))
      c[x->objectName()] = m->title();
  }
  // An action that opens a submenu is left out because its caption is the menu's title, already
  // taken above under the menu's name. Separators carry no caption to compare.
  for (QAction* a : w.findChildren<QAction*>())
    if (!a->objectName().isEmpty() && !a->menu() && !a->isSeparator()) c[a->objectName()] = a->text();
  for (int i = 0; i < w.PageControl->count(); ++i)
    c[w.PageControl->widget(i)->objectName()] = w.PageControl->tabText(i);
  // A column has no object name of its own, so its index is added to the list's: the first column
  // of lvScan is "lvScan#0". CaptionTable must use the same form for its columns to be found here.
  for (TListView* list : w.findChildren<TListView*>())
    for (int i = 0; i < list->columnCount(); ++i)
      c[list->objectName() + QLatin1Char('#') + QString::number(i)] = list->ColumnCaption(i);
  return c;
}

// The captions the texts set, by the names AllCaptions gives them, with T giving the text of a key.
QMap<QString, QString> TextCaptions(const TTextOf& T) {
  // Going through a map folds two table rows for one control into a single entry.
  // theTextsCaptionExactlyTheListedControls relies on that when it compares the map's size with
  // the table's.
  QMap<QString, QString> wanted;
  for (const TCaption& c : CaptionTable()) wanted[QString::fromLatin1(c.Control)] = CaptionOf(c, T);
  return wanted;
}
}  // namespace

// Qt Test runs the private slots in the order they are declared, in one process. Lang, Config and
// fMain are global and outlive a slot, so each slot starts a window of its own, which loads the
// settings and language afresh from that slot's folder. A failed QVERIFY or QCOMPARE leaves the
// current slot, and the next one still runs.
class TMainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void firstStartShowsTheDesignState() {
    TTempDir dir("main");
    // The scripted boxes must be in place before the window starts, so that a message during the
    // start is recorded and the check at the end can demand that there was none.
    TScriptedMessageBox boxes;
    auto w = StartWindow(dir);
    QCOMPARE(w->windowTitle(), QStringLiteral("Zevro Tool v2.0.5"));
    QCOMPARE(w->size(), QSize(814, 509));
    QCOMPARE(w->PageControl->currentWidget(), static_cast<QWidget*>(w->tabExtraction));
    QCOMPARE(w->PageControl->tabPosition(), QTabWidget::West);
    QCOMPARE(w->tabMenuX->cbxDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    QCOMPARE(w->tabMXM->cbxDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    // With no settings file the theme list still has its one entry, "Default", and it is selected.
    QCOMPARE(w->tabMenuX->cbxSkin->count(), 1);
    QCOMPARE(w->tabMenuX->cbxSkin->currentText(), QStringLiteral("Default"));
    QCOMPARE(w->tabMXM->cbxSkin->currentText(), QStringLiteral("Default"));
    // Empty queues leave nothing to start, so these buttons begin disabled. The Save Job items
    // below follow the same idea and become enabled once their list has a job, as
    // theModelsReachTheirTabs checks.
    for (QPushButton* start :
         {w->tabExtraction->btnExStart, w->tabCreation->btnCrStart, w->tabFTP->btnFTPTransfer,
          w->tabMenuX->btnCreateISO, w->tabMXM->btnCreateISO, w->tabScanfolders->btnSFExtractiSelected})
      QVERIFY2(!start->isEnabled(), qPrintable(start->objectName()));
    for (QAction* save :
         {w->mnuSISOExtraction, w->mnuSISOCreation, w->mnuSMenuXMultigame, w->mnuSMXMMultigame, w->mnuSFTP})
      QVERIFY2(!save->isEnabled(), qPrintable(save->objectName()));
    // The summary values the start empties, each by its name.
    for (const char* name :
         {"lExXBETitleShow",    "lExTotalFilesShow",    "lExFoldersShow",    "lExTotalISOsShow",
          "lExTotalSizeShow",   "lCrTotaltoCreateShow", "lCrTotalSizeShow",  "lFTPXbeTitleShow",
          "lFTPFilesShow",      "lFTPFoldersShow",      "lFTPTotalFTPsShow", "lFTPTotalSizeShow",
          "lScanXBETitileShow", "lScanFilesShow",       "lScanFoldersShow",  "lScanTotalFoundShow",
          "lScanTotalSizeShow", "lExpXBETitleShow",     "lExpFilesShow",     "lExpFoldersShow",
          "lExpTotalSizeShow"})
      QVERIFY2(w->findChild<QLabel*>(QString::fromLatin1(name)), name);
    // Every summary value is empty but the creation totals.
    for (QLabel* l : w->findChildren<QLabel*>()) {
      // This loop takes whatever labels it finds, so a missing one would pass unnoticed; the list
      // of names before it closes that gap. Labels with "Used" in their name are passed over, as
      // they are not among the values expected to be empty.
      if (!l->objectName().endsWith(QStringLiteral("Show")) ||
          l->objectName().contains(QStringLiteral("Used")))
        continue;
      if (l == w->tabCreation->lCrTotaltoCreateShow)
        QCOMPARE(l->text(), QStringLiteral("0"));
      else if (l == w->tabCreation->lCrTotalSizeShow)
        QCOMPARE(l->text(), QStringLiteral("0 MB"));
      else
        QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
    }
    // No drive here: the drive controls stay hidden.
    QVERIFY(!w->tabISOExplorer->cbExploreDrives->isVisibleTo(w->tabISOExplorer));
    // isVisibleTo() asks whether the control would show if its tab did. isVisible() would be false
    // here in any case, because the first tab is the current one, and would prove nothing.
    QVERIFY(!w->tabISOExplorer->btnExpExploreCD->isVisibleTo(w->tabISOExplorer));
    QVERIFY(boxes.Boxes().empty());
  }

  void controlsCarryTheirNames() {
    TTempDir dir("names");
    auto w = StartWindow(dir);
    const char* names[] = {"PageControl",
                           "MainMenu1",
                           "lvISOExtract",
                           "lvCreateISO",
                           "lvMenuX",
                           "LvMXM",
                           "lvFTP",
                           "lvScan",
                           "lvExplore",
                           "tvExplore",
                           "lvFTPExplore",
                           "ShellListView1",
                           "ShellComboBox1",
                           "btnExStart",
                           "btnSFExtractiSelected",
                           "lScanXBETitileShow",
                           "cbePatchXBEFile",
                           "ceRenameXBEFile",
                           "eRenameXBENewTitle",
                           "ImageSBox",
                           "StatusBar1",
                           "ZoomEdit",
                           "ZoomUpDown",
                           "rb90degree",
                           "pbMenuxUsed",
                           "gbMXMDisc",
                           "cbExploreDrives",
                           "btnExpExploreCD",
                           "Splitter2",
                           "pFTPExp",
                           "eFTPExpDir",
                           "btnFTPExpDisconnect",
                           "PopupMenu2",
                           "PopupMenu3",
                           "pmExplore",
                           "pmFTPExplore",
                           "PopupMenu1",
                           "mnuFile",
                           "hemeSkin1",
                           "mnuLoadJob",
                           "mnuSaveJob"};
    // The lookup is by QObject because the names mix widgets with menus and other objects that are
    // no widgets. A failure prints the name that was not found.
    for (const char* n : names) QVERIFY2(w->findChild<QObject*>(QString::fromLatin1(n)), n);
    const char* actions[] = {"mnuLISOExtraction", "mnuSMXMMultigame", "mnuClose",        "mnuInsTheme",
                             "mnuDownSkin",       "mnuPreferences",   "Makeadonation1",  "mnuInfo",
                             "mnuAddFolderFTP",   "mnuCreateISOFile", "mnuStart",        "mnuFitHeigth",
                             "Minimize1",         "Restore1",         "pmFTPExpRefresh", "mnuReplaceFile"};
    for (const char* n : actions) QVERIFY2(w->findChild<QAction*>(QString::fromLatin1(n)), n);
    QCOMPARE(w->RzTrayIcon1->toolTip(), QStringLiteral("Zevro Tool"));
    QCOMPARE(w->RzTrayIcon1->contextMenu(), w->PopupMenu3);
    // Comparing the whole action list checks the order too, and that the tray menu has no further
    // item.
    QCOMPARE(w->PopupMenu3->actions(), (QList<QAction*>{w->Minimize1, w->Restore1}));
    QVERIFY(!w->mnuInsSkin->isEnabled());
    QVERIFY(!w->mnuDownSkin->isEnabled());
    QVERIFY(w->tabXBEPatch->cbPatchBackup->isChecked());
    QVERIFY(w->tabEditXBETitle->cbRenameXBEMakeBackup->isChecked());
    QVERIFY(!w->tabImageEditor->btnSave->isEnabled());
    QVERIFY(w->tabImageEditor->rb90degree->isChecked());
    QCOMPARE(w->tabImageEditor->ZoomEdit->text(), QStringLiteral("100"));
    // Three characters are just enough for the highest zoom, 999, which listsHaveTheirColumns
    // checks as the upper end of ZoomUpDown.
    QCOMPARE(w->tabImageEditor->ZoomEdit->maxLength(), 3);
    // From the start the editor enables its buttons on idle, and its view selects with a rubber band.
    QVERIFY(w->tabImageEditor->ImageSBox->RubberBandActive());
    // This tests that a handler is set, not what it does: OnIdle is a callable that is false while
    // empty.
    QVERIFY(w->IdleHook->OnIdle);
    QVERIFY(!w->tabFTPExplore->btnFTPExpDisconnect->isEnabled());
    // The page has to be the current one, since Qt gives a hidden page no up-to-date layout and
    // the widths below would be stale.
    w->PageControl->setCurrentWidget(w->tabFTPExplore);
    // The console pane keeps its 375 px, the local pane takes the rest.
    for (int width : {814, 1000}) {
      // From 814 to 1000 the window gains 186 pixels. The console pane must stay at 375 both
      // times, so the whole gain falls to the other side of the splitter. The grab after the
      // resize makes the new layout take effect before the width is read.
      w->resize(width, 509);
      w->grab();
      QCOMPARE(w->tabFTPExplore->pFTPExp->width(), 375);
    }
    w->resize(814, 509);
    QCOMPARE(w->tabFTPExplore->Panel39->height(), 41);
    QCOMPARE(w->tabFTPExplore->eFTPExpDir->geometry().topLeft(), QPoint(24, 8));
    w->PageControl->setCurrentIndex(0);
    QCOMPARE(w->openXBEdialog.Filter, QStringLiteral("xbe files (*.xbe)|*.xbe"));
    QVERIFY(w->tabImageEditor->OpenPictureDialog1.Filter.contains(QStringLiteral("*.gif")));
    // GIF pictures can be opened but are not offered for saving, so the two filters differ on
    // purpose and must not be merged into one.
    QVERIFY(!w->tabImageEditor->SavePictureDialog1.Filter.contains(QStringLiteral("*.gif")));
    // The popup's items in menu order, hidden at design where the popup preparation shows them.
    QStringList popup;
    // A hidden item gets a trailing "-", so one comparison covers order and visibility together: a
    // hidden mnuAdd reads "mnuAdd-", while the visible mnuRemove keeps its plain name.
    for (QAction* a : w->PopupMenu2->actions())
      popup << a->objectName() + (a->isVisible() ? QString() : QStringLiteral("-"));
    QCOMPARE(popup, (QStringList{"mnuAdd-",
                                 "mnuAddFolder-",
                                 "mnuAddFolderFTP",
                                 "mnuAddISO-",
                                 "mnuEdit-",
                                 "mnuPreview-",
                                 "mnuScanFolder-",
                                 "N5",
                                 "mnuSelectAll",
                                 "mnuDeselectAll",
                                 "N2",
                                 "mnuRemove",
                                 "mnuRemoveAll",
                                 "N4",
                                 "mnuExtractSelected-",
                                 "mnuFTPSelected-",
                                 "mnuCreateFiles-",
                                 "mnuCreateISOFile-",
                                 "N3",
                                 "mnuStart-"}));
    // A right click opens the shared popup and names the list it was opened on.
    w->PageControl->setCurrentWidget(w->tabScanfolders);
    // The event goes to the viewport because a scrolling view receives its mouse input there and
    // not on its frame. Sending it directly needs no real pointer and does not depend on where the
    // window lies on the screen.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QApplication::sendEvent(w->tabScanfolders->lvScan->viewport(), &click);
    QCOMPARE(w->PopupMenu2->PopupComponent(), static_cast<QWidget*>(w->tabScanfolders->lvScan));
    // The menu is still open when control returns from sendEvent, so it must be opened without
    // waiting for a choice. A blocking menu would hang the test one line earlier.
    QVERIFY(w->PopupMenu2->isVisible());
    w->PopupMenu2->hide();
    w->PageControl->setCurrentWidget(w->tabISOExplorer);
    QContextMenuEvent onTree(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QApplication::sendEvent(w->tabISOExplorer->tvExplore->viewport(), &onTree);
    // The tree has a popup of its own instead of the shared one, and that popup likewise remembers
    // where it was opened. Its handlers can thus tell the tree from the list.
    QCOMPARE(w->tabISOExplorer->pmExplore->PopupComponent(),
             static_cast<QWidget*>(w->tabISOExplorer->tvExplore));
    w->tabISOExplorer->pmExplore->hide();
    w->PageControl->setCurrentIndex(0);
    // The tray items are triggered as a user would and must work in this order: Restore1 has
    // something to undo only after Minimize1 has run.
    w->Minimize1->trigger();
    QVERIFY(w->isMinimized());
    w->Restore1->trigger();
    QVERIFY(!w->isMinimized());
    const char* drops[] = {"ddExtract", "ddCreate", "ddFTP", "ddMenuX", "ddMXM", "ddExplore", "ddScanFolder"};
    for (const char* n : drops) QVERIFY2(w->findChild<QObject*>(QString::fromLatin1(n)), n);
  }

  void listsHaveTheirColumns() {
    TTempDir dir("cols");
    auto w = StartWindow(dir);
    struct Col {
      TListView* list;
      QStringList captions;
      QList<int> widths;  // empty: widths are free
    };
    const QList<Col> cases = {
        {w->tabExtraction->lvISOExtract, {"Auto Patch", "ISO", "Extract to", "Size", "Status"}, {}},
        {w->tabCreation->lvCreateISO, {"Source Folder", "Target Folder", "Filename", "Size", "Status"}, {}},
        {w->tabMenuX->lvGames,
         {"Name", "Discription", "Game folder", "Size", "Image"},
         {125, 125, 175, 75, 75}},
        {w->tabMXM->lvGames,
         {"Name", "Discription", "Game folder", "Size", "Image"},
         {125, 125, 175, 75, 75}},
        {w->tabFTP->lvFTP, {"Source Folder", "XBox Target Folder", "Size", "Status"}, {}},
        {w->tabScanfolders->lvScan, {"XBE-Title", "Filename", "Size"}, {}},
        {w->tabISOExplorer->lvExplore, {"Name", "Sector", "Size", "Attr", "R-Node"}, {190, 75, 80, 55}},
        {w->tabFTPExplore->lvFTPExplore, {"Name", "Size", "Date", "Attrib"}, {200, 100, 75, 75}},
    };
    for (const Col& c : cases) {
      // The count is compared first, because the caption loop runs over the expected columns: an
      // extra column in the list would otherwise go unseen, and a missing one would be asked for
      // by index.
      QCOMPARE(c.list->columnCount(), int(c.captions.size()));
      for (int i = 0; i < c.captions.size(); ++i) QCOMPARE(c.list->ColumnCaption(i), c.captions[i]);
      // The widths may be fewer than the captions, and the rest are then left free. lvExplore has
      // five columns but four widths, so the width of "R-Node" is not checked.
      for (int i = 0; i < c.widths.size(); ++i) QCOMPARE(c.list->GivenColumnWidth(i), c.widths[i]);
    }
    QVERIFY(w->tabExtraction->lvISOExtract->CheckBoxes());
    QVERIFY(w->tabScanfolders->lvScan->CheckBoxes());
    QVERIFY(!w->tabCreation->lvCreateISO->CheckBoxes());
    QCOMPARE(w->tabISOExplorer->tvExplore->width(), 160);
    QCOMPARE(w->tabEditXBETitle->eRenameXBENewTitle->maxLength(), 40);
    QCOMPARE(w->tabImageEditor->ZoomUpDown->Min(), 5);
    QCOMPARE(w->tabImageEditor->ZoomUpDown->Max(), 999);
  }

  void tabsKeepTheirCaptionsAndFit() {
    TTempDir dir("shots");
    // The local pane starts in the home folder: a long one must still show in its path box.
    const QByteArray home = qgetenv("HOME");
    const std::string longHome = dir / "a-home-folder-with-a-rather-long-name/and-one-more-level";
    // The folder has to exist before the start, since the local pane opens in it and its path box
    // must show it as a real place.
    std::filesystem::create_directories(longHome);
    qputenv("HOME", QByteArray::fromStdString(longHome));
    auto w = StartWindow(dir);
    qputenv("HOME", home);
    QCOMPARE(w->tabFTPExplore->ShellComboBox1->currentText(), QString::fromStdString(longHome));
    const QStringList captions = {
        "ISO Extraction", "ISO Creation", "MenuX Multigame", "MXM Multigame",  "FTP",         "FTP Explore",
        "Scan Folder",    "ISO Explore",  "XBE-Patch",       "Edit XBE-Title", "Image Editor"};
    // The index in this list is the tab's position, so the order is tested as well. Other tests
    // rely on it when they ask for tab 6 or tab 9 by number.
    for (int i = 0; i < captions.size(); ++i) QCOMPARE(w->PageControl->tabText(i), captions[i]);
    // The tab strip runs down the left edge, beside the 9-pixel margin.
    QRect strip = w->PageControl->LeftTabBar()->geometry();
    QVERIFY(strip.height() > strip.width());
    // mapTo() gives the position inside the window even when other widgets lie between the two, so
    // the margin is measured from the window's own edge.
    QCOMPARE(w->PageControl->mapTo(w.get(), QPoint(0, 0)).x(), 9);
    QStringList problems = ShootAndCheckTabs(*w, QStringLiteral("en"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  void tabsShowTheirOwnPictures() {
    TTempDir dir("pictures");
    auto w = StartWindow(dir);
    using P = TPicture2;
    // The pictures stand in tab order, one for each tab. A new or moved tab needs the same change
    // here.
    const P wanted[] = {P::Extraction, P::Creation,   P::MenuX,        P::MXM,
                        P::FTP,        P::FTPExplore, P::Scan,         P::ImageBrowser,
                        P::XbePatch,   P::XbeTitle,   P::PictureEditor};
    // The count must be checked before the loop, which uses the tab index to read this array and
    // would run past its end with a twelfth tab.
    QCOMPARE(w->PageControl->count(), int(std::size(wanted)));
    QSet<qint64> seen;
    for (int i = 0; i < w->PageControl->count(); ++i) {
      // Copies of a QIcon share one cache key, so equal keys mean the very same icon from the
      // image list, without comparing pixels.
      const qint64 shown = w->PageControl->tabIcon(i).cacheKey();
      QVERIFY2(shown == w->ImageList2.Icon(wanted[i]).cacheKey(), qPrintable(w->PageControl->tabText(i)));
      // No tab borrows the row pictures, and no two tabs look alike.
      QVERIFY(shown != w->ImageList2.Icon(P::Folder).cacheKey());
      QVERIFY(!seen.contains(shown));
      seen.insert(shown);
    }
    // The program's mark is drawn to any size, not a small picture scaled up.
    for (const QIcon& mark : {w->windowIcon(), w->RzTrayIcon1->icon()}) {
      QVERIFY(!mark.isNull());
      // QIcon does not enlarge a stored pixmap: one made from a 32x32 picture alone would hand
      // back 32x32 here. Getting the full 128x128 shows the icon can supply that size.
      QCOMPARE(mark.pixmap(QSize(128, 128)).size(), QSize(128, 128));
    }
  }

  void germanCaptionsReplaceOnlyTheListedOnes() {
    TTempDir dir("de");
    WriteGerman(dir);
    auto w = StartWindow(dir);
    QCOMPARE(w->mnuFile->title(), QStringLiteral("Datei"));
    QCOMPARE(w->mnuClose->text(), QStringLiteral("Beenden"));
    QCOMPARE(w->tabExtraction->btnExAddISO->text(), QStringLiteral("Hinzufügen"));
    // Some captions are a text with a fixed part added: "Add Folder" gives "Ordner hinzufügen",
    // and " FTP" follows it unchanged. The second FTP column puts its fixed part, "XBox ", in
    // front.
    QCOMPARE(w->tabCreation->btnCrAddFTPFolder->text(), QStringLiteral("Ordner hinzufügen FTP"));
    // Three labels use the same text "XBE-Title", but this one adds a colon and the next two do
    // not. The "Total Files" text brings its own colon in the file, so none may be added to it.
    QCOMPARE(w->tabExtraction->lExXBETitle->text(), QStringLiteral("XBE-Titel:"));
    QCOMPARE(w->tabScanfolders->lScanXBETitile->text(), QStringLiteral("XBE-Titel"));
    QCOMPARE(w->tabISOExplorer->lExpXBETitle->text(), QStringLiteral("XBE-Titel"));
    QCOMPARE(w->tabISOExplorer->lExpFiles->text(), QStringLiteral("Dateien gesamt:"));
    QCOMPARE(w->tabFTP->lFTPTotalFTPs->text(), QStringLiteral("FTP"));
    QCOMPARE(w->tabFTP->lvFTP->ColumnCaption(1), QStringLiteral("XBox Zielordner"));
    QCOMPARE(w->tabMenuX->lvGames->ColumnCaption(2), QStringLiteral("Spielordner"));
    QCOMPARE(w->mnuInsSkin->text(), QStringLiteral("Installieren"));
    QCOMPARE(w->PageControl->tabText(0), QStringLiteral("ISO-Extraktion"));
    QCOMPARE(w->PageControl->tabText(6), QStringLiteral("Ordner durchsuchen"));
    QCOMPARE(w->PageControl->tabText(9), QStringLiteral("XBE-Titel bearbeiten"));
    // Not taken from the texts: their design captions stay English.
    QCOMPARE(w->PageControl->tabText(2), QStringLiteral("MenuX Multigame"));
    // Tab 7 stays English while its neighbour 6 is translated. The texts reach only what the
    // caption table lists, so a caption left out of it keeps its design wording.
    QCOMPARE(w->PageControl->tabText(7), QStringLiteral("ISO Explore"));
    QCOMPARE(w->tabExtraction->lvISOExtract->ColumnCaption(0), QStringLiteral("Auto Patch"));
    QCOMPARE(w->tabExtraction->lvISOExtract->ColumnCaption(1), QStringLiteral("ISO"));
    QCOMPARE(w->tabISOExplorer->lvExplore->ColumnCaption(1), QStringLiteral("Sector"));
    QCOMPARE(w->tabISOExplorer->lExpFolders->text(), QStringLiteral("Folders:"));
    QCOMPARE(w->tabISOExplorer->btnExpLoadISO->text(), QStringLiteral("Explore ISO"));
    QCOMPARE(w->mnuLMenuXMultigame->text(), QStringLiteral("MenuX Multigame"));
    QCOMPARE(w->mnuDonate->title(), QStringLiteral("Donate"));
    // The popup's item stays "Add" although the file has a text for that key and btnExAddISO shows
    // it as "Hinzufügen". Having a text is not enough; the control must be listed too.
    QCOMPARE(w->PopupMenu2->mnuAdd->text(), QStringLiteral("Add"));
    // The total is a value and not a caption, so taking over the language must leave it at "0".
    QCOMPARE(w->tabCreation->lCrTotaltoCreateShow->text(), QStringLiteral("0"));
    QStringList problems = ShootAndCheckTabs(*w, QStringLiteral("de"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  void theTextsCaptionExactlyTheListedControls() {
    // A language in which every text is its key in angle brackets.
    TTempDir marked("marked");
    // With "Add" shown as "<Add>", a caption reveals which key it came from. A control wired to
    // the wrong key is found even if both keys read alike in English.
    WriteLanguage(marked, "Marked", [](const std::string& key) { return "<" + key + ">"; });
    TTempDir plain("plain");
    auto english = StartWindow(plain);
    const QMap<QString, QString> design = AllCaptions(*english);
    // This has to be worked out while Lang still holds English. Lang is global, and the start of
    // the marked window further down replaces its texts.
    const QMap<QString, QString> englishWanted =
        TextCaptions([](const char* k) { return QString::fromStdString(Lang.Text(k)); });
    // Both maps are copies, so the English window can go before the marked one starts, and two
    // main windows are not alive at once.
    english.reset();
    auto w = StartWindow(marked);
    // This makes sure that every text was really loaded. Without it, a language that failed to
    // load would show up below as a long list of wrong captions.
    for (int i = 0; i < TLanguage::Count; ++i) QCOMPARE(Lang[i], "<" + std::string(TLanguage::Key(i)) + ">");
    const QMap<QString, QString> shown = AllCaptions(*w);
    QStringList wrong;
    // The function does two jobs while TextCaptions calls it: it supplies the marked text and
    // notes any key in the table that TLanguage does not know.
    const QMap<QString, QString> wanted = TextCaptions([&wrong](const char* k) {
      if (TLanguage::IndexOf(k) < 0) wrong << QStringLiteral("no text \"%1\"").arg(QLatin1String(k));
      return QStringLiteral("<%1>").arg(QLatin1String(k));
    });
    // The table names each control once.
    if (wanted.size() != int(CaptionTable().size())) wrong << QStringLiteral("a control is named twice");
    // Each listed control is checked twice: it must show its marked text now, and in the English
    // start it must have shown the English text of the same key. The second check catches a design
    // caption that differs from the text meant to replace it.
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
      if (!shown.contains(it.key()))
        wrong << it.key() + QStringLiteral(" is missing");
      else if (shown[it.key()] != it.value())
        wrong << QStringLiteral("%1 shows \"%2\", wants \"%3\"").arg(it.key(), shown[it.key()], it.value());
      if (design.value(it.key()) != englishWanted[it.key()])
        wrong << QStringLiteral("%1 shows \"%2\" in English, wants \"%3\"")
                     .arg(it.key(), design.value(it.key()), englishWanted[it.key()]);
    }
    // Every other caption is the same as in the English start: its design caption.
    for (auto it = shown.begin(); it != shown.end(); ++it)
      if (!wanted.contains(it.key()) && design.value(it.key()) != it.value())
        wrong << QStringLiteral("%1 changed from \"%2\" to \"%3\"")
                     .arg(it.key(), design.value(it.key()), it.value());
    // All differences are joined into one message, so a changed table can be corrected in one go.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
  }

  void textsFromOutsideShowAsThemselves() {
    // Markup in the texts file is text, in every label of the window.
    TTempDir dir("markup");
    WriteLanguage(dir, "Markup", [](const std::string& key) { return "<i>" + key + "</i>"; });
    auto w = StartWindow(dir);
    QCOMPARE(w->tabExtraction->btnExAddISO->text(), QStringLiteral("<i>Add</i>"));
    // text() gives back the raw characters, tags included, so these two lines prove that the text
    // arrived unchanged. Whether a label would render it as markup is the matter of the loop that
    // follows.
    QCOMPARE(w->tabExtraction->lExXBETitle->text(), QStringLiteral("<i>XBE-Title</i>:"));
    // Every tab in turn, as shown: labels plain, lists with the plain item delegate, tips escaped.
    QStringList rich;
    for (int i = 0; i < w->PageControl->count(); ++i) {
      w->PageControl->setCurrentIndex(i);
      // The whole window is examined on each round, not just the page, because the check looks at
      // what is shown. Something outside the pages can therefore be reported once per tab, which
      // is why duplicates are removed afterwards.
      rich << MarkupTakenAsMarkup(w.get());
    }
    rich.removeDuplicates();
    QVERIFY2(rich.isEmpty(), qPrintable(rich.join(QLatin1Char('\n'))));
  }

  void aLongTextCannotWidenTheWindow() {
    TTempDir dir("long");
    // The opening tag plus 360 letters makes 363 characters, far wider than any button. It tests
    // the shortening and the treatment of markup in one text.
    WriteLanguage(dir, "Long", [](const std::string&) { return "<i>" + std::string(360, 'W'); });
    auto w = StartWindow(dir);
    // The window can always be made as small as the screen.
    const QSize least = w->minimumSize(), screen = w->screen()->availableGeometry().size();
    QVERIFY2(least.width() <= screen.width() && least.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    QVERIFY(w->width() <= screen.width() && w->height() <= screen.height());
    w->grab().save(ShotDir() + QStringLiteral("/main-long-texts.png"));
    // A shortened caption ends in an ellipsis and shows the whole text as its tip.
    QPushButton* add = w->tabExtraction->btnExAddISO;
    QVERIFY(add->text().endsWith(QChar(0x2026)));
    // Finding all 360 letters in the tip proves that it was made from the full text and not from
    // the shortened caption.
    QVERIFY(add->toolTip().contains(QString(360, QLatin1Char('W'))));
    // The tip shows the text as it is, though it looks like markup.
    QCOMPARE(ShownTip(add->toolTip()), QStringLiteral("<i>") + QString(360, QLatin1Char('W')));
    const QStringList rich = MarkupTakenAsMarkup(w.get());
    QVERIFY2(rich.isEmpty(), qPrintable(rich.join(QLatin1Char('\n'))));
    QVERIFY(w->PageControl->tabText(0).endsWith(QChar(0x2026)));
    // Texts of a sane length leave the window its own minimum again.
    dir.Write("config.ini", "[Language]\nLanguage=English\n");
    // Changing the language takes two steps in this order: LoadLanguage fills the global texts and
    // ApplyLanguage then puts them on the controls. The texts file still has just the "Long"
    // section, so English comes without a section of its own.
    LoadLanguage(AppPaths::ForTest(dir.Path()), "English");
    w->ApplyLanguage();
    QCOMPARE(w->tabExtraction->btnExAddISO->text(), QStringLiteral("Add"));
    // A caption that fits again must lose the tip it got while shortened, or the button would go
    // on showing the old long text.
    QVERIFY(w->tabExtraction->btnExAddISO->toolTip().isEmpty());
    // Equal values mean that no limit set for the long texts is left behind, and the layout alone
    // decides the minimum again.
    QCOMPARE(w->minimumSize(), w->minimumSizeHint());
  }

  void aLanguageWithoutSectionGivesEnglish() {
    TTempDir dir("nolang");
    dir.Write("Lang.zlf", kGerman);
    dir.Write("config.ini",
              "[Language]\nLanguage=Klingon\n[Multigame]\nTheme=Missing\nDiscsize=650 mb CD-R(W)\n");
    auto w = StartWindow(dir);
    QCOMPARE(w->tabExtraction->lExXBETitle->text(), QStringLiteral("XBE-Title:"));
    QCOMPARE(w->mnuClose->text(), QStringLiteral("Exit"));
    QCOMPARE(w->tabISOExplorer->lExpFiles->text(), QStringLiteral("Total Files:"));
    // An unknown language and a missing theme do not spoil the rest of the settings: the disc size
    // from the same file is still taken.
    QCOMPARE(w->tabMenuX->cbxDiscSize->currentText(), QStringLiteral("650 mb CD-R(W)"));
    // A theme that is not installed leaves the theme list without a selection.
    QCOMPARE(w->tabMenuX->cbxSkin->currentIndex(), -1);
  }

  void settingsFillTheListsAndTheClient() {
    TTempDir dir("themes");
    // The settings' texts select their entries ignoring case.
    dir.Write("config.ini",
              "[Multigame]\nTheme=blue\nDiscsize=700 MB cd-r(w)\nSkin=DEFAULT\n"
              "[Themes]\nCount=2\nTheme1=Default\nTheme2=Blue\n"
              "[FTP]\nHost=192.168.0.7\nUsername=xbox\nPort=2121\nPassiveMode=1\n");
    auto w = StartWindow(dir);
    QCOMPARE(w->IdFTP1->Host, std::string("192.168.0.7"));
    QCOMPARE(w->IdFTP1->Username, std::string("xbox"));
    QCOMPARE(w->IdFTP1->Port, 2121);
    QVERIFY(w->IdFTP1->Passive);
    QCOMPARE(w->tabMenuX->cbxSkin->count(), 2);
    // The combo box shows the entry as the list spells it, "Blue", not the "blue" of the settings.
    QCOMPARE(w->tabMenuX->cbxSkin->currentText(), QStringLiteral("Blue"));
    QCOMPARE(w->tabMenuX->cbxDiscSize->currentText(), QStringLiteral("700 mb CD-R(W)"));
    QCOMPARE(w->tabMXM->cbxDiscSize->currentText(), QStringLiteral("700 mb CD-R(W)"));
    QCOMPARE(w->tabMXM->cbxSkin->currentText(), QStringLiteral("Default"));
    // The project holds the number belonging to the chosen entry, 700 for "700 mb CD-R(W)". Its
    // Skin comes from the theme list, so the selection must reach the model and not stay in the
    // combo box.
    QCOMPARE(w->FMenuXGames.DiscSizeMB, 700);
    QCOMPARE(w->FMenuXGames.Skin, std::string("Blue"));

    // After an import the list is read again and keeps the entry it showed.
    dir.Write("config.ini",
              "[Multigame]\nTheme=Default\n[Themes]\nCount=3\nTheme1=Red\nTheme2=Default\nTheme3=Blue\n");
    // The file now names "Default" as the theme, yet "Blue" stays selected although it has moved
    // from second to third place. With false the shown entry is looked up again by its text, and
    // the saved choice is not applied.
    w->FillThemeList(false);
    QCOMPARE(w->tabMenuX->cbxSkin->count(), 3);
    QCOMPARE(w->tabMenuX->cbxSkin->currentText(), QStringLiteral("Blue"));
    // The entry it showed is gone: the first entry.
    dir.Write("config.ini", "[Themes]\nCount=2\nTheme1=Red\nTheme2=Green\n");
    w->FillThemeList(false);
    QCOMPARE(w->tabMenuX->cbxSkin->currentIndex(), 0);
    QCOMPARE(w->tabMenuX->cbxSkin->currentText(), QStringLiteral("Red"));
    // The skin list keeps its one entry.
    QCOMPARE(w->tabMXM->cbxSkin->count(), 1);
  }

  void theModelsReachTheirTabs() {
    TTempDir dir("models");
    TScriptedMessageBox boxes;
    auto w = StartWindow(dir);
    // The start passes the chosen disc size and skin into both projects.
    for (const uMultigame::TGameHolder* project : {&w->FMenuXGames, &w->FMXMGames}) {
      // Both projects must have these values without a click by the user. If the combo boxes were
      // filled but the models not told, the first project would start without the size and skin on
      // display.
      QCOMPARE(project->DiscSizeMB, 4300);
      QCOMPARE(project->Skin, std::string("Default"));
    }
    // The bar runs up to the disc size in megabytes, so its maximum has to agree with DiscSizeMB.
    QCOMPARE(w->tabMenuX->pbUsed->maximum(), 4300);
    std::string image = BuildSmallImage(dir, "game");
    std::string source = dir / "game-src";

    // Jobs and games are added to the models directly, past every button and dialog. The lists and
    // menu items must follow because the models announce the change, not because a click handler
    // updated them.
    w->FExtractJobs.AddImage(image, dir / "out/");
    // The scan covers the test's folder, which at this point holds the one image built above. A
    // second image there would break the count of 1 expected below.
    w->FScanJobs.ScanFolder(dir.Path());
    w->FCreateJobs.AddJob(source, dir / "images", "game.iso", false);
    w->FMenuXGames.AddGame("Game", "Game", source, "");
    w->FMXMGames.AddGame("Game", "Game", source, "");
    w->FFTPJobs.AddJob(source, "/E/games/Game/");
    struct Case {
      TListView* list;
      QAction* saveJob;  // the Save Job item that follows the list, or null
    };
    const Case cases[] = {
        {w->tabExtraction->lvISOExtract, w->mnuSISOExtraction},
        {w->tabScanfolders->lvScan, nullptr},
        {w->tabCreation->lvCreateISO, w->mnuSISOCreation},
        {w->tabMenuX->lvGames, w->mnuSMenuXMultigame},
        {w->tabMXM->lvGames, w->mnuSMXMMultigame},
        {w->tabFTP->lvFTP, w->mnuSFTP},
    };
    // Each list must hold exactly its one entry, which also shows that no model feeds another's
    // list. The scan list has no Save Job item and is therefore given null.
    for (const Case& c : cases) {
      QVERIFY2(c.list->Count() == 1, qPrintable(c.list->objectName()));
      if (c.saveJob) QVERIFY2(c.saveJob->isEnabled(), qPrintable(c.saveJob->objectName()));
    }
    // Applying the texts again (as after the preferences) keeps the queued totals.
    w->ApplyLanguage();
    // Captions are set again here while a job is queued. Resetting the two totals to their
    // starting "0" and "0 MB" would hide that job from the user.
    QCOMPARE(w->tabCreation->lCrTotaltoCreateShow->text(), QStringLiteral("1"));
    QCOMPARE(w->tabCreation->lCrTotalSizeShow->text(), QStringLiteral("0.01 MB"));
    QVERIFY(boxes.Boxes().empty());
  }

  void driveDiscoveryListsTheDrivesFound() {
    TTempDir dir("drive");
    std::string image = BuildSmallImage(dir, "disc");
    // The virtual drive plays a disc made from the image, so discovery runs as with hardware but
    // gives the same result on every machine.
    auto w = StartWindow(dir, VirtualDriveFactory(image, TVirtualLayout::Burned));
    QCOMPARE(int(w->FCDDrives.size()), 1);
    // The pointer is tested first, so a start that set up no drive fails here instead of crashing
    // on the member access.
    QVERIFY(w->CDROMDrive && w->CDROMDrive->ASPIAvailable);
    QVERIFY(w->tabISOExplorer->cbExploreDrives->isVisibleTo(w->tabISOExplorer));
    QVERIFY(w->tabISOExplorer->btnExpExploreCD->isVisibleTo(w->tabISOExplorer));
    QCOMPARE(w->tabISOExplorer->cbExploreDrives->count(), 1);
    QCOMPARE(w->tabISOExplorer->cbExploreDrives->currentIndex(), 0);
    const TCDDrives& d = w->FCDDrives[0];
    // The entry's text is the drive's full name, and its position matches the index in FCDDrives.
    QCOMPARE(w->tabISOExplorer->cbExploreDrives->itemText(0), QString::fromStdString(d.Name));
    // Vendor, product and revision at their full widths, joined by blanks.
    QCOMPARE(int(d.Name.size()), 8 + 1 + 16 + 1 + 4);
    QCOMPARE(int(w->CDROMDrive->TimeOut_ExecSCSICommand), 240000);
    // The drive controls are visible in this run alone and take room on the ISO Explore tab, so
    // the fit has to be checked again with them.
    QStringList problems = ShootAndCheckTabs(*w, QStringLiteral("drive"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  void anUnreadableSettingsFileKeepsTheWindow() {
    struct Case {
      const char* what;
      std::function<void(const TTempDir&)> make;
    };
    // Writing a file below "config.ini" turns that name into a folder, which can exist but cannot
    // be opened as a settings file.
    const Case cases[] = {{"a folder", [](const TTempDir& d) { d.Write("config.ini/inside.txt", "mine"); }},
                          {"too large", [](const TTempDir& d) {
                             // The file starts with a valid German setting and is then stretched
                             // to 65 x 1,048,576 = 68,157,440 bytes. English in the checks below
                             // thus proves that the file was refused as a whole and not read in
                             // part.
                             std::filesystem::resize_file(
                                 d.Write("config.ini", "[Language]\nLanguage=Deutsch\n"), 65ull << 20);
                           }}};
    for (const Case& c : cases) {
      TTempDir dir("badini");
      c.make(dir);
      const std::string file = dir / "config.ini";
      const bool folder = std::filesystem::is_directory(file);
      TScriptedMessageBox boxes;
      // CreateMainWindow is used instead of StartWindow because the window it returns deletes
      // itself on closing and sets fMain. No smart pointer may own it, or it would be deleted
      // twice.
      TfMain* w = CreateMainWindow(AppPaths::ForTest(dir.Path()), NoDriveFactory());
      QVERIFY2(w, c.what);
      // A QPointer turns null when its object is destroyed, so the end of the window can be
      // observed without touching freed memory.
      QPointer<TfMain> alive(w);
      // The error once, though the start reads the file twice; then the defaults.
      QCOMPARE(int(boxes.Boxes().size()), 1);
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      // rfind with position 0 can match at the start only, which makes this a "begins with" test.
      // What follows the first sentence is left open.
      QVERIFY2(boxes.Last().text.rfind("Cannot open file \"" + file + "\".", 0) == 0,
               boxes.Last().text.c_str());
      QCOMPARE(Config.Language, std::string("English"));
      QCOMPARE(w->tabMenuX->cbxDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
      QCOMPARE(w->tabMenuX->cbxSkin->currentText(), QStringLiteral("Default"));
      QVERIFY(!w->tabExtraction->btnExStart->isEnabled());
      // Nothing was written over it.
      QCOMPARE(std::filesystem::is_directory(file), folder);
      // The state is asked for again from the file itself, so this also shows that the start did
      // not replace it with a readable one.
      QVERIFY(ConfigUnreadable(AppPaths::ForTest(dir.Path())));
      w->show();
      w->mnuClose->trigger();
      // The window is destroyed through the event loop after the close, not inside trigger().
      // QTRY_VERIFY keeps events running until the pointer is null or its time is up.
      QTRY_VERIFY(alive.isNull());
      QCOMPARE(fMain, nullptr);
      // Closing is the moment when a program tends to save its settings. The user's unreadable
      // file must survive that too.
      QVERIFY(ConfigUnreadable(AppPaths::ForTest(dir.Path())));
    }
  }

  void closingWritesNothing() {
    TTempDir dir("close");
    std::string image = BuildSmallImage(dir, "queued");
    // Directory iteration has no fixed order, so the names are sorted to make the two listings
    // comparable. It compares which files and folders exist, not what is in them.
    auto files = [&dir] {
      std::vector<std::string> names;
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        names.push_back(e.path().string());
      std::sort(names.begin(), names.end());
      return names;
    };
    // The listing is taken after the image is built and before the window starts, so anything the
    // start itself creates would also count as a difference.
    const auto before = files();
    {
      // The inner block destroys the window before the second listing, so that writing done by its
      // destructor is caught as well as writing done on closing.
      auto w = StartWindow(dir);
      // Jobs in the queues are not saved either.
      w->FExtractJobs.AddImage(image, dir / "out/");
      w->FCreateJobs.AddJob(dir / "queued-src", dir / "images", "queued.iso", false);
      w->FFTPJobs.AddJob(dir / "queued-src", "/E/games/queued/");
      w->mnuClose->trigger();
      QVERIFY(!w->isVisible());
    }
    QCOMPARE(files(), before);
  }

  void preferencesSwitchEveryCaptionToTheChosenLanguage() {
    TTempDir dir("switch");
    std::filesystem::copy_file(ShippedLangFile(), dir / "Lang.zlf");
    TScriptedMessageBox boxes;
    auto w = StartWindow(dir);
    // These captions are the yardstick for the whole loop: each language is measured by how many
    // captions differ from them, and the return to English must restore them exactly.
    const QMap<QString, QString> english = AllCaptions(*w);
    // Three languages shot tab by tab (German and Finnish have the longest words); the others
    // checked at the window's size.
    const QStringList shot = {QStringLiteral("Deutsch"), QStringLiteral("Suomi"), QStringLiteral("Français")};
    // The three photographed languages come first, then the others on offer, and English last.
    // Ending there tests the way back from another language and leaves English in the saved
    // settings, which the end of the test checks.
    QStringList languages = shot;
    for (const std::string& name : OfferedLanguages())
      if (!languages.contains(QString::fromStdString(name)) && name != "English")
        languages << QString::fromStdString(name);
    languages << QStringLiteral("English");
    for (const QString& language : languages) {
      // The host ends in the language's position plus one, so "Deutsch" gets 1 and "Suomi" gets 2.
      // A new value each round shows that the client was updated this time and not in an earlier
      // one.
      const QString host = QStringLiteral("10.0.0.%1").arg(languages.indexOf(language) + 1);
      // The steps for the dialog must be set up before the menu item is triggered, because
      // trigger() does not return until the modal dialog has closed.
      WhenModal<TfOptions>([&](TfOptions& d) {
        d.findChild<QComboBox*>(QStringLiteral("cbLanguage"))->setCurrentText(language);
        d.findChild<QLineEdit*>(QStringLiteral("eHost"))->setText(host);
        d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
      });
      w->mnuPreferences->trigger();
      QCOMPARE(QString::fromStdString(Config.Language), language);
      // The explorer's client has the new FTP values at once.
      QCOMPARE(QString::fromStdString(w->IdFTP1->Host), host);
      const QMap<QString, QString> shown = AllCaptions(*w);
      const QMap<QString, QString> wanted =
          TextCaptions([](const char* k) { return QString::fromStdString(Lang.Text(k)); });
      QStringList wrong;
      // The limit is three quarters in whole numbers: with 90 captions, 90 * 3 / 4 = 67, so 66
      // changed captions fail and 67 pass. It guards against a language that loads but is mostly
      // English.
      int changed = 0;
      for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        if (shown.value(it.key()) != it.value())
          wrong << QStringLiteral("%1 shows \"%2\", wants \"%3\"")
                       .arg(it.key(), shown.value(it.key()), it.value());
        if (it.value() != english.value(it.key())) ++changed;
      }
      // Nearly every caption is another word in another language ("Status", "Start" may stay).
      if (language != QStringLiteral("English") && changed < int(wanted.size()) * 3 / 4)
        wrong << QStringLiteral("only %1 of %2 captions changed").arg(changed).arg(wanted.size());
      if (language == QStringLiteral("English") && changed != 0) wrong << QStringLiteral("English differs");
      // Qt's own texts follow where Qt has the language: the local pane's column captions.
      const QString size = w->tabFTPExplore->ShellModel->headerData(1, Qt::Horizontal).toString();
      // Both sides are yes-or-no values that must agree: the column reads "Size" exactly when
      // there is no Qt language code. A code with the heading still English is a fault, and so is
      // a translated heading without a code.
      if ((size == QStringLiteral("Size")) != QtLanguageCode(language.toStdString()).empty())
        wrong << QStringLiteral("the local pane's \"Size\" shows \"%1\"").arg(size);
      if (shot.contains(language)) {
        wrong << ShootAndCheckTabs(*w, QStringLiteral("lang-") + language.toLower());
      } else {
        // One pass at the current size is enough for the remaining languages and saves the
        // pictures. The grab is still needed, as it brings each page's layout up to date before
        // the captions are measured.
        for (int i = 0; i < w->PageControl->count(); ++i) {
          w->PageControl->setCurrentIndex(i);
          w->grab();
          for (const QString& p : CutOffCaptions(w->PageControl->widget(i)))
            wrong << w->PageControl->widget(i)->objectName() + QStringLiteral(": ") + p;
        }
        w->PageControl->setCurrentIndex(0);
      }
      QVERIFY2(wrong.isEmpty(), qPrintable(language + QStringLiteral(":\n") + wrong.join(QLatin1Char('\n'))));
    }
    QVERIFY(boxes.Boxes().empty());
    // The settings are read from disk into a fresh object. The global Config would hold English
    // even if the dialog had not saved it.
    TConfig saved;
    ReadConfig(w->Paths(), saved);
    QCOMPARE(saved.Language, std::string("English"));
  }

  void cancelledPreferencesKeepTheTextsAndTheClient() {
    TTempDir dir("prefs-cancel");
    std::filesystem::copy_file(ShippedLangFile(), dir / "Lang.zlf");
    dir.Write("config.ini", "[Language]\nLanguage=Deutsch\n[FTP]\nHost=192.168.5.5\n");
    auto w = StartWindow(dir);
    const QString shown = w->mnuFile->title();
    WhenModal<TfOptions>([](TfOptions& d) {
      d.findChild<QComboBox*>(QStringLiteral("cbLanguage"))->setCurrentText(QStringLiteral("Suomi"));
      d.findChild<QLineEdit*>(QStringLiteral("eHost"))->setText(QStringLiteral("10.7.7.7"));
      // "x" is no port number. Cancel must close the dialog without checking the fields, or the
      // test would hang on a refusal.
      d.findChild<QLineEdit*>(QStringLiteral("ePort"))->setText(QStringLiteral("x"));
      d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    w->mnuPreferences->trigger();
    QCOMPARE(Config.Language, std::string("Deutsch"));
    QCOMPARE(w->mnuFile->title(), shown);
    // The dialog's host was changed before the cancel, so the old value here shows that edits
    // reach the client on OK and not while typing.
    QCOMPARE(w->IdFTP1->Host, std::string("192.168.5.5"));
  }

  void theThemeMenuImportsAndDownloads() {
    TTempDir dir("theme-menu");
    TTempDir sources("theme-menu-sources");
    // The theme lies in a second folder outside the program's own, as a user's download would. The
    // folder's name is what later appears in the theme list.
    std::filesystem::create_directories(sources / "Ocean");
    for (const char* picture : {"screen.png", "wait.png", "icon1.png"})
      QVERIFY(QImage(32, 24, QImage::Format_RGB32)
                  .save(QString::fromStdString(sources / "Ocean/" + picture), "PNG"));
    dir.Write("config.ini", "[Themes]\nCount=2\nTheme1=Default\nTheme2=Blue\n[Multigame]\nTheme=Blue\n");
    auto w = StartWindow(dir);
    QCOMPARE(w->tabMenuX->cbxSkin->currentText(), QStringLiteral("Blue"));
    TScriptedDialogs dialogs;
    // The Add button asks for a folder, and this answer is given in place of a real file dialog.
    // It must be queued before the button is clicked.
    dialogs.answers << QString::fromStdString(sources / "Ocean");
    TScriptedMessageBox boxes;
    WhenModal<TfInstallTheme>([](TfInstallTheme& d) {
      d.findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
      d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
      // A refusal leaves the dialog open: the test must not wait on it.
      if (d.isVisible()) d.reject();
    });
    w->mnuInsTheme->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"1\" Themes imported"});
    // The theme list is read again and keeps the entry it showed.
    QCOMPARE(w->tabMenuX->cbxSkin->count(), 3);
    // The imported theme goes behind the two that were there, at index 2, so the existing entries
    // keep their places.
    QCOMPARE(w->tabMenuX->cbxSkin->itemText(2), QStringLiteral("Ocean"));
    QCOMPARE(w->tabMenuX->cbxSkin->currentText(), QStringLiteral("Blue"));

    // Without a theme server the download window says so; nothing is refreshed after it.
    bool noServerShown = false;
    // The dialog is gone once trigger() returns, so the label's state is copied out while it is
    // open. The check itself waits until afterwards, because a QVERIFY inside the function would
    // leave just that function and not the test.
    WhenModal<TfThemedownload>([&](TfThemedownload& d) {
      noServerShown = d.findChild<QLabel*>(QStringLiteral("lNoServer"))->isVisible();
      d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    w->mnuDownTheme->trigger();
    QVERIFY(noServerShown);
    // The one message is still the import's, so opening and cancelling the download window raised
    // no box of its own.
    QCOMPARE(int(boxes.Boxes().size()), 1);
  }

  void infoAndDonationOpenFromTheMenu() {
    TTempDir dir("about-menu");
    auto w = StartWindow(dir);
    QWidget* infoOwner = nullptr;
    QString version;
    WhenModal<TfInfo>([&](TfInfo& d) {
      // The parent is noted while the dialog lives and compared later. With the main window as
      // parent, the dialog stays above it and is centred on it by Qt.
      infoOwner = d.parentWidget();
      version = d.findChild<QLabel*>(QStringLiteral("Label2"))->text();
      d.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    });
    w->mnuInfo->trigger();
    QCOMPARE(infoOwner, static_cast<QWidget*>(w.get()));
    // ZT_VERSION is a string literal from the build, joined to "Version " at compile time, so the
    // expected text follows the version without a change here.
    QCOMPARE(version, QStringLiteral("Version " ZT_VERSION));
    QWidget* donateOwner = nullptr;
    WhenModal<TfDonate>([&](TfDonate& d) {
      donateOwner = d.parentWidget();
      d.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    });
    w->Makeadonation1->trigger();
    QCOMPARE(donateOwner, static_cast<QWidget*>(w.get()));
  }
};

// The macro supplies the program's entry point for this class. The generated moc file included
// after it is required because a class with Q_OBJECT is declared in a source file; without it the
// class would not link.
ZT_QTEST(TMainWindowTest)

#include "fMain_test.moc"
