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
class QScrollArea;
class QStatusBar;
class QToolButton;
class TIdleHook;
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

  QScrollArea* ImageSBox;
  QLabel* ImageSBoxPicture;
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
  TIdleHook* FIdleHook = nullptr;
  // The encoding kept for undo and its extension (with dot), the picture kept for undo, the picture
  // taken by Copy Selection, and the opened picture's path.
  std::string FUndoStream;
  std::string FUndoFormat;
  zt::picture::TPicture FUndoPicture;
  zt::picture::TPicture FPastePicture;
  std::string FPictureFile;
};
