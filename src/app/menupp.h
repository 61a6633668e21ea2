#pragma once

#include "app/mainwindow.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenuBar;

namespace tandoril {

// One item of the main menu. An item without caption is a separator; an item without entry function opens
// a window that is not in this build yet and is shown disabled.
struct MenuItem {
    QString caption;
    QString statusMessage; // shown in the status bar while the item is highlighted
    std::function<void()> entry;

    bool isSeparator() const { return caption.isEmpty(); }
    bool enabled() const { return static_cast<bool>(entry); }
};

struct Menu {
    QString caption;
    std::vector<MenuItem> items;
};

// The main menu as data: its five pull-down menus in order.
std::vector<Menu> mainMenuTable();

// A new main menu built from mainMenuTable(); the caller (the main window) takes it.
std::unique_ptr<QMenuBar> BUILDMENUPP();

// Builds the main window without showing it: WTIT set to the program's title, the window's title, menu,
// button bar and status bar, OWND0 set to it.
std::unique_ptr<MainWindow> createMainWindow();

// The main window of the run: built, shown maximized, and its event loop run until it is closed.
void MENUPP();

// The About box of "&Utilitarios": the program's name and WVERSION.
void showAboutBox();

// Help state of the windows' help requests (F1 and the help menu). No help file is set by the program, so
// HELPINDEX does nothing. SETHELPFILE returns the previous file, stores `file` when given and `title` ("HTML
// Help" when not given).
QString SETHELPFILE(const std::optional<QString>& file = {}, const std::optional<QString>& title = {});
// Returns the previous topic; stores `topic` when given.
QString SETHELPTOPIC(const std::optional<QString>& topic = {});
// Opens the help file (given, else stored) with the desktop's viewer; nothing when no help file is known.
// The viewer's title is kept for the callers that ask for it; the desktop's viewer is not ours to close.
void HELPINDEX(const std::optional<QString>& file = {}, const std::optional<QString>& title = {});

} // namespace tandoril
