/*
 * Runs one piece of work inside a modal dialog: Execute enters the loop, the first showEvent arms
 * a timer, and Start calls Run and ends the dialog with its result. FStarted keeps a later show
 * from starting the work again, and FDone blocks closing until Run is over.
 */
#include "app/ProgressWindow.h"

#include "app/CommandGuard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

int TProgressWindowBase::DefaultStartDelayMs = 1000;

TProgressWindowBase::TProgressWindowBase(QWidget* parent) : QDialog(parent) {
  // No close box; the window manager may still offer one, which closeEvent refuses.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
}

int TProgressWindowBase::Execute() {
  return exec();
}

void TProgressWindowBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FStarted) return;
  FStarted = true;
  // Even with a delay of 0 the timer fires from the event loop, after showEvent has returned.
  QTimer::singleShot(StartDelayMs, this, &TProgressWindowBase::Start);
}

void TProgressWindowBase::Start() {
  FRunning = true;
  int result = mrCancel;
  try {
    result = Run();
  } catch (...) {
    result = ShowCaughtException() ? mrCancel : mrAbort;
  }
  FRunning = false;
  FDone = true;
  done(result);
}

void TProgressWindowBase::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TProgressWindowBase::closeEvent(QCloseEvent* event) {
  if (!FDone) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TProgressWindowBase::reject() {
  // Only the work ends the window.
  if (FDone) QDialog::reject();
}
