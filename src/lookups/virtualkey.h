#pragma once

#include <QString>

class QKeyEvent;

namespace tandoril::lookups {

// The key-down code of a key as the pick lists number them (the Windows virtual-key codes: letters 65 to
// 90, digits 48 to 57, F1 112, Enter 13, Esc 27 ...), or 0 for a key without one. The digit keys of the
// numeric keypad give the codes of the digits, so that they type digits in a search.
int virtualKeyCode(int qtKey, bool keypad);
int virtualKeyCode(const QKeyEvent& event);

// The character a key-down code adds to the search text: the character of that code, upper-cased; empty
// when the code is not in `lowest` .. `highest`.
QString searchCharacter(int keyCode, int lowest, int highest);

} // namespace tandoril::lookups
