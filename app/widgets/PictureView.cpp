/*
 * Scales and scrolls a picture and lets a region of it be dragged out. A new picture, a zoom
 * change and a resize all end in Relayout, which derives FZoom from the mode and then the scroll
 * ranges. Painting, hit testing and the selection outline map through PictureOnViewport, so they
 * agree on where the picture lies. The selection is kept in picture pixels, so zooming and
 * scrolling leave it untouched.
 */
#include "app/widgets/PictureView.h"

#include "platform/Errors.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// Formats the painter reads without converting every pixel it draws.
bool QuickToDraw(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// Formats the painter can draw into.
bool Paintable(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

TPictureView::TPictureView(QWidget* parent) : QAbstractScrollArea(parent) {
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
  // The picture is opaque where it lies; Qt still fills the backdrop around it.
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

void TPictureView::SetPicture(QImage picture) {
  const bool sameSize = picture.size() == FPicture.size();
  FPicture = std::move(picture);
  // FDisplay stays null for a null picture and for one already quick to draw; paintEvent then
  // draws FPicture itself, and no second copy is held.
  FDisplay = FPicture.isNull() || QuickToDraw(FPicture.format())
                 ? QImage()
                 : FPicture.convertToFormat(FPicture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
  if (!sameSize) {
    FDragging = false;
    if (!FSelection.isEmpty()) {
      FSelection = QRect();
      emit SelectionChanged();
    }
  }
  Relayout();
  viewport()->update();
}

void TPictureView::SetZoomMode(TZoomMode mode) {
  FZoomMode = mode;
  Relayout();
}

void TPictureView::SetZoomPercent(double percent) {
  // std::clamp would hand a NaN straight through, so it becomes 100 first; infinities do too,
  // instead of the nearest limit.
  if (!std::isfinite(percent)) percent = 100;
  FPercent = std::clamp(percent, kMinZoom, kMaxZoom);
  FZoomMode = zmPercent;
  Relayout();
}

void TPictureView::SetRubberBandActive(bool on) {
  FRubberBand = on;
  FDragging = false;
  if (!on) ClearSelection();
}

void TPictureView::SetSelection(const QRect& region) {
  ChangeSelection(region.normalized().intersected(FPicture.rect()));
}

void TPictureView::ClearSelection() {
  ChangeSelection(QRect());
}

void TPictureView::RequireSelection() const {
  if (!FRubberBand) throw EZevroError("Rubberband mouse handler not active");
  if (FSelection.isEmpty()) throw EZevroError("A region is not selected");
}

QImage TPictureView::SelectedRegion() const {
  RequireSelection();
  return FPicture.copy(FSelection);
}

void TPictureView::CropToSelection() {
  RequireSelection();
  QImage cropped = FPicture.copy(FSelection);
  // Cleared first, because a selection covering the whole picture gives a crop of the same size,
  // and SetPicture would keep it.
  ClearSelection();
  SetPicture(std::move(cropped));
}

void TPictureView::DrawIntoSelection(const QImage& source) {
  RequireSelection();
  QImage target = FPicture;
  const bool alpha = target.hasAlphaChannel() || source.hasAlphaChannel();
  if (!Paintable(target.format()) || (alpha && !target.hasAlphaChannel()))
    target.convertTo(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  {
    // The painter must be gone before target is moved from, hence the block. Source mode copies
    // the alpha too instead of blending.
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(FSelection, source);
  }
  SetPicture(std::move(target));
}

QSize TPictureView::ScaledSize() const {
  if (FPicture.isNull()) return {};
  const double z = FZoom / 100;
  // At least one pixel each way: 30 pixels at 1 percent would round to 0, and PicturePointAt
  // divides by this size's scale.
  return {std::max(1, int(std::lround(FPicture.width() * z))),
          std::max(1, int(std::lround(FPicture.height() * z)))};
}

// Relayout calls this only with a picture and a non-empty viewport, so no divisor is zero.
double TPictureView::FitZoom() const {
  const QSize v = viewport()->size();
  const double w = FPicture.width(), h = FPicture.height();
  switch (FZoomMode) {
    case zmFitWidth:
      return 100.0 * v.width() / w;
    case zmFitHeight:
      return 100.0 * v.height() / h;
    default:
      return 100.0 * std::min(v.width() / w, v.height() / h);
  }
}

QRectF TPictureView::PictureOnViewport() const {
  const QSize s = ScaledSize(), v = viewport()->size();
  // Each axis goes on its own: a picture 300 wide in a view of 800 is centred at x 250, while one
  // that fills the view is shifted left by the scroll value.
  const int x = s.width() < v.width() ? (v.width() - s.width()) / 2 : -horizontalScrollBar()->value();
  const int y = s.height() < v.height() ? (v.height() - s.height()) / 2 : -verticalScrollBar()->value();
  return QRectF(x, y, s.width(), s.height());
}

QPoint TPictureView::PicturePointAt(const QPoint& viewportPoint) const {
  if (FPicture.isNull()) return {};
  const QRectF r = PictureOnViewport();
  // The scale comes from the rounded size that is drawn, not from FZoom. Points round to the
  // nearest pixel boundary: at 400 percent, 10 view pixels into the picture give 2.5, which
  // becomes 3.
  const double sx = r.width() / FPicture.width(), sy = r.height() / FPicture.height();
  const int x = int(std::lround((viewportPoint.x() - r.x()) / sx));
  const int y = int(std::lround((viewportPoint.y() - r.y()) / sy));
  return {std::clamp(x, 0, FPicture.width()), std::clamp(y, 0, FPicture.height())};
}

QRectF TPictureView::SelectionOnViewport(const QRect& selection) const {
  const QRectF r = PictureOnViewport();
  const double sx = r.width() / FPicture.width(), sy = r.height() / FPicture.height();
  return QRectF(r.x() + selection.x() * sx, r.y() + selection.y() * sy, selection.width() * sx,
                selection.height() * sy);
}

QRegion TPictureView::BandRegion(const QRect& selection) const {
  if (selection.isEmpty() || FPicture.isNull()) return {};
  // Two pixels outside the outline and two inside make a ring four wide. A selection 3 view pixels
  // across gives an outer width of 7 and an inner of -1, which is invalid, so the whole rectangle
  // is repainted.
  const QRect outer = SelectionOnViewport(selection).toAlignedRect().adjusted(-2, -2, 2, 2);
  const QRect inner = outer.adjusted(4, 4, -4, -4);
  QRegion band(outer);
  return inner.isValid() ? band.subtracted(QRegion(inner)) : band;
}

void TPictureView::ChangeSelection(const QRect& selection) {
  // Empty rectangles all become one value, so a drag that has not yet spread compares equal to no
  // selection and sends no signal.
  const QRect next = selection.isEmpty() ? QRect() : selection;
  if (next == FSelection) return;
  const QRegion dirty = BandRegion(FSelection).united(BandRegion(next));
  FSelection = next;
  viewport()->update(dirty);
  emit SelectionChanged();
}

void TPictureView::Relayout() {
  const double old = FZoom;
  const QSize v = viewport()->size();
  // The picture point at the centre of the view, to keep it there when the zoom changes.
  QPointF centre;
  // Taken while FZoom and the scroll bars still hold their old values, as a fraction of the
  // picture. With a picture 1000 wide in a view of 400, scrolled to 300 at 100 percent, it is (200
  // + 300) / 1000 = 0.5; at 200 percent the new scroll value is 0.5 * 2000 - 200 = 800.
  if (!FPicture.isNull()) {
    const QRectF r = PictureOnViewport();
    centre = QPointF((v.width() / 2.0 - r.x()) / r.width(), (v.height() / 2.0 - r.y()) / r.height());
  }
  switch (FZoomMode) {
    case zmActualSize:
      FZoom = 100;
      break;
    case zmPercent:
      FZoom = FPercent;
      break;
    case zmFullPage:
      // Full page does not enlarge: a 400 x 400 picture in a view of 800 x 600 stays at 100, where
      // zmFitToPage, in the default case, gives 150.
      FZoom = FPicture.isNull() || v.isEmpty() ? 100 : std::min(100.0, FitZoom());
      break;
    default:
      FZoom = FPicture.isNull() || v.isEmpty() ? 100 : FitZoom();
      break;
  }
  if (FZoomMode != zmPercent && FZoomMode != zmActualSize) FZoom = std::clamp(FZoom, kMinFitZoom, kMaxZoom);
  const QSize s = ScaledSize();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* vb = verticalScrollBar();
  // The ranges go before the values below, since a scroll bar clamps its value to its range.
  h->setRange(0, std::max(0, s.width() - v.width()));
  vb->setRange(0, std::max(0, s.height() - v.height()));
  h->setPageStep(std::max(1, v.width()));
  vb->setPageStep(std::max(1, v.height()));
  if (FZoom != old && !FPicture.isNull()) {
    h->setValue(int(std::lround(centre.x() * s.width() - v.width() / 2.0)));
    vb->setValue(int(std::lround(centre.y() * s.height() - v.height() / 2.0)));
  }
  viewport()->update();
  if (FZoom != old) emit ZoomChanged(FZoom);
}

void TPictureView::paintEvent(QPaintEvent* event) {
  if (FPicture.isNull()) return;
  QPainter p(viewport());
  // The painter is clipped to the region being repainted, and the scaled drawing visits only the
  // pixels inside it: nothing of the picture outside the view is read.
  p.setClipRegion(event->region());
  p.setRenderHint(QPainter::SmoothPixmapTransform, FZoom < 100);
  p.drawImage(PictureOnViewport(), FDisplay.isNull() ? FPicture : FDisplay);
  if (!FSelection.isEmpty()) {
    const QRectF band = SelectionOnViewport(FSelection).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(band);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(band);
  }
}

void TPictureView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void TPictureView::scrollContentsBy(int dx, int dy) {
  // What stays visible moves; only the uncovered strip is painted.
  viewport()->scroll(dx, dy);
}

void TPictureView::mousePressEvent(QMouseEvent* event) {
  if (!FRubberBand || FPicture.isNull() || event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  FDragging = true;
  FDragStart = PicturePointAt(event->position().toPoint());
  ClearSelection();
}

void TPictureView::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) {
    QAbstractScrollArea::mouseMoveEvent(event);
    return;
  }
  const QPoint at = PicturePointAt(event->position().toPoint());
  const QPoint from(std::min(at.x(), FDragStart.x()), std::min(at.y(), FDragStart.y()));
  const QPoint to(std::max(at.x(), FDragStart.x()), std::max(at.y(), FDragStart.y()));
  // Both points are pixel boundaries, so the size is their plain difference: a drag from x 10 back
  // to 4 gives x 4 and width 6.
  ChangeSelection(QRect(from, QSize(to.x() - from.x(), to.y() - from.y())));
}

void TPictureView::mouseReleaseEvent(QMouseEvent* event) {
  if (FDragging && event->button() == Qt::LeftButton) {
    // The release position counts as the last step of the drag, so this runs while FDragging is
    // still set.
    mouseMoveEvent(event);
    FDragging = false;
    return;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}
