#pragma once
// One row of the menu preview's game list: the game's name over its description, and its picture.
#include <QString>

class QLabel;
class QWidget;

class TGameLabel {
 public:
  // The two labels belong to Owner (the list's panel) and go with the row.
  explicit TGameLabel(QWidget* owner);
  ~TGameLabel();
  TGameLabel(const TGameLabel&) = delete;
  TGameLabel& operator=(const TGameLabel&) = delete;

  QString Picture;  // the game's picture file; may be empty
  int Index = 0;    // the row's position in the list
  QLabel* NameLabel;
  QLabel* DescriptionLabel;
};
