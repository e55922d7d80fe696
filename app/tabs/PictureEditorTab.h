#pragma once
// The "Image Editor" tab: a picture view with rubber-band selection, the editing buttons, zoom and
// rotation, and a four-panel status bar; the undo and paste pictures it keeps between commands.
#include "app/seams/FileDialog.h"
#include "picture/Picture.h"

#include <QWidget>
#include <string>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStatusBar;
class QToolButton;
class TIdleHook;
class TPictureView;
class TPopupMenu;
class TUpDown;

class TPictureEditorTab : public QWidget {
  Q_OBJECT
 public:
  explicit TPictureEditorTab(QWidget* parent = nullptr);

  // The picture formats the open and save dialogs offer: those the picture layer reads and writes.
  void RegisterPictureFormats();
  // Empty undo and paste buffers.
  void ClearBuffers();
  // The idle procedure that enables the buttons runs from Hook.
  void AttachIdleHook(TIdleHook& hook);
  // Puts the picture view into rubber-band selection.
  void StartRubberBand();

  // The commands, as the buttons, the menu and the fields run them.
  void btnOpenClick();
  void btnSaveClick();
  void SavePictureDialog1TypeChange(QString& typedName);
  void btnCopySelectionClick();
  void btnPastetoSelectionClick();
  void btnCropToSelectionClick();
  void btnUndoClick();
  void btnConverttopngClick();
  void btnResizeClick();
  void btnRotateClick();
  void ZoomEditChange();
  void ImageSBoxZoomChange(double zoom);
  // Enables the buttons from the picture, the selection and the undo buffers.
  void ApplicationIdle();

  // The picture shown, as the picture layer holds it.
  zt::picture::TPicture Picture() const;
  bool HasUndoStream() const { return !FUndoStream.empty(); }
  const zt::picture::TPicture& UndoPicture() const { return FUndoPicture; }
  const zt::picture::TPicture& PastePicture() const { return FPastePicture; }
  const std::string& UndoFormat() const { return FUndoFormat; }
  const std::string& PictureFile() const { return FPictureFile; }

  // The part of Filter from Position (1-based) up to the next "|" or the end; Position then stands
  // after that "|" (past the end: an empty part, Position unchanged).
  static QString NextFilterPart(const QString& filter, int& position);

  TPictureView* ImageSBox;
  QStatusBar* StatusBar1;
  QLabel* StatusPanels[4];
  QToolButton *btnOpen, *btnSave, *btnCopySelection, *btnPastetoSelection, *btnCropToSelection, *btnUndo,
      *btnConverttopng, *btnResize, *btnRotate;
  QGroupBox *gbView, *gbRotate;
  QLineEdit* ZoomEdit;
  TUpDown* ZoomUpDown;
  QRadioButton *rb90degree, *rb180degree, *rb270degree;
  TPopupMenu* PopupMenu1;
  QAction *mnuActualSize, *mnuFullpage, *mnuFittopage, *mnuFitWidth, *mnuFitHeigth;
  TFileDialog OpenPictureDialog1;
  TFileDialog SavePictureDialog1{TFileDialog::Save};

 private:
  void SetPicture(const zt::picture::TPicture& picture);
  // The panels: 0 the size (width, Separator, height), 1 an encoded size, 2 the format.
  void ShowSize(const char* separator);
  void ShowEncodedSize(size_t bytes);
  // Panel 1 from the picture encoded in its own format (panel 2); empty when that cannot be written.
  void ShowPictureEncodedSize();
  QString Format() const;
  void Repaint();

  TIdleHook* FIdleHook = nullptr;
  bool FZoomFromEdit = false;
  // The encoding kept for undo and its extension (with dot), the picture kept for undo, the picture
  // taken by Copy Selection, and the opened picture's path.
  std::string FUndoStream;
  std::string FUndoFormat;
  zt::picture::TPicture FUndoPicture;
  zt::picture::TPicture FPastePicture;
  std::string FPictureFile;
};
