/*
 * Runs a modal form with two number fields that start at the caller's size and are written back on
 * Cancel too, so a caller must check the result before using the values.
 */
#include "app/dialogs/fResize.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/ModalResult.h"

#include "ui_fResize.h"

TfResize::TfResize(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfResize>()) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  for (QSpinBox* field : {ui->eWitdh, ui->eHeigth}) field->setRange(kMinSize, kMaxSize);
  connect(ui->btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfResize::~TfResize() = default;

int TfResize::Execute(int& height, int& width) {
  // The range set in the constructor limits the value: a width of 0 shows, and comes back, as 1.
  ui->eWitdh->setValue(width);
  ui->eHeigth->setValue(height);
  ui->eWitdh->selectAll();
  const int result = exec() == mrOk ? mrOk : mrCancel;
  // A half-typed field counts as what it shows.
  ui->eWitdh->interpretText();
  ui->eHeigth->interpretText();
  width = ui->eWitdh->value();
  height = ui->eHeigth->value();
  return result;
}

int ShowResizeDialog(int& height, int& width, QWidget* parent) {
  TfResize dialog(parent);
  return dialog.Execute(height, width);
}
