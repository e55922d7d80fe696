#pragma once
// Whether the program can open its window: X11 (DISPLAY), Wayland (WAYLAND_DISPLAY, used natively
// with X11 as the fallback) or a platform named in QT_QPA_PLATFORM. Without one Qt would abort; the
// program says so in one line instead.
#include <string>

// Prepares the platform choice before the application object exists. False, with the line to
// show, when there is no graphical session.
bool PrepareGraphicalSession(std::string& message);
