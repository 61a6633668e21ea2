#include "startup/period.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/gui/color.h"
#include "platform/gui/msgbox.h"
#include "platform/sql/recordset.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>
#include <optional>

namespace tandoril {

std::optional<QString> monthName(const QString& code) {
    static const std::array<const char*, 14> names = {
        "APERTURA ", "ENERO    ", "FEBRERO  ", "MARZO    ", "ABRIL    ", "MAYO     ", "JUNIO    ",
        "JULIO    ", "AGOSTO   ", "SETIEMBRE", "OCTUBRE  ", "NOVIEMBRE", "DICIEMBRE", "DICIEMBRE"};
    if (code.size() != 2 || !code[0].isDigit() || !code[1].isDigit())
        return std::nullopt;
    const int month = code.toInt();
    if (month > 13)
        return std::nullopt;
    return QString::fromLatin1(names[size_t(month)]);
}

void NMES(const QString& code) {
    if (const auto name = monthName(code))
        appState().MES = *name;
}

std::optional<QString> nextVoucherKey(const QString& user, const QString& month, const QString& highest) {
    constexpr int kFirst = 200000;
    constexpr int kLast = 999999;
    bool ok = false;
    const int counter = highest.trimmed().toInt(&ok);
    int next = kFirst;
    if (ok && counter >= kFirst) {
        if (counter >= kLast)
            return std::nullopt;
        next = counter + 1;
    }
    return user + month + QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));
}

namespace {

// The highest counter of the user's keys in the month from the key index (zep_vou(mtv)), without reading
// the month's lines. A key is the user (5), the month (2) and a six-digit counter. The system draws every key
// it writes as W_USER + W_MMES + counter, writes the line's mesv (and, in the split layout, umtv and cmtv)
// from the same values and never changes them; counters below 200000 (the companion product's keys, whose
// month part need not be their line's) give the first key either way. So on such books the highest key from
// user + month + "200000" to user + month + "999999" holds the counter the whole-table query finds. The top
// key's line is checked against that layout: when it belongs to another month or lacks its split columns,
// or the user or the month do not fill their widths, nullopt, and the whole-table query answers.
std::optional<QString> highestFromKeyIndex(const AppState& state) {
    if (state.W_USER.size() != 5 || state.W_MMES.size() != 2)
        return std::nullopt;
    const QString prefix = state.W_USER + state.W_MMES;
    sql::RecordSet rows;
    if (!data::probeSql(rows,
                        QStringLiteral("SELECT max(mtv) as wmtv FROM  zep_vou  WHERE  mtv>=? and mtv<=?"),
                        {prefix + QStringLiteral("200000"), prefix + QStringLiteral("999999")}) ||
        rows.Eof())
        return std::nullopt;
    const sql::Value top = rows.Fields(QStringLiteral("wmtv"));
    if (top.isNull())
        return QString(); // no key of the system's in the month
    const QString key = top.toString();
    if (key.size() != 13)
        return std::nullopt;
    const QString counter = key.right(6);
    const bool held =
        state.NMTV
            ? data::probeSql(rows,
                             QStringLiteral("SELECT count(*) as n FROM  zep_vou  WHERE  mtv=? and mesv=? and "
                                            "umtv=? and cmtv=?"),
                             {key, state.W_MMES, state.W_USER, counter})
            : data::probeSql(rows,
                             QStringLiteral("SELECT count(*) as n FROM  zep_vou  WHERE  mtv=? and mesv=?"),
                             {key, state.W_MMES});
    if (!held || rows.Eof() || rows.Fields(QStringLiteral("n")).toLongLong() == 0)
        return std::nullopt;
    return counter;
}

} // namespace

void loadNextVoucherKey() {
    AppState& state = appState();
    std::optional<QString> highest = highestFromKeyIndex(state);
    if (!highest) {
        const QString sql =
            state.NMTV ? QStringLiteral("SELECT max(cmtv) as wmtv FROM  zep_vou  WHERE  mesv= ? and umtv=?")
                       : QStringLiteral("SELECT max(right(mtv,6)) as wmtv FROM  zep_vou  WHERE  mesv= ? and "
                                        "left(mtv,5)=?");
        highest = QString();
        if (data::CSQL(sql, {state.W_MMES, state.W_USER}) && !state.ODBF.Eof())
            highest = state.ODBF.Fields(QStringLiteral("wmtv")).textOr(QString());
    }
    if (const auto key = nextVoucherKey(state.W_USER, state.W_MMES, *highest)) {
        state.ZEP_MTV = *key;
        return;
    }
    state.ZEP_MTV = QStringLiteral(" ");
    gui::MsgAlert(QStringLiteral("El usuario %1 ya usó todas las claves de voucher del mes %2.")
                      .arg(state.W_USER.trimmed(), state.W_MMES));
}

void setWorkingMonth(int month) {
    AppState& state = appState();
    state.W_MMES = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    state.W_MES = month;
    NMES(state.W_MMES);
    if (month < state.FLAGXMES.size())
        state.FLAGMES = state.FLAGXMES.mid(month, 1);
    loadNextVoucherKey();
}

bool U_TRAB(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CambioMes"));
    dialog.setWindowTitle(QStringLiteral("Mes de Trabajo"));
    const AppState& state = appState();
    dialog.setStyleSheet(
        QStringLiteral("QDialog, QLabel { color: %1; background: %2; }")
            .arg(gui::windowsColor(state.WCOLOR1).name(), gui::windowsColor(state.WCOLOR2).name()));
    auto* label = new QLabel(QStringLiteral("Mes de trabajo (00 apertura, 13 cierre):"), &dialog);
    label->setObjectName(QStringLiteral("201"));
    auto* month = new QSpinBox(&dialog);
    month->setObjectName(QStringLiteral("173"));
    month->setRange(0, 13);
    month->setValue(state.W_MES);
    month->setStyleSheet(
        QStringLiteral("color: black; background: %1;").arg(gui::windowsColor(15790320).name()));
    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), &dialog);
    ok->setObjectName(QStringLiteral("111"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), &dialog);
    cancel->setObjectName(QStringLiteral("112"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(month);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    setWorkingMonth(month->value());
    return true;
}

} // namespace tandoril
