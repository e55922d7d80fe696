/*
 * Asks for one line of text in a fixed-size modal dialog. The buttons and reject all end it
 * through done, and Execute then copies the edit to the caller's string even after a cancel, so
 * the result must be tested before the text is used.
 */
#include "app/dialogs/fFTPExpSelect.h"

#include "app/dialogs/ModalResult.h"
#include "app/seams/LangText.h"
#include "ui_fFTPExpSelect.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

TfFTPExpSelect::TfFTPExpSelect(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfFTPExpSelect>()) {
  ui->setupUi(this);
  setFixedSize(size());
  ui->btnOk->setText(Tx("Ok"));
  ui->btnCancel->setText(Tx("Cancel"));
  ui->eNew->clear();
  connect(ui->btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfFTPExpSelect::~TfFTPExpSelect() = default;

void TfFTPExpSelect::reject() {
  done(mrCancel);
}

int TfFTPExpSelect::Execute(const std::string& caption, const std::string& labelText, std::string& text,
                            const std::string& def) {
  // the label may name a console entry: shown as it is, never as markup
  ui->Label1->setText(Q(labelText));
  ui->eNew->setText(Q(def));
  setWindowTitle(Q(caption));
  const int result = exec();
  // Blanks inside the name stay, and an edit holding only blanks gives an empty text even with Ok,
  // which the caller has to handle.
  text = ui->eNew->text().trimmed().toStdString();
  return result;
}

int ShowFTPExpSelect(const std::string& caption, const std::string& labelText, std::string& text,
                     const std::string& def, QWidget* parent) {
  TfFTPExpSelect dialog(parent);
  return dialog.Execute(caption, labelText, text, def);
}
