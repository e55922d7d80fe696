#pragma once
// The preferences window: the settings on five pages (language, multigame defaults, FTP, image
// creation, extraction). Ok checks every field before it takes any, then stores them all and saves
// "config.ini"; a refused field or a failed save leaves the settings as they were.
#include <QDialog>
#include <memory>

class AppPaths;
struct TConfig;

namespace Ui {
class TfOptions;
}

class TfOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TfOptions(const AppPaths& paths, QWidget* parent = nullptr);
  ~TfOptions() override;

  // The ports a console's FTP server can listen on.
  static constexpr int kMinPort = 1, kMaxPort = 65535;

  void btnOkClick();
  // The settings the fields show now; throws the message of the first field that holds no value.
  TConfig EditedConfig() const;

  std::unique_ptr<Ui::TfOptions> ui;

 private:
  void FormCreate();

  const AppPaths& FPaths;
};

// Shows the preferences over Parent: 1 (Ok, the settings stored and saved) or 2 (Cancel, nothing
// changed).
int ShowOptions(const AppPaths& paths, QWidget* parent = nullptr);
