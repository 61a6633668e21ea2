/*
 * One process-wide pointer selects the opener in use: opener() follows it, or falls back to a
 * shared desktop instance while it is null, and ScopedOpener swaps it for the length of a scope.
 */
#include "platform/shell/opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace tandoril::shell {

namespace {

Opener*& installed() {
    static Opener* current = nullptr;
    return current;
}

} // namespace

bool DesktopOpener::openDocument(const QString& path) {
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool DesktopOpener::openUrl(const QUrl& url) {
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool DesktopOpener::startProgram(const QString& program, const QStringList& arguments) {
    return !program.isEmpty() && QProcess::startDetached(program, arguments);
}

Opener& opener() {
    static DesktopOpener desktop;
    Opener* current = installed();
    return current != nullptr ? *current : desktop;
}

// The earlier pointer is saved before the body overwrites it, so scopes nest if they end in
// reverse order. Only the address is kept: the replacement must outlive this object.
ScopedOpener::ScopedOpener(Opener& replacement) : m_previous(installed()) {
    installed() = &replacement;
}

ScopedOpener::~ScopedOpener() {
    installed() = m_previous;
}

} // namespace tandoril::shell
