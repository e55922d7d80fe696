/*
 * Runs a subclass's work inside a modal dialog on the GUI thread and keeps the window responsive
 * meanwhile. showEvent arms a timer, Start calls Run from within the modal loop, and the work lets
 * events through by calling Pump. An Abort click handled there raises a flag that the work can
 * poll through AbortRequested. FDone holds back reject and closeEvent until Start has the outcome.
 */
#include "app/progress/ProgressWindow.h"

#include "core/uLanguage.h"
#include "core/uTools2.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

// In milliseconds. A window copies it into StartDelayMs when it is created, so a change reaches
// only windows made later.
int TProgressWindow::DefaultStartDelayMs = 1000;

namespace {

QString Name(std::string_view control) {
  return QString::fromUtf8(control.data(), qsizetype(control.size()));
}

}  // namespace

TProgressWindow::TProgressWindow(QWidget* parent) : QDialog(parent) {
  // No close box; the window manager may still offer one, which closeEvent refuses.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  // Flat bars: the style's own bar takes two to three times as long to paint, which a run pays about
  // thirty times a second.
  setStyleSheet(QStringLiteral(
      "QProgressBar { border: 1px solid palette(mid); border-radius: 2px; background: palette(base); "
      "text-align: center; }\n"
      "QProgressBar::chunk { background: palette(highlight); }"));
}

int TProgressWindow::Execute() {
  return exec();
}

void TProgressWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can receive more than one show event. FStarted is never reset, so one window object
  // serves one run.
  if (FStarted) return;
  FStarted = true;
  QTimer::singleShot(StartDelayMs, this, &TProgressWindow::Start);
}

void TProgressWindow::Start() {
  FRunning = true;
  work::TWorkOutcome outcome;
  try {
    // Two outcomes can arise: the one Run returns, stored by the lambda, and the one RunWork makes
    // of an exception. The second replaces the first only when it is not finished, so a failure
    // that Run returns normally is kept.
    work::TWorkOutcome thrown = work::RunWork([&] { outcome = Run(); });
    if (!thrown.IsFinished()) outcome = thrown;
  } catch (...) {
    outcome = work::TWorkOutcome::Failed("Unknown error");
  }
  FOutcome = outcome;
  if (outcome.IsFailed()) ShowMessageBox(outcome.Message, TMsgKind::Error, mbOK);
  FRunning = false;
  // Set only after the error box has closed, so the window stays up behind the message.
  FDone = true;
  done(ResultOf(outcome));
}

int TProgressWindow::ResultOf(const work::TWorkOutcome& outcome) const {
  if (outcome.IsFinished()) return mrOk;
  if (outcome.IsAborted()) return AbortedResult;
  return mrCancel;
}

// When Pump delivered the click, the work waits further down the same call stack until the
// question is answered. The flag is raised before AbortConfirmed, so an override already sees
// AbortRequested as true.
bool TProgressWindow::AskAbort() {
  if (ShowMessageBox(Lang.Text("Do you want to abort?"), TMsgKind::Confirmation, mbYes | mbNo) != idYes)
    return false;
  FAbortConfirmed = true;
  AbortConfirmed();
  return true;
}

void TProgressWindow::ConnectAbort(QAbstractButton* button) {
  connect(button, &QAbstractButton::clicked, this, [this] { AskAbort(); });
}

void TProgressWindow::SetCaption(const std::string& text) {
  setWindowTitle(QString::fromStdString(text));
}

// A name without a label is remembered as null too, so a label has to exist before its name is
// first asked for.
QLabel* TProgressWindow::LabelNamed(std::string_view control) {
  QString name = Name(control);
  auto it = FLabels.find(name);
  if (it == FLabels.end()) it = FLabels.insert(name, findChild<QLabel*>(name));
  return it.value();
}

QProgressBar* TProgressWindow::BarNamed(std::string_view control) {
  QString name = Name(control);
  auto it = FBars.find(name);
  if (it == FBars.end()) it = FBars.insert(name, findChild<QProgressBar*>(name));
  return it.value();
}

void TProgressWindow::SetLabel(std::string_view control, const std::string& text) {
  if (QLabel* label = LabelNamed(control)) {
    // Names from images and folders are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
  }
}

void TProgressWindow::SetBar(std::string_view control, int percent) {
  // A bar given more than 100 shows 100.
  if (QProgressBar* bar = BarNamed(control)) bar->setValue(std::clamp(percent, 0, 100));
}

// Render comes before processEvents so that the new values can be painted in the same round.
// Timers and clicks may run inside this call, so the work has to expect its handlers in the middle
// of a step.
void TProgressWindow::Pump(bool force) {
  if (!FPace.Due(force)) return;
  Render();
  ++FPumps;
  QCoreApplication::processEvents();
}

void TProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TProgressWindow::closeEvent(QCloseEvent* event) {
  if (!FDone) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TProgressWindow::reject() {
  // Only the work ends the window.
  if (FDone) QDialog::reject();
}
