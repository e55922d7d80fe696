// Repaints the picture editor's view (800 x 600) showing a 4000 x 4000 picture at several zooms and
// while a rubber band is dragged, and in the same run draws the same frames the way a view does that
// scales the whole picture for every repaint. Runs alternate; prints the median time per frame of each
// (goal for the view: well under 16 ms, one frame at 60 Hz) and the median ratio.
#include "app/widgets/PictureView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kPicture = 4000, kRuns = 5, kFrames = 20;

QImage MakePicture() {
  QImage img(kPicture, kPicture, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, kPicture, kPicture);
  g.setColorAt(0, QColor(20, 40, 160));
  g.setColorAt(1, QColor(240, 170, 30));
  p.fillRect(img.rect(), g);
  for (int i = 0; i < kPicture; i += 100) p.drawLine(0, i, kPicture, kPicture - i);
  return img;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Milliseconds per frame of Frame, over kFrames frames.
double PerFrame(const std::function<void(int)>& frame) {
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < kFrames; ++i) frame(i);
  return double(t.nsecsElapsed()) / 1e6 / kFrames;
}

// The other way: the whole picture scaled to the zoom for each frame, then its visible part drawn.
void ScaledCopyFrame(const QImage& picture, double zoom, QImage& screen) {
  const QSize size(int(kPicture * zoom / 100), int(kPicture * zoom / 100));
  const QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio,
                                       zoom < 100 ? Qt::SmoothTransformation : Qt::FastTransformation);
  QPainter p(&screen);
  p.drawImage(QPoint(0, 0), scaled,
              QRect((size.width() - screen.width()) / 2, (size.height() - screen.height()) / 2,
                    screen.width(), screen.height()));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QImage picture = MakePicture();
  TPictureView view;
  view.setFrameShape(QFrame::NoFrame);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.resize(800, 600);
  view.SetRubberBandActive(true);
  view.SetPicture(picture);
  view.show();
  QApplication::processEvents();
  QImage screen(800, 600, QImage::Format_RGB32);

  std::printf("picture view, 800 x 600, picture %d x %d; ms per frame, median of %d runs\n", kPicture,
              kPicture, kRuns);
  std::printf("  %-22s %10s %14s %8s\n", "frame", "view", "scaled copy", "ratio");
  const double zooms[] = {15, 50, 100, 400};
  for (double zoom : zooms) {
    std::vector<double> ours, copy, ratios;
    for (int run = 0; run < kRuns; ++run) {
      view.SetZoomPercent(zoom);
      const double a = PerFrame([&](int) { view.viewport()->repaint(); });
      const double b = PerFrame([&](int) { ScaledCopyFrame(picture, zoom, screen); });
      ours.push_back(a);
      copy.push_back(b);
      ratios.push_back(b / a);
    }
    std::printf("  zoom %-17.0f %10.3f %14.3f %8.1f\n", zoom, Median(ours), Median(copy), Median(ratios));
  }

  // A rubber band dragged out from the centre: each step repaints what the band changes.
  for (double zoom : {15.0, 100.0}) {
    std::vector<double> ours, copy, ratios;
    for (int run = 0; run < kRuns; ++run) {
      view.SetZoomPercent(zoom);
      view.ClearSelection();
      QApplication::processEvents();
      const double a = PerFrame([&](int i) {
        view.SetSelection(QRect(1800, 1800, 20 + 15 * i, 10 + 12 * i));
        QApplication::processEvents();
      });
      const double b = PerFrame([&](int) { ScaledCopyFrame(picture, zoom, screen); });
      ours.push_back(a);
      copy.push_back(b);
      ratios.push_back(b / a);
    }
    std::printf("  selection at zoom %-4.0f %10.3f %14.3f %8.1f\n", zoom, Median(ours), Median(copy),
                Median(ratios));
  }
  return 0;
}
