#pragma once
// Base of the modal progress windows: shown with Execute, the work starts once from a one-shot timer
// inside the modal loop; Escape and the close box do nothing while it runs; the window ends only
// after the work has returned, with the result the work chose (1 finished, 2 failed or cancelled,
// 3 aborted).
#include "app/UiPump.h"

#include <QDialog>

class TProgressWindowBase : public QDialog {
  Q_OBJECT
 public:
  enum { mrOk = 1, mrCancel = 2, mrAbort = 3 };

  explicit TProgressWindowBase(QWidget* parent = nullptr);

  // The wait between showing and starting; tests set it to 0.
  static int DefaultStartDelayMs;
  int StartDelayMs = DefaultStartDelayMs;

  // Shows the window modally and returns the work's result.
  int Execute();
  bool Running() const { return FRunning; }
  TUiPump& Pump() { return FPump; }
  // Only the work ends the window.
  void reject() override;

 protected:
  // The work; returns the modal result. An exception other than the silent abort is shown as an
  // error (before the window ends) and gives mrCancel; the silent abort gives mrAbort.
  virtual int Run() = 0;

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Start();

  bool FStarted = false;
  bool FRunning = false;
  bool FDone = false;
  TUiPump FPump;
};
