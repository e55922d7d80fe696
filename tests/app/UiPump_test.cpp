// The repaint throttle of long work.
#include "support/QtTestMain.h"

#include "app/UiPump.h"

#include <QObject>

// Checks that Tick runs its callback once for a thousand quick calls, that a forced call gets
// through at once, and that Pumps counts both.
class TUiPumpTest : public QObject {
  Q_OBJECT
 private slots:
  void pumpUpdatesAtMostEveryInterval() {
    TUiPump pump(1000);
    int updates = 0;
    auto update = [&] { ++updates; };
    for (int i = 0; i < 1000; ++i) pump.Tick(update);
    QCOMPARE(updates, 1);
    pump.Tick(update, true);
    QCOMPARE(updates, 2);
    QCOMPARE(pump.Pumps(), 2);
  }
};

ZT_QTEST(TUiPumpTest)

#include "UiPump_test.moc"
