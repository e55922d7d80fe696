#include "app/tabs/PictureEditorTab.h"

#include "app/seams/IdleHook.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/PopupMenu.h"
#include "app/widgets/UpDown.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tabs;

TPictureEditorTab::TPictureEditorTab(QWidget* parent) : QWidget(parent) {
  PopupMenu1 = new TPopupMenu(QStringLiteral("PopupMenu1"), this);
  mnuActualSize = Action(PopupMenu1, "mnuActualSize", QStringLiteral("Actual size"));
  mnuFullpage = Action(PopupMenu1, "mnuFullpage", QStringLiteral("Full page"));
  mnuFittopage = Action(PopupMenu1, "mnuFittopage", QStringLiteral("Fit to page"));
  mnuFitWidth = Action(PopupMenu1, "mnuFitWidth", QStringLiteral("Fit Width"));
  mnuFitHeigth = Action(PopupMenu1, "mnuFitHeigth", QStringLiteral("Fit Height"));

  setObjectName(QStringLiteral("tabImageEditor"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 0);
  outer->setSpacing(4);
  auto* body = new QHBoxLayout;
  auto* tools = new QVBoxLayout;
  tools->setSpacing(3);
  auto speed = [this](const char* name, const char* caption) {
    auto* b = Named(new QToolButton(this), name);
    b->setText(QString::fromLatin1(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setAutoRaise(false);
    return b;
  };
  btnOpen = speed("btnOpen", "&Open");
  btnSave = speed("btnSave", "&Save As ...");
  btnSave->setEnabled(false);
  btnCopySelection = speed("btnCopySelection", "&Copy Selection");
  btnPastetoSelection = speed("btnPastetoSelection", "&Paste into Selection");
  btnCropToSelection = speed("btnCropToSelection", "C&rop to Selection");
  btnUndo = speed("btnUndo", "&Undo");
  btnConverttopng = speed("btnConverttopng", "Co&nvert to PNG");
  btnResize = speed("btnResize", "&Resize");
  for (auto* b : {btnOpen, btnSave, btnCopySelection, btnPastetoSelection, btnCropToSelection, btnUndo,
                  btnConverttopng, btnResize})
    tools->addWidget(b);

  gbView = Named(new QGroupBox(QStringLiteral("View"), this), "gbView");
  auto* viewLay = new QHBoxLayout(gbView);
  viewLay->setContentsMargins(8, 4, 8, 6);
  ZoomEdit = Named(new QLineEdit(QStringLiteral("100"), gbView), "ZoomEdit");
  ZoomEdit->setMaxLength(3);
  ZoomEdit->setFixedWidth(40);
  ZoomUpDown = Named(new TUpDown(ZoomEdit, 5, 999, 100, gbView), "ZoomUpDown");
  viewLay->addWidget(ZoomEdit);
  viewLay->addWidget(ZoomUpDown);
  viewLay->addWidget(new QLabel(QStringLiteral("%"), gbView));
  viewLay->addStretch(1);
  tools->addWidget(gbView);

  gbRotate = Named(new QGroupBox(QStringLiteral("Rotate"), this), "gbRotate");
  auto* rotLay = new QVBoxLayout(gbRotate);
  rotLay->setContentsMargins(8, 4, 8, 6);
  rotLay->setSpacing(2);
  rb90degree = Named(new QRadioButton(QStringLiteral(" 90 Degrees"), gbRotate), "rb90degree");
  rb180degree = Named(new QRadioButton(QStringLiteral("180 Degrees"), gbRotate), "rb180degree");
  rb270degree = Named(new QRadioButton(QStringLiteral("270 Degrees"), gbRotate), "rb270degree");
  rb90degree->setChecked(true);
  btnRotate = Named(new QToolButton(gbRotate), "btnRotate");
  btnRotate->setText(QStringLiteral("Ro&tate"));
  btnRotate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  rotLay->addWidget(rb90degree);
  rotLay->addWidget(rb180degree);
  rotLay->addWidget(rb270degree);
  rotLay->addWidget(btnRotate);
  tools->addWidget(gbRotate);
  tools->addStretch(1);
  body->addLayout(tools);

  ImageSBox = Named(new QScrollArea(this), "ImageSBox");
  ImageSBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ImageSBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ImageSBox->setAlignment(Qt::AlignCenter);
  ImageSBox->viewport()->setCursor(Qt::CrossCursor);
  ImageSBox->setContextMenuPolicy(Qt::CustomContextMenu);
  ImageSBoxPicture = Named(new QLabel, "ImageSBoxPicture");
  ImageSBoxPicture->setAlignment(Qt::AlignCenter);
  ImageSBox->setWidget(ImageSBoxPicture);
  ImageSBox->setWidgetResizable(true);
  PopupMenu1->Attach(ImageSBox);
  body->addWidget(ImageSBox, 1);
  outer->addLayout(body, 1);

  StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  const int widths[4] = {75, 75, 75, 200};
  for (int i = 0; i < 4; ++i) {
    StatusPanels[i] = new QLabel(StatusBar1);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    StatusPanels[i]->setFixedWidth(widths[i]);
    StatusPanels[i]->setFrameShape(QFrame::Panel);
    StatusPanels[i]->setFrameShadow(QFrame::Sunken);
    StatusBar1->addWidget(StatusPanels[i]);
  }
  outer->addWidget(StatusBar1);
}

namespace {

// A picture-dialog filter: every format first under one entry, then one entry per format.
QString PictureFilter(bool writing) {
  QStringList patterns, entries;
  for (const auto& f : zt::picture::PictureFormats()) {
    if (writing ? !f.CanWrite : !f.CanRead) continue;
    QString pattern = QStringLiteral("*.") + QString::fromStdString(f.Extension);
    patterns << pattern;
    entries << QString::fromStdString(f.Description) + QStringLiteral(" (") + pattern + QStringLiteral(")|") +
                   pattern;
  }
  QString all = patterns.join(QLatin1Char(';'));
  entries.prepend(QStringLiteral("All (") + all + QStringLiteral(")|") + all);
  return entries.join(QLatin1Char('|'));
}

}  // namespace

void TPictureEditorTab::RegisterPictureFormats() {
  OpenPictureDialog1.Filter = PictureFilter(false);
  SavePictureDialog1.Filter = PictureFilter(true);
}

void TPictureEditorTab::ClearBuffers() {
  FUndoPicture = zt::picture::TPicture();
  FPastePicture = zt::picture::TPicture();
  FUndoStream.clear();
}

void TPictureEditorTab::AttachIdleHook(TIdleHook& hook) {
  // The enabling sets OnIdle when the tab's commands exist.
  FIdleHook = &hook;
}
