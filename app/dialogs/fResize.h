#pragma once
// The width/height dialog of the picture editor's Resize: two whole-number fields, Ok and Cancel.
#include <QDialog>
#include <memory>

namespace Ui {
class TfResize;
}

class TfResize : public QDialog {
  Q_OBJECT
 public:
  // The sizes the fields take; the editor bounds the pixel count of the result on its own.
  static constexpr int kMinSize = 1, kMaxSize = 65535;

  explicit TfResize(QWidget* parent = nullptr);
  ~TfResize() override;

  // Shows Width and Height, runs the dialog, and writes both fields back whatever the result.
  int Execute(int& height, int& width);

  std::unique_ptr<Ui::TfResize> ui;
};

// Asks for a new picture size over Parent: 1 (Ok) or 2 (Cancel); both values come back as the fields
// held them.
int ShowResizeDialog(int& height, int& width, QWidget* parent = nullptr);
