/*
 * Supplies report tests with in-memory data sets and parsed templates, and reads finished PDF
 * files back as text and page counts. The data sets fill their rows by position, so a row's values
 * must stay in the order of its fields. The PDF readers run external command-line tools and wait
 * for them, so the file must be complete before they are called. The helpers share no state and
 * can be used in any order.
 */
#pragma once

#include "platform/report/dataset.h"
#include "platform/report/templateparser.h"
#include "support/application.h"
#include "support/printers.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace tandoril::report::testing {

using tandoril::testing::guiApp;

// Takes the parsed value without checking it, so pass only text that is a valid number.
inline text::Decimal dec(const char* value) {
    return text::Decimal::parse(QString::fromLatin1(value)).value();
}

// The header row as the report runner writes it.
inline DataSet varSet(const QString& company = QStringLiteral("COMERCIAL ANDINA S.A.C."),
                      const QString& title = QStringLiteral("MOVIMIENTOS POR CUENTA")) {
    DataSet set;
    set.name = QStringLiteral("var");
    for (const char* name :
         {"var5", "var30", "var31", "var32", "var33", "var34", "varmes", "titulo1", "titulo2", "titulo3"})
        set.fields.push_back({QString::fromLatin1(name), FieldKind::Text, 60, 0});
    // Ten values for the ten fields above. var34 is an empty string while titulo3 is a single
    // blank, so both kinds of blank text occur.
    set.rows.push_back({QStringLiteral("2024"), company, QStringLiteral("Av. Los Próceres 1450"),
                        QStringLiteral("Lima - Perú"), QStringLiteral("R.U.C.: 20512345678"), QString(),
                        QStringLiteral(" AL MES DE MARZO"), title, QStringLiteral("Moneda: Soles"),
                        QStringLiteral(" ")});
    return set;
}

// Voucher lines by account: `accounts` accounts of `perAccount` lines each; line n debits n.50 (n from 1)
// and credits nothing, except every third line, which credits 10.
inline DataSet ledgerSet(int accounts, int perAccount) {
    DataSet set;
    set.name = QStringLiteral("data");
    set.fields = {{QStringLiteral("cuenta"), FieldKind::Text, 10, 0},
                  {QStringLiteral("nombre"), FieldKind::Text, 30, 0},
                  {QStringLiteral("fecha"), FieldKind::Date, 8, 0},
                  {QStringLiteral("vou"), FieldKind::Number, 5, 0},
                  {QStringLiteral("glosa"), FieldKind::Text, 60, 0},
                  {QStringLiteral("debe"), FieldKind::Number, 17, 2},
                  {QStringLiteral("haber"), FieldKind::Number, 17, 2}};
    int line = 0;
    for (int a = 0; a < accounts; ++a) {
        for (int i = 0; i < perAccount; ++i) {
            ++line;
            const bool credit = line % 3 == 0;
            // The account number is padded to two digits and followed by three blanks, so account
            // 1 is "1041101   ", exactly the field's 10 characters. From account 100 on it would
            // be 11.
            set.rows.push_back({QStringLiteral("10411%1   ").arg(a + 1, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Banco cuenta %1").arg(a + 1),
                                QDate(2024, 3, 1).addDays(i % 28), text::Decimal(line),
                                QStringLiteral("Pago de factura %1 a proveedor").arg(1000 + line),
                                credit ? text::Decimal() : text::Decimal(line) + dec("0.50"),
                                credit ? text::Decimal(10) : text::Decimal()});
        }
    }
    return set;
}

inline ReportTemplate parsed(const QByteArray& text) {
    TemplateResult result = parseTemplate(text, QStringLiteral("prueba.fr3"));
    // ASSERT_TRUE can't be used in a function that returns a value. A template that fails to parse
    // marks the test as failed, and the caller goes on with an empty one.
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    return result.report.value_or(ReportTemplate{});
}

inline QString sourceFile(const QString& relative) {
    // If the variable is unset, the result is a path from the file system root, and opening it
    // will normally fail.
    return qEnvironmentVariable("TANDORIL_SOURCE_DIR") + u'/' + relative;
}

// The text of a PDF file through pdftotext, page layout kept.
inline QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // The wait's result is not checked: if the tool can't be started, the text is simply empty.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPages(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        // "Pages:" is six characters long, so "Pages:   3" leaves "3" after trimming.
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    // No page line was found, for instance because the tool did not start or could not read the
    // file. No real page count is negative.
    return -1;
}

} // namespace tandoril::report::testing
