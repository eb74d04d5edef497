#pragma once

#include <QIcon>

// The program's icon with all its renderings (32 to 256 pixels), for window
// icons. The 256-pixel picture alone is the resource ":/icons/plenvik.png".
QIcon ProgramIcon();
