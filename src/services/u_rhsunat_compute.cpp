/*
 * Reads fee-receipt lines into receipts, checks them against the books, builds their vouchers and
 * words the messages of the import. The bytes pass through feeReceiptFileLines,
 * splitFeeReceiptLine and readFeeReceiptFile, which sorts lines into receipts, skipped and
 * refused. planFeeReceiptImport then checks the receipts through a query function given by the
 * caller, and feeReceiptVoucher turns a planned one into a voucher. Nothing here posts or shows a
 * window: refusals, alerts and summaries are returned as texts. State passes through arguments and
 * results, and the one thing carried from line to line is the previous line's columns.
 */
#include "services/u_rhsunat_compute.h"

#include "platform/text/cp1252.h"
#include "services/utilities_compute.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace tandoril::services {

namespace {

// Takes off blanks at the end only, and no other white space, so the positions of the bars counted
// from the start of the line do not move.
QString trimmedEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

// A fixed take of a column: up to `width` characters from `from`, ending before a "|", trimmed.
std::optional<QString> fixedTake(const QString& line, qsizetype from, qsizetype width) {
    // With a width of 20, "VENTAS |X" gives "VENTAS": the take is cut at the bar first and trimmed
    // after. A take with nothing but blanks is nullopt, so callers can tell an absent value from a
    // text.
    QString take = line.mid(from, width);
    const qsizetype bar = take.indexOf(u'|');
    if (bar >= 0)
        take.truncate(bar);
    take = take.trimmed();
    return take.isEmpty() ? std::nullopt : std::optional(take);
}

// An amount as the file writes it; a blank column is 0, anything that is not a plain number nullopt.
std::optional<Decimal> amountOf(const QString& text) {
    // Blank means zero here, as the pending column needs; readAmounts calls Decimal::parse itself
    // because a blank gross, tax or net is a fault.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::optional(Decimal()) : Decimal::parse(trimmed);
}

// The decoder works only when its result is turned into a QString, so that conversion must stay
// although the text is dropped. Being stateless, it takes a sequence cut off at the end as an
// error instead of waiting for more bytes.
bool isUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)QString(decoder(bytes));
    return !decoder.hasError();
}

// The books' amount columns: 17 places, 2 of them decimals.
constexpr int kAmountWidth = 17;

// The first reason a receipt's gross, tax and net cannot be posted as written; nullopt when they can, with
// the amounts set.
struct AmountFault {
    FeeReceiptSkip reason;
    QString detail;
};
// Checks gross, tax and net in that order and stops at the first fault. Amounts that passed before
// a fault are already in `receipt`, so a caller must drop the receipt when a fault is returned, as
// readFeeReceiptFile does.
std::optional<AmountFault> readAmounts(const FeeReceiptColumns& columns, FeeReceipt& receipt) {
    const struct {
        int column;
        const char* name;
        Decimal* amount;
    } amounts[] = {{13, "el importe bruto", &receipt.bruto},
                   {14, "la retención", &receipt.renta},
                   {15, "el importe neto", &receipt.neto}};
    for (const auto& [column, rawName, amount] : amounts) {
        const QString name = QString::fromUtf8(rawName);
        const QString& text = columns.column(column);
        if (text.isEmpty())
            return AmountFault{FeeReceiptSkip::BlankAmount, QStringLiteral("falta ") + name};
        const std::optional<Decimal> value = Decimal::parse(text);
        if (!value)
            return AmountFault{FeeReceiptSkip::BadAmount, text};
        // Nothing is rounded to make it fit: a value that amount() would change, such as 10.005,
        // is refused, so the books hold the figure of the file.
        if (value->amount() != *value)
            return AmountFault{FeeReceiptSkip::FinerThanCent,
                               QStringLiteral("%1 \"%2\" tiene más de dos decimales").arg(name, text)};
        if (!value->fitsWidth(kAmountWidth, 2))
            return AmountFault{
                FeeReceiptSkip::TooLarge,
                QStringLiteral("%1 \"%2\" no cabe en los importes de los libros").arg(name, text)};
        // The tax may be zero, for a receipt without withholding, but gross and net must be above
        // zero. None of the three may be negative.
        const bool tax = column == 14;
        if (value->isNegative() || (!tax && value->isZero()))
            return AmountFault{
                FeeReceiptSkip::NotPositive,
                QStringLiteral("%1 %2 %3")
                    .arg(name, value->toString(2),
                         tax ? QStringLiteral("es negativa") : QStringLiteral("no es mayor que cero"))};
        *amount = *value;
    }
    // The comparison is exact, with no tolerance: 1000.00 less 80.00 must give 920.00, and 919.99
    // is refused. The voucher built later balances because of this check.
    if (receipt.bruto - receipt.renta != receipt.neto)
        return AmountFault{
            FeeReceiptSkip::NetNotGrossLessTax,
            QStringLiteral("el importe neto %1 no es el bruto %2 menos la retención %3")
                .arg(receipt.neto.toString(2), receipt.bruto.toString(2), receipt.renta.toString(2))};
    return std::nullopt;
}

} // namespace

namespace {

// A file past one of the import's bounds: how much it has, and how much is imported.
QString pastBound(qint64 count, qint64 bound, const QString& unit) {
    // The unit stands twice in the text and the single last arg fills both places, so it must suit
    // both counts.
    return QStringLiteral("El archivo tiene %1 %3 y se importan archivos de hasta %2 %3: no se importó nada.")
        .arg(count)
        .arg(bound)
        .arg(unit);
}

} // namespace

// An empty text means the size is within the bound; a file of exactly the limit passes.
QString feeReceiptFileTooLarge(qint64 size, const FeeReceiptLimits& limits) {
    return size <= limits.bytes ? QString() : pastBound(size, limits.bytes, QStringLiteral("bytes"));
}

// Counts on the raw bytes, before any line is decoded or stored. A last line without a line feed
// counts too: "a\nb" and "a\nb\n" both have 2 lines. The heading line is included in the count.
QString feeReceiptFileTooManyLines(QByteArrayView bytes, const FeeReceiptLimits& limits) {
    qint64 lines = bytes.count('\n');
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        ++lines;
    return lines <= limits.lines ? QString() : pastBound(lines, limits.lines, QStringLiteral("líneas"));
}

FeeReceiptColumns splitFeeReceiptLine(const QString& line, const FeeReceiptColumns& previous) {
    const QString text = trimmedEnd(line);
    std::vector<qsizetype> bars;
    // A bar in the last place of the trimmed line is not counted, so "A|B|" has one separator, and
    // the search ends at the seventeenth.
    for (qsizetype at = 0; at + 1 < text.size() && bars.size() < 17; ++at) {
        if (text.at(at) == u'|')
            bars.push_back(at);
    }
    FeeReceiptColumns result;
    // Columns the line does not reach keep the text of the previous line. The one at index 15
    // starts again at "0" so that an amount is not carried over, and account and unit are not
    // copied from `previous` either.
    result.columns = previous.columns;
    result.columns[15] = QStringLiteral("0");
    result.separators = static_cast<int>(bars.size());
    // A column is taken only when a bar closes it: with 15 bars, indexes 0 to 14 come from this
    // line and the text after the last bar is not read.
    for (size_t k = 0; k < 16 && k < bars.size(); ++k) {
        const qsizetype start = k == 0 ? 0 : bars[k - 1] + 1;
        result.columns[k] = text.mid(start, bars[k] - start).trimmed();
    }
    // With 17 bars the account is the whole text between the last two, and the unit up to 20
    // characters after them. With 16 nothing closes the account, so a fixed take of 17 characters
    // is used. With fewer, both stay unset.
    if (bars.size() >= 17) {
        const QString account = text.mid(bars[15] + 1, bars[16] - bars[15] - 1).trimmed();
        if (!account.isEmpty())
            result.account = account;
        result.unit = fixedTake(text, bars[16] + 1, 20);
    } else if (bars.size() == 16) {
        result.account = fixedTake(text, bars[15] + 1, 17);
    }
    return result;
}

// Splits at line feeds and decodes line by line. Numbers start at 1 with the heading and count
// blank lines, so a number in a message is the line a user finds in the file, whether the heading
// is skipped or kept.
std::vector<FeeReceiptFileLine> feeReceiptFileLines(QByteArrayView bytes, FeeReceiptHeader header) {
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    // The mark settles the encoding without a test and is taken off, or it would become part of
    // the first line's text.
    const bool marked = bytes.startsWith(QByteArrayView(kBom, 3));
    if (marked)
        bytes = bytes.sliced(3);
    // Windows-1252 text with letters beyond ASCII is hardly ever valid UTF-8.
    const bool utf8 = marked || isUtf8(bytes);
    std::vector<FeeReceiptFileLine> lines;
    int number = 0;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        QByteArrayView line = end < 0 ? bytes : bytes.first(end);
        bytes = end < 0 ? QByteArrayView() : bytes.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (++number == 1 && header == FeeReceiptHeader::Skipped)
            continue;
        lines.push_back(
            {number, utf8 ? QString::fromUtf8(line) : text::fromCp1252(line.data(), line.size())});
    }
    return lines;
}

// Takes the words in the order ape1, ape2, nom1, nom2: "UNO DOS TRES CUATRO CINCO" fills the four
// fields with the first four and drops the fifth. "UNO DOS TRES" fills only ape1 and ape2, as no
// blank follows the third word. Two blanks in a row make an empty word.
IssuerName splitIssuerName(const QString& name) {
    const QString text = name.left(60);
    IssuerName result;
    QString* const words[] = {&result.ape1, &result.ape2, &result.nom1};
    qsizetype at = 0;
    for (QString* word : words) {
        const qsizetype blank = text.indexOf(u' ', at);
        if (blank < 0)
            return result; // a word without a blank after it is not taken, nor any after it
        *word = text.mid(at, blank - at).left(20);
        at = blank + 1;
    }
    const qsizetype blank = text.indexOf(u' ', at);
    // The fourth word needs no blank after it: a length of -1 makes mid() take the rest of the
    // text.
    result.nom2 = text.mid(at, blank < 0 ? -1 : blank - at).left(20);
    return result;
}

// Sorts lines by a chain of checks in which the first that applies gives the reason, so their
// order decides what the user is told. A skipped line is left out alone, while one refused entry
// makes importFeeReceipts post nothing. Amounts and control characters are checked last, so a line
// skipped for another reason cannot refuse the file.
FeeReceiptFile readFeeReceiptFile(QByteArrayView bytes, const QString& month) {
    FeeReceiptFile file;
    FeeReceiptColumns columns;
    for (const FeeReceiptFileLine& line : feeReceiptFileLines(bytes)) {
        if (line.text.trimmed().isEmpty())
            continue;
        // The columns are replaced before any check, so the next line inherits from this one even
        // if it is skipped. Blank lines were passed over above and leave the columns as they were.
        columns = splitFeeReceiptLine(line.text, columns);
        const auto skip = [&](FeeReceiptSkip reason, const QString& detail = {}) {
            file.skipped.push_back({line.number, columns.column(3), reason, detail});
        };
        // Fifteen bars pass here, but such a line has no account and its pending amount stays "0",
        // so it ends at the latest as MissingAccount below.
        if (columns.separators < 15) {
            skip(FeeReceiptSkip::Incomplete);
            continue;
        }
        if (trimmedEnd(line.text).size() > kFeeReceiptLineWidth) {
            skip(FeeReceiptSkip::TooLong);
            continue;
        }
        if (columns.column(4).startsWith(QLatin1String("REVERTIDO"))) {
            skip(FeeReceiptSkip::Reverted);
            continue;
        }
        const std::optional<Decimal> pending = amountOf(columns.column(16));
        if (!pending) {
            skip(FeeReceiptSkip::BadAmount, columns.column(16));
            continue;
        }
        // The missing account is reported only when nothing is pending. An unpaid receipt without
        // an account goes on to the next check and is skipped as Pending, which raises no alert.
        if (!columns.account && pending->isZero()) {
            skip(FeeReceiptSkip::MissingAccount);
            continue;
        }
        if (*pending > Decimal()) {
            skip(FeeReceiptSkip::Pending);
            continue;
        }
        // Compares the two month places of dd/MM/yyyy before the date is parsed. A text with
        // something else there counts as another month, so BadDate is left for cases such as 31/02
        // when the working month is 02.
        if (columns.column(1).mid(3, 2) != month) {
            skip(FeeReceiptSkip::OtherMonth);
            continue;
        }
        const QString& currency = columns.column(12);
        // Whatever begins with "D" is taken as dollars, and the `dollars` flag set further down
        // relies on no third currency passing here.
        if (!currency.startsWith(QLatin1String("SOLES")) && !currency.startsWith(u'D')) {
            skip(FeeReceiptSkip::OtherCurrency, currency);
            continue;
        }
        const QDate date = QDate::fromString(columns.column(1), QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid()) {
            skip(FeeReceiptSkip::BadDate, columns.column(1));
            continue;
        }
        if (!columns.account) { // something is pending, but less than nothing
            skip(FeeReceiptSkip::MissingAccount);
            continue;
        }
        FeeReceipt receipt;
        if (const std::optional<AmountFault> fault = readAmounts(columns, receipt)) {
            file.refused.push_back({line.number, columns.column(3), fault->reason, fault->detail});
            continue;
        }
        // The texts that go on to the voucher or to the queries of the plan, each with the name
        // its message uses; a missing unit is checked as an empty text.
        const struct {
            QString text;
            const char* name;
        } texts[] = {{columns.column(3), "el número"},
                     {columns.column(6), "el documento del emisor"},
                     {columns.column(7), "el nombre del emisor"},
                     {columns.column(10), "la descripción"},
                     {*columns.account, "la cuenta de gasto"},
                     {columns.unit.value_or(QString()), "la unidad de negocio"}};
        // Only the first text with a control character is named, even if several have one.
        const auto control = std::find_if(std::begin(texts), std::end(texts),
                                          [](const auto& text) { return hasControlCharacter(text.text); });
        if (control != std::end(texts)) {
            file.refused.push_back(
                {line.number, columns.column(3), FeeReceiptSkip::ControlCharacter,
                 QString::fromUtf8(control->name) + QStringLiteral(" tiene caracteres de control")});
            continue;
        }
        receipt.line = line.number;
        receipt.fecha = date;
        receipt.numero = columns.column(3);
        receipt.rut = columns.column(6);
        receipt.nombre = columns.column(7);
        receipt.glosa = columns.column(10).left(60);
        receipt.dollars = !currency.startsWith(QLatin1String("SOLES"));
        receipt.account = *columns.account;
        receipt.unit = columns.unit.value_or(QString());
        file.receipts.push_back(std::move(receipt));
    }
    return file;
}

// Gives an empty text for reverted, pending and other-month lines, and the caller then shows no
// box but still lists them in its summary. The switch has no default, so a compiler can warn when
// a reason is added and not handled here.
QString feeReceiptSkipAlert(const FeeReceiptSkipped& skipped) {
    switch (skipped.reason) {
    case FeeReceiptSkip::MissingAccount:
        return QStringLiteral("Falta cuenta de gasto al RH ") + skipped.numero;
    case FeeReceiptSkip::OtherCurrency:
        return QStringLiteral(" No se procesan automáticamente los RH en moneda ") + skipped.detail;
    case FeeReceiptSkip::Reverted:
    case FeeReceiptSkip::Pending:
    case FeeReceiptSkip::OtherMonth:
        return {};
    case FeeReceiptSkip::BlankAmount:
    case FeeReceiptSkip::NotPositive:
    case FeeReceiptSkip::FinerThanCent:
    case FeeReceiptSkip::TooLarge:
    case FeeReceiptSkip::NetNotGrossLessTax:
    case FeeReceiptSkip::ControlCharacter:
    case FeeReceiptSkip::Incomplete:
    case FeeReceiptSkip::TooLong:
    case FeeReceiptSkip::BadDate:
    case FeeReceiptSkip::BadAmount:
        return QStringLiteral("Línea %1 del archivo: %2")
            .arg(skipped.line)
            .arg(feeReceiptSkipReason(skipped));
    }
    return {};
}

// What `detail` holds depends on the reason: the raw text of the file for a bad date or amount,
// the currency for OtherCurrency, and a finished phrase for those returned as they are. Code that
// adds an entry must follow this, or the message reads wrongly.
QString feeReceiptSkipReason(const FeeReceiptSkipped& skipped) {
    switch (skipped.reason) {
    case FeeReceiptSkip::Incomplete:
        return QStringLiteral("la línea está incompleta (menos de 16 columnas)");
    case FeeReceiptSkip::TooLong:
        return QStringLiteral("la línea tiene más de %1 caracteres").arg(kFeeReceiptLineWidth);
    case FeeReceiptSkip::Reverted:
        return QStringLiteral("RH revertido");
    case FeeReceiptSkip::MissingAccount:
        return QStringLiteral("falta la cuenta de gasto");
    case FeeReceiptSkip::Pending:
        return QStringLiteral("RH pendiente de pago");
    case FeeReceiptSkip::OtherMonth:
        return QStringLiteral("RH de otro mes");
    case FeeReceiptSkip::OtherCurrency:
        return QStringLiteral("RH en moneda ") + skipped.detail;
    case FeeReceiptSkip::BadDate:
        return QStringLiteral("la fecha \"%1\" no es válida").arg(skipped.detail);
    case FeeReceiptSkip::BadAmount:
        return QStringLiteral("el importe \"%1\" no es un número").arg(skipped.detail);
    case FeeReceiptSkip::BlankAmount:
    case FeeReceiptSkip::NotPositive:
    case FeeReceiptSkip::FinerThanCent:
    case FeeReceiptSkip::TooLarge:
    case FeeReceiptSkip::NetNotGrossLessTax:
    case FeeReceiptSkip::ControlCharacter:
        return skipped.detail;
    }
    return {};
}

QString feeReceiptRefusal(const FeeReceiptSkipped& refused) {
    // The line number is filled first and the two texts together in one arg, so a "%1" inside a
    // number or detail from the file is not taken for a place to fill.
    return QStringLiteral("Línea %1 del archivo, RH %2: %3")
        .arg(refused.line)
        .arg(refused.numero, feeReceiptSkipReason(refused));
}

namespace {

// A missing column and a null value both come back as an empty text, which planFeeReceiptImport
// reports as a missing setting.
QString fieldText(const sql::RecordSet& rows, qsizetype row, QAnyStringView column) {
    const int index = rows.columnIndex(column);
    return index < 0 ? QString() : rows.value(row, index).textOr(QString()).trimmed();
}

QString placeholders(qsizetype count) {
    // Three values give "?,?,?". Zero would leave "IN ()", which is not valid SQL, so callers must
    // pass at least one value.
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

QVariantList bound(const QStringList& values) {
    // Keeps the order of the list, one parameter for each mark made by placeholders().
    QVariantList params;
    for (const QString& value : values)
        params << value;
    return params;
}

// The trimmed texts of a column over every row.
QSet<QString> columnTexts(const sql::RecordSet& rows, QAnyStringView column) {
    // Texts are trimmed on the way in, so blanks that pad a column in the database do not hide a
    // match with a code from the file.
    QSet<QString> texts;
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        texts.insert(fieldText(rows, row, column));
    return texts;
}

} // namespace

sql::Statement feeReceiptSettingsQuery() {
    return {QStringLiteral("SELECT cta16,cta17,origen3 FROM zep_var"), {}};
}

std::optional<FeeReceiptSettings> feeReceiptSettings(const sql::RecordSet& parameters,
                                                     const QString& withholding) {
    // A cursor before the first row, such as -1, is read as row 0. With no rows, 0 >= 0 holds and
    // there are no settings.
    const qsizetype row = std::max<qsizetype>(parameters.cursor(), 0);
    if (row >= parameters.rowCount())
        return std::nullopt;
    // The values go in by position, so their order must follow the fields of FeeReceiptSettings.
    return FeeReceiptSettings{fieldText(parameters, row, u"cta16"), fieldText(parameters, row, u"cta17"),
                              fieldText(parameters, row, u"origen3"), withholding.trimmed()};
}

posting::Voucher feeReceiptVoucher(const FeeReceipt& receipt, const FeeReceiptSettings& settings,
                                   const Decimal& rate) {
    posting::VoucherLine common;
    common.moneda = receipt.dollars ? QStringLiteral("D") : QStringLiteral("S");
    common.tc = rate;
    common.ecar = QStringLiteral("1");
    common.numero = receipt.numero;
    common.doc = QStringLiteral("02");
    common.fechad = receipt.fecha;
    common.fechav = receipt.fecha;
    common.rut = receipt.rut;
    common.glosa = receipt.glosa;

    posting::VoucherLine expense = common;
    expense.cuenta = receipt.account;
    expense.debe = receipt.bruto;
    expense.cc = receipt.unit;

    posting::VoucherLine withheld = common;
    withheld.cuenta = settings.withholding;
    withheld.haber = receipt.renta;
    // Net and tax are repeated in `neto` on this line alone; the other two leave it as it was
    // made.
    withheld.neto[0] = receipt.neto;
    withheld.neto[2] = receipt.renta;
    withheld.tl = QStringLiteral("H");

    posting::VoucherLine payable = common;
    // planFeeReceiptImport checks this account only for the currencies present in the file, the
    // same choice as here.
    payable.cuenta = receipt.dollars ? settings.payableDollars : settings.payableSoles;
    payable.haber = receipt.neto;

    // An issuer that is not a partner yet becomes one with its voucher, before its lines, so that they move
    // its balance; its code as the lines keep it, cut to the column.
    const QString rut = receipt.rut.left(15);
    // The split works on the full name, while the partner row also keeps its first 60 characters
    // whole, so a name that does not split well is still readable there.
    const IssuerName name = splitIssuerName(receipt.nombre);
    // A refusal of that insert does not refuse the receipt, which is posted without the partner row.
    const posting::RequiredRow partner{
        {QStringLiteral("SELECT rut FROM zep_pc WHERE rut=?"), {rut}},
        {QStringLiteral("INSERT INTO zep_pc (rut, rs, nom1, nom2, ape1, ape2, tipo, pnj, codigo) "
                        "VALUES (?, ?, ?, ?, ?, ?, '6', '6', ?)"),
         {rut, receipt.nombre.left(60), name.nom1, name.nom2, name.ape1, name.ape2, rut}},
        true};

    posting::Voucher voucher;
    voucher.origin = settings.origin;
    voucher.fecha = receipt.fecha;
    voucher.lines = {expense, withheld, payable};
    voucher.requiredRows = {partner};
    return voucher;
}

// Returns the accounts that pass, not those at fault: the plan refuses the ones missing from the
// answer.
sql::Statement postingAccountsQuery(const QStringList& accounts) {
    return {QStringLiteral("SELECT cuenta FROM zep_plan WHERE bd='3' AND cuenta IN (%1)")
                .arg(placeholders(accounts.size())),
            bound(accounts)};
}

sql::Statement businessUnitsQuery(const QStringList& units) {
    return {QStringLiteral("SELECT codigo FROM zep_cc WHERE codigo IN (%1)").arg(placeholders(units.size())),
            bound(units)};
}

// A receipt is known by its number and issuer under doc '02', the value feeReceiptVoucher writes.
// This is how a second import of the same file is recognised.
sql::Statement importedReceiptQuery(const FeeReceipt& receipt) {
    return {QStringLiteral("SELECT mtv FROM zep_vou WHERE doc='02' AND numero=? AND rut=?"),
            {receipt.numero, receipt.rut}};
}

sql::Statement sellingRateQuery(const QDate& date) {
    return {QStringLiteral("SELECT tv FROM zep_tc WHERE fecha=?"), {date}};
}

// Gathers the faults it finds instead of stopping at the first, so that a user can correct them in
// one go. Only a query without an answer ends it early, with `failed` set and the refusals found
// so far kept. Receipts are returned only when there is neither a failure nor a refusal; an empty
// list gives an empty plan without a query.
FeeReceiptPlan planFeeReceiptImport(const std::vector<FeeReceipt>& receipts,
                                    const FeeReceiptSettings& settings, const sql::Query& query) {
    FeeReceiptPlan plan;
    if (receipts.empty())
        return plan;
    const auto failed = [&plan] {
        plan.failed = true;
        plan.receipts.clear();
        return plan;
    };

    // Every account with the receipts that use it, in the order they come.
    QStringList accounts;
    QHash<QString, QStringList> users;
    // Keeps an account once in `accounts`, in the order of first use, and adds each user to
    // `users`. Two receipts on one account thus give one value to query and one refusal naming
    // both.
    const auto use = [&](const QString& account, const QString& numero) {
        if (!users.contains(account))
            accounts << account;
        users[account] << numero;
    };
    bool soles = false, dollars = false;
    for (const FeeReceipt& receipt : receipts) {
        use(receipt.account, QStringLiteral("RH ") + receipt.numero);
        (receipt.dollars ? dollars : soles) = true;
    }
    // A blank setting is refused at once and not queried, so it does not also appear as an account
    // that does not exist.
    const auto setting = [&](const QString& account, const QString& what) {
        if (account.isEmpty())
            plan.refusals << QStringLiteral("Falta %1 en los parámetros de la empresa").arg(what);
        else
            use(account, what);
    };
    setting(settings.withholding, QStringLiteral("la cuenta de retención de honorarios"));
    // A payable account is required only when the file has a receipt in its currency: a file all
    // in soles is not refused for a blank dollar account.
    if (soles)
        setting(settings.payableSoles, QStringLiteral("la cuenta por pagar de honorarios en soles"));
    if (dollars)
        setting(settings.payableDollars, QStringLiteral("la cuenta por pagar de honorarios en dólares"));
    if (settings.origin.isEmpty())
        plan.refusals << QStringLiteral("Falta el origen de los honorarios en los parámetros de la empresa");

    // The list holds at least the account of the first receipt, so the IN clause has a value.
    const sql::RecordSet* posting = query(postingAccountsQuery(accounts));
    if (posting == nullptr)
        return failed();
    const QSet<QString> postable = columnTexts(*posting, u"cuenta");
    for (const QString& account : accounts) {
        if (!postable.contains(account))
            plan.refusals << QStringLiteral("La cuenta %1 no existe o no acepta movimientos (%2)")
                                 .arg(account, users.value(account).join(QStringLiteral(", ")));
    }

    QStringList units;
    QHash<QString, QStringList> unitUsers;
    for (const FeeReceipt& receipt : receipts) {
        if (receipt.unit.isEmpty())
            continue;
        if (!unitUsers.contains(receipt.unit))
            units << receipt.unit;
        unitUsers[receipt.unit] << QStringLiteral("RH ") + receipt.numero;
    }
    // Units are optional, and without this test a file that names none would send an empty IN
    // list.
    if (!units.isEmpty()) {
        const sql::RecordSet* found = query(businessUnitsQuery(units));
        if (found == nullptr)
            return failed();
        const QSet<QString> existing = columnTexts(*found, u"codigo");
        for (const QString& unit : units) {
            if (!existing.contains(unit))
                plan.refusals << QStringLiteral("La unidad de negocio %1 no existe (%2)")
                                     .arg(unit, unitUsers.value(unit).join(QStringLiteral(", ")));
        }
    }

    // Keeps the answer for a date even when there is no rate. Three receipts of one day make one
    // query, and a day without a rate gives one refusal, naming the first receipt of that day.
    QHash<QDate, std::optional<Decimal>> rates;
    QSet<std::pair<QString, QString>> seen;
    for (const FeeReceipt& receipt : receipts) {
        // The first appearance passes and each later one is refused, so a receipt found three
        // times gives two refusals.
        if (seen.contains({receipt.numero, receipt.rut}))
            plan.refusals << QStringLiteral("El RH %1 de %2 está más de una vez en el archivo")
                                 .arg(receipt.numero, receipt.rut);
        seen.insert({receipt.numero, receipt.rut});
        const sql::RecordSet* imported = query(importedReceiptQuery(receipt));
        if (imported == nullptr)
            return failed();
        if (imported->rowCount() > 0)
            plan.refusals
                << QStringLiteral("El RH %1 de %2 ya está en los libros").arg(receipt.numero, receipt.rut);
        if (!rates.contains(receipt.fecha)) {
            const sql::RecordSet* rate = query(sellingRateQuery(receipt.fecha));
            if (rate == nullptr)
                return failed();
            std::optional<Decimal> selling;
            const int tv = rate->columnIndex(u"tv");
            // Only the first row is looked at, and a rate of zero or less counts as none, so no
            // receipt is planned with it.
            if (rate->rowCount() > 0 && tv >= 0) {
                const Decimal value = rate->value(0, tv).toDecimal();
                if (value > Decimal())
                    selling = value;
            }
            rates.insert(receipt.fecha, selling);
            if (!selling)
                plan.refusals << QStringLiteral("No hay tipo de cambio de venta del %1 (RH %2)")
                                     .arg(receipt.fecha.toString(QStringLiteral("dd/MM/yyyy")),
                                          receipt.numero);
        }
        if (const std::optional<Decimal> rate = rates.value(receipt.fecha))
            plan.receipts.push_back({receipt, *rate});
    }
    // Receipts with a rate were added even when another check refused them; clearing the list here
    // keeps a caller from posting part of a refused file.
    if (!plan.refusals.isEmpty())
        plan.receipts.clear();
    return plan;
}

namespace {

// "1 recibo por honorarios", "3 recibos por honorarios".
QString receiptCount(qsizetype count) {
    return count == 1 ? QStringLiteral("1 recibo por honorarios")
                      : QStringLiteral("%1 recibos por honorarios").arg(count);
}

// What an import posted, as the first words of a sentence.
QString postedSentence(const QList<int>& vouchers) {
    // Ends without a full stop because feeReceiptStopMessage goes on with a semicolon.
    if (vouchers.isEmpty())
        return QStringLiteral("No se registró ningún recibo por honorarios");
    return QStringLiteral("Se %1 %2 (%3)")
        .arg(vouchers.size() == 1 ? QStringLiteral("registró") : QStringLiteral("registraron"),
             receiptCount(vouchers.size()), feeReceiptVoucherNames(vouchers));
}

// The receipts after a stop that were not tried: "el recibo siguiente no se intentó".
QString untriedReceipts(int untried) {
    // Meant for a count of one or more; both callers test for more than zero first.
    return untried == 1 ? QStringLiteral("el recibo siguiente no se intentó")
                        : QStringLiteral("los %1 recibos siguientes no se intentaron").arg(untried);
}

QString receiptName(const FeeReceipt& receipt) {
    return QStringLiteral("Línea %1, RH %2").arg(receipt.line).arg(receipt.numero.trimmed());
}

} // namespace

// Joins numbers that follow one another: 4, 5, 6, 9, 11, 12 becomes "vouchers 4 al 6, 9, 11 y 12".
// The list is read in the order given and not sorted, and an empty one gives an empty text.
QString feeReceiptVoucherNames(const QList<int>& vouchers) {
    QStringList runs;
    for (qsizetype first = 0; first < vouchers.size();) {
        qsizetype last = first;
        while (last + 1 < vouchers.size() && vouchers[last + 1] == vouchers[last] + 1)
            ++last;
        if (last == first)
            runs << QString::number(vouchers[first]);
        else if (last == first + 1) // two numbers are written as two
            runs << QString::number(vouchers[first]) << QString::number(vouchers[last]);
        else
            runs << QStringLiteral("%1 al %2").arg(vouchers[first]).arg(vouchers[last]);
        first = last + 1;
    }
    if (runs.isEmpty())
        return {};
    // The last run is joined with " y " and those before it with commas; a single run needs
    // neither.
    const QString numbers = runs.size() == 1 ? runs.front()
                                             : runs.first(runs.size() - 1).join(QStringLiteral(", ")) +
                                                   QStringLiteral(" y ") + runs.back();
    // Singular or plural goes by the vouchers, not the runs: "4 al 6" is one run but three
    // vouchers.
    return (vouchers.size() == 1 ? QStringLiteral("voucher ") : QStringLiteral("vouchers ")) + numbers;
}

QString feeReceiptUnconfirmed(const FeeReceipt& receipt, int voucher) {
    return receiptName(receipt) + QStringLiteral(": voucher %1").arg(voucher);
}

QString feeReceiptIssuerNotAdded(const FeeReceipt& receipt, int voucher) {
    return receiptName(receipt) +
           QStringLiteral(" (voucher %1): no se pudo agregar el emisor %2 a los clientes y proveedores.")
               .arg(voucher)
               .arg(receipt.rut.trimmed());
}

QString feeReceiptSummary(const FeeReceiptImport& result) {
    QStringList text;
    // The opening has three forms, so that with unconfirmed receipts and none posted it does not
    // claim that nothing is in the books.
    if (!result.vouchers.isEmpty())
        text << QStringLiteral("Recibos por honorarios registrados: %1 (%2).")
                    .arg(result.vouchers.size())
                    .arg(feeReceiptVoucherNames(result.vouchers));
    else if (result.unconfirmed.isEmpty())
        text << QStringLiteral("No se registró ningún recibo por honorarios.");
    else
        text << QStringLiteral("No se registró con certeza ningún recibo por honorarios.");
    // Appending a list adds its entries one by one, so an empty list adds no blank line to the
    // text.
    text << result.issuersNotAdded;
    if (!result.unconfirmed.isEmpty())
        text << (result.unconfirmed.size() == 1
                     ? QStringLiteral(
                           "No se sabe si quedó registrado (revíselo en los libros antes de volver a "
                           "importar):")
                     : QStringLiteral("No se sabe si quedaron registrados (revíselos en los libros antes de "
                                      "volver a importar):"))
             << result.unconfirmed;
    if (!result.notPosted.isEmpty())
        text << QStringLiteral("No registrados:") << result.notPosted;
    // A stop at the last receipt leaves none untried and is not mentioned here; that receipt is
    // already listed above.
    if (result.stopped && result.untried > 0)
        text << QStringLiteral("La importación se detuvo: %1.").arg(untriedReceipts(result.untried));
    return text.join(u'\n');
}

// Builds one message from what was posted, the receipt that failed and the count left untried.
// `voucher` is above zero only when the failed receipt may be in the books, and that case comes
// first in both choices below, so the receipt is not called unposted.
QString feeReceiptStopMessage(const FeeReceiptStop& stop) {
    const QString receipt = QStringLiteral("RH %1").arg(stop.receipt.numero.trimmed());
    // Only when receipts were left untried is it told why they were.
    QString text = stop.untried > 0
                       ? QStringLiteral("La importación se detuvo: el mismo error se repetiría en "
                                        "los recibos siguientes. ")
                       : QString();
    text += postedSentence(stop.posted);
    if (stop.voucher > 0)
        text += QStringLiteral("; no se sabe si quedó registrado el %1 (línea %2, voucher %3)")
                    .arg(receipt)
                    .arg(stop.receipt.line)
                    .arg(stop.voucher);
    else if (stop.untried > 0)
        text += QStringLiteral("; el primero no registrado es el %1 (línea %2)")
                    .arg(receipt)
                    .arg(stop.receipt.line);
    else
        text += QStringLiteral("; el %1 (línea %2) no se pudo registrar").arg(receipt).arg(stop.receipt.line);
    if (stop.untried > 0)
        text += QStringLiteral(", y ") + untriedReceipts(stop.untried);
    text += QStringLiteral(". ");
    // Closes the advice, adding a reminder when something was posted, because receipts already in
    // the books make planFeeReceiptImport refuse the whole file.
    const QString registered = stop.posted.isEmpty()
                                   ? QStringLiteral(".")
                                   : QStringLiteral(": los registrados ya están en los libros.");
    // The advice depends on what the books may hold: the file can be imported again whole only
    // when nothing was posted and nothing is in doubt. Otherwise only the missing receipts should
    // be imported, after looking up the voucher if one is uncertain.
    if (stop.voucher > 0)
        text += QStringLiteral("Revise en los libros si está el voucher %1 antes de volver a importar, e "
                               "importe solo los recibos que faltan")
                    .arg(stop.voucher) +
                registered;
    else if (stop.posted.isEmpty())
        text += QStringLiteral("Corrija la causa y vuelva a importar el archivo.");
    else
        text += QStringLiteral("Corrija la causa e importe solo los recibos que faltan") + registered;
    return text;
}

} // namespace tandoril::services
