#pragma once
// Drives a modal dialog that a command opens: once a dialog of type D is the active modal window, Act
// runs on it (and is expected to close it). Checks every few milliseconds for up to five seconds.
#include <QApplication>
#include <QTimer>
#include <functional>

template <class D>
void WhenModal(std::function<void(D&)> act) {
  auto* timer = new QTimer;
  auto started = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, started, act = std::move(act)] {
    if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    } else if (++*started > 1000) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(5);
}
