#pragma once
// A panel that lets the picture behind it show through: while Transparent is set it paints no
// background of its own, so only its children are drawn over its parent.
#include <QFrame>

class TMyTransparentPanel : public QFrame {
  Q_OBJECT
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
 public:
  explicit TMyTransparentPanel(QWidget* parent = nullptr);

  bool Transparent() const { return FTransparent; }
  // Setting the value it has does nothing.
  void SetTransparent(bool on);

 private:
  bool FTransparent = false;
};
