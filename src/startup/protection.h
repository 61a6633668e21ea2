#pragma once

#include <QString>
#include <optional>

namespace tandoril {

// Protection of the company list's database passwords with a per-installation key: a 0600 key file in the
// base folder and a libsodium secret box. The protected form starts with a marker, so that a plain
// password of an older list is still read as it is.
class ClaveProtector {
public:
    static constexpr const char* kMarker = "SBX1:";
    static constexpr const char* kKeyFileName = ".tandoril.key";
    // The widest password the protected form fits in the list's `clave` field.
    static constexpr int kMaxPasswordBytes = 50;
    static constexpr int kProtectedWidth = 128;

    // Reads the key of the base folder, creating the folder (0700) and the key file (0600) when missing.
    // Throws std::runtime_error with a Spanish message naming the file when it cannot.
    static ClaveProtector forBaseFolder(const QString& baseFolder);

    bool isProtected(const QString& stored) const;
    // Blank passwords stay blank. Passwords longer than kMaxPasswordBytes (UTF-8) are refused (nullopt).
    std::optional<QString> protect(const QString& password) const;
    // A plain value comes back as it is (older lists); a protected value that this key cannot open gives
    // nullopt.
    std::optional<QString> unprotect(const QString& stored) const;

private:
    explicit ClaveProtector(QByteArray key) : m_key(std::move(key)) {}
    QByteArray m_key;
};

// The administrator password: a libsodium password hash kept in the installation settings.
QString hashAdminPassword(const QString& password);
bool verifyAdminPassword(const QString& typed, const QString& storedHash);

} // namespace tandoril
