// The main window as it starts: layout, first-start state, texts, models, and a screenshot per tab.
#include "support/CaptionCheck.h"
#include "support/QtTestMain.h"
#include "support/TempDir.h"

#include "app/shell/fMain.h"
#include "app/widgets/PageControl.h"
#include "app/widgets/UpDown.h"
#include "core/XDFSMakerUnit.h"
#include "core/uLanguage.h"
#include "platform/AppPaths.h"
#include "support/AspiVirtual.h"
#include "support/ScriptedMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// The window without any drive unless the test hands it one.
std::unique_ptr<TfMain> StartWindow(const TTempDir& dir, TDriveFactory drives = NoDriveFactory()) {
  auto window = std::make_unique<TfMain>(AppPaths::ForTest(dir.Path()), std::move(drives));
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
  return window;
}

QString ShotDir() {
  QString build = qEnvironmentVariable("ZT_BUILD_DIR", QDir::currentPath());
  QString dir = build + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir;
}

// Every tab shown in turn: its picture saved, its captions checked.
QStringList ShootAndCheckTabs(TfMain& w, const QString& tag) {
  QStringList problems;
  TLeftTabBar* bar = w.PageControl->LeftTabBar();
  for (int i = 0; i < w.PageControl->count(); ++i) {
    w.PageControl->setCurrentIndex(i);
    QPixmap shot = w.grab();
    QWidget* page = w.PageControl->widget(i);
    shot.save(QStringLiteral("%1/main-%2-%3-%4.png")
                  .arg(ShotDir(), tag)
                  .arg(i, 2, 10, QLatin1Char('0'))
                  .arg(page->objectName()));
    if (shot.size() != QSize(814, 509))
      problems << QStringLiteral("%1: window is %2x%3")
                      .arg(page->objectName())
                      .arg(shot.width())
                      .arg(shot.height());
    for (const QString& p : CutOffCaptions(page)) problems << page->objectName() + QStringLiteral(": ") + p;
    if (bar->tabRect(i).width() < bar->NeededWidth(i))
      problems << QStringLiteral("tab %1 \"%2\" is cut off").arg(i).arg(bar->tabText(i));
  }
  w.PageControl->setCurrentIndex(0);
  return problems;
}

// A small image built by our builder from a folder with two files and a sub-folder.
std::string BuildImage(const TTempDir& dir, const std::string& name) {
  std::string source = dir / (name + "-src");
  dir.Write(name + "-src/a.bin", std::string(5000, 'a'));
  dir.Write(name + "-src/sub/b.bin", std::string(3000, 'b'));
  std::string image = dir / (name + ".iso");
  TXBOX_FILESYSTEM builder;
  builder.SetSource(source);
  builder.SetImageFile(image);
  if (!builder.CreateImage(image, source, false).IsFinished()) qFatal("image not built");
  return image;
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

void WriteGerman(const TTempDir& dir) {
  dir.Write("Lang.zlf", kGerman);
  dir.Write("config.ini", "[Language]\nLanguage=Deutsch\n");
}

// Every caption of the window a language can reach, by name: labels, buttons, group boxes, menus,
// menu items, tab texts ("tab:" + sheet) and list columns (list + "#" + column).
QMap<QString, QString> AllCaptions(TfMain& w) {
  QMap<QString, QString> c;
  for (QWidget* x : w.findChildren<QWidget*>()) {
    if (x->objectName().isEmpty()) continue;
    if (auto* l = qobject_cast<QLabel*>(x))
      c[x->objectName()] = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(x))
      c[x->objectName()] = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(x))
      c[x->objectName()] = g->title();
    else if (auto* m = qobject_cast<QMenu*>(x))
      c[x->objectName()] = m->title();
  }
  for (QAction* a : w.findChildren<QAction*>())
    if (!a->objectName().isEmpty() && !a->menu() && !a->isSeparator()) c[a->objectName()] = a->text();
  for (int i = 0; i < w.PageControl->count(); ++i)
    c[QStringLiteral("tab:") + w.PageControl->widget(i)->objectName()] = w.PageControl->tabText(i);
  for (TListView* list : w.findChildren<TListView*>())
    for (int i = 0; i < list->columnCount(); ++i)
      c[list->objectName() + QLatin1Char('#') + QString::number(i)] = list->ColumnCaption(i);
  return c;
}

// The captions the texts set, with T giving the text of an English key.
QMap<QString, QString> TextCaptions(const std::function<QString(const char*)>& T) {
  auto colon = [&](const char* k) { return T(k) + QLatin1Char(':'); };
  QMap<QString, QString> e = {
      {"mnuFile", T("File")},
      {"mnuOptions", T("Options")},
      {"btnExAddISO", T("Add")},
      {"btnExEditISO", T("Edit")},
      {"btnExRemove", T("Remove")},
      {"btnExStart", T("Start")},
      {"lvISOExtract#2", T("Extract to")},
      {"lvISOExtract#3", T("Size")},
      {"lvISOExtract#4", T("Status")},
      {"lExXBETitle", colon("XBE-Title")},
      {"lExTotalFiles", colon("Files")},
      {"lExFolders", colon("Folders")},
      {"lExTotalISOs", T("Total ISO's")},
      {"lExTotalSize", T("Total size")},
      {"btnCrAddFolder", T("Add Folder")},
      {"btnCrAddFTPFolder", T("Add Folder") + QStringLiteral(" FTP")},
      {"btnCrEdit", T("Edit")},
      {"btnCrStart", T("Start")},
      {"btnCrRemove", T("Remove")},
      {"lvCreateISO#0", T("Source Folder")},
      {"lvCreateISO#1", T("Target Folder")},
      {"lvCreateISO#2", T("Filename")},
      {"lvCreateISO#3", T("Size")},
      {"lvCreateISO#4", T("Status")},
      {"lCrTotaltoCreate", colon("Total ISO's")},
      {"lCrTotalSize", colon("Total size")},
      {"lCrTotaltoCreateShow", "0"},
      {"lCrTotalSizeShow", "0 MB"},
      {"gbMenuXDisc", T("Disc")},
      {"gbMXMDisc", T("Disc")},
      {"lMenuXSelectTheme", colon("Select Theme")},
      {"lMXMSelectSkin", colon("Select skin")},
      {"btnPatchApplyPatch", T("Apply patch")},
      {"lPatchXBEFile", colon("XBE-File")},
      {"lPatchXBETitle", colon("Title")},
      {"cbPatchBackup", T("Create a new file")},
      {"btnRenameXBEEdit", T("Edit Title")},
      {"lRenameXBEFile", colon("XBE-File")},
      {"lRenameXBETitle", colon("Title")},
      {"lRenameXBENewTitle", colon("New Title")},
      {"cbRenameXBEMakeBackup", T("Create a new file")},
      {"lFTPFolders", colon("Folders")},
      {"lFTPFiles", colon("Files")},
      {"lFTPXbeTitle", ""},
      {"lFTPTotalFTPs", "FTP"},
      {"lFTPTotalSize", T("Total size")},
      {"btnFTPAddFolder", T("Add Folder")},
      {"btnFTPEdit", T("Edit")},
      {"btnFTPRemove", T("Remove")},
      {"btnFTPTransfer", T("Start")},
      {"btnFTPAddISO", T("Add ISO")},
      {"lvFTP#0", T("Source Folder")},
      {"lvFTP#1", QStringLiteral("XBox ") + T("Target Folder")},
      {"lvFTP#2", T("Size")},
      {"lvFTP#3", T("Status")},
      {"tab:tabExtraction", T("ISO Extraction")},
      {"tab:tabCreation", T("ISO Creation")},
      {"tab:tabEditXBETitle", T("Edit XBE-Title")},
      {"mnuLoadJob", T("Load job")},
      {"mnuSaveJob", T("Save job")},
      {"mnuLISOExtraction", T("ISO Extraction")},
      {"mnuLISOCreation", T("ISO Creation")},
      {"mnuSISOExtraction", T("ISO Extraction")},
      {"mnuSISOCreation", T("ISO Creation")},
      {"mnuClose", T("Exit")},
      {"mnuPreferences", T("Preferences")},
      {"lScanXBETitile", T("XBE-Title")},
      {"lScanFiles", T("Files")},
      {"lScanFolders", T("Folders")},
      {"btnSFScan", T("Scan Folder")},
      {"btnSFSelectAll", T("Select All")},
      {"btnSFRemove", T("Remove")},
      {"mnuDeselectAll", T("Deselect All")},
      {"mnuRemoveAll", T("Remove All")},
      {"btnSFExtractiSelected", T("Extract Selected")},
      {"btnSFFTPSelected", T("FTP Selected")},
      {"tab:tabScanfolders", T("Scan Folder")},
      {"lScanTotalFound", T("Total ISO's")},
      {"lScanTotalSize", T("Total size")},
      {"mnuInsTheme", T("Install")},
      {"mnuInsSkin", T("Install")},
      {"lExpXBETitle", T("XBE-Title")},
      {"lExpFiles", T("Total Files")},
      {"lExpTotalSize", T("Total size")},
      {"lvExplore#0", T("Name")},
      {"lvExplore#2", T("Size")},
      {"mnuExtractFolder", T("Extract Folder")},
      {"mnuExtractFolderFile", T("Extract File/Folder")},
      {"mnuReplaceFile", T("Replace File")},
      {"lvFTPExplore#0", T("Name")},
      {"lvFTPExplore#1", T("Size")},
  };
  for (const char* p : {"MenuX", "MXM"}) {
    QString b = QStringLiteral("btn") + QLatin1String(p);
    e[b + "AddFolder"] = T("Add Folder");
    e[b + "AddISO"] = T("Add ISO");
    e[b + "Edit"] = T("Edit");
    e[b + "Remove"] = T("Remove");
    e[b + "Preview"] = T("Preview");
    e[b + "CreateFiles"] = T("Create files");
    e[b + "CreateISO"] = T("Create ISO image");
    QString l = QStringLiteral("l") + QLatin1String(p);
    e[l + "DiscSize"] = colon("Disc-size");
    e[l + "UsedDiscSpace"] = colon("Used");
  }
  const char* gameColumns[] = {"Name", "Discription", "Game folder", "Size", "Image"};
  for (int i = 0; i < 5; ++i) {
    e[QStringLiteral("lvMenuX#%1").arg(i)] = T(gameColumns[i]);
    e[QStringLiteral("LvMXM#%1").arg(i)] = T(gameColumns[i]);
  }
  return e;
}
}  // namespace

class TMainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void firstStartShowsTheDesignState() {
    TTempDir dir("main");
    TScriptedMessageBox boxes;
    auto w = StartWindow(dir);
    QCOMPARE(w->windowTitle(), QStringLiteral("Zevro Tool v2.0.5"));
    QCOMPARE(w->size(), QSize(814, 509));
    QCOMPARE(w->PageControl->currentWidget(), w->tabExtraction);
    QCOMPARE(w->PageControl->tabPosition(), QTabWidget::West);
    QCOMPARE(w->cbxMenuXDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    QCOMPARE(w->cbxMXMDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    QCOMPARE(w->cbxMenuXTheme->count(), 1);
    QCOMPARE(w->cbxMenuXTheme->currentText(), QStringLiteral("Default"));
    QCOMPARE(w->cbxMXMSkin->currentText(), QStringLiteral("Default"));
    for (QPushButton* start : {w->btnExStart, w->btnCrStart, w->btnFTPTransfer, w->btnMenuXCreateISO,
                               w->btnMXMCreateISO, w->btnSFExtractiSelected})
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
      if (!l->objectName().endsWith(QStringLiteral("Show")) ||
          l->objectName().contains(QStringLiteral("Used")))
        continue;
      if (l == w->lCrTotaltoCreateShow)
        QCOMPARE(l->text(), QStringLiteral("0"));
      else if (l == w->lCrTotalSizeShow)
        QCOMPARE(l->text(), QStringLiteral("0 MB"));
      else
        QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
    }
    // No drive here: the drive controls stay hidden.
    QVERIFY(!w->cbExploreDrives->isVisibleTo(w->tabISOExplorer));
    QVERIFY(!w->btnExpExploreCD->isVisibleTo(w->tabISOExplorer));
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
    for (const char* n : names) QVERIFY2(w->findChild<QObject*>(QString::fromLatin1(n)), n);
    const char* actions[] = {"mnuLISOExtraction", "mnuSMXMMultigame", "mnuClose",        "mnuInsTheme",
                             "mnuDownSkin",       "mnuPreferences",   "Makeadonation1",  "mnuInfo",
                             "mnuAddFolderFTP",   "mnuCreateISOFile", "mnuStart",        "mnuFitHeigth",
                             "Minimize1",         "Restore1",         "pmFTPExpRefresh", "mnuReplaceFile"};
    for (const char* n : actions) QVERIFY2(w->findChild<QAction*>(QString::fromLatin1(n)), n);
    QCOMPARE(w->RzTrayIcon1->toolTip(), QStringLiteral("Zevro Tool"));
    QCOMPARE(w->RzTrayIcon1->contextMenu(), w->PopupMenu3);
    QCOMPARE(w->PopupMenu3->actions(), (QList<QAction*>{w->Minimize1, w->Restore1}));
    QVERIFY(!w->mnuInsSkin->isEnabled());
    QVERIFY(!w->mnuDownSkin->isEnabled());
    QVERIFY(w->cbPatchBackup->isChecked());
    QVERIFY(w->cbRenameXBEMakeBackup->isChecked());
    QVERIFY(!w->btnSave->isEnabled());
    QVERIFY(w->rb90degree->isChecked());
    QCOMPARE(w->ZoomEdit->text(), QStringLiteral("100"));
    QCOMPARE(w->ZoomEdit->maxLength(), 3);
    QVERIFY(!w->btnFTPExpDisconnect->isEnabled());
    w->PageControl->setCurrentWidget(w->tabFTPExplore);
    w->grab();
    QCOMPARE(w->pFTPExp->width(), 375);
    QCOMPARE(w->Panel39->height(), 41);
    QCOMPARE(w->eFTPExpDir->geometry().topLeft(), QPoint(24, 8));
    w->PageControl->setCurrentIndex(0);
    QCOMPARE(w->openXBEdialog.Filter, QStringLiteral("xbe files (*.xbe)|*.xbe"));
    QVERIFY(w->OpenPictureDialog1.Filter.contains(QStringLiteral("*.gif")));
    QVERIFY(!w->SavePictureDialog1.Filter.contains(QStringLiteral("*.gif")));
    // The popup's items in menu order, hidden at design where the popup preparation shows them.
    QStringList popup;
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
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QApplication::sendEvent(w->lvScan->viewport(), &click);
    QCOMPARE(w->PopupComponent, w->lvScan);
    QCOMPARE(w->PopupComponentOf(w->PopupMenu2), w->lvScan);
    QVERIFY(w->PopupMenu2->isVisible());
    w->PopupMenu2->hide();
    w->PageControl->setCurrentWidget(w->tabISOExplorer);
    QContextMenuEvent onTree(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QApplication::sendEvent(w->tvExplore->viewport(), &onTree);
    QCOMPARE(w->PopupComponentOf(w->pmExplore), w->tvExplore);
    w->pmExplore->hide();
    w->PageControl->setCurrentIndex(0);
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
        {w->lvISOExtract, {"Auto Patch", "ISO", "Extract to", "Size", "Status"}, {}},
        {w->lvCreateISO, {"Source Folder", "Target Folder", "Filename", "Size", "Status"}, {}},
        {w->lvMenuX, {"Name", "Discription", "Game folder", "Size", "Image"}, {125, 125, 175, 75, 75}},
        {w->LvMXM, {"Name", "Discription", "Game folder", "Size", "Image"}, {125, 125, 175, 75, 75}},
        {w->lvFTP, {"Source Folder", "XBox Target Folder", "Size", "Status"}, {}},
        {w->lvScan, {"XBE-Title", "Filename", "Size"}, {}},
        {w->lvExplore, {"Name", "Sector", "Size", "Attr", "R-Node"}, {190, 75, 80, 55}},
        {w->lvFTPExplore, {"Name", "Size", "Date", "Attrib"}, {200, 100, 75, 75}},
    };
    for (const Col& c : cases) {
      QCOMPARE(c.list->columnCount(), int(c.captions.size()));
      for (int i = 0; i < c.captions.size(); ++i) QCOMPARE(c.list->ColumnCaption(i), c.captions[i]);
      for (int i = 0; i < c.widths.size(); ++i) QCOMPARE(c.list->columnWidth(i), c.widths[i]);
    }
    QVERIFY(w->lvISOExtract->CheckBoxes());
    QVERIFY(w->lvScan->CheckBoxes());
    QVERIFY(!w->lvCreateISO->CheckBoxes());
    QCOMPARE(w->tvExplore->width(), 160);
    QCOMPARE(w->eRenameXBENewTitle->maxLength(), 40);
    QCOMPARE(w->ZoomUpDown->Min(), 5);
    QCOMPARE(w->ZoomUpDown->Max(), 999);
  }

  void tabsKeepTheirCaptionsAndFit() {
    TTempDir dir("shots");
    auto w = StartWindow(dir);
    const QStringList captions = {
        "ISO Extraction", "ISO Creation", "MenuX Multigame", "MXM Multigame",  "FTP",         "FTP Explore",
        "Scan Folder",    "ISO Explore",  "XBE-Patch",       "Edit XBE-Title", "Image Editor"};
    for (int i = 0; i < captions.size(); ++i) QCOMPARE(w->PageControl->tabText(i), captions[i]);
    // The tab strip runs down the left edge, beside the 9-pixel margin.
    QRect strip = w->PageControl->LeftTabBar()->geometry();
    QVERIFY(strip.height() > strip.width());
    QCOMPARE(w->PageControl->mapTo(w.get(), QPoint(0, 0)).x(), 9);
    QStringList problems = ShootAndCheckTabs(*w, QStringLiteral("en"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  void germanCaptionsReplaceOnlyTheListedOnes() {
    TTempDir dir("de");
    WriteGerman(dir);
    auto w = StartWindow(dir);
    QCOMPARE(w->mnuFile->title(), QStringLiteral("Datei"));
    QCOMPARE(w->mnuClose->text(), QStringLiteral("Beenden"));
    QCOMPARE(w->btnExAddISO->text(), QStringLiteral("Hinzufügen"));
    QCOMPARE(w->btnCrAddFTPFolder->text(), QStringLiteral("Ordner hinzufügen FTP"));
    QCOMPARE(w->lExXBETitle->text(), QStringLiteral("XBE-Titel:"));
    QCOMPARE(w->lScanXBETitile->text(), QStringLiteral("XBE-Titel"));
    QCOMPARE(w->lExpXBETitle->text(), QStringLiteral("XBE-Titel"));
    QCOMPARE(w->lExpFiles->text(), QStringLiteral("Dateien gesamt:"));
    QCOMPARE(w->lFTPTotalFTPs->text(), QStringLiteral("FTP"));
    QCOMPARE(w->lvFTP->ColumnCaption(1), QStringLiteral("XBox Zielordner"));
    QCOMPARE(w->lvMenuX->ColumnCaption(2), QStringLiteral("Spielordner"));
    QCOMPARE(w->mnuInsSkin->text(), QStringLiteral("Installieren"));
    QCOMPARE(w->PageControl->tabText(0), QStringLiteral("ISO-Extraktion"));
    QCOMPARE(w->PageControl->tabText(6), QStringLiteral("Ordner durchsuchen"));
    QCOMPARE(w->PageControl->tabText(9), QStringLiteral("XBE-Titel bearbeiten"));
    // Not taken from the texts: their design captions stay English.
    QCOMPARE(w->PageControl->tabText(2), QStringLiteral("MenuX Multigame"));
    QCOMPARE(w->PageControl->tabText(7), QStringLiteral("ISO Explore"));
    QCOMPARE(w->lvISOExtract->ColumnCaption(0), QStringLiteral("Auto Patch"));
    QCOMPARE(w->lvISOExtract->ColumnCaption(1), QStringLiteral("ISO"));
    QCOMPARE(w->lvExplore->ColumnCaption(1), QStringLiteral("Sector"));
    QCOMPARE(w->lExpFolders->text(), QStringLiteral("Folders:"));
    QCOMPARE(w->btnExpLoadISO->text(), QStringLiteral("Explore ISO"));
    QCOMPARE(w->mnuLMenuXMultigame->text(), QStringLiteral("MenuX Multigame"));
    QCOMPARE(w->mnuDonate->title(), QStringLiteral("Donate"));
    QCOMPARE(w->mnuAdd->text(), QStringLiteral("Add"));
    QCOMPARE(w->lCrTotaltoCreateShow->text(), QStringLiteral("0"));
    QStringList problems = ShootAndCheckTabs(*w, QStringLiteral("de"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  void theTextsCaptionExactlyTheListedControls() {
    // A language in which every text is its key in angle brackets.
    TTempDir marked("marked");
    std::string section = "[Marked]\n";
    for (int i = 0; i < TLanguage::Count; ++i)
      section += std::string(TLanguage::Key(i)) + "=<" + std::string(TLanguage::Key(i)) + ">\n";
    marked.Write("Lang.zlf", section);
    marked.Write("config.ini", "[Language]\nLanguage=Marked\n");
    TTempDir plain("plain");
    auto english = StartWindow(plain);
    const QMap<QString, QString> design = AllCaptions(*english);
    const QMap<QString, QString> englishWanted =
        TextCaptions([](const char* k) { return QString::fromStdString(Lang.Text(k)); });
    english.reset();
    auto w = StartWindow(marked);
    for (int i = 0; i < TLanguage::Count; ++i) QCOMPARE(Lang[i], "<" + std::string(TLanguage::Key(i)) + ">");
    const QMap<QString, QString> shown = AllCaptions(*w);
    QStringList wrong;
    const QMap<QString, QString> wanted = TextCaptions([&wrong](const char* k) {
      if (TLanguage::IndexOf(k) < 0) wrong << QStringLiteral("no text \"%1\"").arg(QLatin1String(k));
      return QStringLiteral("<%1>").arg(QLatin1String(k));
    });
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
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
  }

  void aLanguageWithoutSectionGivesEnglish() {
    TTempDir dir("nolang");
    dir.Write("Lang.zlf", kGerman);
    dir.Write("config.ini",
              "[Language]\nLanguage=Klingon\n[Multigame]\nTheme=Missing\nDiscsize=650 mb CD-R(W)\n");
    auto w = StartWindow(dir);
    QCOMPARE(w->lExXBETitle->text(), QStringLiteral("XBE-Title:"));
    QCOMPARE(w->mnuClose->text(), QStringLiteral("Exit"));
    QCOMPARE(w->lExpFiles->text(), QStringLiteral("Total Files:"));
    QCOMPARE(w->cbxMenuXDiscSize->currentText(), QStringLiteral("650 mb CD-R(W)"));
    // A theme that is not installed leaves the theme list without a selection.
    QCOMPARE(w->cbxMenuXTheme->currentIndex(), -1);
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
    QCOMPARE(w->cbxMenuXTheme->count(), 2);
    QCOMPARE(w->cbxMenuXTheme->currentText(), QStringLiteral("Blue"));
    QCOMPARE(w->cbxMenuXDiscSize->currentText(), QStringLiteral("700 mb CD-R(W)"));
    QCOMPARE(w->cbxMXMDiscSize->currentText(), QStringLiteral("700 mb CD-R(W)"));
    QCOMPARE(w->cbxMXMSkin->currentText(), QStringLiteral("Default"));
    QCOMPARE(w->FMenuXGames->DiscSizeMB, 700);
    QCOMPARE(w->FMenuXGames->Skin, std::string("Blue"));

    // After an import the list is read again and keeps the entry it showed.
    dir.Write("config.ini",
              "[Multigame]\nTheme=Default\n[Themes]\nCount=3\nTheme1=Red\nTheme2=Default\nTheme3=Blue\n");
    w->FillThemeList(false);
    QCOMPARE(w->cbxMenuXTheme->count(), 3);
    QCOMPARE(w->cbxMenuXTheme->currentText(), QStringLiteral("Blue"));
    // The entry it showed is gone: the first entry.
    dir.Write("config.ini", "[Themes]\nCount=2\nTheme1=Red\nTheme2=Green\n");
    w->FillThemeList(false);
    QCOMPARE(w->cbxMenuXTheme->currentIndex(), 0);
    QCOMPARE(w->cbxMenuXTheme->currentText(), QStringLiteral("Red"));
    // The skin list keeps its one entry.
    QCOMPARE(w->cbxMXMSkin->count(), 1);
  }

  void modelsAreWiredToTheLists() {
    TTempDir dir("models");
    TScriptedMessageBox boxes;
    auto w = StartWindow(dir);
    std::string image = BuildImage(dir, "game");
    std::string target = dir / "out/";

    w->FExtractJobs->AddImage(image, target);
    QCOMPARE(w->lvISOExtract->Count(), 1);
    QTreeWidgetItem* row = w->lvISOExtract->Row(0);
    QCOMPARE(row->text(0), QString());
    QCOMPARE(TListView::SubItem(row, 0), QString::fromStdString(image));
    QCOMPARE(TListView::SubItem(row, 1), QString::fromStdString(target));
    QCOMPARE(TListView::SubItem(row, 2), QStringLiteral("0.01 MB"));
    QCOMPARE(TListView::SubItem(row, 3), QStringLiteral("Waiting"));
    QVERIFY(row->isSelected());
    QCOMPARE(w->lExTotalISOsShow->text(), QStringLiteral("1"));
    QCOMPARE(w->lExTotalFilesShow->text(), QStringLiteral("2"));
    QCOMPARE(w->lExFoldersShow->text(), QStringLiteral("1"));
    QVERIFY(w->btnExStart->isEnabled());
    QVERIFY(w->btnExRemove->isEnabled());
    QVERIFY(w->mnuSISOExtraction->isEnabled());
    w->FExtractJobs->GetJob(0)->SetStatus("Active");
    QCOMPARE(TListView::SubItem(row, 3), QStringLiteral("Active"));
    w->FExtractJobs->RemoveByImage(image);
    // As the Remove command does after the model's removal.
    w->lvISOExtractSelectItem();
    QCOMPARE(w->lvISOExtract->Count(), 0);
    QCOMPARE(w->lExTotalISOsShow->text(), QStringLiteral("0"));
    QCOMPARE(w->lExTotalSizeShow->text(), QStringLiteral("0.00 MB"));
    QVERIFY(!w->btnExStart->isEnabled());
    QVERIFY(w->lExXBETitleShow->text().isEmpty());

    w->FScanJobs->ScanFolder(dir.Path());
    QCOMPARE(w->lvScan->Count(), 1);
    QCOMPARE(TListView::SubItem(w->lvScan->Row(0), 0), QString::fromStdString(image));
    QVERIFY(!w->lvScan->Checked(w->lvScan->Row(0)));

    std::string source = dir / "game-src";
    w->FCreateJobs->AddJob(source, dir / "images", "game.iso", false);
    QCOMPARE(w->lvCreateISO->Count(), 1);
    QTreeWidgetItem* created = w->lvCreateISO->Row(0);
    QCOMPARE(created->text(0), QString::fromStdString(w->FCreateJobs->GetJob(0)->Source));
    QCOMPARE(TListView::SubItem(created, 0), QString::fromStdString(w->FCreateJobs->GetJob(0)->TargetFolder));
    QCOMPARE(TListView::SubItem(created, 1), QStringLiteral("game.iso"));
    QVERIFY(!created->icon(0).isNull());
    QCOMPARE(w->lCrTotaltoCreateShow->text(), QStringLiteral("1"));
    QCOMPARE(w->lCrTotalSizeShow->text(), QStringLiteral("0.01 MB"));
    QVERIFY(w->btnCrStart->isEnabled());
    QVERIFY(w->btnCrEdit->isEnabled());
    QVERIFY(w->mnuSISOCreation->isEnabled());
    w->FCreateJobs->GetJob(0)->SetStatus("Finished");
    QCOMPARE(TListView::SubItem(created, 3), QStringLiteral("Finished"));

    // Applying the texts again (as after the preferences) keeps the queued totals.
    w->ApplyLanguage();
    QCOMPARE(w->lCrTotaltoCreateShow->text(), QStringLiteral("1"));
    QCOMPARE(w->lCrTotalSizeShow->text(), QStringLiteral("0.01 MB"));
    w->FCreateJobs->RemoveBySource(w->FCreateJobs->GetJob(0)->Source);
    QCOMPARE(w->lvCreateISO->Count(), 0);
    QVERIFY(!w->btnCrStart->isEnabled());
    QVERIFY(boxes.Boxes().empty());
  }

  void multigameProjectsAndTheFTPQueueAreWired() {
    TTempDir dir("games");
    TScriptedMessageBox boxes;
    auto w = StartWindow(dir);
    QCOMPARE(w->FMenuXGames->DiscSizeMB, 4300);
    QCOMPARE(w->FMenuXGames->Skin, std::string("Default"));
    QCOMPARE(w->pbMenuxUsed->maximum(), 4300);

    // A 700 MB game, sparse on disk.
    std::string game = dir / "Halo";
    std::filesystem::create_directories(game);
    std::filesystem::resize_file(dir.Write("Halo/big.bin", ""), 700ull << 20);
    w->FMenuXGames->AddGame("Halo", "Combat", game, "");
    QCOMPARE(w->lvMenuX->Count(), 1);
    QTreeWidgetItem* row = w->lvMenuX->Row(0);
    QCOMPARE(row->text(0), QStringLiteral("Halo"));
    QCOMPARE(TListView::SubItem(row, 0), QStringLiteral("Combat"));
    QCOMPARE(TListView::SubItem(row, 1), QString::fromStdString(game));
    QVERIFY(row->isSelected());
    QVERIFY(w->btnMenuXEdit->isEnabled());
    QVERIFY(w->btnMenuXCreateISO->isEnabled());
    QVERIFY(w->btnMenuXCreateFiles->isEnabled());
    QVERIFY(w->mnuSMenuXMultigame->isEnabled());
    QVERIFY(!w->mnuSMXMMultigame->isEnabled());
    QString used = w->lMenuXUsedDiscSpaceShow->text();
    QCOMPARE(used, QString::number(w->FMenuXGames->UsedSizeMB + 3) + QStringLiteral(" MB"));

    // Too small a disc is refused and the former size comes back.
    w->cbxMenuXDiscSize->setCurrentIndex(w->cbxMenuXDiscSize->findText(QStringLiteral("650 mb CD-R(W)")));
    w->cbxMenuXDiscSizeChange(w->cbxMenuXDiscSize);
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(QString::fromStdString(boxes.Last().text),
             QStringLiteral("650 mb CD-R(W) cannot be selected\rUsed ") + used);
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QCOMPARE(w->cbxMenuXDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    QCOMPARE(w->FMenuXGames->DiscSizeMB, 4300);
    // A size outside the table (from a job file) has no entry to go back to: the refusal ends.
    w->FMenuXGames->SetDiscSizeMB(4600);
    QCOMPARE(w->pbMenuxUsed->maximum(), 4600);
    QCOMPARE(w->cbxMenuXDiscSize->currentText(), QStringLiteral("4300 mb DVD-R(W)"));
    w->cbxMenuXDiscSize->setCurrentIndex(w->cbxMenuXDiscSize->findText(QStringLiteral("650 mb CD-R(W)")));
    w->cbxMenuXDiscSizeChange(w->cbxMenuXDiscSize);
    QCOMPARE(int(boxes.Boxes().size()), 2);
    QCOMPARE(w->FMenuXGames->DiscSizeMB, 4600);
    QCOMPARE(w->cbxMenuXDiscSize->currentIndex(), -1);

    w->FMenuXGames->Remove(*w->FMenuXGames->FindByPath(game));
    QCOMPARE(w->lvMenuX->Count(), 0);
    for (QPushButton* b : {w->btnMenuXEdit, w->btnMenuXRemove, w->btnMenuXPreview, w->btnMenuXCreateFiles,
                           w->btnMenuXCreateISO})
      QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(!w->mnuSMenuXMultigame->isEnabled());

    w->FMXMGames->SetSkin("default");
    QCOMPARE(w->cbxMXMSkin->currentText(), QStringLiteral("Default"));

    w->FFTPJobs->AddJob(game, "/E/games/Halo/");
    QCOMPARE(w->lvFTP->Count(), 1);
    QTreeWidgetItem* job = w->lvFTP->Row(0);
    QCOMPARE(job->text(0), QString::fromStdString(w->FFTPJobs->GetJob(0)->Path));
    QCOMPARE(TListView::SubItem(job, 0), QStringLiteral("/E/games/Halo/"));
    QCOMPARE(TListView::SubItem(job, 1), QStringLiteral("700.00 MB"));
    QVERIFY(!job->isSelected());
    QCOMPARE(w->lFTPTotalFTPsShow->text(), QStringLiteral("1"));
    QCOMPARE(w->lFTPTotalSizeShow->text(), QStringLiteral("700.00 MB"));
    QVERIFY(w->btnFTPTransfer->isEnabled());
    QVERIFY(!w->btnFTPEdit->isEnabled());
    QVERIFY(w->mnuSFTP->isEnabled());
    w->FFTPJobs->GetJob(0)->OnStatus(w->FFTPJobs->GetJob(0)->Path, "/E/games/Halo/", "Finished");
    QCOMPARE(TListView::SubItem(job, 2), QStringLiteral("Finished"));
    w->lvFTP->SelectRow(job, true);
    QCOMPARE(w->lFTPFilesShow->text(), QStringLiteral("1"));
    QVERIFY(w->btnFTPEdit->isEnabled());
    w->FFTPJobs->RemoveByPath(w->FFTPJobs->GetJob(0)->Path);
    QCOMPARE(w->lvFTP->Count(), 0);
    QCOMPARE(w->lFTPTotalSizeShow->text(), QStringLiteral("0.00 MB"));
    QVERIFY(!w->btnFTPTransfer->isEnabled());
  }

  void driveDiscoveryListsTheDrivesFound() {
    TTempDir dir("drive");
    std::string image = BuildImage(dir, "disc");
    auto w = StartWindow(dir, VirtualDriveFactory(image, TVirtualLayout::Burned));
    QCOMPARE(int(w->FCDDrives.size()), 1);
    QVERIFY(w->CDROMDrive && w->CDROMDrive->ASPIAvailable);
    QVERIFY(w->cbExploreDrives->isVisibleTo(w->tabISOExplorer));
    QVERIFY(w->btnExpExploreCD->isVisibleTo(w->tabISOExplorer));
    QCOMPARE(w->cbExploreDrives->count(), 1);
    QCOMPARE(w->cbExploreDrives->currentIndex(), 0);
    const TCDDrives& d = w->FCDDrives[0];
    QCOMPARE(w->cbExploreDrives->itemText(0), QString::fromStdString(d.Name));
    // Vendor, product and revision at their full widths, joined by blanks.
    QCOMPARE(int(d.Name.size()), 8 + 1 + 16 + 1 + 4);
    QCOMPARE(int(w->CDROMDrive->TimeOut_ExecSCSICommand), 240000);
    QStringList problems = ShootAndCheckTabs(*w, QStringLiteral("drive"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  void aFailedStartShowsItsErrorAndEnds() {
    TTempDir dir("badini");
    // A settings file too large to read.
    std::filesystem::resize_file(dir.Write("config.ini", ""), 65ull << 20);
    TScriptedMessageBox boxes;
    QCOMPARE(CreateMainWindow(AppPaths::ForTest(dir.Path()), NoDriveFactory()), nullptr);
    QCOMPARE(fMain, nullptr);
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QVERIFY2(boxes.Last().text.rfind("Cannot open file \"" + dir / "config.ini" + "\".", 0) == 0,
             boxes.Last().text.c_str());

    TTempDir good("goodini");
    TfMain* w = CreateMainWindow(AppPaths::ForTest(good.Path()), NoDriveFactory());
    QVERIFY(w);
    QCOMPARE(fMain, w);
    QPointer<TfMain> alive(w);
    w->show();
    w->mnuClose->trigger();
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(fMain, nullptr);
  }

  void closingWritesNothing() {
    TTempDir dir("close");
    std::string image = BuildImage(dir, "queued");
    auto files = [&dir] {
      std::vector<std::string> names;
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        names.push_back(e.path().string());
      std::sort(names.begin(), names.end());
      return names;
    };
    const auto before = files();
    {
      auto w = StartWindow(dir);
      // Jobs in the queues are not saved either.
      w->FExtractJobs->AddImage(image, dir / "out/");
      w->FCreateJobs->AddJob(dir / "queued-src", dir / "images", "queued.iso", false);
      w->FFTPJobs->AddJob(dir / "queued-src", "/E/games/queued/");
      w->mnuClose->trigger();
      QVERIFY(!w->isVisible());
    }
    QCOMPARE(files(), before);
  }
};

ZT_QTEST(TMainWindowTest)

#include "fMain_test.moc"
