#pragma once
// Stands in for the application's idle event: after user input, and whenever code asks, the idle
// procedure runs once as soon as the event queue has drained (several requests in a row run it once).
#include <QObject>
#include <functional>

class TIdleHook : public QObject {
  Q_OBJECT
 public:
  explicit TIdleHook(QObject* parent = nullptr);
  ~TIdleHook() override;

  std::function<void()> OnIdle;
  // Asks for one run of OnIdle once the queue is empty.
  void Kick();
  int Runs() const { return FRuns; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Run();
  bool FPending = false;
  int FRuns = 0;
};
