#pragma once

// The fee-receipt file of the tax authority: one receipt per line, fields separated by "|", a header line
// first, and the expense account and business unit the user adds after the 16th column. Reading it is pure:
// bytes in, receipts and the lines left out (with why) out. Everything here runs without widgets and
// without the application state.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"
#include "posting/iv.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace tandoril::services {

using text::Decimal;

// A line is kept in a field of this many characters; a longer one would lose its end.
inline constexpr qsizetype kFeeReceiptLineWidth = 510;

// The largest file the import reads, and the most lines it keeps (a record of the local table rhsunat each):
// checked before the file's lines are read.
struct FeeReceiptLimits {
    qint64 bytes = 16LL * 1024 * 1024;
    qint64 lines = 50'000;
};
// Why a file of `size` bytes is not read; empty when it may be.
QString feeReceiptFileTooLarge(qint64 size, const FeeReceiptLimits& limits = {});
// Why a file's `bytes` are not read as lines; empty when they may be.
QString feeReceiptFileTooManyLines(QByteArrayView bytes, const FeeReceiptLimits& limits = {});

// One line split into its columns.
struct FeeReceiptColumns {
    std::array<QString, 16> columns; // columns 1 to 16, at [0] to [15]
    std::optional<QString> account;  // column 17; nullopt when missing
    std::optional<QString> unit;     // column 18; nullopt when missing
    int separators = 0;              // separators looked at, up to 17
    const QString& column(int k) const { return columns[static_cast<size_t>(k - 1)]; }
};

// Splits a line. Separators are looked at from the first character to the last but one of the line
// without its trailing blanks. Column k (1..16) is the text between separator k - 1 (or the start) and
// separator k, trimmed; column 17 the text between separators 16 and 17, or without a 17th the 17
// characters after the 16th; column 18 the 20 characters after the 17th. Those fixed takes end before a
// "|", so that a line closed by a "|" gives the same account and unit as one without it. Columns 1 to 15
// keep `previous`'s values where the line has fewer separators; column 16 starts as "0", 17 and 18 missing.
FeeReceiptColumns splitFeeReceiptLine(const QString& line, const FeeReceiptColumns& previous = {});

// The file's lines after the header (or with it): UTF-8 after a byte-order mark or when the whole file is
// valid UTF-8, otherwise Windows-1252; lines end at LF or CR LF. Each carries its line number in the file
// (the header is line 1).
struct FeeReceiptFileLine {
    int number = 0;
    QString text;
};
enum class FeeReceiptHeader { Skipped, Kept };
std::vector<FeeReceiptFileLine> feeReceiptFileLines(QByteArrayView bytes,
                                                    FeeReceiptHeader header = FeeReceiptHeader::Skipped);

// The issuer's name, surnames first: the first four words of its first 60 characters.
struct IssuerName {
    QString ape1, ape2, nom1, nom2;
    bool operator==(const IssuerName&) const = default;
};
IssuerName splitIssuerName(const QString& name);

// A paid receipt of the working month, ready to post.
struct FeeReceipt {
    int line = 0;
    QDate fecha;    // column 1
    QString numero; // column 3
    QString rut;    // column 6, the issuer's document number
    QString nombre; // column 7
    QString glosa;  // column 10, its first 60 characters
    bool dollars = false;
    Decimal bruto;   // column 13, the gross amount
    Decimal renta;   // column 14, the income tax withheld
    Decimal neto;    // column 15
    QString account; // column 17
    QString unit;    // column 18, blank when missing
};

// Why a line of the file is not posted.
enum class FeeReceiptSkip {
    Incomplete,     // fewer than 15 separators: its columns would be another receipt's
    TooLong,        // longer than the line width: its end would be lost
    Reverted,       // column 4 "REVERTIDO"
    MissingAccount, // no expense account and nothing pending
    Pending,        // not yet fully paid
    OtherMonth,     // issued in another month
    OtherCurrency,  // neither "SOLES" nor "D..."
    BadDate,        // column 1 not a date
    BadAmount,      // an amount that is not a number
    // A receipt that cannot be posted as written: the whole file is refused.
    BlankAmount,   // the gross, the tax or the net left blank
    NotPositive,   // the gross or the net zero or less, the tax less than zero
    FinerThanCent, // an amount with more than two decimals
    TooLarge,      // an amount the books' amount columns cannot hold
    NetNotGrossLessTax,
    ControlCharacter, // in a text the books keep (number, issuer, name, description, account, unit)
};

struct FeeReceiptSkipped {
    int line = 0;
    QString numero;
    FeeReceiptSkip reason{};
    QString detail; // the column that made it: the currency text, the amount as written
};

struct FeeReceiptFile {
    std::vector<FeeReceipt> receipts;       // in file order
    std::vector<FeeReceiptSkipped> skipped; // in file order
    // Receipts of the month that cannot be posted as written, in file order: when there is one, nothing of
    // the file is posted.
    std::vector<FeeReceiptSkipped> refused;
};

// Every line after the header, blank lines left out, checked in this order: complete, not too long, not
// reverted, an expense account or something pending, fully paid, of the working month `month` ("01".."12"),
// in soles or dollars, a real date. A receipt that passes is refused when its gross, tax and net are not
// amounts to the cent (written, numbers, within the books' columns, the gross and the net above zero, the net
// the gross less the tax) or a text it gives the books holds a control character.
FeeReceiptFile readFeeReceiptFile(QByteArrayView bytes, const QString& month);

// The message a skipped line shows at once, as the import goes; empty for the lines left out without one
// (reverted, pending, another month).
QString feeReceiptSkipAlert(const FeeReceiptSkipped& skipped);
// Why a line was left out, for the summary at the end.
QString feeReceiptSkipReason(const FeeReceiptSkipped& skipped);
// Why a refused receipt refuses the file, with its line: "Línea 7 del archivo, RH E001-5: ...".
QString feeReceiptRefusal(const FeeReceiptSkipped& refused);

// What the import takes from the company: the payable accounts of fees in soles (cta16) and dollars (cta17),
// the vouchers' origin (origen3) and the withholding account VALIH.
struct FeeReceiptSettings {
    QString payableSoles;
    QString payableDollars;
    QString origin;
    QString withholding;
};
sql::Statement feeReceiptSettingsQuery();
// From the single row of zep_var (its first row); nullopt when there is none.
std::optional<FeeReceiptSettings> feeReceiptSettings(const sql::RecordSet& parameters,
                                                     const QString& withholding);

// The voucher of one receipt at its date's rate: the expense on the receipt's account and unit, the
// withholding (register kind "H") and the payable account of its currency, with the issuer's partner row
// (zep_pc) as an optional row it requires (its only one), so that a new issuer is made a partner in the
// voucher's own transaction, and a refusal of that row leaves the voucher posted without it. The number is
// left to the posting, which draws it from the origin's counter of the month.
posting::Voucher feeReceiptVoucher(const FeeReceipt& receipt, const FeeReceiptSettings& settings,
                                   const Decimal& rate);

// The checks made before anything is posted: the settings are complete, every account takes postings (a
// posting account, bd '3', of the chart), every business unit exists, no receipt is in the books already (a
// line of document type "02" with its number and issuer) nor twice in the file, and every date has a selling
// rate in zep_tc. What
// passes is each receipt with its rate; a refusal names every fault found, and then nothing is posted.
struct PlannedReceipt {
    FeeReceipt receipt;
    Decimal rate;
};
struct FeeReceiptPlan {
    std::vector<PlannedReceipt> receipts;
    QStringList refusals;
    bool failed = false; // a query failed (the runner has said why)
};
sql::Statement postingAccountsQuery(const QStringList& accounts);
sql::Statement businessUnitsQuery(const QStringList& units);
sql::Statement importedReceiptQuery(const FeeReceipt& receipt);
sql::Statement sellingRateQuery(const QDate& date);
FeeReceiptPlan planFeeReceiptImport(const std::vector<FeeReceipt>& receipts,
                                    const FeeReceiptSettings& settings, const sql::Query& query);

// What one import did, as its summary tells it.
struct FeeReceiptImport {
    QList<int> vouchers;   // the numbers posted, in file order
    QStringList notPosted; // each line left out or refused, with why
    // The receipts that may be in the books or not (the connection was lost at the commit and the books
    // could not be read again), each as feeReceiptUnconfirmed() gives it.
    QStringList unconfirmed;
    // The receipts posted without their new issuer as a partner, each as feeReceiptIssuerNotAdded() gives it.
    QStringList issuersNotAdded;
    bool refused = false; // nothing posted: the file failed a check made before posting
    bool stopped = false; // a failure that would repeat (no room, no connection) ended the posting early
    int untried = 0;      // when stopped: the receipts after the one it stopped at, not tried
};

// Voucher numbers as a person writes them: "voucher 42", "vouchers 42 y 43", "vouchers 42 al 44",
// "vouchers 42 al 44 y 47" (each run of consecutive numbers once).
QString feeReceiptVoucherNames(const QList<int>& vouchers);
// The summary's line of a receipt that may be in the books as `voucher`, or not.
QString feeReceiptUnconfirmed(const FeeReceipt& receipt, int voucher);
// The summary's line of a receipt posted as `voucher` whose new issuer could not be made a partner.
QString feeReceiptIssuerNotAdded(const FeeReceipt& receipt, int voucher);
// The summary at the end of an import: what was posted, what may be, what was not and why.
QString feeReceiptSummary(const FeeReceiptImport& result);

// An import stopped at a failure that would repeat for every receipt after it.
struct FeeReceiptStop {
    QList<int> posted;  // the vouchers posted before it
    FeeReceipt receipt; // the receipt it stopped at
    int voucher = 0;    // when that receipt may be in the books or not: the voucher it may be; else 0
    int untried = 0;    // the receipts after it, not tried
};
// Why the import stopped, what it posted, the receipt it stopped at and what the user does next.
QString feeReceiptStopMessage(const FeeReceiptStop& stop);

} // namespace tandoril::services
