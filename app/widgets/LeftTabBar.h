#pragma once
// The tab strip of the page control: tabs on the left with their captions written across, the current
// tab in bold, each tab's corner cut.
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
};
