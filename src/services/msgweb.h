#pragma once

#include "platform/net/httpget.h"

#include <QString>
#include <QUrl>

namespace tandoril::services {

// What the web helpers need of the installation: the hosts (empty: no request is sent), the taxpayer of
// the sales web service, the base folder of the news flag and the time-out and trusted certificate of every
// request.
struct WebSettings {
    QString servicesHost;  // WWEB
    QString einvoiceHost;  // the e-invoicing services
    QString salesTaxpayer; // the taxpayer number of the sales web-service address
    QString baseFolder;
    net::RequestOptions request;
};

// Asks the services host for news once a day: when today's flag file is missing and the answer holds
// "mensaje", the news page opens in the desktop's browser and the flag is written. True when the page
// was shown; false when the request failed, there is no news or it was shown today already.
bool MSGWEB(const WebSettings& settings);
// Writes today's news flag file in the base folder; false when it could not be written.
bool WEB_TXT(const WebSettings& settings);
// Opens the address in the desktop's browser; a failure is ignored.
void U_PWEB(const QUrl& address);
// The address of the sales web service (no request is sent); empty without an e-invoicing host.
QUrl U_LEEWS(const WebSettings& settings);

} // namespace tandoril::services
