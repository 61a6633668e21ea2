#pragma once

#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <tuple>
#include <vector>

namespace tandoril::testing {

// A temporary work folder with a bank-balance style work table "tmpsbco" (code, name, amounts, date)
// open exclusively under the alias "TMPsbco" in a workspace of its own.
class GridTest : public ::testing::Test {
protected:
    GridTest() {
        guiApp();
        ws.createTable(path("tmpsbco"), bankFields());
        ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
    }

    static std::vector<xbase::FieldSpec> bankFields() {
        return {{QStringLiteral("cuenta"), xbase::FieldType::Character, 10, 0},
                {QStringLiteral("nombre"), xbase::FieldType::Character, 30, 0},
                {QStringLiteral("montos"), xbase::FieldType::Numeric, 17, 2},
                {QStringLiteral("montod"), xbase::FieldType::Numeric, 17, 2},
                {QStringLiteral("fecha"), xbase::FieldType::Date, 8, 0}};
    }

    // A one-row table "kinds" (open under that alias) holding `value` in the field of its kind: t C(20),
    // n N(17,2), d D or l L. Gives the field's name.
    QString holdInKinds(const xbase::FieldValue& value) {
        if (ws.find(u"kinds") == nullptr) {
            ws.createTable(path("kinds"), {{QStringLiteral("t"), xbase::FieldType::Character, 20, 0},
                                           {QStringLiteral("n"), xbase::FieldType::Numeric, 17, 2},
                                           {QStringLiteral("d"), xbase::FieldType::Date, 8, 0},
                                           {QStringLiteral("l"), xbase::FieldType::Logical, 1, 0}});
            ws.use(path("kinds"), QStringLiteral("kinds"), xbase::OpenOptions(xbase::Share::Exclusive));
        }
        xbase::WorkArea& area = *ws.find(u"kinds");
        area.zap();
        EXPECT_TRUE(area.tryAppend());
        const QString field = std::visit(
            [&area](const auto& v) -> QString {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, QString>) {
                    area.setText("t", v);
                    return QStringLiteral("t");
                } else if constexpr (std::is_same_v<T, text::Decimal>) {
                    area.setNumber("n", v);
                    return QStringLiteral("n");
                } else if constexpr (std::is_same_v<T, QDate>) {
                    area.setDate("d", v);
                    return QStringLiteral("d");
                } else {
                    area.setLogical("l", v);
                    return QStringLiteral("l");
                }
            },
            value);
        area.goTop();
        return field;
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    xbase::WorkArea& table() { return *ws.find(u"TMPsbco"); }

    using Row = std::tuple<const char*, const char*, const char*, const char*>;
    // Appends (code, name, local amount, dollar amount) rows to the table.
    void addRows(const std::vector<Row>& rows, const QDate& date = QDate(2024, 6, 30)) {
        xbase::WorkArea& area = table();
        for (const auto& [code, name, soles, dollars] : rows) {
            ASSERT_TRUE(area.tryAppend());
            area.setText("cuenta", QString::fromUtf8(code));
            area.setText("nombre", QString::fromUtf8(name));
            area.setNumber("montos", text::Decimal::fromString(QString::fromLatin1(soles)));
            area.setNumber("montod", text::Decimal::fromString(QString::fromLatin1(dollars)));
            area.setDate("fecha", date);
        }
        area.goTop();
    }

    QTemporaryDir dir;
    xbase::Workspace ws;
};

} // namespace tandoril::testing
