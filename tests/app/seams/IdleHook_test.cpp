// The idle procedure: once after input or requests.
#include "support/QtTestMain.h"

#include "app/seams/IdleHook.h"
#include "platform/Errors.h"
#include "support/ScriptedMessageBox.h"

#include <QApplication>
#include <QWidget>

class TIdleHookTest : public QObject {
  Q_OBJECT
 private slots:
  void idleRunsOnceAfterInputOrRequests() {
    TIdleHook hook;
    int runs = 0;
    hook.OnIdle = [&] { ++runs; };
    hook.Kick();
    hook.Kick();
    QCOMPARE(runs, 0);
    QApplication::processEvents();
    QCOMPARE(runs, 1);
    QWidget target;
    target.show();
    QTest::keyClick(&target, Qt::Key_A);
    QTest::mouseClick(&target, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(runs, 2);
    // An error in the idle procedure is shown like any command's.
    TScriptedMessageBox boxes;
    hook.OnIdle = [] { throw EZevroError("idle failed"); };
    hook.Kick();
    QApplication::processEvents();
    QCOMPARE(int(boxes.Boxes().size()), 1);
  }
};

ZT_QTEST(TIdleHookTest)

#include "IdleHook_test.moc"
