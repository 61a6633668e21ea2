#pragma once

#include <QString>
#include <QStringList>

namespace tandoril {

// The installation settings, read once at start from "tandoril.conf" (INI) in the installation folder.
// A missing file or key means the default.
struct InstallSettings {
    QString servicesHost;   // WWEB: rate, update and news services; empty: no request is sent
    QString downloadHost;   // WWEB2: download site of the installer
    QString secondRateHost; // the second exchange-rate service
    QString monthRateHost;  // the month-rate text page
    QString regulatorHost;  // the banking regulator's page of average rates
    QString webSite;        // the site of the bar button and the status bar
    QString einvoiceHost;   // the e-invoicing web services
    QString salesTaxpayer;  // the taxpayer number of the sales web-service address
    // Web requests (1 to 3600 s).
    int requestTimeoutSeconds = 15;
    // Each read and write of a MySQL company's connection: long enough for the longest report on large books,
    // short enough that a server that stopped answering is given up (1 s to a day).
    int databaseTimeoutSeconds = 600;
    static constexpr int kMaxDatabaseTimeoutSeconds = 86400;
    QString trustedCertificate; // an extra CA certificate file trusted for https (tests)
    QString adminPasswordHash;  // libsodium password hash; empty: no administrator password
    QString baseFolder = QStringLiteral(
        "~/veramix"); // as written: "~" is the home folder, relative to the installation folder
    QString calculator = QStringLiteral("gnome-calculator");
    // A message for each value of the file that could not be kept as written (the start shows them).
    QStringList problems;

    static constexpr const char* kFileName = "tandoril.conf";
    static InstallSettings load(const QString& installationFolder);

    // The base folder as an absolute path.
    QString baseFolderPath(const QString& installationFolder) const;
};

// The settings of this run, read once by the start-up.
InstallSettings& installSettings();

// A path as the company list writes it: "~/..." inside the home folder, relative inside the installation
// folder, else absolute; and back.
QString expandFolder(const QString& written, const QString& installationFolder);
QString abbreviateFolder(const QString& absolute, const QString& installationFolder);

} // namespace tandoril
