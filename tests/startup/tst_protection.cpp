// Database passwords of the company list are stored protected with this installation's key; plain values
// of older lists still read; another installation's key cannot open them.
#include "startup/protection.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tandoril::ClaveProtector;

// Passwords are protected with a key that forBaseFolder keeps in a file in the base folder, and
// these tests check both the round trip and its limits. The same folder gives the same key on the
// next run, another folder a different one, and a key file of the wrong size stops the program
// from going on. The administrator password is separate: it is only hashed and verified, and
// cannot be read back.
TEST(ClaveProtector, RoundTripsAwkwardPasswordsAndKeepsTheKeyPrivate) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("veramix"));
    const ClaveProtector protector = ClaveProtector::forBaseFolder(base);
    // The folder did not exist before, so this checks the permissions with which forBaseFolder
    // made it.
    EXPECT_EQ(QFileInfo(base).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const QFileInfo key(base + QLatin1Char('/') + QLatin1String(ClaveProtector::kKeyFileName));
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // Quotes and separators, letters outside ASCII and the longest password allowed. The limit
    // counts bytes, so a letter such as ñ uses up two of them in UTF-8. The longest one also tests
    // that the protected text keeps within its width.
    for (const QString& password :
         {QStringLiteral("s3creto"), QStringLiteral("a;b}c=d'\""), QStringLiteral("ñandú"),
          QString(ClaveProtector::kMaxPasswordBytes, QLatin1Char('x'))}) {
        SCOPED_TRACE(password.toStdString());
        const auto stored = protector.protect(password);
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(protector.isProtected(*stored));
        EXPECT_FALSE(stored->contains(password));
        EXPECT_LE(stored->size(), ClaveProtector::kProtectedWidth);
        EXPECT_EQ(protector.unprotect(*stored), password);
    }
    // The same key is read back by the next run.
    const ClaveProtector again = ClaveProtector::forBaseFolder(base);
    // Protected by the first object and opened by the second, which works only if both hold the
    // same key.
    EXPECT_EQ(again.unprotect(*protector.protect(QStringLiteral("otra"))), QStringLiteral("otra"));
}

TEST(ClaveProtector, PlainBlankTooLongAndForeignValues) {
    QTemporaryDir dir;
    const ClaveProtector mine = ClaveProtector::forBaseFolder(dir.filePath(QStringLiteral("a")));
    const ClaveProtector other = ClaveProtector::forBaseFolder(dir.filePath(QStringLiteral("b")));
    EXPECT_EQ(mine.unprotect(QStringLiteral("plano")), QStringLiteral("plano"));
    // A password of blanks counts as none and is stored as an empty text, while one byte over the
    // limit gives no value at all, so callers must tell the two apart.
    EXPECT_EQ(mine.protect(QStringLiteral("   ")), QString());
    EXPECT_FALSE(mine.protect(QString(ClaveProtector::kMaxPasswordBytes + 1, QLatin1Char('x'))).has_value());
    EXPECT_FALSE(other.unprotect(*mine.protect(QStringLiteral("clave"))).has_value());
    // A value that looks protected but cannot be decoded gives no value; it is not handed back as
    // a plain password like "plano" above.
    EXPECT_FALSE(mine.unprotect(QStringLiteral("SBX1:no-es-base64")).has_value());
}

TEST(ClaveProtector, DamagedKeyFileIsRefused) {
    QTemporaryDir dir;
    QFile key(dir.filePath(QLatin1String(ClaveProtector::kKeyFileName)));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    // Five bytes instead of 32. The load throws and does not put a new key in place, since values
    // protected with the old key could not be opened with another one.
    key.write("corta");
    key.close();
    EXPECT_THROW(ClaveProtector::forBaseFolder(dir.path()), std::runtime_error);
}

TEST(AdminPassword, HashVerifiesOnlyTheSamePassword) {
    const QString hash = tandoril::hashAdminPassword(QStringLiteral("Admin#2026"));
    EXPECT_FALSE(hash.contains(QStringLiteral("Admin#2026")));
    EXPECT_TRUE(tandoril::verifyAdminPassword(QStringLiteral("Admin#2026"), hash));
    EXPECT_FALSE(tandoril::verifyAdminPassword(QStringLiteral("admin#2026"), hash));
    // Without a stored hash nothing verifies, not even an empty password, so an installation that
    // sets none has no administrator log-in.
    EXPECT_FALSE(tandoril::verifyAdminPassword(QStringLiteral(""), QString()));
    EXPECT_FALSE(tandoril::verifyAdminPassword(QStringLiteral("x"), QString()));
}
