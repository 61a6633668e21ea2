#pragma once

// Small books for the bank balances, written for the tests with figures computed by hand, into a fresh
// database of either kind: a MariaDB database of the fixture's server or a file company.

#include "platform/sql/connection.h"
#include "schema/bookschema.h"
#include "support/bookcompany.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tandoril::testing {

// One account of the chart with its month totals by column name ("debe03", "haberd13"; nullptr: NULL).
struct PlanAccount {
    const char* cuenta;
    const char* cta;
    const char* sd;
    const char* icg; // nullptr: NULL
    QMap<QString, const char*> months;
};

inline bool insertAccount(sql::Connection& books, const PlanAccount& account, sql::Error* error) {
    QStringList columns{QStringLiteral("cuenta"), QStringLiteral("nombre"), QStringLiteral("bd"),
                        QStringLiteral("cta"),    QStringLiteral("sd"),     QStringLiteral("icg")};
    QVariantList values{QString::fromLatin1(account.cuenta),
                        QStringLiteral("Cuenta ") + account.cuenta,
                        QStringLiteral("S"),
                        QString::fromLatin1(account.cta),
                        QString::fromLatin1(account.sd),
                        account.icg ? QVariant(QString::fromLatin1(account.icg)) : QVariant()};
    for (const char* column : {"debe", "haber", "debed", "haberd"}) {
        for (int month = 0; month <= 13; ++month) {
            const QString name =
                QString::fromLatin1(column) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
            columns << name;
            const char* amount = account.months.value(name, "0");
            values << (amount == nullptr
                           ? QVariant() // NULL
                           : QVariant::fromValue(text::Decimal::fromString(QString::fromLatin1(amount))));
        }
    }
    const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(u',');
    sql::Result result = books.execute(
        QStringLiteral("INSERT INTO zep_plan (%1) VALUES (%2)").arg(columns.join(u','), marks), values);
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
}

// The chart: WX_TC 3.75 gives, in account order,
//   10    C00  CAJA Y BANCOS     100.00        0          100.00   (a parent: any level is listed)
//   101   C01  CAJA            1,200.00        0        1,200.00   (a month left NULL counts 0)
//   1041  B01  BANCO SOLES            0        0               0   (5,000 in, 5,000 out)
//   1042  B02  BANCOS DOLARES         0   600.00        2,250.00
//   1043  B02  BANCOS DOLARES         0   100.33          376.24   (376.2375 in the total)
//   1045  (no concept)            50.00        0           50.00
//   1046  ZZZ  (no such concept) -800.00       0         -800.00
// and leaves out 1044 (only month 13 moved), 1211 ("12" sorts after "10") and 1011 (a partner account).
// Totals: local 550.00, dollars 700.33, both 3,176.2375.
inline const std::vector<PlanAccount>& bankAccounts() {
    static const std::vector<PlanAccount> accounts = {
        {"10", "B", "N", "C00", {{"debe00", "100"}}},
        {"101",
         "B",
         "N",
         "C01",
         {{"debe00", "500"}, {"debe03", "1000"}, {"debe04", nullptr}, {"haber05", "300"}}},
        {"1011", "S", "N", "C01", {{"debe01", "300"}}},
        {"1041", "B", "N", "B01", {{"debe01", "5000"}, {"haber02", "5000"}}},
        {"1042",
         "B",
         "S",
         "B02",
         {{"debed01", "600"},
          {"debed04", "400"},
          {"haberd06", "400"},
          {"debe01", "2250"},
          {"haber06", "1500"}}},
        {"1043", "B", "S", "B02", {{"debed07", "100.33"}, {"debe07", "376.24"}}},
        {"1044", "B", "N", "B01", {{"debe13", "999"}, {"debed13", "10"}}},
        {"1045", "B", "N", nullptr, {{"debe02", "50"}}},
        {"1046", "B", "N", "ZZZ", {{"haber04", "800"}}},
        {"1211", "B", "N", "B01", {{"debe01", "700"}}},
    };
    return accounts;
}

inline bool writeBankBooks(sql::Connection& books, sql::Error* error) {
    if (!schema::createBooks(books, false, error))
        return false;
    for (const auto& [icg, nombre] : {std::pair{"C00", "CAJA Y BANCOS"}, std::pair{"C01", "CAJA"},
                                      std::pair{"B01", "BANCO SOLES"}, std::pair{"B02", "BANCOS DOLARES"}}) {
        sql::Result result = books.execute(QStringLiteral("INSERT INTO zep_icg (icg, nombre) VALUES (?, ?)"),
                                           {QString::fromLatin1(icg), QString::fromLatin1(nombre)});
        if (!result.ok) {
            if (error)
                *error = result.error;
            return false;
        }
    }
    for (const PlanAccount& account : bankAccounts())
        if (!insertAccount(books, account, error))
            return false;
    return true;
}

// The bank books in a file company of a temporary folder.
class BankFileBooks {
public:
    BankFileBooks() {
        connection = freshFileBooks(m_dir, QStringLiteral("BANCOS.mdb"),
                                    [this](sql::Connection& books) { return writeBankBooks(books, &error); });
    }
    std::shared_ptr<sql::Connection> connection;
    sql::Error error;

private:
    QTemporaryDir m_dir;
};

} // namespace tandoril::testing
