#pragma once
// A scrolling picture view with zoom modes and an optional rubber-band selection in picture
// coordinates. It paints only the part of the picture that is visible in the region being repainted,
// straight from the picture, so zooming and selecting stay quick on large pictures.
#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>

class TPictureView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum TZoomMode { zmActualSize, zmFullPage, zmFitToPage, zmFitWidth, zmFitHeight, zmPercent };
  // The range a zoom percentage is held in; the fit modes may go below it for huge pictures.
  static constexpr double kMinZoom = 5, kMaxZoom = 999, kMinFitZoom = 1;

  explicit TPictureView(QWidget* parent = nullptr);

  const QImage& Picture() const { return FPicture; }
  // Shows Picture; a selection survives only when the size stays the same.
  void SetPicture(QImage picture);

  TZoomMode ZoomMode() const { return FZoomMode; }
  void SetZoomMode(TZoomMode mode);
  // The zoom in effect, in percent.
  double Zoom() const { return FZoom; }
  // Switches to a fixed zoom, held within kMinZoom..kMaxZoom.
  void SetZoomPercent(double percent);

  // The rubber-band mouse handler: while active, dragging with the left button selects a region.
  bool RubberBandActive() const { return FRubberBand; }
  void SetRubberBandActive(bool on);
  bool HasSelection() const { return !FSelection.isEmpty(); }
  // The selected region in picture pixels (empty: none).
  QRect Selection() const { return FSelection; }
  // Selects Region, clipped to the picture.
  void SetSelection(const QRect& region);
  void ClearSelection();

  // The selection facilities; without a selection they throw "Rubberband mouse handler not active"
  // or "A region is not selected".
  QImage SelectedRegion() const;
  void CropToSelection();
  // Draws Source scaled into the selected region, replacing its pixels.
  void DrawIntoSelection(const QImage& source);

  // Where the picture lies in viewport coordinates at the zoom in effect.
  QRectF PictureOnViewport() const;
  // The picture pixel under a viewport point, held inside the picture (its far edges included).
  QPoint PicturePointAt(const QPoint& viewportPoint) const;

 signals:
  void ZoomChanged(double percent);
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void RequireSelection() const;
  // Recomputes the zoom of the mode and the scroll ranges, keeping the centre of the view in place.
  void Relayout();
  double FitZoom() const;
  QSize ScaledSize() const;
  // The outline of Selection on the viewport, a few pixels wide: all a selection change repaints.
  QRegion BandRegion(const QRect& selection) const;
  QRectF SelectionOnViewport(const QRect& selection) const;
  void ChangeSelection(const QRect& selection);

  QImage FPicture;
  // A copy in a format the painter draws quickly, for pictures stored otherwise (indexed, 16-bit).
  QImage FDisplay;
  TZoomMode FZoomMode = zmFullPage;
  double FZoom = 100;
  double FPercent = 100;
  bool FRubberBand = false;
  bool FDragging = false;
  QPoint FDragStart;
  QRect FSelection;
};
