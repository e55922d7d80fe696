// The file-drop target bound to a list.
#include "support/QtTestMain.h"

#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ListView.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

// Sends hand-built drag and drop events straight to a list's viewport and checks which are
// accepted and what is handed over. The order matters: first a drag with nothing connected, then
// the same drag and a drop with a spy connected, and last a drag that carries only text.
class TExDragDropTest : public QObject {
  Q_OBJECT
 private slots:
  void dropTargetHandsOverLocalPathsInOrder() {
    TListView list;
    list.resize(200, 100);
    list.show();
    TExDragDrop drop(&list, QStringLiteral("ddTest"));
    QVERIFY(list.viewport()->acceptDrops());

    auto* data = new QMimeData;
    // Two local paths surround a web address: the signal must carry 2, and Items must hold both
    // paths in this order without the address.
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/data/Game 1.ISO")),
                   QUrl(QStringLiteral("http://x/y")), QUrl::fromLocalFile(QStringLiteral("/data/folder"))});
    QPoint at(20, 20);
    // Nothing takes the drops yet: the drag is refused.
    QDragEnterEvent unbound(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &unbound);
    QVERIFY(!unbound.isAccepted());

    // The spy is itself a connection to Dropped, the one thing that differs between the refused
    // drag above and the accepted one below.
    QSignalSpy dropped(&drop, &TExDragDrop::Dropped);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &dropEvent);
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().first().toInt(), 2);
    QCOMPARE(drop.Items, (QStringList{"/data/Game 1.ISO", "/data/folder"}));

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &refused);
    QVERIFY(!refused.isAccepted());
    // The events only point at the mime data and never own it, so it is freed after the last one
    // that uses it.
    delete data;
  }
};

ZT_QTEST(TExDragDropTest)

#include "ExDragDrop_test.moc"
