#include "app/tabs/JobListPopup.h"

#include "app/tabs/TabParts.h"

#include <QAction>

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
}
