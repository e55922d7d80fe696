#pragma once
// The application's title (also every message box's default caption) and the main window's caption.
#define ZT_APP_TITLE "Zevro Tool 2"
#define ZT_WINDOW_CAPTION "Zevro Tool v2.0.5"
