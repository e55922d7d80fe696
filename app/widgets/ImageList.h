#pragma once
// The window's picture lists. ImageList1 serves the image browser, ImageList2 the tabs, menus and
// rows. Pictures are asked for by name; a name's value is its place in the list, fixed where other
// code counts on it (a folder row carries picture 7 of ImageList2, a console source 21).
#include <QIcon>
#include <vector>

enum class TPicture1 : int { Folder = 0, FolderOpen = 1, File = 2, ImageRoot = 3, DiscRoot = 4 };

enum class TPicture2 : int {
  // The tabs.
  Extraction = 0,
  Creation = 1,
  MenuX = 2,
  MXM = 3,
  FTP = 4,
  FTPExplore = 5,
  Scan = 6,
  ImageBrowser = 8,
  XbePatch = 9,
  XbeTitle = 10,
  PictureEditor = 11,
  // Rows and menus.
  Folder = 7,
  LoadJob = 12,
  SaveJob = 13,
  Close = 14,
  Preferences = 15,
  Info = 16,
  Help = 17,
  ConsoleSource = 21,
};

class TImageList {
 public:
  QIcon Icon(int index) const;
  QIcon Icon(TPicture1 picture) const { return Icon(int(picture)); }
  QIcon Icon(TPicture2 picture) const { return Icon(int(picture)); }
  int Count() const { return int(FIcons.size()); }
  std::vector<QIcon> FIcons;
};

TImageList MakeImageList1();
TImageList MakeImageList2();
