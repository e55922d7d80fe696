#pragma once
// An edit field with a browse button for a file or a folder. With a handler connected to
// ButtonClicked the owner runs its own dialog; otherwise the field runs one itself (file: its
// Filter; folder: the folder dialog) and emits AfterDialog with the choice.
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

class TPathEdit : public QWidget {
  Q_OBJECT
 public:
  enum Kind { File, Folder };
  explicit TPathEdit(Kind kind, QWidget* parent = nullptr);
  // A file field, as a form lays one out; SetKind makes it a folder field.
  explicit TPathEdit(QWidget* parent = nullptr) : TPathEdit(File, parent) {}
  void SetKind(Kind kind) { FKind = kind; }

  QString text() const { return FEdit->text(); }
  void setText(const QString& text) { FEdit->setText(text); }
  // A field that can only be filled through its dialog.
  void SetTypingAllowed(bool on) { FEdit->setReadOnly(!on); }
  void SetOwnDialog(bool on) { FOwnDialog = on; }

  QLineEdit* Edit() const { return FEdit; }
  QToolButton* Button() const { return FButton; }

  QString Filter;      // file fields: "description|pattern"
  QString InitialDir;  // where the own dialog starts
  QString Title;       // the own dialog's caption

  // Runs the browse button's action (as a click does).
  void Browse();
  // Gives the focus to the next control of the form that takes it, past this field's own parts; for
  // owners that run their own dialog and fill the field.
  void FocusNext();

 signals:
  void ButtonClicked();
  void AfterDialog(const QString& chosen);

 private:
  Kind FKind;
  bool FOwnDialog = true;
  QLineEdit* FEdit;
  QToolButton* FButton;
};
