#pragma once

#include <QColor>

namespace tandoril::gui {

// A Windows colour number (red + 256 x green + 65536 x blue) as a colour: the one conversion of the colour
// numbers that the user's settings and the windows' styles hold.
inline QColor windowsColor(int number) {
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

} // namespace tandoril::gui
