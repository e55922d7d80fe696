#pragma once
// The one-line name prompt of the FTP explorer: the name of a new console folder, the target of a move.
#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TfFTPExpSelect;
}

class TfFTPExpSelect : public QDialog {
  Q_OBJECT
 public:
  explicit TfFTPExpSelect(QWidget* parent = nullptr);
  ~TfFTPExpSelect() override;

  // Shows the prompt with Caption, LabelText and Default in the edit; Text gets the edit's text without
  // leading and trailing blanks whatever closed it. 1 = Ok, 2 = Cancel.
  int Execute(const std::string& caption, const std::string& labelText, std::string& text,
              const std::string& def);

  // Escape and the close box cancel.
  void reject() override;

 private:
  std::unique_ptr<Ui::TfFTPExpSelect> ui;
};

// Opens the prompt (see TfFTPExpSelect::Execute) and returns its modal result.
int ShowFTPExpSelect(const std::string& caption, const std::string& labelText, std::string& text,
                     const std::string& def, QWidget* parent = nullptr);
