#include "app/widgets/Button.h"

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setAutoDefault(false);
}

QSize TButton::sizeHint() const {
  QSize hint = QPushButton::sizeHint();
  hint.setWidth(qMax(hint.width(), kLeastWidth));
  return hint;
}

QSize TButton::minimumSizeHint() const {
  QSize least = QPushButton::minimumSizeHint();
  least.setWidth(qMax(least.width(), kLeastWidth));
  return least;
}
