/*
 * Watches the application's events and runs OnIdle once the queued work is done. User input
 * reaches Kick through the event filter, other code calls it directly, and a zero timer then leads
 * to Run.
 */
#include "app/seams/IdleHook.h"

#include "app/seams/CommandGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

TIdleHook::TIdleHook(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

TIdleHook::~TIdleHook() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void TIdleHook::Kick() {
  if (FPending) return;
  FPending = true;
  // A zero timer fires once the events queued before it are handled.
  QTimer::singleShot(0, this, &TIdleHook::Run);
}

void TIdleHook::Run() {
  // Cleared before OnIdle runs, so a Kick from inside it queues another run.
  FPending = false;
  ++FRuns;
  if (OnIdle) Guarded(OnIdle);
}

bool TIdleHook::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::Drop:
      Kick();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
