/*
 * Turns bookkeeping query rows into the lines of an income statement laid out by a stored format.
 * A run builds the amounts query, clears a copy of the format, posts each result row into its line
 * and appends unit rows for the accounts that ask for them. Signs, group sums and formulas follow
 * in that order, because each step reads what the one before it left. Rows are found by codes
 * padded to a fixed width, and sorting is done on positions, so the table order stays as built. No
 * state is kept between runs.
 */
#include "statements/c_epg_compute.h"

#include "platform/sql/sqltext.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"

#include <QSet>
#include <algorithm>
#include <numeric>

namespace tandoril::statements {

namespace {

constexpr int kCodeWidth = 14;

QString textOf(const sql::RecordSet& rows, const char* column) {
    return rows.Fields(QLatin1String(column)).textOr(QString());
}

Decimal numberOf(const sql::RecordSet& rows, const char* column) {
    return rows.Fields(QLatin1String(column)).toDecimal();
}

// Pads to two digits, so month 3 becomes "03", the form monthOf reads back.
QString monthCode(int month) {
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// The month of a code "00" to "13" (two ASCII digits), or -1 for any other code. Read on every voucher
// line, so it builds no text.
int monthOf(const QString& mesv) {
    if (mesv.size() != 2)
        return -1;
    const char16_t tens = mesv.at(0).unicode(), units = mesv.at(1).unicode();
    if (tens < u'0' || tens > u'9' || units < u'0' || units > u'9')
        return -1;
    // "07" gives 0 * 10 + 7 = 7; "14" passes the digit tests, comes to 14 and is turned into -1
    // below.
    const int month = (tens - u'0') * 10 + (units - u'0');
    return month <= 13 ? month : -1;
}

// The unit rows of one account, summed from its lines (in unit order) as they come, a chunk at a time:
// each run of lines of one unit makes one row, named by the run's first line.
class UnitRowSums {
public:
    UnitRowSums(const QString& account, bool monthMode) : m_account(account), m_monthMode(monthMode) {}

    // Adds the lines of `lines` from `first` on.
    void add(const sql::RecordSet& lines, qsizetype first) {
        // Columns found once by name; a missing one reads as NULL.
        const int cc = lines.columnIndex(u"cc"), nom = lines.columnIndex(u"nom"),
                  mesv = lines.columnIndex(u"mesv"), debe = lines.columnIndex(u"debe"),
                  haber = lines.columnIndex(u"haber"), moneda = lines.columnIndex(u"moneda"),
                  tc = lines.columnIndex(u"tc");
        for (qsizetype line = first; line < lines.rowCount(); ++line) {
            const QString unit = lines.value(line, cc).textOr(QString());
            // The open unit outlives the call, so a unit whose lines are split between two chunks
            // still makes one row. The m_open test is needed for the very first line, whose unit
            // could equal the initially empty m_unit. Lines must arrive sorted by unit, or one
            // unit would yield several rows.
            if (!m_open || unit != m_unit)
                startUnit(unit, lines.value(line, nom).textOr(QString()));
            // Read after the unit has been opened, so a unit whose lines all have unusable months
            // still gets a row, at zero.
            const int month = monthOf(lines.value(line, mesv).textOr(QString()));
            if (month < 0)
                continue;
            // With debe 100, haber 40, moneda "D" and tc 3.5 the line counts as 60 * 3.5 = 210.
            // Any other moneda leaves the 60 as it is.
            Decimal amount = lines.value(line, debe).toDecimal() - lines.value(line, haber).toDecimal();
            if (lines.value(line, moneda).textOr(QString()) == QLatin1String("D"))
                amount *= lines.value(line, tc).toDecimal();
            amount = amount.amount();
            // A line of month 4 adds to slot 4 in month mode and to slots 4 to 12 in running mode.
            // Month 13 goes to slot 13 in month mode, which closeUnit does not copy, and to no
            // slot in running mode, so it never reaches a row.
            for (int m = month; m <= (m_monthMode ? month : 12); ++m)
                m_sums[m] += amount;
        }
    }

    // The last unit has no following line to close it, so it is closed here. The rows are moved
    // out, so this is called once, after the last chunk.
    std::vector<EpgRow> finish() {
        closeUnit();
        return std::move(m_rows);
    }

private:
    void startUnit(const QString& unit, const QString& name) {
        // Must come before the assignments: closing still needs the previous unit's code and name.
        closeUnit();
        m_open = true;
        m_unit = unit;
        m_unitName = name;
    }
    void closeUnit() {
        // Covers the first unit, which has nothing before it, and a finish without lines, which
        // then gives no row.
        if (!m_open)
            return;
        EpgRow row;
        // The four blanks leave ten characters for the unit's code. They also keep the row out of
        // the sums of groups whose codes start with a non-blank character; otherwise the account's
        // amounts would count twice, once in its format line and once here.
        row.cuenta = epgCode(QStringLiteral("    ") + m_unit);
        row.nombre = QStringLiteral("    ") + m_unitName;
        // The row carries its account so that applySigns turns it the same way as the account's
        // own amounts.
        row.cuenta1 = m_account;
        // Copies 13 of the 14 sums, the opening to December; slot 13 is left behind.
        std::copy_n(m_sums.begin(), kEpgPeriods, row.months.begin());
        m_rows.push_back(std::move(row));
        m_sums = {};
        m_open = false;
    }

    QString m_account;
    bool m_monthMode;
    bool m_open = false;
    QString m_unit;
    QString m_unitName;
    std::array<Decimal, 14> m_sums{}; // months "00" to "13"
    std::vector<EpgRow> m_rows;
};

// The rows' positions in code order; rows of equal code keep their table order, as an index does.
std::vector<std::size_t> codeOrder(const std::vector<EpgRow>& rows) {
    // Sorts positions instead of rows, so callers can walk in code order while the rows stay where
    // the table will have them.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) {
        return text::compare(rows[a].cuenta, rows[b].cuenta) < 0;
    });
    return order;
}

// The first character of the last posted account decides: "701" gives -1, "104" gives 1. A row no
// account was posted to counts as blank and keeps its sign.
int signOf(const EpgRow& row) {
    const QChar first = row.cuenta1.isEmpty() ? QChar(u' ') : row.cuenta1.at(0);
    return QStringLiteral("6789").contains(first) ? -1 : 1;
}

} // namespace

QString epgCode(const QString& code) {
    // "01" becomes "01" and twelve blanks. A code already 14 long comes back unchanged, so
    // applying this twice does no harm.
    return code.left(kCodeWidth).leftJustified(kCodeWidth, u' ');
}

bool isGroupLine(const QString& code) {
    // Padding first makes positions 3 and 4 exist even for a short code. "01" and "010" are group
    // lines; "0101" is not, having "1" at position 3.
    const QString stored = epgCode(code);
    return stored.at(3) == u' ' && stored.at(4) == u' ';
}

bool isFormulaLine(const QString& code) {
    // "0999" qualifies. Such a code has "9" at position 3, so a formula line is never a group line
    // as well.
    return epgCode(code).mid(1, 3) == QLatin1String("999");
}

bool isWorkingMonth(const QString& month) {
    return monthOf(month) >= 0;
}

sql::Statement epgFormatQuery() {
    return {QStringLiteral("SELECT cuenta ,nombre,cta3 FROM  zep_epg order by cuenta"), {}};
}

std::vector<EpgRow> formatRows(const sql::RecordSet& format) {
    std::vector<EpgRow> rows;
    rows.reserve(static_cast<std::size_t>(format.rowCount()));
    // Walks a copy, because the set is passed as const and moving through it changes its cursor.
    for (sql::RecordSet set = format; !set.Eof(); set.MoveNext()) {
        EpgRow row;
        row.cuenta = epgCode(textOf(set, "cuenta"));
        row.nombre = textOf(set, "nombre");
        row.cta3 = textOf(set, "cta3");
        rows.push_back(std::move(row));
    }
    return rows;
}

sql::Statement epgAmountsQuery(const EpgOptions& options) {
    // The two branches return differently shaped rows: month columns per account here, single
    // voucher lines below. statementOf chooses the reader by the same allUnits() test, so the two
    // choices must stay in step.
    if (options.allUnits()) {
        QStringList columns;
        // Two stems times fourteen months make 28 columns. accountAmounts looks them up through
        // the same monthColumn and monthCode calls.
        for (const char* stem : {"debe", "haber"})
            for (int month = 0; month <= 13; ++month)
                columns << sql::monthColumn(QLatin1String(stem), monthCode(month));
        return {QStringLiteral("SELECT epg0.cuenta, epg0.nombre, zep_plan.cuenta as cta2, cru,rnf,") +
                    columns.join(u',') +
                    QStringLiteral(" FROM  zep_plan left join zep_epg as epg0 on zep_plan.epg=epg0.cuenta "
                                   "WHERE EPG<>'    ' and bd='3'  and ") +
                    sql::monthSum({QStringLiteral("debe"), QStringLiteral("haber")}, 0, 13) +
                    QStringLiteral(">0 order by epg0.cuenta, zep_plan.cuenta"),
                {}};
    }
    // The parameters must keep the order of the placeholders, month first, then unit prefix. The
    // month is compared with a two-digit code, which sorts as text just as it does as a number.
    return {QStringLiteral(
                "SELECT epg0.cuenta, epg0.nombre, plan0.cuenta as cta2, cru,rnf,debe,haber,tc,moneda,mesv "
                "FROM  (zep_vou left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta) "
                "left join zep_epg as epg0 on plan0.epg=epg0.cuenta "
                "WHERE EPG<>'    '  and mesv<=? and bd='3'  and cc LIKE ? escape '\\' "
                "order by epg0.cuenta, plan0.cuenta"),
            {options.workingMonth, sql::likePrefix(options.unit.trimmed())}};
}

sql::Statement epgUnitLinesQuery(const QString& account, const QString& workingMonth, const QString& unit) {
    sql::Statement query{QStringLiteral("SELECT cc,cc0.nom,mesv,debe,haber,moneda,tc "
                                        "FROM  zep_vou left join zep_cc as cc0 on zep_vou.cc=cc0.codigo  "
                                        "where cuenta = ? and cc<>'    ' and mesv<=? "),
                         {account, workingMonth}};
    // The condition and its parameter are added together, so the count of placeholders always
    // equals that of the parameters.
    if (!unit.trimmed().isEmpty()) {
        query.text += QStringLiteral("and cc LIKE ? escape '\\' ");
        query.params << sql::likePrefix(unit.trimmed());
    }
    // UnitRowSums closes a unit as soon as the code changes, so it depends on this order.
    query.text += QStringLiteral("order by cc  ");
    return query;
}

EpgAmounts accountAmounts(const sql::RecordSet& rows, bool monthMode) {
    EpgAmounts amounts{};
    const auto movement = [&rows](int month) {
        const QString code = monthCode(month);
        return rows.Fields(sql::monthColumn(QStringLiteral("debe"), code)).toDecimal() -
               rows.Fields(sql::monthColumn(QStringLiteral("haber"), code)).toDecimal();
    };
    amounts[0] = movement(0);
    // With an opening of 100 and movements of 20 and 5, running mode gives 100, 120, 125 and month
    // mode 100, 20, 5. The loop must go upwards, since each running value is built on the one
    // before.
    for (int month = 1; month <= 12; ++month)
        amounts[month] = monthMode ? movement(month) : amounts[month - 1] + movement(month);
    return amounts;
}

EpgAmounts voucherAmounts(const sql::RecordSet& rows, bool monthMode) {
    EpgAmounts amounts{};
    const int month = monthOf(textOf(rows, "mesv"));
    if (month < 1 || month > 12)
        return amounts;
    Decimal amount = numberOf(rows, "debe") - numberOf(rows, "haber");
    if (textOf(rows, "moneda") != QLatin1String("S"))
        amount *= numberOf(rows, "tc");
    // A March line of 50 fills slot 3 in month mode and slots 3 to 12 in running mode; slot 0
    // stays zero either way.
    for (int m = month; m <= (monthMode ? month : 12); ++m)
        amounts[m] = amount;
    return amounts;
}

std::size_t postAmounts(std::vector<EpgRow>& rows, const QString& code, const QString& name,
                        const QString& account, const QString& rnf, const EpgAmounts& amounts,
                        const QString& workingMonth) {
    const QString key = epgCode(code);
    // The first row of that code in code order: the one an index seek finds. Rows of one code keep their
    // table order in code order, so that is the first of them in the table.
    const std::size_t at = static_cast<std::size_t>(
        std::find_if(rows.begin(), rows.end(), [&key](const EpgRow& row) { return row.cuenta == key; }) -
        rows.begin());
    // A code the format lacks gets a line of its own at the end. The position found above equals
    // the old size, so it points at the new row after the push.
    if (at == rows.size()) {
        EpgRow added;
        added.cuenta = key;
        added.nombre = name;
        rows.push_back(std::move(added));
    }
    // The reference is taken only now, because the push above may move the rows in memory.
    EpgRow& row = rows[at];
    row.rnf = rnf;
    row.cuenta1 = account;
    // "03" adds slots 0 to 3. "13" gives 13 and is cut to 12, the last slot there is. An unusable
    // month gives 0, so only the opening is added.
    const int last = isWorkingMonth(workingMonth) ? workingMonth.toInt() : 0;
    for (int m = 0; m <= std::min(last, 12); ++m)
        row.months[m] = (row.months[m] + amounts[m]).amount();
    return at;
}

std::vector<EpgRow> unitRows(const sql::RecordSet& lines, const QString& account, bool monthMode) {
    UnitRowSums sums(account, monthMode);
    // Starts at the set's current line; a negative cursor is raised to 0, so that no line before
    // the first is read.
    sums.add(lines, std::max<qsizetype>(lines.cursor(), 0));
    return sums.finish();
}

void applySigns(std::vector<EpgRow>& rows) {
    for (EpgRow& row : rows) {
        // For account "701" with months -500 and -300 the sum is -800, so tot becomes 800 and the
        // months 500 and 300. The sum is taken before the months are turned; turned first, they
        // would make tot change sign twice.
        const int sign = signOf(row);
        Decimal sum;
        for (const Decimal& amount : row.months)
            sum += amount;
        row.tot = sign < 0 ? -sum : sum;
        if (sign < 0)
            for (Decimal& amount : row.months)
                amount = -amount;
    }
}

void sumGroups(std::vector<EpgRow>& rows) {
    const std::vector<std::size_t> order = codeOrder(rows);
    for (std::size_t i = 0; i < order.size();) {
        EpgRow& group = rows[order[i]];
        if (!isGroupLine(group.cuenta)) {
            ++i;
            continue;
        }
        // In code order the lines sharing these two characters stand together, so the group ends
        // at the first line that differs.
        const QString prefix = group.cuenta.left(2);
        // Gathered apart and stored only after the walk, because the group line is itself the
        // first member and its own months must be read unchanged.
        EpgAmounts sums{};
        Decimal total;
        std::size_t next = i;
        for (; next < order.size() && rows[order[next]].cuenta.left(2) == prefix; ++next) {
            const EpgRow& member = rows[order[next]];
            for (int m = 1; m <= 12; ++m)
                sums[m] += member.months[m];
            total += member.tot;
        }
        for (int m = 1; m <= 12; ++m)
            group.months[m] = sums[m];
        group.tot = total;
        // Goes on after the whole group. With "01" and "010", both group lines, "01" takes in
        // "010", which keeps its own amounts. The group always matches its own prefix, so the walk
        // moves on by at least one line.
        i = next;
    }
}

QStringList formulaTerms(const QString& cta3) {
    // The formula runs for as many characters as it has without its surrounding blanks.
    const QString formula = cta3.left(cta3.trimmed().size());
    // Splitting an empty text would give one empty term, and that would match a line; returning
    // here keeps an empty formula at zero.
    if (formula.isEmpty())
        return {};
    QStringList terms = formula.split(u'+');
    // Only the last empty term goes: "01+02+" gives "01" and "02", while "01++02" keeps the empty
    // term in its middle.
    if (terms.size() > 1 && terms.last().isEmpty())
        terms.removeLast();
    return terms;
}

void applyFormulas(std::vector<EpgRow>& rows) {
    const std::vector<std::size_t> order = codeOrder(rows);
    // Going in code order lets a formula use the finished result of a formula line with a lower
    // code. One that names a higher formula line reads that line before its own formula has been
    // applied.
    for (std::size_t at : order) {
        EpgRow& line = rows[at];
        if (!isFormulaLine(line.cuenta))
            continue;
        EpgAmounts sums{};
        Decimal total;
        for (const QString& term : formulaTerms(line.cta3)) {
            // Searches the sorted positions, not the table, so "01" finds the group line "01"
            // before "0101", as blanks sort ahead of digits.
            const auto found = std::find_if(order.begin(), order.end(), [&](std::size_t i) {
                return text::textEquals(rows[i].cuenta, term);
            });
            // A term that matches no line adds nothing, and the other terms still count.
            if (found == order.end())
                continue;
            for (int m = 1; m <= 12; ++m)
                sums[m] += rows[*found].months[m];
            total += rows[*found].tot;
        }
        // Replaces what was posted to the line. Writing after all terms are read means a formula
        // naming its own line still sees the earlier amounts.
        for (int m = 1; m <= 12; ++m)
            line.months[m] = sums[m];
        line.tot = total;
    }
}

namespace {

// A query runner read as a stream: its whole result as one chunk.
sql::Stream asStream(const sql::Query& query) {
    // An empty runner gives an empty stream, which statementOf tests before it reads any unit
    // rows.
    if (!query)
        return {};
    return [query](const sql::Statement& statement, const sql::ChunkSink& sink) {
        const sql::RecordSet* rows = query(statement);
        // A failed query is reported as false. A query without lines skips the sink but still
        // returns true, so the caller can tell the two apart.
        if (rows == nullptr)
            return false;
        if (!rows->isEmpty())
            sink(*rows);
        return true;
    };
}

// The unit rows of one account, its lines summed as they are read; none when the query failed.
std::vector<EpgRow> readUnitRows(const sql::Stream& unitLines, const QString& account,
                                 const EpgOptions& options) {
    UnitRowSums sums(account, options.monthMode());
    const bool read = unitLines(epgUnitLinesQuery(account, options.workingMonth, options.unit),
                                [&sums](const sql::RecordSet& chunk) {
                                    sums.add(chunk, std::max<qsizetype>(chunk.cursor(), 0));
                                    return true;
                                });
    // When a read breaks off, the units summed so far are dropped with it, so an incomplete sum
    // never enters the statement.
    return read ? sums.finish() : std::vector<EpgRow>();
}

std::vector<EpgRow> statementOf(const std::vector<EpgRow>& format, const sql::RecordSet& amounts,
                                const EpgOptions& options, const sql::Stream& unitLines) {
    std::vector<EpgRow> rows = format;
    // Clears the copy's accounts and amounts, so a format passed in with figures in it cannot add
    // them to this run.
    for (EpgRow& row : rows) {
        row.cuenta1.clear();
        row.rnf.clear();
        row.months = {};
        row.tot = Decimal();
    }
    const bool byUnit = !options.allUnits();
    QSet<QString> unitsDone;
    // A copy of its own: the unit lines may come through the runner that handed out `amounts`.
    for (sql::RecordSet set = amounts; !set.Eof(); set.MoveNext()) {
        const sql::Value code = set.Fields(u"cuenta");
        if (code.isNull())
            continue; // the account's epg names no line of the format
        const QString account = textOf(set, "cta2");
        const EpgAmounts values =
            byUnit ? voucherAmounts(set, options.monthMode()) : accountAmounts(set, options.monthMode());
        postAmounts(rows, code.toString(), textOf(set, "nombre"), account, textOf(set, "rnf"), values,
                    options.workingMonth);
        // Unit rows need level 2, a non-blank cru on the account and a usable stream.
        if (options.withUnitRows() && !textOf(set, "cru").trimmed().isEmpty() && unitLines &&
            !unitsDone.contains(account)) {
            // The voucher query repeats an account for each of its lines, so the set keeps its
            // unit rows from being added again. The account is noted before the read, so a failed
            // read is not tried again in this run.
            unitsDone.insert(account);
            std::vector<EpgRow> units = readUnitRows(unitLines, account, options);
            std::move(units.begin(), units.end(), std::back_inserter(rows));
        }
    }
    // Signs come before the sums, so groups add amounts already turned: -500 on "701" and 300 on
    // "601" become 500 and -300, and their group shows 200. In running mode this step is skipped,
    // and tot, which is filled only there, stays zero.
    if (options.monthMode())
        applySigns(rows);
    // Groups come before formulas, because a formula such as "01+02" names group lines and needs
    // their finished sums.
    sumGroups(rows);
    applyFormulas(rows);
    return rows;
}

} // namespace

std::vector<EpgRow> computeStatement(const std::vector<EpgRow>& format, const sql::RecordSet& amounts,
                                     const EpgOptions& options, const sql::Query& unitLines) {
    return statementOf(format, amounts, options, asStream(unitLines));
}

std::vector<EpgRow> computeStatement(const std::vector<EpgRow>& format, const EpgOptions& options,
                                     const sql::Query& query) {
    return computeStatement(format, options, query, asStream(query));
}

std::vector<EpgRow> computeStatement(const std::vector<EpgRow>& format, const EpgOptions& options,
                                     const sql::Query& query, const sql::Stream& unitLines) {
    // The month is checked first, so an unusable one sends no query at all.
    const sql::RecordSet* found =
        isWorkingMonth(options.workingMonth) ? query(epgAmountsQuery(options)) : nullptr;
    // A refused month and a failed query both end here: an empty set posts nothing, and the
    // format's lines come back at zero.
    if (found == nullptr)
        return statementOf(format, sql::RecordSet(), options, {});
    return statementOf(format, *found, options, unitLines);
}

void writeEpgRows(xbase::WorkArea& table, const std::vector<EpgRow>& rows) {
    for (const EpgRow& row : rows) {
        // Stops at the first row that cannot be appended, since the field writes below would
        // otherwise land on a row already written. The rows before it stay in the table.
        if (!table.tryAppend())
            break;
        table.setText("cuenta", row.cuenta);
        table.setText("cuenta1", row.cuenta1);
        table.setText("nombre", row.nombre);
        table.setText("cta3", row.cta3);
        table.setText("rnf", row.rnf);
        // The field names and the amounts share one index, so a change in the order of
        // kEpgMonthFields would put months in the wrong columns.
        for (int m = 0; m < kEpgPeriods; ++m)
            table.setNumber(kEpgMonthFields[m], row.months[m]);
        table.setNumber("tot", row.tot);
    }
}

} // namespace tandoril::statements
