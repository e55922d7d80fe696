/*
 * Installs the left tab bar at construction, before any page is added.
 */
#include "app/widgets/PageControl.h"

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {
  FBar = new TLeftTabBar(this);
  setTabBar(FBar);
  setTabPosition(QTabWidget::West);
  setDocumentMode(false);
  setIconSize(QSize(16, 16));
}
