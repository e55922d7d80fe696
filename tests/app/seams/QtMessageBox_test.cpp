// The Qt message box: its form by kind and buttons, and the codes it returns.
#include "support/QtTestMain.h"

#include "app/seams/QtMessageBox.h"
#include "core/uTools2.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// Clicks the standard button of the message box that is up next.
void AnswerNextBox(QMessageBox::StandardButton button) {
  // The zero timer fires once an event loop runs, which here is the box's own modal loop. Call
  // this before the code that shows the box. If the box lacks the button, nothing is clicked and
  // the box stays up.
  QTimer::singleShot(0, [button] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box && box->button(button)) box->button(button)->click();
  });
}

}  // namespace

// Checks the choice of icon, buttons, text and result code without opening a window, then shows
// real boxes through ShowMessageBox and answers them from timers.
class TQtMessageBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void messageBoxFormFollowsKindAndButtons() {
    struct Case {
      TMsgKind kind;
      unsigned buttons;
      QMessageBox::Icon icon;
      QMessageBox::StandardButtons shown;
    };
    // OK and Cancel win when Yes and No are asked for as well, and Yes without No falls back to a
    // plain OK. A Custom box with Yes and No gets the question icon.
    const Case cases[] = {
        {TMsgKind::Warning, mbOK, QMessageBox::Warning, QMessageBox::Ok},
        {TMsgKind::Error, mbOK, QMessageBox::Critical, QMessageBox::Ok},
        {TMsgKind::Information, mbOK, QMessageBox::Information, QMessageBox::Ok},
        {TMsgKind::Confirmation, mbYes | mbNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        {TMsgKind::Custom, mbYes | mbNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        {TMsgKind::Confirmation, mbYes | mbNo | mbOK | mbCancel, QMessageBox::Question,
         QMessageBox::Ok | QMessageBox::Cancel},
        {TMsgKind::Warning, mbYes, QMessageBox::Warning, QMessageBox::Ok},
    };
    for (const Case& c : cases) {
      TMsgBoxForm form = MessageBoxForm("t", c.kind, c.buttons, "");
      QCOMPARE(form.Icon, c.icon);
      QCOMPARE(form.Buttons, c.shown);
    }
    // A carriage return in the text becomes a line feed so that Qt breaks the line there. An empty
    // caption gives the program's title, and a given one is kept.
    TMsgBoxForm form = MessageBoxForm("\"a.iso\" \rRemove?", TMsgKind::Confirmation, mbYes | mbNo, "");
    QCOMPARE(form.Text, QStringLiteral("\"a.iso\" \nRemove?"));
    QCOMPARE(form.Caption, QStringLiteral("Zevro Tool 2"));
    QCOMPARE(MessageBoxForm("t", TMsgKind::Error, mbOK, "Progress").Caption, QStringLiteral("Progress"));
    // Callers compare results with codes such as idYes and idNo, so Qt's button values must be
    // translated and not passed on.
    QCOMPARE(MessageBoxResult(QMessageBox::Ok), 1);
    QCOMPARE(MessageBoxResult(QMessageBox::Cancel), 2);
    QCOMPARE(MessageBoxResult(QMessageBox::Yes), 6);
    QCOMPARE(MessageBoxResult(QMessageBox::No), 7);
  }

  void realMessageBoxReturnsTheSystemCodes() {
    TQtMessageBoxUI ui;
    // The installed box is held by pointer and ui lives on the stack, so the previous one is
    // remembered here and put back before ui goes.
    IMessageBoxUI* previous = InstalledMessageBoxUI();
    InstallMessageBoxUI(&ui);
    AnswerNextBox(QMessageBox::Yes);
    QCOMPARE(ShowMessageBox("Remove?", TMsgKind::Confirmation, mbYes | mbNo), idYes);
    AnswerNextBox(QMessageBox::No);
    QCOMPARE(ShowMessageBox("Remove?", TMsgKind::Confirmation, mbYes | mbNo), idNo);
    AnswerNextBox(QMessageBox::Cancel);
    QCOMPARE(ShowMessageBox("Go?", TMsgKind::Information, mbOK | mbCancel), idCancel);
    // Escape on a question answers No.
    QTimer::singleShot(0, [] {
      // A real key press is sent instead of a click, so the box itself has to decide which button
      // Escape stands for.
      if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(ShowMessageBox("Remove?", TMsgKind::Confirmation, mbYes | mbNo), idNo);
    InstallMessageBoxUI(previous);
  }

  void messagesShowAsText() {
    TQtMessageBoxUI ui;
    IMessageBoxUI* previous = InstalledMessageBoxUI();
    InstallMessageBoxUI(&ui);
    // Starts as the format that must not be found, so the comparison also fails if the timer never
    // reached a box.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      format = box->textFormat();
      shown = box->text();
      // The box is read before the click, since the click ends ShowMessageBox and its box with it.
      box->button(QMessageBox::Ok)->click();
    });
    // A title from an image that looks like markup.
    ShowMessageBox("\"<b>Halo</b><img src=x>\" \rRemove?", TMsgKind::Information, mbOK);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, QStringLiteral("\"<b>Halo</b><img src=x>\" \nRemove?"));
    InstallMessageBoxUI(previous);
  }
};

ZT_QTEST(TQtMessageBoxTest)

#include "QtMessageBox_test.moc"
