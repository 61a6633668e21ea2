#pragma once

// The user's colours and list-font height as the users table keeps them: seven colour numbers and a height,
// each stored as decimal text in the user's row of zep_acc1.

#include "platform/sql/statement.h"

#include <QString>
#include <array>

namespace tandoril::masters {

// WCOLOR1 .. WCOLOR7 (Windows colour numbers) and CVARL01 (negative: a character height in pixels).
struct UserColors {
    std::array<int, 7> colors{};
    int fontHeight = 0;
    bool operator==(const UserColors&) const = default;
};

// Entry text, entry background, window text, window background, grid text, even and odd grid rows; -16.
UserColors defaultUserColors();

// The update that stores them in the row of `user` (no such row: nothing changes).
sql::Statement userColorsUpdate(const QString& user, const UserColors& colors);

// A Windows colour number from its red, green and blue parts.
constexpr int colorNumber(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}

} // namespace tandoril::masters
