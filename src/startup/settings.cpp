#include "startup/settings.h"

#include <QDir>
#include <QSettings>

namespace tandoril {

InstallSettings InstallSettings::load(const QString& installationFolder) {
    InstallSettings s;
    const QString path = QDir(installationFolder).filePath(QString::fromLatin1(kFileName));
    if (!QFileInfo::exists(path))
        return s;
    QSettings ini(path, QSettings::IniFormat);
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
    bool ok = false;
    const int timeout = ini.value(QStringLiteral("services/timeout"), s.requestTimeoutSeconds).toInt(&ok);
    if (ok && timeout > 0)
        s.requestTimeoutSeconds = timeout;
    s.trustedCertificate = text("services/trusted_certificate", s.trustedCertificate);
    s.adminPasswordHash = text("security/admin_password_hash", s.adminPasswordHash);
    s.baseFolder = text("folders/base", s.baseFolder);
    s.calculator = text("programs/calculator", s.calculator);
    return s;
}

QString InstallSettings::baseFolderPath(const QString& installationFolder) const {
    return expandFolder(baseFolder.isEmpty() ? QStringLiteral("~/veramix") : baseFolder, installationFolder);
}

InstallSettings& installSettings() {
    static InstallSettings settings;
    return settings;
}

QString expandFolder(const QString& written, const QString& installationFolder) {
    const QString folder = written.trimmed();
    if (folder == QLatin1String("~"))
        return QDir::homePath();
    if (folder.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + folder.mid(1));
    if (QDir::isAbsolutePath(folder))
        return QDir::cleanPath(folder);
    return QDir::cleanPath(QDir(installationFolder).absoluteFilePath(folder));
}

QString abbreviateFolder(const QString& absolute, const QString& installationFolder) {
    const QString path = QDir::cleanPath(absolute);
    const QString install = QDir::cleanPath(QDir(installationFolder).absolutePath());
    if (path == install)
        return QStringLiteral(".");
    if (path.startsWith(install + QLatin1Char('/')))
        return path.mid(install.size() + 1);
    const QString home = QDir::cleanPath(QDir::homePath());
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace tandoril
