/*
 * Keeps database passwords encrypted with a key stored in the base folder, and hashes the
 * administrator password. The two halves are independent: the first can be reversed with the key
 * file, the second can only be checked. A ClaveProtector is obtained through forBaseFolder, which
 * starts libsodium and loads or makes the key before protect or unprotect can run. Failures of the
 * key file or the library throw, while a password that cannot be converted gives nullopt.
 */
#include "startup/protection.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tandoril {
namespace {

// sodium_init returns 1 when the library is already started, so only a negative result is a
// failure and repeated calls do no harm.
void ensureSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("No se pudo iniciar la biblioteca de cifrado.");
}

// The text travels as UTF-8 inside the exception, and openCompany decodes it the same way before
// showing it.
[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

} // namespace

ClaveProtector ClaveProtector::forBaseFolder(const QString& baseFolder) {
    ensureSodium();
    QDir dir(baseFolder);
    if (!dir.exists()) {
        // The mode is set only on a folder made here; one that already exists keeps its
        // permissions.
        if (!QDir().mkpath(baseFolder))
            fail(QStringLiteral("No se puede crear la carpeta %1.").arg(baseFolder));
        ::chmod(QFile::encodeName(baseFolder).constData(), 0700);
    }
    const QString path = dir.filePath(QString::fromLatin1(kKeyFileName));
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("No se puede leer el archivo de clave %1.").arg(path));
        QByteArray key = file.readAll();
        // A key file of the wrong size stops the opening instead of being replaced: a new key
        // could not open the passwords already protected with the old one.
        if (key.size() != crypto_secretbox_KEYBYTES)
            fail(QStringLiteral("El archivo de clave %1 está dañado.").arg(path));
        return ClaveProtector(std::move(key));
    }
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // Written under a temporary name created 0600 and renamed, so a half-written key file never exists.
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".tmp"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A short write counts as a failure, and fsync comes before the rename so that the final name
    // is given only to a complete key.
    bool written =
        fd >= 0 && ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
    if (fd >= 0)
        written = (::close(fd) == 0) && written;
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        fail(QStringLiteral("No se puede escribir el archivo de clave %1.").arg(path));
    }
    return ClaveProtector(std::move(key));
}

bool ClaveProtector::isProtected(const QString& stored) const {
    return stored.startsWith(QLatin1String(kMarker));
}

std::optional<QString> ClaveProtector::protect(const QString& password) const {
    if (password.trimmed().isEmpty())
        return QString();
    const QByteArray plain = password.toUtf8();
    // 50 bytes give 24 (nonce) + 16 (MAC) + 50 = 90 bytes, 120 in Base64 and 125 with the marker,
    // within kProtectedWidth (128). One byte more would need 129.
    if (plain.size() > kMaxPasswordBytes)
        return std::nullopt;
    // Layout of the box: nonce, then MAC and ciphertext together. unprotect relies on the same
    // order.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A fresh random nonce for each call, so the same password gives a different text each time;
    // protected forms cannot be compared with each other.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(m_key.data()));
    return QLatin1String(kMarker) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> ClaveProtector::unprotect(const QString& stored) const {
    if (!isProtected(stored))
        return stored;
    // Blanks around the Base64 text must go first, because decoding aborts at a foreign character
    // and then gives an empty array, which the size test below rejects.
    const QByteArray box = QByteArray::fromBase64(stored.mid(int(qstrlen(kMarker))).trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    const int overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (box.size() < overhead)
        return std::nullopt;
    QByteArray plain(box.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // The MAC is checked before anything is decrypted, so a wrong key or an altered text gives
    // nullopt, not garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, reinterpret_cast<const unsigned char*>(m_key.data())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

QString hashAdminPassword(const QString& password) {
    ensureSodium();
    const QByteArray plain = password.toUtf8();
    // The resulting text carries its own salt and cost limits. Hashing the same password twice
    // gives different texts, so a check must go through verifyAdminPassword.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("No hay memoria para calcular la clave.");
    return QString::fromLatin1(hash);
}

bool verifyAdminPassword(const QString& typed, const QString& storedHash) {
    // Without a stored hash no typed password is accepted, not even an empty one.
    if (storedHash.isEmpty() || typed.isEmpty())
        return false;
    ensureSodium();
    const QByteArray plain = typed.toUtf8();
    const QByteArray hash = storedHash.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size())) == 0;
}

} // namespace tandoril
