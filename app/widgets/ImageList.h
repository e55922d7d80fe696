#pragma once
// The window's picture lists: ImageList1 for the image browser (0 folder, 1 open folder, 3 image
// file, 4 disc) and ImageList2 for tabs, menus and rows (7 folder, 21 console).
#include <QIcon>
#include <vector>

class TImageList {
 public:
  QIcon Icon(int index) const;
  int Count() const { return int(FIcons.size()); }
  std::vector<QIcon> FIcons;
};

TImageList MakeImageList1();
TImageList MakeImageList2();
