#pragma once

// The news check of the maker's services host and the addresses of its web services: the paths and query
// items of each address, the daily flag file that says the news page has been shown today, and the test of
// an answer for news.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <utility>

namespace tandoril::services {

inline constexpr const char* kNewsCheckPath = "/api/programa/versionz.php";
inline constexpr const char* kNewsPagePath = "/api/programa/noticia.html";
inline constexpr const char* kSalesServicePath = "/webservices/webservices.php";
inline constexpr const char* kNewsFlagContent = "12345\r\n";

// The query of the sales web service: op=ventas, the taxpayer, January 2021.
QList<std::pair<QString, QString>> salesServiceQuery(const QString& taxpayer);

// The flag file of `day` in the base folder: "F" + yyyymmdd + ".msg".
QString newsFlagPath(const QString& baseFolder, const QDate& day);

// Whether the services host's answer announces news: its body holds "mensaje".
bool answerHasNews(const QByteArray& body);

} // namespace tandoril::services
