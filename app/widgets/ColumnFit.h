#pragma once
// Keeps a list's columns inside its view: while the view is wide enough the columns have their
// given widths; when it is narrower, the columns give up the room they have beyond their captions,
// each in proportion, so that every caption stays in sight. The view never gets narrower than its
// captions need (a caption of more than 20 characters is cut short instead). A width the user drags a
// column to becomes that column's given width.
#include <QObject>
#include <vector>

class QTreeView;

class TColumnFit : public QObject {
  Q_OBJECT
 public:
  // A caption longer than this many average characters is cut short rather than widen the list.
  static constexpr int kMaxCaptionCharacters = 20;

  // Takes the view's present column widths as the given ones.
  explicit TColumnFit(QTreeView* view);

  int GivenWidth(int column) const;
  void SetGivenWidth(int column, int width);
  // Fits the columns to the view as it is now.
  void Fit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The room column's caption asks for.
  int Need(int column) const;
  void TakeGivenWidths();
  void KeepMinimumWidth();

  QTreeView* FView;
  std::vector<int> FGiven;
  bool FFitting = false;
};
