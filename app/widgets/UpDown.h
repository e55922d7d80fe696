#pragma once
// A pair of arrow buttons bound to an edit field: each step moves the position within its range and
// writes it into the field.
#include <QLineEdit>
#include <QWidget>

class QToolButton;

class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent = nullptr);

  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int Position() const { return FPosition; }
  void SetPosition(int position);
  void Step(int delta);

 signals:
  void Changed(int position);

 private:
  QLineEdit* FAssociate;
  int FMin, FMax, FPosition;
};
