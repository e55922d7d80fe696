#include "app/dialogs/GameLabel.h"

#include <QLabel>

namespace {

QLabel* RowLabel(QWidget* owner, int pixelSize, int height) {
  auto* label = new QLabel(owner);
  // Names and descriptions come from images and executables.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Its own colours, not the roles of the panel it stands on.
  label->setForegroundRole(QPalette::WindowText);
  label->setBackgroundRole(QPalette::Window);
  label->resize(owner->width(), height);
  return label;
}

}  // namespace

TGameLabel::TGameLabel(QWidget* owner)
    : NameLabel(RowLabel(owner, 16, 19)), DescriptionLabel(RowLabel(owner, 15, 18)) {}

TGameLabel::~TGameLabel() {
  delete NameLabel;
  delete DescriptionLabel;
}
