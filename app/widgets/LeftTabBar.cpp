#include "app/widgets/LeftTabBar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>

namespace {
const int kCut = 6;
const int kPadding = 10;
const int kIconGap = 6;
const int kTabHeight = 30;
}  // namespace

TLeftTabBar::TLeftTabBar(QWidget* parent) : QTabBar(parent) {
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
}

int TLeftTabBar::NeededWidth(int index) const {
  QFont bold = font();
  bold.setBold(true);
  int w = QFontMetrics(bold).horizontalAdvance(tabText(index)) + 2 * kPadding;
  if (!tabIcon(index).isNull()) w += iconSize().width() + kIconGap;
  return w;
}

QSize TLeftTabBar::tabSizeHint(int index) const {
  int widest = 0;
  for (int i = 0; i < count(); ++i) widest = qMax(widest, NeededWidth(i));
  return QSize(widest, qMax(kTabHeight, fontMetrics().height() + 12));
}

void TLeftTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QPalette& pal = palette();
  for (int i = 0; i < count(); ++i) {
    QRect r = tabRect(i).adjusted(2, 1, 0, -1);
    bool current = i == currentIndex();
    if (!current) r.adjust(2, 0, 0, 0);
    QPainterPath path;
    path.moveTo(r.left() + kCut, r.top());
    path.lineTo(r.right() + 1, r.top());
    path.lineTo(r.right() + 1, r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + kCut);
    path.closeSubpath();
    p.fillPath(path, current ? pal.color(QPalette::Window) : pal.color(QPalette::Button).darker(106));
    p.setPen(pal.color(QPalette::Mid));
    p.drawPath(path);

    QRect content = r.adjusted(kPadding, 0, -kPadding / 2, 0);
    QIcon icon = tabIcon(i);
    if (!icon.isNull()) {
      QSize is = iconSize();
      QRect ir(content.left(), content.top() + (content.height() - is.height()) / 2, is.width(), is.height());
      icon.paint(&p, ir);
      content.setLeft(ir.right() + 1 + kIconGap);
    }
    QFont f = font();
    f.setBold(current);
    p.setFont(f);
    p.setPen(pal.color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(content, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, tabText(i));
    if (current && hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      // The strip takes the focus only from the keyboard: always mark it.
      focus.state |= QStyle::State_KeyboardFocusChange;
      focus.rect = r.adjusted(3, 3, -2, -3);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
  }
}

void TLeftTabBar::keyPressEvent(QKeyEvent* event) {
  int step = 0;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
      step = -1;
      break;
    case Qt::Key_Down:
    case Qt::Key_Right:
      step = 1;
      break;
    default:
      QTabBar::keyPressEvent(event);
      return;
  }
  // The next enabled tab that way; at either end the strip stays where it is.
  for (int i = currentIndex() + step; i >= 0 && i < count(); i += step)
    if (isTabEnabled(i)) {
      setCurrentIndex(i);
      break;
    }
  event->accept();
}
