#pragma once
// The rows of the menu preview's game list, in list order; it owns them.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QWidget;
class TGameLabel;

class TPGameHolder {
 public:
  // The rows' labels belong to Owner.
  explicit TPGameHolder(QWidget* owner);
  ~TPGameHolder();
  TPGameHolder(const TPGameHolder&) = delete;
  TPGameHolder& operator=(const TPGameHolder&) = delete;

  // Runs after a row has been added.
  std::function<void(TGameLabel&)> OnLabelAdded;

  TGameLabel& AddGame(const QString& name, const QString& description, const QString& picture);
  TGameLabel& GetLabel(int i) const { return *FRows.at(size_t(i)); }
  int Count() const { return int(FRows.size()); }
  // The row whose name or description label is Control (the last such), or null.
  TGameLabel* FindByControl(const QObject* control) const;

 private:
  QWidget* FOwner;
  std::vector<std::unique_ptr<TGameLabel>> FRows;
};
