// The cut-off check the window tests use.
#include "support/CaptionCheck.h"
#include "support/QtTestMain.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a small window with one caption that fits and one squeezed far below its text, and
// expects the check to report just the second.
class TCaptionCheckTest : public QObject {
  Q_OBJECT
 private slots:
  void captionCheckFindsACutOffText() {
    QWidget root;
    auto* lay = new QVBoxLayout(&root);
    auto* fits = new QLabel(QStringLiteral("Files:"));
    auto* cut = new QPushButton(QStringLiteral("Ausgewählte extrahieren"));
    lay->addWidget(fits);
    lay->addWidget(cut);
    root.show();
    // Fixed after the window is shown; the events processed next let the layout settle before
    // widths are judged.
    cut->setFixedWidth(30);
    QApplication::processEvents();
    QStringList found = CutOffCaptions(&root);
    QCOMPARE(int(found.size()), 1);
    QVERIFY(found.first().contains(QStringLiteral("Ausgewählte extrahieren")));
  }
};

ZT_QTEST(TCaptionCheckTest)

#include "CaptionCheck_test.moc"
