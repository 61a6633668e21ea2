/*
 * Translates between the positional option text or the twelve monthly amounts and the SQL
 * statements on zep_af, without running any statement or touching a window. Reading is lenient: a
 * short text or an unknown letter falls to a default, while writing produces one fixed form of 18
 * characters. The month columns adep01 to adep12 are named in the query, in the reading of its row
 * and in the update, so these must change together.
 */
#include "masters/u_kvt_compute.h"

#include "platform/text/collation.h"

namespace tandoril::masters {

namespace {

// The character at a 1-based position; a blank past the end.
QChar at(const QString& text, int position) {
    // Position 1 is index 0, hence the inclusive bound: with 7 characters, position 7 reads index
    // 6 and position 8 gives a blank. The position must be at least 1.
    return position <= text.size() ? text.at(position - 1) : QLatin1Char(' ');
}

bool flag(const QString& text, int position) {
    return at(text, position) == QLatin1Char('S');
}

// Positions 8 and 9: a period of days, weeks or months, daily for anything else.
OptionPeriod flowPeriod(QChar letter) {
    if (letter == QLatin1Char('S'))
        return OptionPeriod::Weekly;
    if (letter == QLatin1Char('M'))
        return OptionPeriod::Monthly;
    return OptionPeriod::Daily;
}

// Positions 11 and 13: a pie's period, every date of the book for anything but "D", "S" and "M".
OptionPeriod piePeriod(QChar letter) {
    if (letter == QLatin1Char('D'))
        return OptionPeriod::Daily;
    // The letters are tested before flowPeriod is asked, because it would turn an "A" or a blank
    // into Daily instead of All.
    if (letter == QLatin1Char('S') || letter == QLatin1Char('M'))
        return flowPeriod(letter);
    return OptionPeriod::All;
}

QChar letterOf(OptionPeriod period) {
    switch (period) {
    case OptionPeriod::Weekly:
        return QLatin1Char('S');
    case OptionPeriod::Monthly:
        return QLatin1Char('M');
    case OptionPeriod::All:
        return QLatin1Char('A');
    case OptionPeriod::Daily:
        // Daily leaves the switch and shares the final return, which also gives the function a
        // result for a value outside the enum.
        break;
    }
    return QLatin1Char('D');
}

QChar flagOf(bool on) {
    return on ? QLatin1Char('S') : QLatin1Char('N');
}

const QString kPreviousPeriod = QStringLiteral("PERIODOANTERIOR");

QString monthColumns() {
    QStringList columns;
    for (int month = 1; month <= 12; ++month)
        columns << QStringLiteral("adep%1").arg(month, 2, 10, QLatin1Char('0'));
    return columns.join(u',');
}

} // namespace

// Comparisons are exact, so a lower-case "s" reads as off. An empty text yields the same values as
// a default DashboardOptions: flags off, bars, the flow periods daily and the pies on All.
DashboardOptions readDashboardOptions(const QString& text) {
    DashboardOptions o;
    o.incomeLegend = flag(text, 1);
    o.incomeValues = flag(text, 2);
    o.expenseLegend = flag(text, 3);
    o.expenseValues = flag(text, 4);
    o.monthlyLegend = flag(text, 5);
    o.monthlyValues = flag(text, 6);
    o.monthlyLines = at(text, 7) == QLatin1Char('L');
    o.cashFlowPeriod = flowPeriod(at(text, 8));
    o.monthlyPeriod = flowPeriod(at(text, 9));
    o.cumulative = flag(text, 10);
    o.incomePeriod = piePeriod(at(text, 11));
    o.incomePrevious = flag(text, 12);
    o.expensePeriod = piePeriod(at(text, 13));
    o.expensePrevious = flag(text, 14);
    o.flag15 = flag(text, 15);
    o.flag16 = flag(text, 16);
    o.flag17 = flag(text, 17);
    return o;
}

QString dashboardOptionText(const DashboardOptions& o) {
    QString text;
    text.reserve(kOptionTextLength);
    // The order of this list is positions 1 to 6 of the text; moving an entry would make
    // readDashboardOptions assign saved flags to other options.
    for (const bool on :
         {o.incomeLegend, o.incomeValues, o.expenseLegend, o.expenseValues, o.monthlyLegend, o.monthlyValues})
        text += flagOf(on);
    text += o.monthlyLines ? QLatin1Char('L') : QLatin1Char('B');
    // Positions 8 and 9 know no "every date".
    text += letterOf(o.cashFlowPeriod == OptionPeriod::All ? OptionPeriod::Daily : o.cashFlowPeriod);
    text += letterOf(o.monthlyPeriod == OptionPeriod::All ? OptionPeriod::Daily : o.monthlyPeriod);
    text += flagOf(o.cumulative);
    text += letterOf(o.incomePeriod);
    text += flagOf(o.incomePrevious);
    text += letterOf(o.expensePeriod);
    text += flagOf(o.expensePrevious);
    text += flagOf(o.flag15);
    text += flagOf(o.flag16);
    text += flagOf(o.flag17);
    // Seventeen characters are written by now; the blank brings the text to kOptionTextLength.
    text += QLatin1Char(' ');
    return text;
}

QString titleFieldText(const QString& title) {
    return text::upper(text::withoutTrailingBlanks(title)).left(kSettingWidth);
}

// The statements only update, so a settings row that does not exist stays absent. Each parameter
// list follows the question marks: the text first, then the row's code.
std::vector<sql::Statement> optionUpdates(const QString& optionText, const QString& title) {
    const QString update = QStringLiteral("UPDATE zep_af SET adescri=? WHERE acodigo=?");
    return {{update, {optionText.left(kSettingWidth), QStringLiteral("WXPGRAF")}},
            {update, {title.left(kSettingWidth), QStringLiteral("WXTITLEY")}}};
}

sql::Statement previousPeriodQuery() {
    return {QStringLiteral("SELECT %1 FROM zep_af WHERE acodigo=?").arg(monthColumns()), {kPreviousPeriod}};
}

MonthAmounts previousPeriodAmounts(const sql::RecordSet* rows) {
    MonthAmounts amounts{};
    if (rows == nullptr || rows->Eof())
        return amounts;
    for (int month = 1; month <= 12; ++month)
        amounts[static_cast<std::size_t>(month - 1)] =
            rows->Fields(QStringLiteral("adep%1").arg(month, 2, 10, QLatin1Char('0'))).numberOr(0);
    return amounts;
}

sql::Statement previousPeriodUpdate(const MonthAmounts& amounts) {
    QStringList sets;
    QVariantList params;
    for (int month = 1; month <= 12; ++month) {
        sets << QStringLiteral("adep%1=?").arg(month, 2, 10, QLatin1Char('0'));
        params << QVariant::fromValue(amounts[static_cast<std::size_t>(month - 1)]);
    }
    // Parameters are matched by position: the twelve amounts fill the SET markers, so the row's
    // code must come thirteenth, for the WHERE.
    params << kPreviousPeriod;
    return {QStringLiteral("UPDATE zep_af SET %1 WHERE acodigo=?").arg(sets.join(u',')), params};
}

} // namespace tandoril::masters
