/*
 * Turns a message request from core into a QMessageBox and its answer back into a system result
 * code. MessageBoxForm first settles icon, buttons and texts without opening a window, Show then
 * runs the box modally, and MessageBoxResult translates the pressed button.
 */
#include "app/seams/QtMessageBox.h"

#include "core/uTools2.h"

#include <QApplication>
#include <QWidget>

TMsgBoxForm MessageBoxForm(const std::string& text, TMsgKind kind, unsigned buttons,
                           const std::string& caption) {
  TMsgBoxForm form;
  switch (MessageBoxIcon(kind)) {
    case TMsgIcon::Exclamation:
      form.Icon = QMessageBox::Warning;
      break;
    case TMsgIcon::Stop:
      form.Icon = QMessageBox::Critical;
      break;
    case TMsgIcon::Information:
      form.Icon = QMessageBox::Information;
      break;
    case TMsgIcon::Question:
      form.Icon = QMessageBox::Question;
      break;
  }
  switch (MessageBoxButtons(buttons)) {
    case mbOK | mbCancel:
      form.Buttons = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case mbYes | mbNo:
      form.Buttons = QMessageBox::Yes | QMessageBox::No;
      break;
    // Sets other than OK/Cancel and Yes/No get a single OK.
    default:
      form.Buttons = QMessageBox::Ok;
      break;
  }
  QString shown = QString::fromStdString(text);
  // Pairs go first: "a\r\nb" becomes one line break, where replacing the lone "\r" first would
  // leave two.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  form.Text = shown;
  form.Caption = caption.empty() ? QString::fromLatin1(kApplicationTitle) : QString::fromStdString(caption);
  return form;
}

int MessageBoxResult(QMessageBox::StandardButton pressed) {
  switch (pressed) {
    case QMessageBox::Ok:
      return idOK;
    case QMessageBox::Yes:
      return idYes;
    case QMessageBox::No:
      return idNo;
    default:
      return idCancel;
  }
}

int TQtMessageBoxUI::Show(const std::string& text, TMsgKind kind, unsigned buttons,
                          const std::string& caption) {
  TMsgBoxForm form = MessageBoxForm(text, kind, buttons, caption);
  // An open modal dialog is preferred as owner, so that the box stands above it and not behind it.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  QMessageBox box(form.Icon, form.Caption, QString(), form.Buttons, owner);
  // Messages name files and titles from outside: shown as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(form.Text);
  // Escape takes the declining button: No (7) for Yes/No, Cancel (2) for OK/Cancel, and OK (1)
  // when it stands alone.
  if (form.Buttons & QMessageBox::No)
    box.setEscapeButton(QMessageBox::No);
  else if (form.Buttons & QMessageBox::Cancel)
    box.setEscapeButton(QMessageBox::Cancel);
  else
    box.setEscapeButton(QMessageBox::Ok);
  box.exec();
  auto* clicked = box.clickedButton();
  QMessageBox::StandardButton pressed = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
  // Without a button the same choice is made here, since MessageBoxResult would answer Cancel even
  // for a box that offered only Yes and No.
  if (pressed == QMessageBox::NoButton)
    pressed = (form.Buttons & QMessageBox::No)       ? QMessageBox::No
              : (form.Buttons & QMessageBox::Cancel) ? QMessageBox::Cancel
                                                     : QMessageBox::Ok;
  return MessageBoxResult(pressed);
}

void InstallQtMessageBox() {
  // Static, because core keeps using the pointer after this function returns.
  static TQtMessageBoxUI ui;
  InstallMessageBoxUI(&ui);
}
