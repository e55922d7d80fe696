// The page control's strip on the left: keys move along it, and the focused tab is marked.
#include "support/QtTestMain.h"

#include "app/widgets/PageControl.h"

#include <QApplication>
#include <QDir>
#include <QImage>

// Shows a real page control, drives its tab strip with key presses and compares pictures of the
// strip with and without focus. Both tests wait for the window before they act, since focus and
// painting depend on it. The first follows the current index from key to key; the second needs the
// unfocused picture taken before the strip gets the focus.
class TPageControlTest : public QObject {
  Q_OBJECT
 private slots:
  void theArrowKeysMoveAlongTheStrip() {
    TPageControl pages;
    for (const char* caption : {"ISO Extraction", "ISO Creation", "MenuX Multigame", "FTP"})
      pages.addTab(new QWidget, QString::fromLatin1(caption));
    // Leaves a gap at index 2, so a step down from 1 must land on 3.
    pages.setTabEnabled(2, false);
    pages.resize(400, 300);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    TLeftTabBar* bar = pages.LeftTabBar();
    struct Step {
      Qt::Key key;
      int index;
    };
    // A disabled tab is passed over; the ends hold.
    const Step steps[] = {{Qt::Key_Up, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3},
                          {Qt::Key_Up, 1}, {Qt::Key_Left, 0}, {Qt::Key_Right, 1}};
    // Each step starts where the last one ended, from index 0: Up holds at 0, and the second Down
    // at 3 holds there. Left and Right act like Up and Down.
    for (const Step& s : steps) {
      QTest::keyClick(bar, s.key);
      QCOMPARE(pages.currentIndex(), s.index);
    }
    // Ctrl+Tab goes on working through the page control.
    QTest::keyClick(&pages, Qt::Key_Tab, Qt::ControlModifier);
    // The steps ended at 1, so Ctrl+Tab also skips the disabled tab 2.
    QCOMPARE(pages.currentIndex(), 3);
  }

  void theFocusedTabIsMarked() {
    TPageControl pages;
    pages.addTab(new QWidget, QStringLiteral("ISO Extraction"));
    pages.addTab(new QWidget, QStringLiteral("ISO Creation"));
    pages.resize(400, 300);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    pages.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the hasFocus checks rely
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&pages));
    TLeftTabBar* bar = pages.LeftTabBar();
    pages.currentWidget()->setFocus();
    QVERIFY(!bar->hasFocus());
    const QImage unfocused = bar->grab().toImage();
    bar->setFocus(Qt::TabFocusReason);
    QVERIFY(bar->hasFocus());
    const QImage focused = bar->grab().toImage();
    QVERIFY(focused != unfocused);
    const QString shots =
        qEnvironmentVariable("ZT_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    // Saving an image does not create missing folders.
    QDir().mkpath(shots);
    focused.save(shots + QStringLiteral("/pagecontrol-focused.png"));
    // Only the current tab changes.
    const QRect other = bar->tabRect(1);
    // Tab 0 is current, so tab 1 must match pixel for pixel in both pictures.
    QCOMPARE(focused.copy(other), unfocused.copy(other));
  }
};

ZT_QTEST(TPageControlTest)

#include "PageControl_test.moc"
