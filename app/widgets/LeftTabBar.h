#pragma once
// The tab strip of the page control: tabs on the left with their captions written across, the current
// tab in bold, each tab's corner cut. With the focus it marks the current tab, and the arrow keys
// move along the strip (Up and Down as well as Left and Right).
#include <QTabBar>

class TLeftTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit TLeftTabBar(QWidget* parent = nullptr);
  // The width a tab needs for its caption in bold plus picture and margins.
  int NeededWidth(int index) const;

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
