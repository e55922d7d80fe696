#pragma once
// A label for texts that may come from outside (the texts file, an image, an executable): always
// plain text, never markup, on one line; given less room than its text needs, it shows the text cut
// short with an ellipsis.
#include <QLabel>

class TLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLabel(const QString& text = QString(), QWidget* parent = nullptr);
  // As a form lays one out.
  explicit TLabel(QWidget* parent) : TLabel(QString(), parent) {}

  // Where a text too long for the label is cut: at its end (the default), or in its middle, which
  // keeps both ends of a path.
  void SetElideMode(Qt::TextElideMode mode) { FElideMode = mode; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode FElideMode = Qt::ElideRight;
};
