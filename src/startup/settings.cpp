/*
 * Reads the INI settings of the installation and converts folder names between their written and
 * absolute forms. load starts from the defaults of InstallSettings and replaces those whose keys
 * are present, collecting a message in `problems` for each time-out it had to correct. The result
 * is meant to be held in the one object that installSettings returns, from which openCompany takes
 * the base folder and the database time-out.
 */
#include "startup/settings.h"

#include "platform/net/httpget.h"

#include <QDir>
#include <QSettings>
#include <algorithm>

namespace tandoril {

namespace {

// A time-out in whole seconds from 1 to `most`, from the key "timeout" of `section`. A value out of that
// range is brought into it and one that is no number is left at the default, each with a message that says
// so.
void readTimeout(const QSettings& ini, InstallSettings& s, const char* section, int& seconds, int most) {
    const QString key = QLatin1String(section) + QStringLiteral("/timeout");
    if (!ini.contains(key))
        return;
    const QString written = ini.value(key).toString().trimmed();
    bool ok = false;
    // Text such as "15.5", an empty value or a number too big for 64 bits fails here and leaves
    // the default.
    const qlonglong value = written.toLongLong(&ok);
    const QString where =
        QStringLiteral("El tiempo de espera \"timeout\" de [%1] en %2 vale \"%3\"")
            .arg(QLatin1String(section), QString::fromLatin1(InstallSettings::kFileName), written);
    if (!ok) {
        s.problems
            << where + QStringLiteral(", que no es un número de segundos; se usan %1 segundos.").arg(seconds);
        return;
    }
    // Clamped as a 64-bit value before the cast, so a large number cannot wrap round in an int.
    // With a limit of 86400, 100000 becomes 86400 and 0 becomes 1, both with a message.
    const qlonglong kept = std::clamp<qlonglong>(value, 1, most);
    if (kept != value)
        s.problems << where +
                          QStringLiteral("; debe ir de 1 a %1 segundos y se usan %2.").arg(most).arg(kept);
    seconds = static_cast<int>(kept);
}

} // namespace

InstallSettings InstallSettings::load(const QString& installationFolder) {
    InstallSettings s;
    const QString path = QDir(installationFolder).filePath(QString::fromLatin1(kFileName));
    if (!QFileInfo::exists(path))
        return s;
    QSettings ini(path, QSettings::IniFormat);
    // The fallback serves only for a missing key; a key written with no value replaces the default
    // with an empty text.
    const auto text = [&ini](const char* key, const QString& fallback) {
        return ini.value(QLatin1String(key), fallback).toString().trimmed();
    };
    s.servicesHost = text("services/host", s.servicesHost);
    s.downloadHost = text("services/download_host", s.downloadHost);
    s.secondRateHost = text("services/second_rate_host", s.secondRateHost);
    s.monthRateHost = text("services/month_rate_host", s.monthRateHost);
    s.regulatorHost = text("services/regulator_host", s.regulatorHost);
    s.webSite = text("services/web_site", s.webSite);
    s.einvoiceHost = text("services/einvoice_host", s.einvoiceHost);
    s.salesTaxpayer = text("services/sales_taxpayer", s.salesTaxpayer);
    readTimeout(ini, s, "services", s.requestTimeoutSeconds, net::kMaxTimeoutSeconds);
    readTimeout(ini, s, "database", s.databaseTimeoutSeconds, InstallSettings::kMaxDatabaseTimeoutSeconds);
    s.trustedCertificate = text("services/trusted_certificate", s.trustedCertificate);
    s.adminPasswordHash = text("security/admin_password_hash", s.adminPasswordHash);
    s.baseFolder = text("folders/base", s.baseFolder);
    s.calculator = text("programs/calculator", s.calculator);
    return s;
}

QString InstallSettings::baseFolderPath(const QString& installationFolder) const {
    // An empty folder would expand to the installation folder, so the default is put in its place
    // first.
    return expandFolder(baseFolder.isEmpty() ? QStringLiteral("~/veramix") : baseFolder, installationFolder);
}

InstallSettings& installSettings() {
    // Created with the defaults on the first call. This function reads no file: the values of load
    // have to be assigned through the returned reference.
    static InstallSettings settings;
    return settings;
}

QString expandFolder(const QString& written, const QString& installationFolder) {
    const QString folder = written.trimmed();
    if (folder == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) drops the "~" but keeps the slash that joins the two parts. A text like "~datos" does
    // not match and is taken as relative.
    if (folder.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + folder.mid(1));
    if (QDir::isAbsolutePath(folder))
        return QDir::cleanPath(folder);
    // With /opt/veramix as the installation folder, "../datos" gives /opt/datos.
    return QDir::cleanPath(QDir(installationFolder).absoluteFilePath(folder));
}

QString abbreviateFolder(const QString& absolute, const QString& installationFolder) {
    const QString path = QDir::cleanPath(absolute);
    const QString install = QDir::cleanPath(QDir(installationFolder).absolutePath());
    if (path == install)
        return QStringLiteral(".");
    // The slash keeps /opt/veramix2 from passing as a folder inside /opt/veramix. The installation
    // folder is 12 characters long there, so mid(13) turns /opt/veramix/datos into "datos".
    if (path.startsWith(install + QLatin1Char('/')))
        return path.mid(install.size() + 1);
    // Tried after the installation folder, so a path inside both is written relative to the
    // installation, the form expandFolder resolves against the same folder.
    const QString home = QDir::cleanPath(QDir::homePath());
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace tandoril
