#pragma once
// The frame of the program's fixed-size dialogs: a title with a close box and nothing to resize by.
#include <Qt>

inline constexpr Qt::WindowFlags kFixedDialogFrame =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
