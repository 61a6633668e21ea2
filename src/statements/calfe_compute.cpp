/*
 * Computes the cash flow statement from the format rows, the lines of zep_vou and the account
 * balances, all reached through callbacks. computeCashFlowFormat sets the order: read the format,
 * add the lines to their rows, let formulas replace amounts, then fill the subtotal rows.
 * FormulaReader is a recursive descent reader in which sum calls product, product calls
 * signedPower, and so on down to numbers and accounts; a fault travels back up as an empty value.
 * Each step works on the same vector of rows, whose order the subtotals depend on.
 */
#include "statements/calfe_compute.h"

#include "platform/xbase/workarea.h"

#include <cmath>

namespace tandoril::statements {

namespace {

// A negative column index means the query did not return that column; it reads as blank, like
// NULL.
QString textOf(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? QString() : rows.value(row, column).textOr(QString());
}

Decimal numberOf(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? Decimal() : rows.value(row, column).toDecimal(); // NULL is 0
}

// Cuts the end alone, so a code with leading blanks stays different from the same code without
// them.
QString trimmedEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// An amount's room: N17.2 holds less than 10^14 before the point; anything near 10^15 is no amount.
constexpr double kLargest = 1e15;

// Reads a formula left to right; each function reads one level of the grammar and leaves the position
// after it. The first fault ends the reading.
class FormulaReader {
public:
    // Keeps references, not copies: the formula and the lookup must live as long as the reader.
    FormulaReader(const QString& formula, const AccountBalances& balances)
        : m_text(formula), m_balances(balances) {}

    FormulaValue run() {
        FormulaValue result;
        const std::optional<Decimal> value = sum();
        skipBlanks();
        // Text left after a complete sum is a fault too: "2 3" reads 2, finds no operator and
        // stops at "3".
        if (m_fault == FormulaValue::Fault::None && (!value || m_at < m_text.size()))
            invalid();
        result.fault = m_fault;
        result.element = m_element;
        if (m_fault == FormulaValue::Fault::None)
            result.value = *value;
        return result;
    }

private:
    void skipBlanks() {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }
    // Skips blanks for good, so m_at stands on the character returned. At the end it gives a null
    // character, which matches no operator and ends the loops of the callers.
    QChar peek() {
        skipBlanks();
        return m_at < m_text.size() ? m_text.at(m_at) : QChar();
    }
    std::nullopt_t invalid() {
        // An earlier fault is kept: a missing account found deep inside parentheses is not
        // overwritten on the way up.
        if (m_fault == FormulaValue::Fault::None) {
            m_fault = FormulaValue::Fault::Invalid;
            m_element = m_text.mid(m_at).trimmed();
        }
        return std::nullopt;
    }
    // The finite test also rejects the infinity or NaN that std::pow can return.
    static bool inRange(double value) { return std::isfinite(value) && std::fabs(value) < kLargest; }

    // Works from left to right, so "10-4-3" is 3.
    std::optional<Decimal> sum() {
        std::optional<Decimal> left = product();
        while (left) {
            const QChar op = peek();
            if (op != u'+' && op != u'-')
                break;
            ++m_at;
            const std::optional<Decimal> right = product();
            if (!right)
                return std::nullopt;
            left = op == u'+' ? *left + *right : *left - *right;
            if (!inRange(left->toDouble()))
                return invalid();
        }
        return left;
    }

    std::optional<Decimal> product() {
        std::optional<Decimal> left = signedPower();
        while (left) {
            const QChar op = peek();
            if (op != u'*' && op != u'/')
                break;
            ++m_at;
            const std::optional<Decimal> right = signedPower();
            if (!right)
                return std::nullopt;
            if (op == u'*') {
                // Tested in floating point before the multiplication, so that Decimal is never
                // asked for a product beyond the limit.
                if (!inRange(left->toDouble() * right->toDouble()))
                    return invalid();
                left = *left * *right;
            } else {
                // A zero divisor skips the test, as the floating-point quotient would be infinite
                // and turn the defined result into a fault.
                if (!right->isZero() && !inRange(left->toDouble() / right->toDouble()))
                    return invalid();
                left = *left / *right; // by zero: 0
            }
        }
        return left;
    }

    // A sign before a power applies to the whole power: -2^2 is -4.
    std::optional<Decimal> signedPower() {
        const QChar sign = peek();
        if (sign == u'+' || sign == u'-') {
            ++m_at;
            // Calls itself for the next sign, so "--5" is read as 5.
            const std::optional<Decimal> value = signedPower();
            if (!value)
                return std::nullopt;
            return sign == u'-' ? -*value : *value;
        }
        return power();
    }

    // Powers group from the left: "2^3^2" is 8^2 = 64, not 2^9.
    std::optional<Decimal> power() {
        std::optional<Decimal> left = element();
        while (left && peek() == u'^') {
            ++m_at;
            std::optional<Decimal> right;
            // The exponent may carry one sign of its own, as in "2^-1"; a second sign reaches
            // element and is a fault.
            const QChar sign = peek();
            if (sign == u'+' || sign == u'-') {
                ++m_at;
                right = element();
                if (right && sign == u'-')
                    right = -*right;
            } else {
                right = element();
            }
            if (!right)
                return std::nullopt;
            left = raised(*left, *right);
            if (!left)
                return invalid();
        }
        return left;
    }

    // Whole exponents are exact; others go through binary floating point, at 7 decimals.
    static std::optional<Decimal> raised(const Decimal& base, const Decimal& exponent) {
        // The estimate decides whether there is a result at all: 0^-1 is infinite and (-8)^0.5 is
        // not a number, and both end as a fault.
        const double approximate = std::pow(base.toDouble(), exponent.toDouble());
        if (!inRange(approximate))
            return std::nullopt;
        const long long whole = exponent.toLongLong();
        // Converting back and comparing shows whether the exponent is whole. 2^3 is then
        // multiplied out to 8, while 2^-1 goes through floating point to 0.5; an exponent of 0
        // leaves the starting 1.
        if (Decimal(whole) == exponent && whole >= 0) {
            Decimal result = 1;
            for (long long i = 0; i < whole; ++i)
                result *= base;
            return result;
        }
        return Decimal::fromDouble(approximate);
    }

    // The first character decides: a parenthesis starts a new sum, a digit or point a number, and
    // a capital C or A an account. Anything else, the end of the text included, is a fault.
    std::optional<Decimal> element() {
        const QChar first = peek();
        if (first == u'(') {
            ++m_at;
            const std::optional<Decimal> inner = sum();
            if (!inner)
                return std::nullopt;
            // Reached when the inner sum stopped at something other than its closing parenthesis,
            // as in "(1+2".
            if (peek() != u')')
                return invalid();
            ++m_at;
            return inner;
        }
        if (first.isDigit() || first == u'.')
            return number();
        if (first == u'C' || first == u'A')
            return account();
        return invalid();
    }

    // Takes one decimal point at most: "1.2.3" yields 1.2, and the remaining ".3" then makes the
    // formula invalid. A point without digits is no number.
    std::optional<Decimal> number() {
        const qsizetype start = m_at;
        bool point = false;
        bool digits = false;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c.isDigit())
                digits = true;
            else if (c == u'.' && !point)
                point = true;
            else
                break;
            ++m_at;
        }
        const std::optional<Decimal> value =
            digits ? Decimal::parse(m_text.mid(start, m_at - start)) : std::nullopt;
        if (!value || !inRange(value->toDouble())) {
            // Goes back to the start so that the reported element begins with the number itself.
            m_at = start;
            return invalid();
        }
        return value;
    }

    // "C" or "A" and the account code up to the next blank, operator or parenthesis.
    std::optional<Decimal> account() {
        const qsizetype start = m_at;
        const bool closing = m_text.at(m_at) == u'C';
        ++m_at;
        static const QString kEnds = QStringLiteral("+-*/^()");
        // An operator ends the code even without a blank before it: "C101+A12" asks for the
        // accounts "101" and "12".
        while (m_at < m_text.size() && !m_text.at(m_at).isSpace() && !kEnds.contains(m_text.at(m_at)))
            ++m_at;
        const QString code = m_text.mid(start + 1, m_at - start - 1);
        if (code.isEmpty()) {
            m_at = start;
            return invalid();
        }
        // Without a lookup function each account counts as missing.
        const std::optional<AccountBalance> account = m_balances ? m_balances(code) : std::nullopt;
        if (!account) {
            m_fault = FormulaValue::Fault::MissingAccount;
            // The element keeps its letter, so the message shows "C101" as it stands in the
            // formula.
            m_element = m_text.mid(start, m_at - start);
            return std::nullopt;
        }
        // C takes the year's and the A columns together, A the 00 columns alone. With debe 300,
        // debeA 200, haber 700 and haberA 0, C gives 500 - 700 = -200, returned as 200.
        const Decimal balance = closing
                                    ? (account->debe + account->debeA) - (account->haber + account->haberA)
                                    : account->debe00 - account->haber00;
        // The sign is dropped, so a formula has to subtract an account itself where it should
        // lower the result.
        return balance.abs().amount();
    }

    const QString& m_text;
    const AccountBalances& m_balances;
    qsizetype m_at = 0;
    FormulaValue::Fault m_fault = FormulaValue::Fault::None;
    QString m_element;
};

} // namespace

QString cashFlowFormatTitle(const CashFlowFormatOptions& options) {
    // Any currency other than 1 is titled as dollars, and any period other than 1 as accumulated.
    const QString currency = options.currency == 1
                                 ? QStringLiteral("FLUJO DE EFECTIVO ") + options.currencyName.trimmed()
                                 : QStringLiteral("FLUJO DE EFECTIVO DOLARES");
    return currency + (options.period == 1 ? QStringLiteral(" MENSUAL ") : QStringLiteral(" ACUMULADO "));
}

sql::Statement cashFlowFormatQuery() {
    // The order matters beyond display: applyCashFlowSubtotals adds up the rows as they come.
    return {QStringLiteral("SELECT orden,cuenta,nombre,cta,sbs FROM zep_fe ORDER BY orden,cuenta"), {}};
}

std::vector<CashFlowFormatRow> cashFlowFormatRows(const sql::RecordSet& format) {
    const int orden = format.columnIndex(u"orden");
    const int cuenta = format.columnIndex(u"cuenta");
    const int nombre = format.columnIndex(u"nombre");
    const int cta = format.columnIndex(u"cta");
    const int sbs = format.columnIndex(u"sbs");
    std::vector<CashFlowFormatRow> rows;
    // Starts at the record set's cursor, with a negative position taken as the first row.
    for (qsizetype row = std::max<qsizetype>(format.cursor(), 0); row < format.rowCount(); ++row) {
        CashFlowFormatRow line;
        line.orden = textOf(format, row, orden); // NULL: blank
        line.cuenta = textOf(format, row, cuenta);
        line.nombre = textOf(format, row, nombre);
        line.cta = textOf(format, row, cta);
        line.sbs = textOf(format, row, sbs);
        rows.push_back(std::move(line));
    }
    return rows;
}

sql::Statement cashFlowItemLinesQuery(const CashFlowFormatOptions& options) {
    // Period 1 compares the month with "=", any other with "<=", so the same bound month serves
    // both. Lines without an item are left out by the query.
    return {QStringLiteral("SELECT fe,debe,haber,moneda,tc FROM zep_vou WHERE fe<>'' AND mesv") +
                (options.period == 1 ? QStringLiteral("=?") : QStringLiteral("<=?")),
            {options.month}};
}

// Converts with the rate of the options, not with the line's own tc. At a rate of 3.5, a net of
// 100 marked "D" becomes 350 in local currency and 350 marked "S" becomes 100 in dollars; other
// marks pass unchanged.
Decimal cashFlowLineAmount(const CashFlowFormatOptions& options, const QString& moneda, const Decimal& debe,
                           const Decimal& haber) {
    const Decimal net = debe.amount() - haber.amount();
    const QString currency = moneda.trimmed();
    if (options.currency == 1 && currency == QLatin1String("D"))
        return (net * options.rate).amount();
    if (options.currency == 2 && currency == QLatin1String("S"))
        return (net / options.rate).amount(); // a rate of 0 gives 0
    return net;
}

// Called once per chunk of the stream, so it adds to the amounts already there and must not reset
// them.
void addCashFlowItemLines(std::vector<CashFlowFormatRow>& rows, const sql::RecordSet& lines,
                          const CashFlowFormatOptions& options) {
    const int fe = lines.columnIndex(u"fe");
    const int debe = lines.columnIndex(u"debe");
    const int haber = lines.columnIndex(u"haber");
    const int moneda = lines.columnIndex(u"moneda");
    for (qsizetype line = std::max<qsizetype>(lines.cursor(), 0); line < lines.rowCount(); ++line) {
        // The first four characters make the item. Trailing blanks go on both sides of the
        // comparison below, so padding does not prevent a match.
        const QString item = trimmedEnd(textOf(lines, line, fe).left(4));
        if (item.isEmpty())
            continue;
        // Takes the first row with the code: where a code occurs twice, the second row receives
        // nothing. Items without a row are passed over.
        const auto row = std::find_if(rows.begin(), rows.end(), [&item](const CashFlowFormatRow& r) {
            return trimmedEnd(r.cuenta) == item;
        });
        if (row == rows.end())
            continue;
        row->monto += cashFlowLineAmount(options, textOf(lines, line, moneda), numberOf(lines, line, debe),
                                         numberOf(lines, line, haber));
    }
}

FormulaValue evaluateCashFlowFormula(const QString& formula, const AccountBalances& balances) {
    // A local copy that outlives the reader, which refers to it.
    const QString text = trimmedEnd(formula);
    return FormulaReader(text, balances).run();
}

QString cashFlowFormulaMessage(const QString& code, const QString& formula, const FormulaValue& value) {
    const QString head = QStringLiteral("ERROR EN FORMULA EN FLUJO DE EFECTIVO=> ") + trimmedEnd(code);
    switch (value.fault) {
    case FormulaValue::Fault::None:
        return {};
    case FormulaValue::Fault::MissingAccount:
        return head + QStringLiteral(" CUENTA NO EXISTE=> ") + value.element;
    case FormulaValue::Fault::Invalid:
        // Shows the whole formula, whereas a missing account is named by its element.
        return head + QStringLiteral(" FORMULA NO VALIDA=> ") + formula.trimmed();
    }
    return {};
}

// Fills the subtotal rows in one pass. With F101 = 100, F102 = 50 and F201 = -30, and subtotal
// rows that start at 0, F199 gets 150, F299 gets -30, 999 gets 150 because F2 rows do not count as
// operating, and 9999 gets 120.
void applyCashFlowSubtotals(std::vector<CashFlowFormatRow>& rows) {
    Decimal section, group, operating, total;
    for (CashFlowFormatRow& row : rows) {
        const QString code = row.cuenta.leftJustified(4, u' ');
        // A row's own amount enters the sums before it is replaced below, so an amount that lines
        // or a formula gave a subtotal row counts as well.
        section += row.monto;
        group += row.monto;
        total += row.monto;
        if (!code.startsWith(QLatin1String("F2")))
            operating += row.monto;
        // The tests run from the narrowest sum to the widest and a later one overwrites an earlier
        // one. "9999" passes all four and ends with the total, "F999" passes the first two and
        // ends with the group.
        if (code.mid(2, 2) == QLatin1String("99")) {
            row.monto = section;
            section = Decimal();
        }
        if (code.mid(1, 3) == QLatin1String("999")) {
            row.monto = group;
            group = Decimal();
            section = Decimal();
        }
        if (code.left(3) == QLatin1String("999"))
            row.monto = operating;
        if (code.left(4) == QLatin1String("9999")) {
            // The total is the one sum that is not restarted here; a second "9999" row would
            // include what came before the first.
            row.monto = total;
            operating = Decimal();
        }
    }
}

CashFlowFormat computeCashFlowFormat(const CashFlowFormatOptions& options, const sql::Query& query,
                                     const sql::Stream& stream, const std::function<bool()>& fillBalances,
                                     const AccountBalances& balances) {
    CashFlowFormat result;
    const sql::RecordSet* format = query(cashFlowFormatQuery());
    // result.ok is still false at this point and after a failed stream, which is how the caller
    // learns of a failed read.
    if (format == nullptr)
        return result;
    result.rows = cashFlowFormatRows(*format);
    const bool read =
        stream(cashFlowItemLinesQuery(options), [&result, &options](const sql::RecordSet& chunk) {
            addCashFlowItemLines(result.rows, chunk, options);
            return true;
        });
    if (!read)
        return result;

    // The balances are filled once, at the first row with a formula, so a format without formulas
    // never asks for them.
    bool filled = false;
    bool usable = true;
    for (CashFlowFormatRow& row : result.rows) {
        if (trimmedEnd(row.cta).isEmpty() || !usable)
            continue;
        if (!filled) {
            filled = true;
            // When the filling fails, this row and the later ones keep the amounts from the lines,
            // and the statement still goes on to its subtotals.
            usable = !fillBalances || fillBalances();
            if (!usable)
                continue;
        }
        // The value replaces the amount from the lines instead of adding to it. A fault keeps that
        // amount and adds a message, and the next row is still evaluated.
        const FormulaValue value = evaluateCashFlowFormula(row.cta, balances);
        if (value.ok())
            row.monto = value.value;
        else
            result.messages << cashFlowFormulaMessage(row.cuenta, row.cta, value);
    }
    // Runs after the last formula, as the sums need the final amount of each row.
    applyCashFlowSubtotals(result.rows);
    result.ok = true;
    return result;
}

void writeCashFlowFormat(xbase::WorkArea& table, const std::vector<CashFlowFormatRow>& rows) {
    // Empties the table first, so the rows of an earlier run do not remain beside the new ones.
    table.zap();
    for (const CashFlowFormatRow& row : rows) {
        table.tryAppend();
        table.setText("cuenta", row.cuenta);
        table.setText("nombre", row.nombre);
        table.setNumber("monto", row.monto);
        table.setText("cta2", row.cta2);
        table.setText("orden", row.orden);
        table.setText("cta", row.cta);
        table.setText("sbs", row.sbs);
    }
    table.goTop();
}

} // namespace tandoril::statements
