#pragma once
// A label for texts that may come from outside (the texts file, an image, an executable): always
// plain text, never markup, on one line; given less room than its text needs, it shows the text cut
// short with an ellipsis.
#include <QLabel>

class TLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLabel(const QString& text = QString(), QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
