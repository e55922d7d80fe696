#pragma once
// The popup the six job lists share: the buttons of the list's tab, Remove All, and for the scan
// list Select All and Deselect All. Each job tab hands it its list with the items the list shows;
// each time it opens, it shows only those, with their buttons' captions, handlers and enabled states.
#include "app/widgets/PopupMenu.h"

#include <functional>
#include <map>
#include <vector>

class QAction;
class QPushButton;

class TJobListPopup : public TPopupMenu {
  Q_OBJECT
 public:
  explicit TJobListPopup(QWidget* parent = nullptr);

  // What one item does on a list: it takes Caption's text when given, runs Run, and takes the
  // state Enabled answers (left as it was when Enabled is empty).
  struct TItem {
    QAction* Item = nullptr;
    QPushButton* Caption = nullptr;
    std::function<void()> Run;
    std::function<bool()> Enabled;
  };
  // The item of a button: its caption and its click; enabled as Enabled says.
  static TItem Mirror(QAction* item, QPushButton* button, std::function<bool()> enabled = {});
  static std::function<bool()> EnabledOf(const QPushButton* button);

  // Opens the popup on List and names the items it shows there; every other item is hidden there.
  void Serve(QAbstractScrollArea* list, std::vector<TItem> items);
  // Makes List the popup component and prepares the items for it, as opening the popup there does.
  void PrepareFor(QWidget* list);

  // In menu order, with their design captions; hidden at design where the preparation shows them.
  QAction *mnuAdd, *mnuAddFolder, *mnuAddFolderFTP, *mnuAddISO, *mnuEdit, *mnuPreview, *mnuScanFolder, *N5,
      *mnuSelectAll, *mnuDeselectAll, *N2, *mnuRemove, *mnuRemoveAll, *N4, *mnuExtractSelected,
      *mnuFTPSelected, *mnuCreateFiles, *mnuCreateISOFile, *N3, *mnuStart;

 private:
  void Prepare();

  std::map<const QWidget*, std::vector<TItem>> FLists;
  // What each item runs now: bound by the last preparation.
  std::map<const QAction*, std::function<void()>> FRun;
};
