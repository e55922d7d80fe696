#pragma once
// The game dialog of the multigame tabs: one game of a project, a game folder (folder variant) or a
// game disc image (image variant), with its menu name, description and menu picture. Picking a folder
// or an image proposes the game's title as name and description; a pick that cannot be used is
// refused and the field keeps what it held. In edit mode the folder or image cannot be changed.
#include <QDialog>
#include <memory>
#include <string>

class TxISO;

namespace Ui {
class TfMultigameSelect;
}

class TfMultigameSelect : public QDialog {
  Q_OBJECT
 public:
  explicit TfMultigameSelect(QWidget* parent = nullptr);
  ~TfMultigameSelect() override;

  // Shows the dialog with the fields given; the four fields are written back whatever the result
  // (the folder or image into Folder). The result is 1 (Ok) or 2 (Cancel).
  int ExecuteFolder(bool editMode, std::string& folder, std::string& name, std::string& description,
                    std::string& picture);
  int ExecuteImage(bool editMode, std::string& folder, std::string& name, std::string& description,
                   std::string& picture);

  // The handlers, as the controls run them; a pick handler takes the path chosen in its dialog.
  void deSelectGameFolderAfterDialog(const QString& chosen);
  void feSelectGameISOAfterDialog(const QString& chosen);
  void feGameMenuImageAfterDialog(const QString& chosen);
  void btnClearImageClick();
  void btnOkClick();
  // Escape and the close box cancel, as the Cancel button does.
  void reject() override;

  // The picture filter of the menu-picture field.
  static const QString& PictureFilter();

 private:
  int Execute(bool image, bool editMode, std::string& folder, std::string& name, std::string& description,
              std::string& picture);
  void ApplyLanguage();
  // Refuses, naming the file, a picture that cannot be read or made a menu picture.
  void CheckPicture(const std::string& picture);

  std::unique_ptr<Ui::TfMultigameSelect> ui;
  // Opens the picked image; exists while the image variant is shown.
  std::unique_ptr<TxISO> FImage;
  bool FImageVariant = false;
  // The picture the last check accepted.
  std::string FCheckedPicture;
};

// The game dialog for a game folder, owned by Parent; 1 (Ok) or 2 (Cancel).
int SelectMultigameFolder(bool editMode, std::string& folder, std::string& name, std::string& description,
                          std::string& picture, QWidget* parent = nullptr);
// The game dialog for a game image (Folder is the image file).
int SelectMultigameImage(bool editMode, std::string& folder, std::string& name, std::string& description,
                         std::string& picture, QWidget* parent = nullptr);
