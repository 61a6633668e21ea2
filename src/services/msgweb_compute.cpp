/*
 * Supplies the fixed query, the flag file name and the news test, without touching disk or
 * network.
 */
#include "services/msgweb_compute.h"

#include <QDir>

namespace tandoril::services {

QList<std::pair<QString, QString>> salesServiceQuery(const QString& taxpayer) {
    return {{QStringLiteral("op"), QStringLiteral("ventas")},
            {QStringLiteral("ruc"), taxpayer},
            {QStringLiteral("fechai"), QStringLiteral("2021-01-01")},
            {QStringLiteral("fechaf"), QStringLiteral("2021-01-31")}};
}

// 5 March 2024 gives "F20240305.msg", so each day has its own flag.
QString newsFlagPath(const QString& baseFolder, const QDate& day) {
    return QDir(baseFolder)
        .filePath(QStringLiteral("F") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".msg"));
}

// The match is case-sensitive, and an empty body has no news.
bool answerHasNews(const QByteArray& body) {
    return body.contains("mensaje");
}

} // namespace tandoril::services
