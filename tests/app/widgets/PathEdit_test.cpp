// The path field and its browse button.
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include "app/widgets/PathEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

class TPathEditTest : public QObject {
  Q_OBJECT
 private slots:
  void pathFieldsBrowseThroughTheDialogs() {
    TScriptedDialogs dialogs;
    TPathEdit folder(TPathEdit::Folder);
    folder.InitialDir = QStringLiteral("/start");
    QSignalSpy after(&folder, &TPathEdit::AfterDialog);
    dialogs.answers << QStringLiteral("/chosen");
    folder.Button()->click();
    QCOMPARE(folder.text(), QStringLiteral("/chosen"));
    QCOMPARE(after.count(), 1);
    // Cancelled: the field keeps its text.
    folder.Browse();
    QCOMPARE(folder.text(), QStringLiteral("/chosen"));
    QCOMPARE(dialogs.asked, (QStringList{"folder at /start", "folder at /chosen"}));

    TPathEdit file(TPathEdit::File);
    file.Filter = QStringLiteral("XDFS ISO (*.iso)|*.iso");
    file.SetTypingAllowed(false);
    QVERIFY(file.Edit()->isReadOnly());
    dialogs.answers << QStringLiteral("/i/a.iso");
    file.Browse();
    QCOMPARE(file.text(), QStringLiteral("/i/a.iso"));
    QVERIFY(dialogs.asked.last().startsWith(QStringLiteral("open XDFS ISO (*.iso)|*.iso")));

    // With its own handler the field runs no dialog.
    TPathEdit owned(TPathEdit::File);
    owned.SetOwnDialog(false);
    QSignalSpy clicked(&owned, &TPathEdit::ButtonClicked);
    int asked = int(dialogs.asked.size());
    owned.Button()->click();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(int(dialogs.asked.size()), asked);
  }

  // Once a path is chosen the focus goes on to the next control of the form, not into the field's own
  // edit; an owner that runs its own dialog moves it the same way.
  void aChoiceMovesTheFocusToTheNextControl() {
    TScriptedDialogs dialogs;
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* own = new TPathEdit(TPathEdit::Folder, &form);
    auto* owned = new TPathEdit(TPathEdit::Folder, &form);
    owned->SetOwnDialog(false);
    auto* last = new QLineEdit(&form);
    for (QWidget* w : {static_cast<QWidget*>(own), static_cast<QWidget*>(owned), static_cast<QWidget*>(last)})
      lay->addWidget(w);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    own->Edit()->setFocus();
    dialogs.answers << QStringLiteral("/chosen");
    own->Browse();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(owned->Edit()));

    owned->Edit()->setFocus();
    owned->FocusNext();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(last));
    // A disabled control is passed over.
    owned->setEnabled(false);
    own->Edit()->setFocus();
    own->FocusNext();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(last));
  }
};

ZT_QTEST(TPathEditTest)

#include "PathEdit_test.moc"
