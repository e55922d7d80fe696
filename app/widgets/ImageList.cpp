#include "app/widgets/ImageList.h"

#include <QApplication>
#include <QStyle>
#include <utility>

namespace {

QIcon Std(QStyle::StandardPixmap sp) {
  return QApplication::style()->standardIcon(sp);
}

template <class TName>
TImageList Make(int count, std::initializer_list<std::pair<TName, QStyle::StandardPixmap>> pictures) {
  TImageList list;
  list.FIcons.resize(size_t(count), Std(QStyle::SP_FileIcon));
  for (const auto& [name, pixmap] : pictures) list.FIcons[size_t(name)] = Std(pixmap);
  return list;
}

}  // namespace

QIcon TImageList::Icon(int index) const {
  if (index < 0 || index >= Count()) return QIcon();
  return FIcons[size_t(index)];
}

TImageList MakeImageList1() {
  using P = TPicture1;
  return Make<P>(5, {{P::Folder, QStyle::SP_DirIcon},
                     {P::FolderOpen, QStyle::SP_DirOpenIcon},
                     {P::File, QStyle::SP_FileIcon},
                     {P::ImageRoot, QStyle::SP_DriveCDIcon},
                     {P::DiscRoot, QStyle::SP_DriveDVDIcon}});
}

TImageList MakeImageList2() {
  using P = TPicture2;
  return Make<P>(22, {{P::Extraction, QStyle::SP_ArrowDown},
                      {P::Creation, QStyle::SP_DriveDVDIcon},
                      {P::MenuX, QStyle::SP_FileDialogListView},
                      {P::MXM, QStyle::SP_FileDialogDetailedView},
                      {P::FTP, QStyle::SP_DriveNetIcon},
                      {P::FTPExplore, QStyle::SP_DirLinkIcon},
                      {P::Scan, QStyle::SP_FileDialogContentsView},
                      {P::Folder, QStyle::SP_DirIcon},
                      {P::ImageBrowser, QStyle::SP_DriveCDIcon},
                      {P::XbePatch, QStyle::SP_ComputerIcon},
                      {P::XbeTitle, QStyle::SP_FileDialogInfoView},
                      {P::PictureEditor, QStyle::SP_DesktopIcon},
                      {P::LoadJob, QStyle::SP_DialogOpenButton},
                      {P::SaveJob, QStyle::SP_DialogSaveButton},
                      {P::Close, QStyle::SP_DialogCloseButton},
                      {P::Preferences, QStyle::SP_FileDialogDetailedView},
                      {P::Info, QStyle::SP_MessageBoxInformation},
                      {P::Help, QStyle::SP_DialogHelpButton},
                      {P::ConsoleSource, QStyle::SP_DriveNetIcon}});
}
