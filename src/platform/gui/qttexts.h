#pragma once

namespace tandoril::gui {

// Qt's own dialogs (print, page set-up, print preview, file, message boxes) in Spanish: Qt's Spanish
// translation of the installation, and the texts it leaves in English. False when the installation has
// no Spanish translation of Qt; the texts it leaves out are Spanish all the same.
bool installSpanishQtTexts();

} // namespace tandoril::gui
