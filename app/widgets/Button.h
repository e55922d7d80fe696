#pragma once
// A push button at least 100 px wide, wider when its caption needs it.
#include <QPushButton>

class TButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TButton(const QString& caption, QWidget* parent = nullptr);
  // As a form lays one out.
  explicit TButton(QWidget* parent = nullptr) : TButton(QString(), parent) {}
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr int kLeastWidth = 100;
};
