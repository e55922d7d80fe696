// The command guard: errors shown, the silent abort not.
#include "support/QtTestMain.h"

#include "app/seams/CommandGuard.h"
#include "platform/Errors.h"
#include "support/ScriptedMessageBox.h"

#include <QPushButton>
#include <stdexcept>

// Runs commands that throw under the guard and checks two things: the boolean handed back and the
// boxes the scripted message box recorded. Guarded runs a command at once, while Guard wraps one
// for a signal connection, so both forms are tried with a failing command.
class TCommandGuardTest : public QObject {
  Q_OBJECT
 private slots:
  void guardShowsErrorsButNotTheSilentAbort() {
    TScriptedMessageBox boxes;
    bool after = false;
    QVERIFY(!Guarded([&] {
      throw EZevroError("There is not enough free space on disk");
      after = true;
    }));
    QVERIFY(!after);
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(QString::fromStdString(boxes.Last().text),
             QStringLiteral("There is not enough free space on disk"));
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QCOMPARE(boxes.Last().buttons, unsigned(mbOK));
    QVERIFY(!Guarded([] { Abort(); }));
    QVERIFY(!Guarded([] { throw std::out_of_range("index 9"); }));
    // Abort returned false but added no box, so the count is the first EZevroError plus the
    // out_of_range.
    QCOMPARE(int(boxes.Boxes().size()), 2);
    QVERIFY(Guarded([] {}));

    // Through a connection: the click ends, the window lives on.
    QPushButton button;
    int runs = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, Guard([&] {
      ++runs;
      throw EZevroError("refused");
    }));
    button.click();
    button.click();
    // The second click counts only if the first exception neither escaped click() nor cost the
    // button its connection.
    QCOMPARE(runs, 2);
    QCOMPARE(QString::fromStdString(boxes.Last().text), QStringLiteral("refused"));
  }
};

ZT_QTEST(TCommandGuardTest)

#include "CommandGuard_test.moc"
