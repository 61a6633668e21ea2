/*
 * Copies the installation's hosts, taxpayer and request settings field by field into one value for
 * the web helpers, asking the settings for the base folder with the caller's installation folder.
 */
#include "startup/websettings.h"

namespace tandoril {

services::WebSettings webSettings(const InstallSettings& settings, const QString& installationFolder) {
    services::WebSettings web;
    web.servicesHost = settings.servicesHost;
    web.einvoiceHost = settings.einvoiceHost;
    web.salesTaxpayer = settings.salesTaxpayer;
    web.baseFolder = settings.baseFolderPath(installationFolder);
    web.request.timeoutSeconds = settings.requestTimeoutSeconds;
    web.request.trustedCertificate = settings.trustedCertificate;
    return web;
}

} // namespace tandoril
