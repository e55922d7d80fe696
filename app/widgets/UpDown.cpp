/*
 * Stacks two auto-repeating arrow buttons whose clicks both end in Step, which updates the
 * position, the field and the listeners in that order.
 */
#include "app/widgets/UpDown.h"

#include <QToolButton>
#include <QVBoxLayout>

TUpDown::TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent), FAssociate(associate), FMin(min), FMax(max), FPosition(position) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* up = new QToolButton(this);
  auto* down = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up, down}) {
    b->setFixedSize(16, 11);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(b);
  }
  connect(up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetPosition(int position) {
  // Changes the stored position alone; the field and the Changed signal are left to Step.
  FPosition = qBound(FMin, position, FMax);
}

void TUpDown::Step(int delta) {
  bool ok = false;
  int current = FAssociate->text().toInt(&ok);
  // A typed number counts from where it stands, even out of range: with a maximum of 10, "25"
  // stepped down is 24, held to 10. Unreadable text falls back to FPosition.
  SetPosition((ok ? current : FPosition) + delta);
  FAssociate->setText(QString::number(FPosition));
  emit Changed(FPosition);
}
