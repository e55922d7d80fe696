#pragma once
// Base of the modal progress windows, and the display their work reports to. Execute shows the window
// modally; the work starts once, from a one-shot timer inside the modal loop, and reports through the
// work display: labels and bars by control name, a pump paced to about every 30 ms, and the abort
// question. Escape and the close box do nothing while it runs; the window ends only after the work has
// returned, with the modal result of its outcome (1 finished, 2 failed, 3 aborted). A failure's
// message is shown as an error while the window is still up. Its bars are drawn flat.
#include "platform/Work.h"

#include <QDialog>
#include <QHash>

class QAbstractButton;
class QLabel;
class QProgressBar;

class TProgressWindow : public QDialog, public work::IWorkDisplay {
  Q_OBJECT
 public:
  enum TModalResult { mrOk = 1, mrCancel = 2, mrAbort = 3 };

  explicit TProgressWindow(QWidget* parent = nullptr);

  // The wait between showing and starting; tests set it to 0.
  static int DefaultStartDelayMs;
  int StartDelayMs = DefaultStartDelayMs;
  // The result an aborted work gives; windows that do not tell an abort apart set mrCancel.
  int AbortedResult = mrAbort;

  // Shows the window modally and returns the modal result of the work's outcome.
  int Execute();
  bool Running() const { return FRunning; }
  const work::TWorkOutcome& Outcome() const { return FOutcome; }
  int Pumps() const { return FPumps; }

  // Asks "Do you want to abort?"; on Yes the work sees AbortRequested from now on and AbortConfirmed
  // runs. True when the user said Yes. The Abort button calls it.
  bool AskAbort();
  // Makes Button ask the abort question.
  void ConnectAbort(QAbstractButton* button);

  // The work display. Texts from the work are shown as plain text.
  void SetCaption(const std::string& text) override;
  void SetLabel(std::string_view control, const std::string& text) override;
  void SetBar(std::string_view control, int percent) override;
  void Pump(bool force = false) override;
  bool AbortRequested() override { return FAbortConfirmed; }

  // Only the work ends the window.
  void reject() override;

 protected:
  // The work. Its outcome ends the window; an exception counts as the outcome RunWork makes of it.
  virtual work::TWorkOutcome Run() = 0;
  // Copies what the work reported since the last pump into the controls; runs at the pump's pace.
  virtual void Render() {}
  // Runs once the user has confirmed Abort: a window hands the request on to its work here.
  virtual void AbortConfirmed() {}

  // The label or bar of that name among the window's children (looked up once), or null.
  QLabel* LabelNamed(std::string_view control);
  QProgressBar* BarNamed(std::string_view control);

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Start();
  int ResultOf(const work::TWorkOutcome& outcome) const;

  bool FStarted = false;
  bool FRunning = false;
  bool FDone = false;
  bool FAbortConfirmed = false;
  int FPumps = 0;
  work::TWorkOutcome FOutcome;
  work::TPaceKeeper FPace;
  QHash<QString, QLabel*> FLabels;
  QHash<QString, QProgressBar*> FBars;
};
