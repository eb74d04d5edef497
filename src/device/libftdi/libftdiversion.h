#pragma once

#include <QString>

// The version of the libftdi the program runs with, or an empty text when a
// libftdi context cannot be made.
QString LibFtdiVersion();
