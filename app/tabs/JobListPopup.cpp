/*
 * Keeps one menu and refits it to the list it opens on. Serve files a list's items under the
 * list's pointer, and Prepare, run as the menu is about to show, looks up the popup component
 * there, shows its items and copies their actions into FRun. A chosen item then runs what FRun
 * holds for it, so the last preparation decides what a click does.
 */
#include "app/tabs/JobListPopup.h"

#include "app/seams/CommandGuard.h"
#include "app/tabs/TabParts.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QPushButton>

using namespace tabs;

TJobListPopup::TJobListPopup(QWidget* parent) : TPopupMenu(QStringLiteral("PopupMenu2"), parent) {
  mnuAdd = Action(this, "mnuAdd", QStringLiteral("Add"));
  mnuAddFolder = Action(this, "mnuAddFolder", QStringLiteral("Add Folder"));
  mnuAddFolderFTP = Action(this, "mnuAddFolderFTP", QStringLiteral("Add Folder FTP"));
  mnuAddISO = Action(this, "mnuAddISO", QStringLiteral("Add ISO"));
  mnuEdit = Action(this, "mnuEdit", QStringLiteral("Edit"));
  mnuPreview = Action(this, "mnuPreview", QStringLiteral("Preview"));
  mnuScanFolder = Action(this, "mnuScanFolder", QStringLiteral("Scan Folder"));
  N5 = Separator(this, "N5");
  mnuSelectAll = Action(this, "mnuSelectAll", QStringLiteral("Select All"));
  mnuDeselectAll = Action(this, "mnuDeselectAll", QStringLiteral("Deselect All"));
  N2 = Separator(this, "N2");
  mnuRemove = Action(this, "mnuRemove", QStringLiteral("Remove"));
  mnuRemoveAll = Action(this, "mnuRemoveAll", QStringLiteral("Remove All"));
  N4 = Separator(this, "N4");
  mnuExtractSelected = Action(this, "mnuExtractSelected", QStringLiteral("Extract Selected"));
  mnuFTPSelected = Action(this, "mnuFTPSelected", QStringLiteral("FTP Selected"));
  mnuCreateFiles = Action(this, "mnuCreateFiles", QStringLiteral("Create Files"));
  mnuCreateISOFile = Action(this, "mnuCreateISOFile", QStringLiteral("Create ISO-File"));
  N3 = Separator(this, "N3");
  mnuStart = Action(this, "mnuStart", QStringLiteral("Start"));
  for (QAction* hidden : {mnuAdd, mnuAddFolder, mnuAddISO, mnuEdit, mnuPreview, mnuScanFolder,
                          mnuExtractSelected, mnuFTPSelected, mnuCreateFiles, mnuCreateISOFile, mnuStart})
    hidden->setVisible(false);
  // Connected once for the menu's life: the lambda looks its item up in FRun when triggered, so a
  // change of list needs no reconnecting. An item with no entry, or an empty one, does nothing.
  for (QAction* a : actions()) {
    if (a->isSeparator()) continue;
    connect(a, &QAction::triggered, this, [this, a] {
      auto it = FRun.find(a);
      if (it != FRun.end() && it->second) Guarded(it->second);
    });
  }
  connect(this, &QMenu::aboutToShow, this, [this] { Prepare(); });
}

TJobListPopup::TItem TJobListPopup::Mirror(QAction* item, QPushButton* button,
                                           std::function<bool()> enabled) {
  // click() runs the handlers the button has and does nothing on a disabled button.
  return {item, button, [button] { button->click(); }, std::move(enabled)};
}

std::function<bool()> TJobListPopup::EnabledOf(const QPushButton* button) {
  return [button] { return button->isEnabled(); };
}

void TJobListPopup::Serve(QAbstractScrollArea* list, std::vector<TItem> items) {
  Attach(list);
  // Serving a list a second time replaces its items.
  FLists[list] = std::move(items);
}

void TJobListPopup::PrepareFor(QWidget* list) {
  SetPopupComponent(list);
  Prepare();
}

void TJobListPopup::Prepare() {
  auto served = FLists.find(PopupComponent());
  // A component that was not served leaves the items and FRun as the last preparation set them.
  if (served == FLists.end()) return;
  // Only the items the list names are shown there; the separators always are.
  for (QAction* a : actions())
    if (!a->isSeparator()) a->setVisible(false);
  for (const TItem& i : served->second) {
    i.Item->setVisible(true);
    if (i.Caption) i.Item->setText(i.Caption->text());
    FRun[i.Item] = i.Run;
    if (i.Enabled) i.Item->setEnabled(i.Enabled());
  }
}
