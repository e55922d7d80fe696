#pragma once
// A page control whose tabs stand on the left (see TLeftTabBar).
#include "app/widgets/LeftTabBar.h"

#include <QTabWidget>

class TPageControl : public QTabWidget {
  Q_OBJECT
 public:
  explicit TPageControl(QWidget* parent = nullptr);
  TLeftTabBar* LeftTabBar() const { return FBar; }

 private:
  TLeftTabBar* FBar;
};
