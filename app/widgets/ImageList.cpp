#include "app/widgets/ImageList.h"

#include <QApplication>
#include <QStyle>

namespace {

QIcon Std(QStyle::StandardPixmap sp) {
  return QApplication::style()->standardIcon(sp);
}

}  // namespace

QIcon TImageList::Icon(int index) const {
  if (index < 0 || index >= Count()) return QIcon();
  return FIcons[size_t(index)];
}

TImageList MakeImageList1() {
  TImageList list;
  list.FIcons = {Std(QStyle::SP_DirIcon), Std(QStyle::SP_DirOpenIcon), Std(QStyle::SP_FileIcon),
                 Std(QStyle::SP_DriveCDIcon), Std(QStyle::SP_DriveDVDIcon)};
  return list;
}

TImageList MakeImageList2() {
  TImageList list;
  list.FIcons.resize(22, Std(QStyle::SP_FileIcon));
  // Tab pictures, in page order.
  list.FIcons[0] = Std(QStyle::SP_ArrowDown);               // extraction
  list.FIcons[1] = Std(QStyle::SP_DriveDVDIcon);            // creation
  list.FIcons[2] = Std(QStyle::SP_FileDialogListView);      // MenuX
  list.FIcons[3] = Std(QStyle::SP_FileDialogDetailedView);  // MXM
  list.FIcons[4] = Std(QStyle::SP_DriveNetIcon);            // FTP
  list.FIcons[5] = Std(QStyle::SP_DirLinkIcon);             // FTP explorer
  list.FIcons[6] = Std(QStyle::SP_FileDialogContentsView);  // scan
  list.FIcons[7] = Std(QStyle::SP_DirIcon);                 // folder (rows, explorer)
  list.FIcons[8] = Std(QStyle::SP_DriveCDIcon);             // image browser
  list.FIcons[9] = Std(QStyle::SP_ComputerIcon);            // XBE patch
  list.FIcons[10] = Std(QStyle::SP_FileDialogInfoView);     // XBE title
  list.FIcons[11] = Std(QStyle::SP_DesktopIcon);            // picture editor
  list.FIcons[12] = Std(QStyle::SP_DialogOpenButton);
  list.FIcons[13] = Std(QStyle::SP_DialogSaveButton);
  list.FIcons[14] = Std(QStyle::SP_DialogCloseButton);
  list.FIcons[15] = Std(QStyle::SP_FileDialogDetailedView);
  list.FIcons[16] = Std(QStyle::SP_MessageBoxInformation);
  list.FIcons[17] = Std(QStyle::SP_DialogHelpButton);
  list.FIcons[21] = Std(QStyle::SP_DriveNetIcon);  // console source
  return list;
}
