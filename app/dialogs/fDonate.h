#pragma once
// The donation window: the donation page's address (a setting) as a link that opens in the user's
// web browser; without an address, or with one that is not a web address, it says so and where to
// set it, and offers no link.
#include <QDialog>
#include <memory>
#include <string>

class AppPaths;

namespace Ui {
class TfDonate;
}

class TfDonate : public QDialog {
  Q_OBJECT
 public:
  explicit TfDonate(const AppPaths& paths, QWidget* parent = nullptr);
  ~TfDonate() override;

  // The address the link opens; empty when there is none to offer.
  const QString& PageAddress() const { return FAddress; }
  // Opens the page in the web browser; an error when the browser cannot be started.
  void btnPageClick();

  std::unique_ptr<Ui::TfDonate> ui;

 private:
  QString FAddress;
};

// Shows the donation window over Parent; 2 when it is closed.
int ShowDonate(const AppPaths& paths, QWidget* parent = nullptr);
