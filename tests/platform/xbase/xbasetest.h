#pragma once

#include "platform/xbase/workspace.h"
#include "support/printers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace tandoril::xbase::testing {

namespace text = tandoril::text;

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline text::Decimal dec(const char* text) {
    return text::Decimal::parse(QString::fromLatin1(text)).value();
}

// A temporary folder and a workspace of its own whose clock says 15/03/2024.
class XbaseTest : public ::testing::Test {
protected:
    XbaseTest() {
        ws.setClock([] { return QDate(2024, 3, 15); });
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A table "cuentas" with a text code, a name, an amount, a date and a flag.
    void createAccounts(const QString& name = QStringLiteral("cuentas")) {
        ws.createTable(path(name), {{QStringLiteral("codigo"), FieldType::Character, 6, 0},
                                    {QStringLiteral("nombre"), FieldType::Character, 20, 0},
                                    {QStringLiteral("monto"), FieldType::Numeric, 10, 2},
                                    {QStringLiteral("fecha"), FieldType::Date, 8, 0},
                                    {QStringLiteral("activo"), FieldType::Logical, 1, 0}});
    }

    // Appends one row per (code, name, amount) to the current work area.
    static void addRows(WorkArea& area,
                        const std::vector<std::tuple<const char*, const char*, const char*>>& rows) {
        for (const auto& [code, name, amount] : rows) {
            ASSERT_TRUE(area.tryAppend());
            area.setText("codigo", QString::fromUtf8(code));
            area.setText("nombre", QString::fromUtf8(name));
            area.setNumber("monto", dec(amount));
        }
    }

    // The trimmed codes of the visible rows from the top, in the current order.
    static QStringList codes(WorkArea& area, const char* field = "codigo") {
        QStringList result;
        for (area.goTop(); !area.eof(); area.skip())
            result << area.text(field).trimmed();
        return result;
    }

    QTemporaryDir dir;
    Workspace ws;
};

} // namespace tandoril::xbase::testing
