#pragma once
// The popup the six job lists share: the buttons of the list's tab, Remove All, and for the scan
// list Select All and Deselect All. Each job tab attaches its list; the list a right click opened it
// on is its popup component.
#include "app/widgets/PopupMenu.h"

class QAction;

class TJobListPopup : public TPopupMenu {
  Q_OBJECT
 public:
  explicit TJobListPopup(QWidget* parent = nullptr);

  // In menu order, with their design captions; hidden at design where the preparation shows them.
  QAction *mnuAdd, *mnuAddFolder, *mnuAddFolderFTP, *mnuAddISO, *mnuEdit, *mnuPreview, *mnuScanFolder, *N5,
      *mnuSelectAll, *mnuDeselectAll, *N2, *mnuRemove, *mnuRemoveAll, *N4, *mnuExtractSelected,
      *mnuFTPSelected, *mnuCreateFiles, *mnuCreateISOFile, *N3, *mnuStart;
};
