#pragma once

// The cash flow in six periods: what the bank, cash and partner accounts have due to come in and go out
// over six consecutive days, weeks or calendar months, from the due dates of the posted voucher lines.
// Everything due up to the end of the first period falls in the first period ("S.Inicial"). The cash-flow
// window and the dashboard share this computation and the work table tmpfc. Everything here runs without
// widgets and without the application state: the window hands in its options and a query runner, and
// writes what the computation gives back.

#include "appstate/cashflow.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"
#include "platform/text/textmap.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::analysis {

using text::Decimal;

// What one computation works with, as the window held it when it opened.
struct CashFlowOptions {
    int currency = 1; // NMONEDA: the print's title only; amounts are in local currency
    int kind = Weekly;
    QDate start;      // the first day of the first period (monthly: its month and year)
    Decimal rate = 1; // the day's rate WX_TC, for the lines not in local currency
    bool operator==(const CashFlowOptions&) const = default;
};

// What one computation gives: the periods (T_FECHA) and their first days (T_SEM), the row list with its
// amounts (T_S1), the rows tmpfc holds and the running total that the chart draws.
struct CashFlow {
    CashFlowPeriods periods{};
    QStringList periodTexts;
    std::vector<CashFlowRow> rows;
    std::vector<CashFlowRow> tableRows;
    QList<double> running;
};

// Writes a date as a condition literal of the company's kind (FECHASQL2).
using DateCondition = std::function<QString(const QDate&)>;

// Six single days from the start date.
CashFlowPeriods F_DIA(const QDate& start);
// Six blocks of seven days, the first beginning on the start date whatever its weekday.
CashFlowPeriods F_FECHA(const QDate& start);
// Six calendar months from the month `month` of `year`, continuing into the next year after December.
CashFlowPeriods F_MESES(int month, int year);
// The periods of a kind from a start date (monthly: the start date's month and year).
CashFlowPeriods cashFlowPeriods(int kind, const QDate& start);
// The first days of the periods as dd/mm/yyyy.
QStringList cashFlowPeriodTexts(const CashFlowPeriods& periods);

// The posting-level partner and bank accounts with their concepts, in code order.
sql::Statement cashFlowAccountQuery();
// The voucher lines due after the empty date (01/01/1970) and up to `last`, in no particular order: the
// sums do not depend on it.
sql::Statement cashFlowLineQuery(const QDate& last, const DateCondition& dateCondition);

// The row list from the account query's record set (from its first row): the income heading, cash and
// bank, the income-side accounts (those read before the first code beginning with "4" or above), the
// income total, the expense heading, the remaining accounts, the expense total, the result and the
// running total, with their rules. No amounts.
std::vector<CashFlowRow> cashFlowRowList(const sql::RecordSet& accounts);

// An amount to the cent, as Decimal::amount() rounds it; most amounts already are, and those are known
// without a 128-bit division.
inline Decimal toCents(const Decimal& amount) {
    constexpr auto step =
        static_cast<std::int64_t>(text::detail::powerOfTen(Decimal::kScale - Decimal::kAmountPlaces));
    const __int128 units = amount.units();
    const bool small = units >= INT64_MIN && units <= INT64_MAX;
    return small && static_cast<std::int64_t>(units) % step == 0 ? amount : amount.amount();
}

// Entries by the account code exactly as the lines give it (blanks included), for the loops that sum the
// lines: a code of up to 15 bytes (every chart code) is packed into two words and found in an open table
// without hashing a string; a longer one goes to a text map.
template <typename T> class CodeTable {
public:
    // The entry of `code`, or null when it has none.
    const T* find(std::string_view code) const {
        if (code.size() > kPacked) {
            const auto found = m_long.find(code);
            return found == m_long.end() ? nullptr : &found->second;
        }
        if (m_slots.empty())
            return nullptr;
        const Key key = keyOf(code);
        for (std::size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (!slot.used)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }
    // Adds the entry of a code that has none yet.
    const T& insert(std::string_view code, T value) {
        if (code.size() > kPacked)
            return m_long.emplace(std::string(code), std::move(value)).first->second;
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        ++m_count;
        return place(keyOf(code), std::move(value));
    }

private:
    static constexpr std::size_t kPacked = 15;
    // The bytes of the code, then zeros, with its length in the last byte.
    struct Key {
        std::uint64_t low = 0, high = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        T value{};
        bool used = false;
    };
    static Key keyOf(std::string_view code) {
        unsigned char bytes[16] = {};
        std::memcpy(bytes, code.data(), code.size());
        bytes[15] = static_cast<unsigned char>(code.size());
        Key key;
        std::memcpy(&key.low, bytes, 8);
        std::memcpy(&key.high, bytes + 8, 8);
        return key;
    }
    std::size_t slotOf(const Key& key) const {
        const std::uint64_t mixed = key.low * 0x9E3779B97F4A7C15u ^ key.high * 0xC2B2AE3D27D4EB4Fu;
        return static_cast<std::size_t>(mixed ^ (mixed >> 29)) & (m_slots.size() - 1);
    }
    const T& place(const Key& key, T value) {
        std::size_t i = slotOf(key);
        while (m_slots[i].used)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = {key, std::move(value), true};
        return m_slots[i].value;
    }
    void grow() {
        std::vector<Slot> old(m_slots.empty() ? 32 : 2 * m_slots.size());
        old.swap(m_slots);
        for (Slot& slot : old)
            if (slot.used)
                place(slot.key, std::move(slot.value));
    }

    std::vector<Slot> m_slots; // a power of two, at most half used
    std::size_t m_count = 0;
    text::TextMap<T> m_long;
};

// The sums of the line query while it is read: each line added to its account's row and period and to the
// total of its account's side. Lines of accounts not in the list are skipped. A line not in local currency
// (moneda "S") is converted at `rate`, to the cent. The sums are exact, so neither the order of the lines
// nor the chunks they come in change them. Lines the line query would not give (due on or before the empty
// date, or after the last day of the periods) are skipped too, so that a wider read of the lines gives the
// same sums. The row list must outlive the sums.
class CashFlowSums {
public:
    CashFlowSums(std::vector<CashFlowRow>& rows, const CashFlowPeriods& periods, const Decimal& rate);
    // Adds the lines of a record set of the line query, from its current row on.
    void add(const sql::RecordSet& lines);
    // The result and the running total from the sums so far.
    void finish();

    // The same line by line, for a caller that reads the lines itself (the dashboard, with its own sums):
    // the account's place in the sums, once for each code as the lines give it (a NULL code as "")...
    struct Target {
        std::size_t row = std::string::npos; // the account's row; npos: not in the list (nothing summed)
        std::size_t side = 0;                // the income or expense total row
    };
    Target targetOf(std::string_view account);
    // ...the period a line of that account due on `due` goes to, none when it is not summed...
    std::optional<std::size_t> periodOf(const Target& target, const QDate& due) const;
    // ...and the line's debit minus credit as it holds them, in its currency, added to that period.
    void addLine(const Target& target, std::size_t period, const Decimal& net, std::string_view currency);

private:
    std::vector<CashFlowRow>& m_rows;
    Decimal m_rate;
    std::size_t m_income, m_expense, m_result, m_running;
    bool m_valid;
    // The periods' first and last days and the empty date as day numbers, for comparing each line's.
    std::array<qint64, 6> m_firstDays{}, m_lastDays{};
    qint64 m_emptyDay = 0;
    QHash<QString, std::size_t> m_accountRows; // the first account row of each code
    CodeTable<Target> m_targets;               // by the account as the lines give it
    std::string m_scratch, m_currency;
};

// LLENA_FLU1: the sums of every line of the line query's record set (from its current row), then the result
// and the running total.
void LLENA_FLU1(std::vector<CashFlowRow>& rows, const sql::RecordSet& lines, const CashFlowPeriods& periods,
                const Decimal& rate);

// The rows tmpfc holds, in order: every row whose six amounts do not sum to zero; an account row joins the
// first earlier account row with the same icg (it then shows the last account joined), a total row
// never joins.
std::vector<CashFlowRow> cashFlowTableRows(const std::vector<CashFlowRow>& rows);

// Empties the open work table (open exclusively) and writes the rows.
void writeCashFlow(xbase::WorkArea& table, const std::vector<CashFlowRow>& tableRows);

// The six amounts of the running total ("Saldo Acumulado").
QList<double> cashFlowRunning(const std::vector<CashFlowRow>& rows);

// The chart title of a kind: "FLUJO CAJA DIARIO", "FLUJO CAJA SEMANAL", "FLUJO CAJA MENSUAL".
QString cashFlowChartTitle(int kind);

// Called after each chunk of lines has been summed, while the statement is still being read: the caller
// may paint there, but must send no other statement to the connection.
using ChunkRead = std::function<void()>;

// The whole cash flow of the options: the periods of their kind from their start, the accounts through
// `query` and the lines summed while `lines` reads them (a failed query gives no accounts or no amounts),
// the row list filled at their rate and the rows of tmpfc. `chunkRead`, when given, runs after each chunk.
CashFlow computeCashFlow(const CashFlowOptions& options, const sql::Query& query, const sql::Stream& lines,
                         const DateCondition& dateCondition, const ChunkRead& chunkRead = {});

// The same in steps, for a caller that reads the lines itself (the dashboard reads them once for all its
// figures): the periods, their texts and the row list from the accounts through `query`, no amounts yet...
CashFlow cashFlowFrame(const CashFlowOptions& options, const sql::Query& query);
// ...then, once `sums` (made over the frame's rows and periods) has every line, the result, the running
// total and the rows of tmpfc. A read that failed (`read` false) leaves no amounts, not even those of the
// chunks read before it failed.
void finishCashFlow(CashFlow& flow, CashFlowSums& sums, bool read);

} // namespace tandoril::analysis
