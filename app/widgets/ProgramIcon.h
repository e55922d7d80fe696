#pragma once
// The program's mark (window, tray): a disc with an arrow leaving it, drawn to any size.
#include <QIcon>

QIcon ProgramIcon();
