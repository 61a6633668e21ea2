/*
 * Shows the news page at most once a day while the flag file can be written, and builds the sales
 * service address. MSGWEB tests the flag, asks the host, opens the page and writes the flag, in
 * that order.
 */
#include "services/msgweb.h"

#include "platform/shell/clock.h"
#include "platform/shell/opener.h"
#include "services/msgweb_compute.h"

#include <QFile>
#include <QSaveFile>

namespace tandoril::services {

bool MSGWEB(const WebSettings& settings) {
    if (QFile::exists(newsFlagPath(settings.baseFolder, shell::today())))
        return false;
    const QUrl check =
        net::serviceUrl(QStringLiteral("https"), settings.servicesHost, QString::fromLatin1(kNewsCheckPath));
    const net::Reply reply = net::get(check, settings.request);
    // No flag is written here, so a failed request or an answer without news is asked again on the
    // next call.
    if (!reply.succeeded() || !answerHasNews(reply.body))
        return false;
    U_PWEB(
        net::serviceUrl(QStringLiteral("https"), settings.servicesHost, QString::fromLatin1(kNewsPagePath)));
    // The result is not used: without a flag, the page can open again the same day.
    WEB_TXT(settings);
    return true;
}

bool WEB_TXT(const WebSettings& settings) {
    // QSaveFile gives the file its final name only at commit, so a failed write leaves no flag
    // behind.
    QSaveFile flag(newsFlagPath(settings.baseFolder, shell::today()));
    const QByteArray content(kNewsFlagContent);
    return flag.open(QIODevice::WriteOnly) && flag.write(content) == content.size() && flag.commit();
}

void U_PWEB(const QUrl& address) {
    if (address.isValid() && !address.isEmpty())
        shell::opener().openUrl(address);
}

QUrl U_LEEWS(const WebSettings& settings) {
    return net::serviceUrl(QStringLiteral("https"), settings.einvoiceHost,
                           QString::fromLatin1(kSalesServicePath), salesServiceQuery(settings.salesTaxpayer));
}

} // namespace tandoril::services
