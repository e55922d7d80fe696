/*
 * Gives the window's controls their captions in the current language from one table. ApplyCaptions
 * walks the table in order, finds each control by its object name, lets CaptionOf build the text
 * and shortens it if it is too wide. SetCaption then puts text and tool tip where that kind of
 * control keeps them. The table can be applied again after a change of language, and an entry that
 * fails does not stop the ones after it.
 */
#include "app/shell/CaptionTable.h"

#include "app/widgets/ListView.h"
#include "app/widgets/PlainTip.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

using R = TCaptionRule;

// The first string must equal the control's object name and the second the key in the texts file,
// odd spellings included, or the entry finds no control or no translation. Before and After are
// joined to the translated text without a space of their own: "Add Folder" with " FTP" gives "Add
// Folder FTP", and "XBox " goes in front of "Target Folder". Literal and Empty entries overwrite
// what the control shows, so applying the table again puts the creation totals back to "0" and "0
// MB".
const std::vector<TCaption> kCaptions = {
    {"mnuFile", "File"},
    {"mnuOptions", "Options"},
    // ISO Extraction.
    {"btnExAddISO", "Add"},
    {"btnExEditISO", "Edit"},
    {"btnExRemove", "Remove"},
    {"btnExStart", "Start"},
    {"lvISOExtract#2", "Extract to"},
    {"lvISOExtract#3", "Size"},
    {"lvISOExtract#4", "Status"},
    {"lExXBETitle", "XBE-Title", R::Colon},
    {"lExTotalFiles", "Files", R::Colon},
    {"lExFolders", "Folders", R::Colon},
    {"lExTotalISOs", "Total ISO's"},
    {"lExTotalSize", "Total size"},
    // ISO Creation.
    {"btnCrAddFolder", "Add Folder"},
    {"btnCrAddFTPFolder", "Add Folder", R::Text, "", " FTP"},
    {"btnCrEdit", "Edit"},
    {"btnCrStart", "Start"},
    {"btnCrRemove", "Remove"},
    {"lvCreateISO#0", "Source Folder"},
    {"lvCreateISO#1", "Target Folder"},
    {"lvCreateISO#2", "Filename"},
    {"lvCreateISO#3", "Size"},
    {"lvCreateISO#4", "Status"},
    {"lCrTotaltoCreate", "Total ISO's", R::Colon},
    {"lCrTotalSize", "Total size", R::Colon},
    {"lCrTotaltoCreateShow", "0", R::Literal},
    {"lCrTotalSizeShow", "0 MB", R::Literal},
    // MenuX Multigame.
    {"btnMenuXAddFolder", "Add Folder"},
    {"btnMenuXAddISO", "Add ISO"},
    {"btnMenuXEdit", "Edit"},
    {"btnMenuXRemove", "Remove"},
    {"btnMenuXPreview", "Preview"},
    {"btnMenuXCreateFiles", "Create files"},
    {"btnMenuXCreateISO", "Create ISO image"},
    {"lvMenuX#0", "Name"},
    {"lvMenuX#1", "Discription"},
    {"lvMenuX#2", "Game folder"},
    {"lvMenuX#3", "Size"},
    {"lvMenuX#4", "Image"},
    {"lMenuXDiscSize", "Disc-size", R::Colon},
    {"lMenuXUsedDiscSpace", "Used", R::Colon},
    {"lMenuXSelectTheme", "Select Theme", R::Colon},
    {"gbMenuXDisc", "Disc"},
    // MXM Multigame.
    {"btnMXMAddFolder", "Add Folder"},
    {"btnMXMPreview", "Preview"},
    {"btnMXMAddISO", "Add ISO"},
    {"btnMXMEdit", "Edit"},
    {"btnMXMRemove", "Remove"},
    {"btnMXMCreateISO", "Create ISO image"},
    {"btnMXMCreateFiles", "Create files"},
    {"LvMXM#0", "Name"},
    {"LvMXM#1", "Discription"},
    {"LvMXM#2", "Game folder"},
    {"LvMXM#3", "Size"},
    {"LvMXM#4", "Image"},
    {"lMXMDiscSize", "Disc-size", R::Colon},
    {"lMXMUsedDiscSpace", "Used", R::Colon},
    {"lMXMSelectSkin", "Select skin", R::Colon},
    {"gbMXMDisc", "Disc"},
    // XBE-Patch and Edit XBE-Title.
    {"btnPatchApplyPatch", "Apply patch"},
    {"lPatchXBEFile", "XBE-File", R::Colon},
    {"lPatchXBETitle", "Title", R::Colon},
    {"cbPatchBackup", "Create a new file"},
    {"btnRenameXBEEdit", "Edit Title"},
    {"lRenameXBEFile", "XBE-File", R::Colon},
    {"lRenameXBETitle", "Title", R::Colon},
    {"lRenameXBENewTitle", "New Title", R::Colon},
    {"cbRenameXBEMakeBackup", "Create a new file"},
    // FTP.
    {"lFTPFolders", "Folders", R::Colon},
    {"lFTPFiles", "Files", R::Colon},
    {"lFTPXbeTitle", "", R::Empty},
    {"lFTPTotalFTPs", "FTP", R::Literal},
    {"lFTPTotalSize", "Total size"},
    {"btnFTPAddFolder", "Add Folder"},
    {"btnFTPEdit", "Edit"},
    {"btnFTPRemove", "Remove"},
    {"btnFTPTransfer", "Start"},
    {"btnFTPAddISO", "Add ISO"},
    {"lvFTP#0", "Source Folder"},
    {"lvFTP#1", "Target Folder", R::Text, "XBox "},
    {"lvFTP#2", "Size"},
    {"lvFTP#3", "Status"},
    // Tabs and menus.
    {"tabExtraction", "ISO Extraction"},
    {"tabCreation", "ISO Creation"},
    {"tabEditXBETitle", "Edit XBE-Title"},
    {"mnuLoadJob", "Load job"},
    {"mnuSaveJob", "Save job"},
    {"mnuLISOExtraction", "ISO Extraction"},
    {"mnuLISOCreation", "ISO Creation"},
    {"mnuSISOExtraction", "ISO Extraction"},
    {"mnuSISOCreation", "ISO Creation"},
    {"mnuClose", "Exit"},
    {"mnuPreferences", "Preferences"},
    // Scan Folders: the labels without colons.
    {"lScanXBETitile", "XBE-Title"},
    {"lScanFiles", "Files"},
    {"lScanFolders", "Folders"},
    {"btnSFScan", "Scan Folder"},
    {"btnSFSelectAll", "Select All"},
    {"btnSFRemove", "Remove"},
    {"mnuDeselectAll", "Deselect All"},
    {"mnuRemoveAll", "Remove All"},
    {"btnSFExtractiSelected", "Extract Selected"},
    {"btnSFFTPSelected", "FTP Selected"},
    {"tabScanfolders", "Scan Folder"},
    {"lScanTotalFound", "Total ISO's"},
    {"lScanTotalSize", "Total size"},
    {"mnuInsTheme", "Install"},
    {"mnuInsSkin", "Install"},
    // ISO Explore: "Total Files" has its colon in the English text already.
    {"lExpXBETitle", "XBE-Title"},
    {"lExpFiles", "Total Files"},
    {"lExpTotalSize", "Total size"},
    {"lvExplore#0", "Name"},
    {"lvExplore#2", "Size"},
    {"mnuExtractFolder", "Extract Folder"},
    {"mnuExtractFolderFile", "Extract File/Folder"},
    {"mnuReplaceFile", "Replace File"},
    {"lvFTPExplore#0", "Name"},
    {"lvFTPExplore#1", "Size"},
};

// A caption wider than this many average characters is cut short: a text from the texts file must
// not widen the window beyond the screen.
const int kMaxCaptionCharacters = 28;

// Sets Text as the caption of Object, and Tip (the whole text of a shortened caption, or nothing)
// as its tool tip; false when it is nothing that has a caption.
bool SetCaption(QObject* object, int column, const QString& text, const QString& tip) {
  // A column of 0 or more means a list header; -1 means the control itself.
  if (column >= 0) {
    auto* list = qobject_cast<TListView*>(object);
    // Refuses a control that is no list as well as a column past the last one: a list with 5
    // columns takes 0 to 4.
    if (!list || column >= list->columnCount()) return false;
    list->SetColumnCaption(column, text);
    list->headerItem()->setToolTip(column, PlainTip(tip));
    return true;
  }
  // The specific classes are tried before QWidget, because menus, labels, buttons and group boxes
  // are widgets too and would otherwise be taken for tab pages and refused. The tip is passed on
  // even when it is empty, so that a caption which now fits does not keep the tip of an earlier,
  // longer one.
  if (auto* a = qobject_cast<QAction*>(object)) {
    a->setText(text);
    a->setToolTip(PlainTip(tip));
  } else if (auto* m = qobject_cast<QMenu*>(object)) {
    m->setTitle(text);
    // A menu's entry in its parent is drawn from its menu action, so the tip belongs there.
    m->menuAction()->setToolTip(PlainTip(tip));
  } else if (auto* l = qobject_cast<QLabel*>(object)) {
    l->setText(text);
    l->setToolTip(PlainTip(tip));
  } else if (auto* b = qobject_cast<QAbstractButton*>(object)) {
    b->setText(text);
    b->setToolTip(PlainTip(tip));
  } else if (auto* g = qobject_cast<QGroupBox*>(object)) {
    g->setTitle(text);
    g->setToolTip(PlainTip(tip));
  } else if (auto* page = qobject_cast<QWidget*>(object)) {
    // A tab sheet: the tab's text.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    // QTabWidget keeps its pages inside a stacked widget, so the tab widget is the page's
    // grandparent. A widget without those two parents, or one that is no page of the tab widget,
    // has no tab to name and is refused.
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs || tabs->indexOf(page) < 0) return false;
    tabs->setTabText(tabs->indexOf(page), text);
    tabs->setTabToolTip(tabs->indexOf(page), PlainTip(tip));
  } else {
    return false;
  }
  return true;
}

}  // namespace

const std::vector<TCaption>& CaptionTable() {
  return kCaptions;
}

QString CaptionOf(const TCaption& caption, const TTextOf& text) {
  QString core;
  // Text and Colon ask the language for the key, while Literal shows the key as written:
  // "XBE-Title" under Colon becomes the translated text and ":", but "0 MB" under Literal is never
  // looked up. Empty leaves only Before and After.
  switch (caption.Rule) {
    case TCaptionRule::Text:
      core = text(caption.Key);
      break;
    case TCaptionRule::Colon:
      core = text(caption.Key) + QLatin1Char(':');
      break;
    case TCaptionRule::Literal:
      core = QString::fromUtf8(caption.Key);
      break;
    case TCaptionRule::Empty:
      break;
  }
  return QString::fromUtf8(caption.Before) + core + QString::fromUtf8(caption.After);
}

bool ApplyCaptions(QWidget* root, const TTextOf& text) {
  bool all = true;
  const QFontMetrics metrics = root->fontMetrics();
  // One limit for the whole table, measured in the root's font: at an average width of 6 pixels it
  // is 28 * 6 = 168 pixels.
  const int widest = kMaxCaptionCharacters * metrics.averageCharWidth();
  for (const TCaption& c : kCaptions) {
    QString name = QString::fromLatin1(c.Control);
    int column = -1;
    // Splits "lvISOExtract#2" into the name "lvISOExtract" and column 2. A name without "#" keeps
    // column -1.
    if (int hash = name.indexOf(QLatin1Char('#')); hash >= 0) {
      column = name.mid(hash + 1).toInt();
      name.truncate(hash);
    }
    // findChild looks only below the root, at any depth, so the root's own name is compared first.
    QObject* object = root->objectName() == name ? root : root->findChild<QObject*>(name);
    QString caption = CaptionOf(c, text), tip;
    // The whole caption is measured, colon and added pieces included, and the cut is made at its
    // right end. The full text is saved as the tip before the caption is replaced.
    if (metrics.horizontalAdvance(caption) > widest) {
      tip = caption;
      caption = metrics.elidedText(caption, Qt::ElideRight, widest);
    }
    // A missing control or column only marks the result as false; the loop goes on, so the
    // remaining captions are still set.
    if (!object || !SetCaption(object, column, caption, tip)) all = false;
  }
  return all;
}
