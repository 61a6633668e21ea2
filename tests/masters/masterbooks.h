#pragma once

// Small books for the master-table windows and the helpers their tests share: the business units, the
// concepts, the statement format and a few accounts, written into a fresh database of either kind; the
// rows of a book table and of a local table as text; the entry dialog filled and confirmed.

#include "platform/gui/msgbox.h"
#include "platform/sql/connection.h"
#include "platform/text/decimal.h"
#include "platform/xbase/workarea.h"
#include "schema/bookschema.h"
#include "support/application.h"
#include "support/bookcompany.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace tandoril::testing {

// The seed rows of the masters, put back before each test.
inline bool seedMasters(sql::Connection& books) {
    const std::vector<std::pair<QString, QVariantList>> statements = {
        {"DELETE FROM zep_cc", {}},
        {"DELETE FROM zep_vou", {}},
        {"DELETE FROM zep_icg", {}},
        {"DELETE FROM zep_epg", {}},
        {"DELETE FROM zep_plan", {}},
        {"INSERT INTO zep_cc (codigo, nom) VALUES (?, ?)", {"A01", "ADMINISTRACION"}},
        {"INSERT INTO zep_cc (codigo, nom) VALUES (?, ?)", {"B01", "VENTAS"}},
        {"INSERT INTO zep_cc (codigo, nom) VALUES (?, ?)", {"c02", "minusculas"}},
        {"INSERT INTO zep_vou (mtv, cc) VALUES (?, ?)", {"1", "B01"}},
        {"INSERT INTO zep_vou (mtv, cc) VALUES (?, ?)", {"2", "B01"}},
        {"INSERT INTO zep_icg (icg, nombre) VALUES (?, ?)", {"6X10", "PROVEEDORES"}},
        {"INSERT INTO zep_icg (icg, nombre) VALUES (?, ?)", {"7A01", "VENTAS LOCALES"}},
        {"INSERT INTO zep_icg (icg, nombre) VALUES (?, ?)", {"9Z00", "OTROS"}},
        {"INSERT INTO zep_epg (cuenta, nombre, cta3) VALUES (?, ?, ?)", {"A001", "VENTAS", ""}},
        {"INSERT INTO zep_epg (cuenta, nombre, cta3) VALUES (?, ?, ?)", {"A999", "UTILIDAD", "A001"}},
    };
    for (const auto& [text, params] : statements)
        if (!runOnBooks(books, text, params))
            return false;
    // The chart: 6011 and 7011 are posting accounts that moved in local currency; 6012 moved in month 13
    // only, 6013 in dollars only, 60 is a level-2 account.
    struct Account {
        const char *cuenta, *bd, *cru, *icg, *month;
    };
    for (const Account& a : {Account{"6011", "3", "", "", "debe03"}, Account{"6012", "3", "", "", "debe13"},
                             Account{"6013", "3", "", "", "debed01"}, Account{"60", "2", "", "", "debe01"},
                             Account{"7011", "3", "P", "7A01", "haber05"}}) {
        QStringList columns{"cuenta", "nombre", "bd", "rnf", "cru", "icg", "epg", "ccdp"};
        QVariantList values{a.cuenta, QStringLiteral("CUENTA ") + a.cuenta, a.bd, "R", a.cru, a.icg, "", ""};
        for (const char* side : {"debe", "haber", "debed", "haberd"})
            for (int month = 0; month <= 13; ++month) {
                columns
                    << QStringLiteral("%1%2").arg(QLatin1String(side)).arg(month, 2, 10, QLatin1Char('0'));
                values << QVariant::fromValue(
                    text::Decimal(columns.back() == QLatin1String(a.month) ? 100 : 0));
            }
        const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(u',');
        if (!runOnBooks(
                books, QStringLiteral("INSERT INTO zep_plan (%1) VALUES (%2)").arg(columns.join(u','), marks),
                values))
            return false;
    }
    return true;
}

inline bool writeMasterBooks(sql::Connection& books, sql::Kind, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    return seedMasters(books);
}

// A book table's rows as "col1|col2|...", trimmed, in key order.
inline QStringList bookRows(sql::Connection& books, const QString& table, const QStringList& columns) {
    const sql::Result result = books.execute(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(u','), table, columns.front()));
    QStringList rows;
    if (!result.ok) {
        ADD_FAILURE() << qPrintable(result.error.report());
        return rows;
    }
    sql::RecordSet set = result.rows;
    for (set.MoveFirst(); !set.Eof(); set.MoveNext()) {
        QStringList row;
        for (const QString& column : columns)
            row << set.Fields(column).toString().trimmed();
        rows << row.join(u'|');
    }
    return rows;
}

// A local table's visible rows in its current order, as bookRows gives them; its row is kept.
inline QStringList localRows(xbase::WorkArea& table, const QStringList& fields) {
    const std::uint32_t kept = table.recNo();
    QStringList rows;
    for (table.goTop(); !table.eof(); table.skip()) {
        QStringList row;
        for (const QString& field : fields)
            row << table.text(field).trimmed();
        rows << row.join(u'|');
    }
    table.goTo(kept);
    return rows;
}

// On the next modal dialog: the line edits by id take their texts, then the button `button` is clicked;
// `seen` (when given) is called first with the dialog. A dialog that stays open after the click (a row
// refused keeps it, with what was typed) is then cancelled; `kept` (when given) says so.
inline void fillNextDialog(QMap<QString, QString> texts, QString button = QStringLiteral("111"),
                           std::function<void(QWidget*)> seen = {}, bool* kept = nullptr) {
    if (kept != nullptr)
        *kept = false;
    whenModal([texts = std::move(texts), button = std::move(button), seen = std::move(seen),
               kept](QWidget* dialog) {
        if (seen)
            seen(dialog);
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            auto* edit = dialog->findChild<QLineEdit*>(it.key());
            if (edit == nullptr) {
                ADD_FAILURE() << "no field " << it.key().toStdString();
                continue;
            }
            edit->setText(it.value());
        }
        if (auto* click = dialog->findChild<QAbstractButton*>(button))
            click->click();
        else
            ADD_FAILURE() << "no button " << button.toStdString();
        QTimer::singleShot(0, dialog, [dialog, kept] {
            if (!dialog->isVisible())
                return;
            if (kept != nullptr)
                *kept = true;
            if (auto* cancel = dialog->findChild<QAbstractButton*>(QStringLiteral("112")))
                cancel->click();
        });
    });
}

} // namespace tandoril::testing
