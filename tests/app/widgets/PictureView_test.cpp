// The picture view: zoom modes and the zoom report, rubber-band selection by mouse, the selection
// facilities, and what a selection change repaints.
#include "support/ErrorOf.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/TestPictures.h"

#include "app/widgets/PictureView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <cmath>

namespace {

// A view whose viewport is exactly Viewport.
struct TShownView {
  explicit TShownView(QSize viewport) {
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(viewport);
    view.show();
  }
  TPictureView view;
};

// Records the regions the viewport is asked to paint.
struct TPaintLog : QObject {
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

}  // namespace

class TPictureViewTest : public QObject {
  Q_OBJECT
 private slots:
  void zoomModesFitThePicture() {
    struct Case {
      QSize picture;
      TPictureView::TZoomMode mode;
      double zoom;
    };
    // The viewport is 400 x 300.
    const Case cases[] = {
        {{800, 400}, TPictureView::zmActualSize, 100}, {{800, 400}, TPictureView::zmFullPage, 50},
        {{100, 50}, TPictureView::zmFullPage, 100},    {{100, 50}, TPictureView::zmFitToPage, 400},
        {{800, 400}, TPictureView::zmFitToPage, 50},   {{800, 1200}, TPictureView::zmFitWidth, 50},
        {{800, 1200}, TPictureView::zmFitHeight, 25},  {{1, 1}, TPictureView::zmFitToPage, 999},
        {{40000, 10}, TPictureView::zmFitWidth, 1},
    };
    for (const Case& c : cases) {
      TShownView s({400, 300});
      s.view.SetPicture(Quarters(c.picture.width(), c.picture.height()));
      s.view.SetZoomMode(c.mode);
      QCOMPARE(s.view.Zoom(), c.zoom);
    }
  }

  void zoomPercentIsHeldInRangeAndReported() {
    TShownView s({400, 300});
    s.view.SetPicture(Quarters(800, 400));
    s.view.SetZoomMode(TPictureView::zmActualSize);
    QSignalSpy reported(&s.view, &TPictureView::ZoomChanged);
    const std::pair<double, double> cases[] = {{50, 50},    {0, 5},     {-20, 5},
                                               {4000, 999}, {NAN, 100}, {250, 250}};
    for (const auto& [asked, held] : cases) {
      s.view.SetZoomPercent(asked);
      QCOMPARE(s.view.Zoom(), held);
      QCOMPARE(s.view.ZoomMode(), TPictureView::zmPercent);
    }
    // 100 -> 50 -> 5 -> (5) -> 999 -> 100 -> 250: one report per change.
    QCOMPARE(reported.size(), 5);
    QCOMPARE(reported.last().at(0).toDouble(), 250.0);
    // A fit mode follows the size of the view.
    s.view.SetZoomMode(TPictureView::zmFitWidth);
    s.view.resize(200, 300);
    QCOMPARE(s.view.Zoom(), 25.0);
    QCOMPARE(reported.last().at(0).toDouble(), 25.0);
  }

  void paintsThePictureWhereItLies() {
    TShownView s({400, 300});
    s.view.SetPicture(Quarters(200, 100));
    s.view.SetZoomMode(TPictureView::zmActualSize);
    QImage shot = s.view.viewport()->grab().toImage();
    // Centred: the picture spans 100..300 x 100..200.
    QCOMPARE(s.view.PictureOnViewport(), QRectF(100, 100, 200, 100));
    QCOMPARE(QColor(shot.pixel(101, 101)), QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(298, 198)), QColor(Qt::yellow));
    QVERIFY(QColor(shot.pixel(50, 50)) != QColor(Qt::red));
    // Zoomed in, the top left quarter fills the view once scrolled there.
    s.view.SetZoomPercent(400);
    s.view.horizontalScrollBar()->setValue(0);
    s.view.verticalScrollBar()->setValue(0);
    shot = s.view.viewport()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(10, 10)), QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(399, 199)), QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(399, 201)), QColor(Qt::blue));
    // An indexed picture shows the same.
    s.view.SetPicture(Quarters(200, 100, QImage::Format_Indexed8));
    s.view.SetZoomMode(TPictureView::zmActualSize);
    shot = s.view.viewport()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(298, 198)), QColor(Qt::yellow));
  }

  void rubberBandSelectsInPictureCoordinates() {
    TShownView s({400, 300});
    s.view.SetPicture(Quarters(200, 100));
    s.view.SetZoomPercent(200);  // 400 x 200 at 0..400 x 50..250
    QWidget* vp = s.view.viewport();
    // Without the handler a drag selects nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(20, 60));
    QTest::mouseMove(vp, QPoint(100, 150));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(100, 150));
    QVERIFY(!s.view.HasSelection());
    QCOMPARE(ErrorOf([&] { (void)s.view.SelectedRegion(); }),
             std::string("Rubberband mouse handler not active"));

    s.view.SetRubberBandActive(true);
    QCOMPARE(ErrorOf([&] { s.view.CropToSelection(); }), std::string("A region is not selected"));
    QSignalSpy changed(&s.view, &TPictureView::SelectionChanged);
    // Dragged up and to the left, and beyond the picture: held inside it.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(100, 150));
    QTest::mouseMove(vp, QPoint(20, 60));
    QTest::mouseMove(vp, QPoint(10, 10));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(s.view.Selection(), QRect(5, 0, 45, 50));
    QVERIFY(changed.size() >= 2);
    // A click without a drag clears it.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(200, 100));
    QVERIFY(!s.view.HasSelection());
    s.view.SetSelection(QRect(150, 80, 100, 100));
    QCOMPARE(s.view.Selection(), QRect(150, 80, 50, 20));
    // A picture of another size drops the selection; one of the same size keeps it.
    s.view.SetPicture(Quarters(200, 100, QImage::Format_ARGB32));
    QVERIFY(s.view.HasSelection());
    s.view.SetPicture(Quarters(20, 10));
    QVERIFY(!s.view.HasSelection());
  }

  void selectionFacilitiesWorkOnThePixels() {
    TShownView s({400, 300});
    s.view.SetRubberBandActive(true);
    s.view.SetPicture(Quarters(200, 100, QImage::Format_Indexed8));
    s.view.SetSelection(QRect(90, 40, 20, 20));
    const QImage region = s.view.SelectedRegion();
    QCOMPARE(region.size(), QSize(20, 20));
    QCOMPARE(QColor(region.pixel(0, 0)), QColor(Qt::red));
    QCOMPARE(QColor(region.pixel(19, 19)), QColor(Qt::yellow));
    // Drawn into another region, stretched, replacing what was there (the indexed picture is
    // converted to be drawn on).
    s.view.SetSelection(QRect(0, 0, 40, 40));
    s.view.DrawIntoSelection(region);
    const QImage& drawn = s.view.Picture();
    QCOMPARE(drawn.size(), QSize(200, 100));
    QCOMPARE(QColor(drawn.pixel(2, 2)), QColor(Qt::red));
    QCOMPARE(QColor(drawn.pixel(37, 2)), QColor(Qt::green));
    QCOMPARE(QColor(drawn.pixel(37, 37)), QColor(Qt::yellow));
    QCOMPARE(QColor(drawn.pixel(45, 45)), QColor(Qt::red));
    s.view.SetSelection(QRect(100, 50, 100, 50));
    s.view.CropToSelection();
    QCOMPARE(s.view.Picture().size(), QSize(100, 50));
    QCOMPARE(QColor(s.view.Picture().pixel(0, 0)), QColor(Qt::yellow));
    QVERIFY(!s.view.HasSelection());
  }

  void aSelectionChangeRepaintsOnlyItsOutline() {
    TShownView s({600, 600});
    s.view.SetRubberBandActive(true);
    s.view.SetPicture(Quarters(4000, 4000));
    s.view.SetZoomPercent(100);
    QVERIFY(QTest::qWaitForWindowExposed(&s.view));
    QCoreApplication::processEvents();
    TPaintLog log;
    s.view.viewport()->installEventFilter(&log);
    s.view.SetSelection(QRect(2000, 2000, 100, 100));
    QCoreApplication::processEvents();
    s.view.SetSelection(QRect(2000, 2000, 120, 110));
    QCoreApplication::processEvents();
    // The outlines of the two bands, a few pixels wide, not the inside or the rest of the view.
    const QRect bounds = log.painted.boundingRect();
    QVERIFY2(!log.painted.isEmpty(), "nothing repainted");
    QVERIFY(bounds.width() <= 130 && bounds.height() <= 120);
    int area = 0;
    for (const QRect& r : log.painted) area += r.width() * r.height();
    QVERIFY2(area < 8000, qPrintable(QString::number(area)));
    SaveScreenshot(s.view, QStringLiteral("widget-picture-view-selection"));
  }
};

ZT_QTEST(TPictureViewTest)

#include "PictureView_test.moc"
