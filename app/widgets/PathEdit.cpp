/*
 * Puts a line edit and a browse button side by side and handles the button's click. Browse follows
 * FOwnDialog: off, it only emits ButtonClicked; on, it opens the dialog for FKind, fills the edit,
 * emits AfterDialog and moves the focus on.
 */
#include "app/widgets/PathEdit.h"

#include "app/seams/FileDialogs.h"

#include <QHBoxLayout>

TPathEdit::TPathEdit(Kind kind, QWidget* parent) : QWidget(parent), FKind(kind) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  FEdit = new QLineEdit(this);
  FButton = new QToolButton(this);
  FButton->setText(QStringLiteral("..."));
  FButton->setFocusPolicy(Qt::NoFocus);
  lay->addWidget(FEdit, 1);
  lay->addWidget(FButton);
  connect(FButton, &QToolButton::clicked, this, &TPathEdit::Browse);
}

void TPathEdit::Browse() {
  if (!FOwnDialog) {
    emit ButtonClicked();
    return;
  }
  QString chosen;
  if (FKind == Folder) {
    QString start = FEdit->text().isEmpty() ? InitialDir : FEdit->text();
    chosen = FileDialogs().BrowseFolder(this, start, Title);
  } else {
    int index = 1;
    chosen = FileDialogs().OpenFile(this, Filter, index, FEdit->text().isEmpty() ? InitialDir : FEdit->text(),
                                    Title);
  }
  // An empty choice leaves the text and the focus as they were, and emits nothing.
  if (chosen.isEmpty()) return;
  FEdit->setText(chosen);
  emit AfterDialog(chosen);
  // The focus moves on once the choice is made.
  FocusNext();
}

void TPathEdit::FocusNext() {
  // The chain runs through the field's own edit first; it ends where it began.
  for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
    // The edit and the button are children of this field, so they are passed over, as are widgets
    // of other windows.
    if (isAncestorOf(next) || window() != next->window()) continue;
    if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible()) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}
