#pragma once
// The program's picture (tray icon, window icon).
#include <QIcon>

QIcon ProgramIcon();
