#pragma once
// The look the windows are laid out for: one style and one font, whatever the desktop's defaults.
void ApplyAppStyle();
