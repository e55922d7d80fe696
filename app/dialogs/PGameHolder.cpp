/*
 * Creates the list's rows and finds a row again from either of its labels.
 */
#include "app/dialogs/PGameHolder.h"

#include "app/dialogs/GameLabel.h"

#include <QLabel>

TPGameHolder::TPGameHolder(QWidget* owner) : FOwner(owner) {}

// Defined here because destroying the unique_ptr elements needs the complete TGameLabel, which the
// header only declares.
TPGameHolder::~TPGameHolder() = default;

TGameLabel& TPGameHolder::AddGame(const QString& name, const QString& description, const QString& picture) {
  auto row = std::make_unique<TGameLabel>(FOwner);
  row->NameLabel->setText(name);
  row->DescriptionLabel->setText(description);
  row->Picture = picture;
  FRows.push_back(std::move(row));
  TGameLabel& added = *FRows.back();
  // The new row is already counted, so the first one gets 0; OnLabelAdded then sees a finished
  // row.
  added.Index = Count() - 1;
  if (OnLabelAdded) OnLabelAdded(added);
  return added;
}

TGameLabel* TPGameHolder::FindByControl(const QObject* control) const {
  TGameLabel* found = nullptr;
  for (const auto& row : FRows)
    if (row->NameLabel == control || row->DescriptionLabel == control) found = row.get();
  return found;
}
