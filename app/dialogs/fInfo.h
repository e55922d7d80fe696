#pragma once
// The about box: the program's name, its version as the build gives it, the credits with the
// languages it speaks, and the way to the donation window.
#include <QDialog>
#include <memory>

class AppPaths;

namespace Ui {
class TfInfo;
}

class TfInfo : public QDialog {
  Q_OBJECT
 public:
  explicit TfInfo(const AppPaths& paths, QWidget* parent = nullptr);
  ~TfInfo() override;

  // "Version " and the program's version.
  static QString VersionText();
  // The credits memo's text.
  static QString Credits();

  void RzButton1Click();

  std::unique_ptr<Ui::TfInfo> ui;

 private:
  const AppPaths& FPaths;
};

// Shows the about box over Parent; 2 when it is closed.
int ShowInfo(const AppPaths& paths, QWidget* parent = nullptr);
