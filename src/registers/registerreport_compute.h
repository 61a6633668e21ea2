#pragma once

// The purchases and sales reports: the register lines of the purchase or sales VAT account (register type
// tl 'C' or 'V') of a date range, optionally of one partner and optionally only of the documents still
// open, signed, in local currency, with the VAT split between the standard and the reduced rate, totals and
// the running-total chart. Both reports are one computation told apart by a RegisterBook value.
// Everything here runs without widgets and without the application state: the window reads the state into
// the options and hands over the query runners.

#include "platform/sheet/xlsxsheet.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"
#include "platform/text/textmap.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::registers {

using text::Decimal;

enum class Register { Purchases, Sales };

// What tells the two reports apart.
struct RegisterBook {
    Register kind;
    QString letter;         // the register type tl of the lines: "C", "V"
    QString taxAccountName; // the company parameter naming the VAT account: "VALIVAC", "VALIVAV"
    QString openSide;     // rnf of the partner accounts whose open lines count: "P" payables, "A" receivables
    QString templateName; // "kvtcom", "kvtvta"
    QString title;        // the window's and the chart's: "INFORME DE COMPRAS"
    QString computedTitle;  // the window's once computed: "INFORME DE COMPRAS "
    QString missingPartner; // name and tax number of a line whose partner is missing: " ", "NO EXISTE"
    QString layout;         // the work table: "tmplc", "tmplv"
    QString alias;          // its alias: "TMPlc", "TMPlv"
    QString module;         // its button bar's row: "r_lc2", "r_lv2"
};
const RegisterBook& registerBook(Register kind);

// What one computation works with.
struct RegisterOptions {
    Register kind = Register::Purchases;
    QString taxAccount; // VALIVAC or VALIVAV as the window opened
    QString account;    // the sales report's account code; blank: any account under the tax account
    QString partner;    // the partner key (zep_vou.rut); blank: every partner
    QDate from, to;     // document dates, both included
    bool pending = false;
};

// A row of the work table tmplc / tmplv, with the line's partner key that the pending match needs.
struct RegisterRow {
    QString partnerKey; // zep_vou.rut: not a field of the work table
    int corr = 0;       // sales: 1, 2, 3... in query order
    int vou = 0;
    QString moneda, mpago, numero, serie, numerox, doc, nomdoc, rtdoc, rnumero;
    QString rut, rs, tdoc, glosa;
    QDate fechad, fechav, rfecha;
    Decimal tc, rmonto;
    std::array<Decimal, 9> neto{}; // neto1 .. neto9
    Decimal iva1, iva2, total;
    bool pending = false; // t "P": kept by the pending filter

    // The grid's "Valor Neto" and "Impuestos", kept in the work table (valneto, impuestos) for the print.
    Decimal valorNeto() const { return neto[1] + neto[0] + neto[5] + neto[7] + neto[6] + neto[4]; }
    Decimal impuestos() const { return iva1 + iva2 + neto[8]; }
    bool operator==(const RegisterRow&) const = default;
};

// The hand-over totals: T_NETO1 .. T_NETO9, T_IVA1, T_IVA2, T_TOTAL.
struct RegisterTotals {
    std::array<Decimal, 9> neto{};
    Decimal iva1, iva2, total;

    // The three footers.
    Decimal valorNeto() const { return neto[1] + neto[0] + neto[5] + neto[7] + neto[6] + neto[4]; }
    Decimal impuestos() const { return iva1 + iva2 + neto[8]; }
    bool operator==(const RegisterTotals&) const = default;
};
RegisterTotals registerTotals(const std::vector<RegisterRow>& rows);

// Why a computation gave nothing.
enum class RegisterFault {
    None,
    NoTaxAccount, // the company's VAT account parameter is blank: the query would list the whole register
    QueryFailed,  // the runner has told the user
};

struct RegisterReport {
    std::vector<RegisterRow> rows; // in the work table's order
    RegisterTotals totals;
    RegisterFault fault = RegisterFault::None;
};

using DateLiteral = std::function<QString(const QDate&)>;

// The register lines of the options, left-joined to the partners (pc0) and the document types (td0), every
// column qualified by its table; the partner and the account as bound values. Empty when the tax account
// is blank.
std::optional<sql::Statement> registerQuery(const RegisterOptions& options, const DateLiteral& dateCondition);

// The open lines of the partner accounts on the book's side (payables for purchases, receivables for sales).
sql::Statement openLinesQuery(Register kind);

// A register line as a row: the sign of credit notes, dollar amounts converted at the line's own rate, the
// VAT split, the row total, the partner and type names or the missing-partner text.
RegisterRow registerRow(const sql::RecordSet& lines, qsizetype row, Register kind);

// The VAT goes to iva1 (standard rate) when |igv| - t > |neto x 0.1|, t being 0.03 when |neto| > 1 and 0
// otherwise; else to iva2.
bool standardRate(const Decimal& neto, const Decimal& igv);

// A credit note ("NC", "07", "87", "97") counts negative.
bool isCreditNote(const QString& doc);

// The sales sort key of a document number: the series before the first "-" (" " when none), and the
// number after it zero-padded to 20 characters; a range "B001-0001 AL 0005" sorts by its last number.
struct DocumentKey {
    QString serie;
    QString numerox;
    bool operator==(const DocumentKey&) const = default;
};
DocumentKey documentKey(const QString& numero);

// The open documents: the partner key, document type and number of every open line with a rate, for a
// match in one pass over the rows.
class OpenDocuments {
public:
    void add(const QString& partnerKey, const QString& doc, const QString& numero, const Decimal& tc);
    void addAll(const sql::RecordSet& openLines); // from the open lines' query, from its first row
    // A row matches an open line of the same partner key, type and number; a row without partner key or
    // without number matches nothing.
    bool contains(const RegisterRow& row) const;
    // The same match for a row of the register query, read from the set's own text.
    bool contains(const sql::RecordSet& lines, qsizetype row, int partnerKey, int doc, int numero) const;
    bool isEmpty() const { return m_keys.empty(); }

private:
    // The partner key, type and number without their surrounding blanks, in UTF-8.
    std::unordered_set<std::string, text::TextHash, std::equal_to<>> m_keys;
    mutable std::string m_probe; // the key looked up, kept to spare an allocation for every row
};

// Keeps the rows of open documents, flagged pending; every row of an open document stays.
void keepOpenDocuments(std::vector<RegisterRow>& rows, const OpenDocuments& open);

// The work table's order: purchases by type, document date and number; sales by type, series and number
// key. Stable: rows of equal keys keep the query's order.
QString registerOrderKey(Register kind); // the index expression
void sortRegisterRows(std::vector<RegisterRow>& rows, Register kind);

// The whole run: the register lines through the stream, the open lines too when the pending filter is on,
// rows in the work table's order and the totals of the rows kept.
RegisterReport computeRegister(const RegisterOptions& options, const sql::Stream& stream,
                               const DateLiteral& dateCondition);

// Writes the rows into the open, empty work table.
void writeRegisterRows(xbase::WorkArea& table, const RegisterReport& report, Register kind);

// What a computation shows beside the work table's rows: their number, the totals and why it gave nothing.
struct RegisterSummary {
    qsizetype rows = 0;
    RegisterTotals totals;
    RegisterFault fault = RegisterFault::None;
    bool operator==(const RegisterSummary&) const = default;
};

// The whole run as the window needs it: the same rows and totals as computeRegister, appended to the open,
// empty work table as they are read, in the query's order (the table's order key, registerOrderKey, gives
// the work table's order: ties keep the query's order, as sortRegisterRows does). The open lines of the
// pending filter are read first. A failed read takes out the rows it appended.
struct RegisterFill {
    RegisterSummary summary;
    QList<double> chartValues; // as registerChartValues gives them, for the rows in the table's order
};
RegisterFill fillRegister(const RegisterOptions& options, const sql::Stream& stream,
                          const DateLiteral& dateCondition, xbase::WorkArea& table);

// The chart: one point per row, the running sum of the rows' totals, with empty labels.
QStringList registerChartLabels(const RegisterReport& report);
QList<double> registerChartValues(const RegisterReport& report);

// The workbook "ventas": its columns and the cells of the table's current row. The voucher origin and the
// referenced series are not kept by the work table (its t is the pending flag) and are left out.
std::vector<sheet::SheetColumn> ventasColumns();
std::vector<sheet::Cell> ventasRow(const xbase::WorkArea& table);

} // namespace tandoril::registers
