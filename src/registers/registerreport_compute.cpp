/*
 * Turns the lines of a purchase or sales register into report rows with signed, converted amounts,
 * a VAT split, totals and a running-total chart. Two paths start from registerQuery:
 * computeRegister collects rows in memory, filters and sorts them for writeRegisterRows, while
 * fillRegister writes each line to the work table as it is read and leaves the order to the table.
 * Both rest on lineFigures and OpenDocuments, and appendLine repeats the text rules of lineRow, so
 * a change to one path belongs in the other. The register's kind picks the constants in
 * registerBook and the rules that differ.
 */
#include "registers/registerreport_compute.h"

#include "platform/text/collation.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/workarea.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

namespace tandoril::registers {

namespace {

// The document types of credit notes.
constexpr std::array<std::string_view, 4> kCreditNotes = {"NC", "07", "87", "97"};

// The columns of the register query, found once per record set.
struct LineColumns {
    // The indexes belong to the record set they were looked up in, so the streaming callbacks
    // build a new LineColumns for each chunk.
    explicit LineColumns(const sql::RecordSet& lines)
        : vou(lines.columnIndex(u"vou")), moneda(lines.columnIndex(u"moneda")), tc(lines.columnIndex(u"tc")),
          fechad(lines.columnIndex(u"fechad")), mpago(lines.columnIndex(u"mpago")),
          numero(lines.columnIndex(u"numero")), doc(lines.columnIndex(u"doc")),
          rtdoc(lines.columnIndex(u"rtdoc")), rnumero(lines.columnIndex(u"rnumero")),
          rmonto(lines.columnIndex(u"rmonto")), rut(lines.columnIndex(u"rut")),
          codigo(lines.columnIndex(u"codigo")), rs(lines.columnIndex(u"rs")),
          glosa(lines.columnIndex(u"glosa")), pnj(lines.columnIndex(u"pnj")),
          nomdoc(lines.columnIndex(u"nomdoc")), rfecha(lines.columnIndex(u"rfecha")),
          fechav(lines.columnIndex(u"fechav")), igv(lines.columnIndex(u"igv")) {
        neto[0] = lines.columnIndex(u"neto");
        // The first amount column has no digit in its name, so it is set apart; after it neto[i]
        // holds the column "neto" followed by i + 1, for example neto[4] is neto5.
        for (int i = 1; i < 9; ++i)
            neto[static_cast<size_t>(i)] = lines.columnIndex(QStringLiteral("neto%1").arg(i + 1));
    }
    int vou, moneda, tc, fechad, mpago, numero, doc, rtdoc, rnumero, rmonto, rut, codigo, rs, glosa, pnj,
        nomdoc, rfecha, fechav, igv;
    std::array<int, 9> neto{};
};

// A negative index reads as NULL, so a column absent from the record set gives blank text, a zero
// number and no date instead of an invalid access.
sql::Value cell(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? sql::Value() : rows.value(row, column);
}

QString text(const sql::RecordSet& rows, qsizetype row, int column) {
    return cell(rows, row, column).textOr(QString());
}

Decimal number(const sql::RecordSet& rows, qsizetype row, int column) {
    return cell(rows, row, column).toDecimal(); // NULL is 0
}

// The book's empty date (01/01/1970) as no date.
QDate withoutEmptyDate(const QDate& date) {
    return date == QDate(1970, 1, 1) ? QDate() : date;
}

// QString::trimmed()'s blanks, on UTF-16 code units or on ASCII bytes.
template <typename Char> bool isBlank(Char c) {
    // Only ASCII bytes come to this branch, as asciiText turns away the rest; a byte of a
    // multi-byte character could otherwise be taken for a blank.
    if constexpr (std::is_same_v<Char, char>)
        return c == ' ' || (c >= '\t' && c <= '\r');
    else
        return QChar::isSpace(c);
}

// Narrows the view without copying, so the result is valid only as long as the text it was cut
// from. Text made of blanks alone gives an empty view.
template <typename Char> std::basic_string_view<Char> trimmed(std::basic_string_view<Char> text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// QString::mid(): empty from a position past the end.
template <typename Char>
std::basic_string_view<Char> mid(std::basic_string_view<Char> text, std::size_t position,
                                 std::size_t length) {
    return position >= text.size() ? std::basic_string_view<Char>() : text.substr(position, length);
}

bool isAscii(std::string_view text) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
    // the comparison. An empty text counts as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A text column's UTF-8 when it is plain ASCII, which trims, cuts and converts byte for byte as its QString
// does; none for NULL, other kinds and any other text (those go through QString).
std::optional<std::string_view> asciiText(const sql::RecordSet& rows, qsizetype row, int column) {
    // The view returned points at the record set's text, which callers use at once or copy. Each
    // caller has a QString branch for the empty result, and both branches must give the same
    // answer for the same text.
    if (column < 0)
        return std::nullopt;
    std::optional<std::string_view> utf8 = rows.utf8(row, column);
    if (utf8 && !isAscii(*utf8))
        return std::nullopt;
    return utf8;
}

// Zero-padding to one width makes text order agree with numeric order: without it "10" would sort
// before "9", with it the key ending in 09 comes first.
constexpr std::size_t kNumberKeyWidth = 20;
template <typename Char> using NumberKey = std::array<Char, kNumberKeyWidth>;

// A number text as the sort key keeps it: trimmed, zero-padded on the left to 20 characters, or its first
// 20 characters when longer.
template <typename Char> void zeroPadded(std::basic_string_view<Char> digits, NumberKey<Char>& out) {
    // For " 123 " the trimmed text has 3 characters, so 17 zeros go before it. A text of 25
    // characters is cut to 20 and gets no zeros, and a blank one becomes 20 zeros. The cut keeps
    // the count of zeros from going below 0.
    const std::basic_string_view<Char> kept = trimmed(digits).substr(0, out.size());
    const std::size_t zeros = out.size() - kept.size();
    std::fill_n(out.begin(), zeros, Char('0'));
    std::copy(kept.begin(), kept.end(), out.begin() + static_cast<std::ptrdiff_t>(zeros));
}

// documentKey on code units: the series (a view of `numero`, or of a single blank) and the number key.
template <typename Char>
std::basic_string_view<Char> documentKeyOf(std::basic_string_view<Char> numero, NumberKey<Char>& numerox) {
    // Static, because the function can return a view of this blank after its locals are gone.
    static constexpr Char kBlank[] = {Char(' ')};
    // The number is worked on at a fixed width of 40, filled up with blanks; characters past the
    // fortieth take no part in either key.
    std::array<Char, 40> padded;
    padded.fill(Char(' '));
    const std::basic_string_view<Char> cut = numero.substr(0, padded.size());
    std::copy(cut.begin(), cut.end(), padded.begin());
    const std::basic_string_view<Char> number(padded.data(), padded.size());
    // The first dash parts series from number: "F001-123" gives the series "F001" and a key of 17
    // zeros and 123. Without a dash the whole text is the number, so "123" gives the same key with
    // a single blank as series.
    const std::size_t dash = number.find(Char('-'));
    const bool split = dash != std::basic_string_view<Char>::npos;
    const std::basic_string_view<Char> rest = split ? number.substr(dash + 1) : number;
    zeroPadded(rest, numerox);
    const std::size_t length = trimmed(rest).size();
    // Looks for a range inside the number and, at the first mark found, replaces the key with what
    // follows. With "001-5-77" the rest is "5-77", the dash is at i = 1, k is 2, and mid(rest, 2,
    // 2) gives "77". If no mark is found, the key set before the loop stands.
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t k = i + 1; // the position, counted from 1
        if (rest[i] == Char('-')) {
            zeroPadded(mid(rest, k, length - k), numerox);
            break;
        }
        // The bound on i + 1 keeps the look-ahead inside the view when the rest fills the buffer
        // up to its end.
        if (i + 1 < rest.size() && rest[i] == Char('A') && rest[i + 1] == Char('L')) {
            // Starting at i + 3 steps over "AL" and the one character after it. For "10 AL 25" the
            // mark is at i = 3 and the length is 8, so mid(rest, 6, 4) covers "25" and two padding
            // blanks, which zeroPadded trims off.
            zeroPadded(mid(rest, i + 3, length - k), numerox);
            break;
        }
    }
    // The series is cut from the caller's text, not from the local buffer, so the view outlives
    // this call. The dash lies inside the cut text, since the padding holds blanks only.
    return split ? cut.substr(0, dash) : std::basic_string_view<Char>(kBlank, 1);
}

// The separator keeps the fields apart, so that partner "12" with type "3" differs from partner
// "1" with type "23". Converted to UTF-8, this key must equal byte for byte the one that addAll
// and the record-set form of contains build with appendTrimmed.
QString documentKeyOf(const QString& partnerKey, const QString& doc, const QString& numero) {
    return partnerKey.trimmed() + QChar(0x1f) + doc.trimmed() + QChar(0x1f) + numero.trimmed();
}

// Appends a column's text, trimmed, to an open-document key in UTF-8; false when it is blank.
bool appendTrimmed(std::string& key, const sql::RecordSet& rows, qsizetype row, int column) {
    // ASCII text is appended straight from the record set, which spares a QString for each field
    // of each line; other text takes the longer way to the same bytes.
    if (const std::optional<std::string_view> ascii = asciiText(rows, row, column)) {
        const std::string_view kept = trimmed(*ascii);
        key.append(kept);
        return !kept.empty();
    }
    const QString kept = text(rows, row, column).trimmed();
    key.append(kept.toStdString());
    return !kept.isEmpty();
}

// Whether a column's text, trimmed, is the code.
bool isCode(const sql::RecordSet& rows, qsizetype row, int column, std::string_view code) {
    if (const std::optional<std::string_view> ascii = asciiText(rows, row, column))
        return trimmed(*ascii) == code;
    return text(rows, row, column).trimmed() ==
           QLatin1String(code.data(), static_cast<qsizetype>(code.size()));
}

bool isCreditNoteLine(const sql::RecordSet& rows, qsizetype row, int column) {
    // The same test as isCreditNote on the bytes of the column; both use kCreditNotes, so a type
    // added there is known to both paths.
    if (const std::optional<std::string_view> ascii = asciiText(rows, row, column))
        return std::find(kCreditNotes.begin(), kCreditNotes.end(), trimmed(*ascii)) != kCreditNotes.end();
    return isCreditNote(text(rows, row, column));
}

// The amounts and dates of a register line: the sign of credit notes, dollar amounts converted at the
// line's own rate, the VAT split and the row total.
struct LineFigures {
    // The member names match those of RegisterRow, because the template writeFigures reads either
    // of the two.
    int vou = 0;
    QDate fechad, fechav, rfecha;
    Decimal tc, rmonto;
    std::array<Decimal, 9> neto{};
    Decimal iva1, iva2, total;

    // Neto3, neto4 and neto9 are left out here, and neto9 counts among the taxes below. For sales,
    // where neto3 and neto4 stay zero, this and impuestos() add up to the total; for purchases the
    // total also holds those two amounts.
    Decimal valorNeto() const { return neto[1] + neto[0] + neto[5] + neto[7] + neto[6] + neto[4]; }
    Decimal impuestos() const { return iva1 + iva2 + neto[8]; }
};

// The caller decides the credit-note and currency flags, since one path reads them from a
// RegisterRow and the other straight from the record set. Lines whose currency is neither dollars
// nor local have both flags false and keep their amounts unconverted.
LineFigures lineFigures(const sql::RecordSet& lines, qsizetype row, const LineColumns& c, Register kind,
                        bool creditNote, bool dollars, bool local) {
    const bool sales = kind == Register::Sales;
    LineFigures out;
    out.vou = static_cast<int>(number(lines, row, c.vou).toLongLong());
    out.rmonto = number(lines, row, c.rmonto);
    out.fechad = cell(lines, row, c.fechad).toDate();
    out.rfecha = cell(lines, row, c.rfecha).toDate();
    const QDate due = cell(lines, row, c.fechav).toDate();
    // Only purchases turn 01/01/1970 into no date; sales keep the due date as it was read.
    out.fechav = sales ? due : withoutEmptyDate(due);

    const Decimal rate = number(lines, row, c.tc);
    // The rate shown differs from the rate applied: sales blank it for local currency alone and
    // show it for any other code, purchases show it for dollars alone. The conversion below uses
    // the line's rate in either case.
    out.tc = sales ? (local ? Decimal() : rate) : (dollars ? rate : Decimal());
    // A credit note counts negative: the amount's opposite, as its product by -1 is.
    const auto converted = [&](int column) {
        // The sign is set before the conversion: a credit note of 100 dollars at a rate of 3.75
        // gives -100 and then -375.
        const Decimal amount = number(lines, row, column);
        const Decimal value = creditNote ? -amount : amount;
        return dollars ? (value * rate).amount() : value;
    };
    // Sales use neither neto3 nor neto4.
    for (int i = 0; i < 9; ++i) {
        if (sales && (i == 2 || i == 3))
            continue;
        // The total is summed from the converted amounts, so it agrees with the columns shown
        // rather than with the amounts as read. The two amounts skipped for sales stay zero and
        // out of the total.
        out.neto[static_cast<size_t>(i)] = converted(c.neto[static_cast<size_t>(i)]);
        out.total += out.neto[static_cast<size_t>(i)];
    }
    // The whole tax goes to one of two fields and the other stays zero, so iva1 + iva2 is the
    // line's tax. On a net of 100 a tax of 18 goes to iva1 and a tax of 10 to iva2.
    const Decimal igv = converted(c.igv);
    out.total += igv;
    (standardRate(out.neto[0], igv) ? out.iva1 : out.iva2) = igv;
    return out;
}

RegisterRow lineRow(const sql::RecordSet& lines, qsizetype row, const LineColumns& c, Register kind) {
    const RegisterBook& book = registerBook(kind);
    const bool sales = kind == Register::Sales;
    RegisterRow out;
    // This is the partner code on the register line, kept for matching open documents; the rut set
    // further down is the code shown, taken from the joined partner record.
    out.partnerKey = text(lines, row, c.rut);
    out.moneda = text(lines, row, c.moneda);
    out.mpago = text(lines, row, c.mpago);
    out.numero = text(lines, row, c.numero);
    out.doc = text(lines, row, c.doc);
    out.rtdoc = text(lines, row, c.rtdoc);
    out.rnumero = text(lines, row, c.rnumero);
    out.glosa = text(lines, row, c.glosa);

    // The query joins partners from the left, so a line whose partner is not on file still
    // arrives, with NULL in this column. The book's substitute text then stands in for code and
    // name, and its first letter for the identity type in sales.
    const sql::Value partner = cell(lines, row, c.codigo);
    const bool missing = partner.isNull();
    out.rut = missing ? book.missingPartner : partner.toString();
    out.rs = missing ? book.missingPartner : text(lines, row, c.rs);
    if (sales)
        out.tdoc = missing ? book.missingPartner.left(1) : text(lines, row, c.pnj).left(1);
    const sql::Value typeName = cell(lines, row, c.nomdoc);
    // A document type without a record gets the same substitute text as a missing partner.
    out.nomdoc = typeName.isNull() ? book.missingPartner : typeName.toString();
    if (sales) {
        // The series and the padded number are filled for sales alone, whose order depends on
        // them.
        const DocumentKey key = documentKey(out.numero);
        out.serie = key.serie;
        out.numerox = key.numerox;
    }

    const LineFigures figures =
        lineFigures(lines, row, c, kind, isCreditNote(out.doc), out.moneda.trimmed() == QLatin1String("D"),
                    out.moneda.trimmed() == QLatin1String("S"));
    out.vou = figures.vou;
    out.rmonto = figures.rmonto;
    out.fechad = figures.fechad;
    out.fechav = figures.fechav;
    out.rfecha = figures.rfecha;
    out.tc = figures.tc;
    out.neto = figures.neto;
    out.iva1 = figures.iva1;
    out.iva2 = figures.iva2;
    out.total = figures.total;
    return out;
}

// A row's key in the work table's order, each field at its width.
QString orderKey(const RegisterRow& row, Register kind) {
    // Fixed widths make one string compare field by field. With leftJustified's truncation on, a
    // longer value cannot push the next field out of place.
    const QString code = row.doc.leftJustified(2, QLatin1Char(' '), true);
    if (kind == Register::Sales)
        return code + row.serie.leftJustified(20, QLatin1Char(' '), true) +
               row.numerox.leftJustified(40, QLatin1Char(' '), true);
    // Year, month and day in that order sort by time as text. Type "01" of 5 March 2024 with
    // number "F001-7" gives "0120240305F001-7", filled with blanks to 50 characters; a missing
    // date takes 8 blanks to hold its place.
    const QString date =
        row.fechad.isValid() ? row.fechad.toString(QStringLiteral("yyyyMMdd")) : QString(8, u' ');
    return code + date + row.numero.leftJustified(40, QLatin1Char(' '), true);
}

} // namespace

const RegisterBook& registerBook(Register kind) {
    // The values are set by position, so their order must follow the fields of RegisterBook. Both
    // books are built at the first call and live to the end of the program, which lets callers
    // keep the reference.
    static const RegisterBook purchases{Register::Purchases,
                                        QStringLiteral("C"),
                                        QStringLiteral("VALIVAC"),
                                        QStringLiteral("P"),
                                        QStringLiteral("kvtcom"),
                                        QStringLiteral("INFORME DE COMPRAS"),
                                        QStringLiteral("INFORME DE COMPRAS "),
                                        QStringLiteral(" "),
                                        QStringLiteral("tmplc"),
                                        QStringLiteral("TMPlc"),
                                        QStringLiteral("r_lc2")};
    static const RegisterBook sales{Register::Sales,
                                    QStringLiteral("V"),
                                    QStringLiteral("VALIVAV"),
                                    QStringLiteral("A"),
                                    QStringLiteral("kvtvta"),
                                    QStringLiteral("INFORME DE VENTAS"),
                                    QStringLiteral("INFORME DE DE VENTAS "),
                                    QStringLiteral("NO EXISTE"),
                                    QStringLiteral("tmplv"),
                                    QStringLiteral("TMPlv"),
                                    QStringLiteral("r_lv2")};
    return kind == Register::Sales ? sales : purchases;
}

RegisterTotals registerTotals(const std::vector<RegisterRow>& rows) {
    RegisterTotals totals;
    for (const RegisterRow& row : rows) {
        // The sums use the converted, signed amounts of the rows, so credit notes lower them. No
        // rows give totals of zero.
        for (size_t i = 0; i < 9; ++i)
            totals.neto[i] += row.neto[i];
        totals.iva1 += row.iva1;
        totals.iva2 += row.iva2;
        totals.total += row.total;
    }
    return totals;
}

std::optional<sql::Statement> registerQuery(const RegisterOptions& options,
                                            const DateLiteral& dateCondition) {
    // The trimmed length decides how much of each line's account is compared: an account of 4
    // characters selects every account that begins with them. Length 0 would match every line, so
    // a blank account yields no query at all.
    const qsizetype length = options.taxAccount.trimmed().size();
    if (length == 0)
        return std::nullopt;
    const RegisterBook& book = registerBook(options.kind);
    QString text = QStringLiteral(
        "SELECT zep_vou.vou,zep_vou.moneda,zep_vou.tc,zep_vou.fechad,zep_vou.mpago,"
        "zep_vou.numero,zep_vou.doc,zep_vou.rtdoc,zep_vou.rnumero,zep_vou.rmonto,zep_vou.rut,"
        "pc0.codigo,pc0.rs,zep_vou.glosa,pc0.pnj,td0.doc as nomdoc,zep_vou.rfecha,zep_vou.fechav,"
        "zep_vou.igv,zep_vou.neto");
    for (int i = 2; i <= 9; ++i)
        text += QStringLiteral(",zep_vou.neto%1").arg(i);
    // Letter and dates go in first, then the length fills the marker left over, so the date
    // literal must not itself contain a percent sign followed by a digit. The arg() calls act on
    // this literal alone, not on the text gathered before it. Both dates are included in the
    // range.
    text += QStringLiteral(" FROM ((zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut)"
                           " left join zep_td as td0 on zep_vou.doc=td0.td)"
                           " WHERE zep_vou.tl='%1' and zep_vou.fechad>=%2 and zep_vou.fechad<=%3"
                           " and left(zep_vou.cuenta,%4)=?")
                .arg(book.letter, dateCondition(options.from), dateCondition(options.to))
                .arg(length);
    // Values typed or configured by the user travel as bound parameters, and their order here must
    // follow the order of the question marks in the text.
    QVariantList params{options.taxAccount.left(length)};
    if (!options.partner.trimmed().isEmpty()) {
        text += QStringLiteral(" and zep_vou.rut=?");
        params << options.partner.trimmed();
    }
    if (!options.account.trimmed().isEmpty()) {
        text += QStringLiteral(" and zep_vou.cuenta=?");
        params << options.account.trimmed();
    }
    return sql::Statement{text, params};
}

sql::Statement openLinesQuery(Register kind) {
    // The conditions on plan0 drop the lines whose account has no plan record, although the join
    // is a left one. The query has no date limits, so a document counts as open whatever the date
    // of its open line.
    return {QStringLiteral("SELECT zep_vou.tc,zep_vou.doc,zep_vou.numero,zep_vou.rut,plan0.cta"
                           " FROM (zep_vou left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta)"
                           " WHERE plan0.cta='S' and plan0.rnf='%1' and zep_vou.mesc='  '")
                .arg(registerBook(kind).openSide),
            {}};
}

// Looks up the columns at every call, which suits a single line; the loops over a chunk build
// LineColumns once and call lineRow.
RegisterRow registerRow(const sql::RecordSet& lines, qsizetype row, Register kind) {
    return lineRow(lines, row, LineColumns(lines), kind);
}

bool standardRate(const Decimal& neto, const Decimal& igv) {
    static const Decimal kTolerance = Decimal::fromString(QStringLiteral("0.03"));
    static const Decimal kTenth = Decimal::fromString(QStringLiteral("0.1"));
    // The allowance of 0.03 absorbs rounding of the tax, but for a net of 1 or less it would
    // outweigh the tax itself, so none is taken there.
    const Decimal tolerance = neto.abs() > Decimal(1) ? kTolerance : Decimal();
    // For a net of 100, a tax of 18 gives 17.97, above 10, so the answer is yes; a tax of 10 gives
    // 9.97 and the answer is no. Absolute values let a credit note fall on the same side as its
    // invoice, and zero tax is always a no.
    return igv.abs() - tolerance > (neto * kTenth).abs();
}

bool isCreditNote(const QString& doc) {
    const QString code = doc.trimmed();
    return std::any_of(kCreditNotes.begin(), kCreditNotes.end(), [&code](std::string_view note) {
        return code == QLatin1String(note.data(), static_cast<qsizetype>(note.size()));
    });
}

DocumentKey documentKey(const QString& numero) {
    NumberKey<char16_t> numerox;
    // The key functions work on views, so the text is seen here as UTF-16 units; the series may
    // point into `numero` and is copied into a QString before returning.
    const std::u16string_view serie =
        documentKeyOf(std::u16string_view(reinterpret_cast<const char16_t*>(numero.utf16()),
                                          static_cast<std::size_t>(numero.size())),
                      numerox);
    return {QString(reinterpret_cast<const QChar*>(serie.data()), static_cast<qsizetype>(serie.size())),
            QString(reinterpret_cast<const QChar*>(numerox.data()), static_cast<qsizetype>(numerox.size()))};
}

void OpenDocuments::add(const QString& partnerKey, const QString& doc, const QString& numero,
                        const Decimal& tc) {
    if (tc.isZero() || partnerKey.trimmed().isEmpty() || numero.trimmed().isEmpty())
        return; // exchange-difference lines, and lines that name no document
    // The keys form a set, so several open lines of one document count once.
    m_keys.insert(documentKeyOf(partnerKey, doc, numero).toStdString());
}

void OpenDocuments::addAll(const sql::RecordSet& openLines) {
    const int tc = openLines.columnIndex(u"tc");
    const int doc = openLines.columnIndex(u"doc");
    const int numero = openLines.columnIndex(u"numero");
    const int rut = openLines.columnIndex(u"rut");
    std::string key;
    // Reading starts at the record set's cursor, or at row 0 when the cursor is negative; rows
    // before it are not taken.
    for (qsizetype row = std::max<qsizetype>(openLines.cursor(), 0); row < openLines.rowCount(); ++row) {
        if (number(openLines, row, tc).isZero())
            continue; // exchange-difference lines
        // One buffer serves all rows, so it must be emptied before each key is built.
        key.clear();
        const bool named = appendTrimmed(key, openLines, row, rut);
        key.push_back('\x1f');
        appendTrimmed(key, openLines, row, doc);
        key.push_back('\x1f');
        // The number is appended first, as the key is complete only then. A blank partner or
        // number keeps the line out; a blank document type does not.
        if (appendTrimmed(key, openLines, row, numero) && named)
            m_keys.insert(key);
    }
}

bool OpenDocuments::contains(const RegisterRow& row) const {
    if (row.partnerKey.trimmed().isEmpty() || row.numero.trimmed().isEmpty())
        return false;
    return m_keys.contains(documentKeyOf(row.partnerKey, row.doc, row.numero).toStdString());
}

bool OpenDocuments::contains(const sql::RecordSet& lines, qsizetype row, int partnerKey, int doc,
                             int numero) const {
    // The buffer is a member reused between calls to avoid an allocation for each line, so this
    // const method still writes to the object and two threads must not call it on the same one at
    // once.
    m_probe.clear();
    const bool named = appendTrimmed(m_probe, lines, row, partnerKey);
    m_probe.push_back('\x1f');
    appendTrimmed(m_probe, lines, row, doc);
    m_probe.push_back('\x1f');
    // The order of the operands matters: the number has to be in the key before the lookup, and
    // lines without a partner or number are never looked up.
    return appendTrimmed(m_probe, lines, row, numero) && named && m_keys.contains(m_probe);
}

void keepOpenDocuments(std::vector<RegisterRow>& rows, const OpenDocuments& open) {
    // Marks first and erases afterwards, so the rows that remain all carry the pending mark, which
    // writeRegisterRows stores as "P".
    for (RegisterRow& row : rows)
        row.pending = open.contains(row);
    std::erase_if(rows, [](const RegisterRow& row) { return !row.pending; });
}

// The index expression for the work table. orderKey builds the same fields in the same order for
// rows in memory, and the two must change together.
QString registerOrderKey(Register kind) {
    return kind == Register::Sales ? QStringLiteral("doc+serie+numerox")
                                   : QStringLiteral("doc+dtos(fechad)+numero");
}

void sortRegisterRows(std::vector<RegisterRow>& rows, Register kind) {
    // The keys as the index holds them, in Windows-1252, converted once rather than at each comparison.
    std::vector<std::pair<QByteArray, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(text::toCp1252(orderKey(rows[i], kind)), i);
    // Only the keys are compared, and the stable sort leaves rows with equal keys in the order of
    // the query.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return text::compareCp1252(a.first, b.first) < 0; });
    std::vector<RegisterRow> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once, so every row is moved exactly once; `rows` holds emptied objects
    // until the sorted vector replaces it.
    for (const auto& [key, index] : keys)
        sorted.push_back(std::move(rows[index]));
    rows = std::move(sorted);
}

namespace {

// The open lines of the register's side; none when their query failed.
std::optional<OpenDocuments> readOpenDocuments(const sql::Stream& stream, Register kind) {
    // The answer may come in several chunks, which add to one set. An empty set is a valid result
    // and drops every line under the pending filter, whereas no value means the query failed.
    OpenDocuments open;
    const bool read = stream(openLinesQuery(kind), [&open](const sql::RecordSet& chunk) {
        open.addAll(chunk);
        return true;
    });
    return read ? std::optional<OpenDocuments>(std::move(open)) : std::nullopt;
}

} // namespace

RegisterReport computeRegister(const RegisterOptions& options, const sql::Stream& stream,
                               const DateLiteral& dateCondition) {
    RegisterReport report;
    const std::optional<sql::Statement> query = registerQuery(options, dateCondition);
    if (!query) {
        report.fault = RegisterFault::NoTaxAccount;
        return report;
    }
    int corr = 0;
    const bool read = stream(*query, [&](const sql::RecordSet& chunk) {
        const LineColumns columns(chunk);
        // Growing to at least twice the capacity keeps the number of reallocations small.
        // Reserving just what each chunk needs would move all earlier rows at every chunk: with
        // 2000 rows of capacity and 3000 needed, 4000 are reserved.
        const size_t needed = report.rows.size() + static_cast<size_t>(chunk.rowCount());
        if (needed > report.rows.capacity())
            report.rows.reserve(std::max(needed, 2 * report.rows.capacity()));
        for (qsizetype row = 0; row < chunk.rowCount(); ++row) {
            report.rows.push_back(lineRow(chunk, row, columns, options.kind));
            // Sales lines are numbered in the order of the query, before the filter and the sort,
            // so the numbers in the finished report can have gaps and need not ascend.
            if (options.kind == Register::Sales)
                report.rows.back().corr = ++corr;
        }
        return true;
    });
    // Rows already read from a failed query are thrown away, so a partial register is not shown as
    // a complete one.
    if (!read)
        return {{}, {}, RegisterFault::QueryFailed};
    if (options.pending) {
        const std::optional<OpenDocuments> open = readOpenDocuments(stream, options.kind);
        if (!open)
            return {{}, {}, RegisterFault::QueryFailed};
        keepOpenDocuments(report.rows, *open);
    }
    // The filter has run by now, so the sort handles only the rows kept and the totals cover
    // exactly what is shown.
    sortRegisterRows(report.rows, options.kind);
    report.totals = registerTotals(report.rows);
    return report;
}

namespace {

// The work table's fields, found once for every row written.
struct RegisterFields {
    explicit RegisterFields(const xbase::WorkArea& table)
        : corr(table.fieldRef("corr")), serie(table.fieldRef("serie")), numerox(table.fieldRef("numerox")),
          vou(table.fieldRef("vou")), t(table.fieldRef("t")), moneda(table.fieldRef("moneda")),
          mpago(table.fieldRef("mpago")), numero(table.fieldRef("numero")), doc(table.fieldRef("doc")),
          nomdoc(table.fieldRef("nomdoc")), rtdoc(table.fieldRef("rtdoc")),
          rnumero(table.fieldRef("rnumero")), rmonto(table.fieldRef("rmonto")), tdoc(table.fieldRef("tdoc")),
          rut(table.fieldRef("rut")), rs(table.fieldRef("rs")), glosa(table.fieldRef("glosa")),
          fechad(table.fieldRef("fechad")), fechav(table.fieldRef("fechav")),
          rfecha(table.fieldRef("rfecha")), tc(table.fieldRef("tc")), iva1(table.fieldRef("iva1")),
          iva2(table.fieldRef("iva2")), total(table.fieldRef("total")), valneto(table.fieldRef("valneto")),
          impuestos(table.fieldRef("impuestos")) {
        // The names are listed in ascending order because writeFigures pairs f.neto[i] with the
        // row's neto[i].
        for (const char* name :
             {"neto1", "neto2", "neto3", "neto4", "neto5", "neto6", "neto7", "neto8", "neto9"})
            neto.push_back(table.fieldRef(name));
    }
    xbase::FieldRef corr, serie, numerox, vou, t, moneda, mpago, numero, doc, nomdoc, rtdoc, rnumero, rmonto,
        tdoc, rut, rs, glosa, fechad, fechav, rfecha, tc, iva1, iva2, total, valneto, impuestos;
    std::vector<xbase::FieldRef> neto; // neto1 .. neto9
};

// The number and date fields of a row (a RegisterRow or the figures of a line).
template <typename Row> void writeFigures(xbase::WorkArea& table, const RegisterFields& f, const Row& row) {
    // Both paths write their figures here, so the derived net value and taxes are stored in one
    // way, whichever type the row has.
    table.setNumber(f.vou, Decimal(row.vou));
    table.setNumber(f.rmonto, row.rmonto);
    table.setDate(f.fechad, row.fechad);
    table.setDate(f.fechav, row.fechav);
    table.setDate(f.rfecha, row.rfecha);
    table.setNumber(f.tc, row.tc);
    for (size_t i = 0; i < 9; ++i)
        table.setNumber(f.neto[i], row.neto[i]);
    table.setNumber(f.iva1, row.iva1);
    table.setNumber(f.iva2, row.iva2);
    table.setNumber(f.total, row.total);
    table.setNumber(f.valneto, row.valorNeto());
    table.setNumber(f.impuestos, row.impuestos());
}

} // namespace

void writeRegisterRows(xbase::WorkArea& table, const RegisterReport& report, Register kind) {
    const bool sales = kind == Register::Sales;
    const RegisterFields f(table);
    const QString pendingMark = QStringLiteral("P");
    for (const RegisterRow& row : report.rows) {
        // The first failed append ends the writing; rows already stored stay in the table. The
        // fields below go to the record just appended.
        if (!table.tryAppend())
            break;
        if (sales) {
            table.setNumber(f.corr, Decimal(row.corr));
            table.setText(f.serie, row.serie);
            table.setText(f.numerox, row.numerox);
        }
        writeFigures(table, f, row);
        table.setText(f.t, row.pending ? pendingMark : QString());
        table.setText(f.moneda, row.moneda);
        table.setText(f.mpago, row.mpago);
        table.setText(f.numero, row.numero);
        table.setText(f.doc, row.doc);
        table.setText(f.nomdoc, row.nomdoc);
        table.setText(f.rtdoc, row.rtdoc);
        table.setText(f.rnumero, row.rnumero);
        table.setText(f.tdoc, row.tdoc);
        table.setText(f.rut, row.rut);
        table.setText(f.rs, row.rs);
        table.setText(f.glosa, row.glosa);
    }
    // Leaves the table on the first row of its current order instead of on the last record
    // appended.
    table.goTop();
}

namespace {

// A text column written as it is, NULL as blank.
void copyText(xbase::WorkArea& table, xbase::FieldRef field, const sql::RecordSet& rows, qsizetype row,
              int column) {
    // Text available as UTF-8 is handed over without a QString between; NULL and values of other
    // kinds take the second branch, where NULL becomes an empty text.
    if (const std::optional<std::string_view> utf8 = column < 0 ? std::nullopt : rows.utf8(row, column))
        table.setTextUtf8(field, *utf8);
    else
        table.setText(field, text(rows, row, column));
}

bool isNull(const sql::RecordSet& rows, qsizetype row, int column) {
    // A present UTF-8 text settles the question cheaply. Its absence does not prove NULL, since a
    // number has none either, so the value itself is asked then.
    return column < 0 || (!rows.utf8(row, column) && rows.value(row, column).isNull());
}

// Appends a register line to the table as writeRegisterRows writes its row, straight from the record set.
// False when the row could not be appended.
bool appendLine(xbase::WorkArea& table, const RegisterFields& f, const RegisterBook& book,
                const sql::RecordSet& rows, qsizetype row, const LineColumns& c, const LineFigures& figures,
                int corr, bool pending) {
    if (!table.tryAppend())
        return false;
    const bool missing = isNull(rows, row, c.codigo);
    if (book.kind == Register::Sales) {
        table.setNumber(f.corr, Decimal(corr));
        if (const std::optional<std::string_view> numero = asciiText(rows, row, c.numero)) {
            NumberKey<char> numerox;
            // documentKeyOf fills numerox while it returns the series, so this call has to come
            // before the next line reads the buffer.
            table.setTextUtf8(f.serie, documentKeyOf(*numero, numerox));
            table.setTextUtf8(f.numerox, std::string_view(numerox.data(), numerox.size()));
        } else {
            const DocumentKey document = documentKey(text(rows, row, c.numero));
            table.setText(f.serie, document.serie);
            table.setText(f.numerox, document.numerox);
        }
        if (missing)
            table.setText(f.tdoc, book.missingPartner.left(1));
        else if (const std::optional<std::string_view> pnj = asciiText(rows, row, c.pnj))
            table.setTextUtf8(f.tdoc, pnj->substr(0, 1));
        else
            table.setText(f.tdoc, text(rows, row, c.pnj).left(1));
    }
    writeFigures(table, f, figures);
    if (pending)
        table.setTextUtf8(f.t, "P");
    copyText(table, f.moneda, rows, row, c.moneda);
    copyText(table, f.mpago, rows, row, c.mpago);
    copyText(table, f.numero, rows, row, c.numero);
    copyText(table, f.doc, rows, row, c.doc);
    if (isNull(rows, row, c.nomdoc))
        table.setText(f.nomdoc, book.missingPartner);
    else
        copyText(table, f.nomdoc, rows, row, c.nomdoc);
    copyText(table, f.rtdoc, rows, row, c.rtdoc);
    copyText(table, f.rnumero, rows, row, c.rnumero);
    // The missing partner is judged by codigo, as in lineRow, and changes code and name together.
    if (missing) {
        table.setText(f.rut, book.missingPartner);
        table.setText(f.rs, book.missingPartner);
    } else {
        copyText(table, f.rut, rows, row, c.codigo);
        copyText(table, f.rs, rows, row, c.rs);
    }
    copyText(table, f.glosa, rows, row, c.glosa);
    return true;
}

} // namespace

RegisterFill fillRegister(const RegisterOptions& options, const sql::Stream& stream,
                          const DateLiteral& dateCondition, xbase::WorkArea& table) {
    RegisterFill fill;
    // A blank VAT account or a failed read of the open documents returns before the table is
    // touched.
    const std::optional<sql::Statement> query = registerQuery(options, dateCondition);
    if (!query)
        return {{0, {}, RegisterFault::NoTaxAccount}, {}};
    const RegisterFill failed{{0, {}, RegisterFault::QueryFailed}, {}};
    // The open documents first, so that each line is kept or dropped as it is read.
    std::optional<OpenDocuments> open;
    // Without the filter `open` stays empty. Whether it holds a value later decides both if lines
    // are checked and if the rows written get the pending mark.
    if (options.pending && !(open = readOpenDocuments(stream, options.kind)))
        return failed;
    const RegisterBook& book = registerBook(options.kind);
    const RegisterFields fields(table);
    // The count before the first append marks where this run's records begin, so a failure
    // part-way can remove them and leave earlier ones.
    const std::uint32_t before = table.recCount();
    RegisterTotals& totals = fill.summary.totals;
    std::vector<Decimal> rowTotals; // by record number, for the chart
    int corr = 0;
    const bool read = stream(*query, [&](const sql::RecordSet& rows) {
        const LineColumns c(rows);
        for (qsizetype row = 0; row < rows.rowCount(); ++row) {
            // Counting dropped lines too gives the same numbers as computeRegister: if the second
            // of three lines is not open, the rows written carry 1 and 3.
            ++corr; // the query's order, kept or not
            if (open && !open->contains(rows, row, c.rut, c.doc, c.numero))
                continue;
            const LineFigures figures =
                lineFigures(rows, row, c, options.kind, isCreditNoteLine(rows, row, c.doc),
                            isCode(rows, row, c.moneda, "D"), isCode(rows, row, c.moneda, "S"));
            // A line that could not be appended is left out of the totals and the row count, so
            // the footers match the records in the table.
            if (!appendLine(table, fields, book, rows, row, c, figures, corr, open.has_value()))
                continue;
            // Record numbers start at 1, so record n is kept at index n - 1. The vector grows as
            // needed, and places of records this run did not write hold zero.
            rowTotals.resize(std::max<std::size_t>(rowTotals.size(), table.recNo()));
            rowTotals[table.recNo() - 1] = figures.total;
            for (size_t i = 0; i < 9; ++i)
                totals.neto[i] += figures.neto[i];
            totals.iva1 += figures.iva1;
            totals.iva2 += figures.iva2;
            totals.total += figures.total;
            ++fill.summary.rows;
        }
        return true;
    });
    if (!read) {
        table.dropRowsAfter(before); // nothing half-written
        return failed;
    }
    // The chart follows the table's order, from the rows' exact totals rather than the field's rounding.
    fill.chartValues.reserve(fill.summary.rows);
    Decimal running;
    // Records are visited in the table's order, not in the order read. If record 2 with 50 comes
    // before record 1 with 100, the chart gets 50 and then 150. The bounds check guards the index,
    // and a record without a stored total repeats the previous value.
    for (table.goTop(); !table.eof(); table.skip()) {
        if (table.recNo() >= 1 && table.recNo() <= rowTotals.size())
            running += rowTotals[table.recNo() - 1];
        fill.chartValues << running.toDouble();
    }
    table.goTop();
    return fill;
}

// One empty label for each row, so that labels and values have the same count while the axis shows
// no text.
QStringList registerChartLabels(const RegisterReport& report) {
    return QStringList(static_cast<qsizetype>(report.rows.size()), QString());
}

QList<double> registerChartValues(const RegisterReport& report) {
    QList<double> values;
    values.reserve(static_cast<qsizetype>(report.rows.size()));
    Decimal running;
    for (const RegisterRow& row : report.rows) {
        // The sum is kept as a Decimal and converted for each point, so rounding to double does
        // not build up along the chart.
        running += row.total;
        values << running.toDouble();
    }
    return values;
}

std::vector<sheet::SheetColumn> ventasColumns() {
    // Amounts take two decimals unless told otherwise; the voucher number takes none and the
    // exchange rate seven. The 22 headings stand in the order of the cells that ventasRow returns,
    // so a column is added or moved in both.
    const auto column = [](const char* heading, int decimals = 2) {
        return sheet::SheetColumn{QString::fromUtf8(heading), decimals};
    };
    return {column("Vou.Numero ", 0), column("Fecha D."),     column("Fec.Venc."),    column("Doc "),
            column("Serie "),         column("Numero "),      column("R.Fecha  "),    column("R.Doc "),
            column("R.numero  "),     column("Tip.Doc.Iden"), column("RUC        "),  column("R.Social"),
            column("Valor Exp.  "),   column("B.Imponible "), column("Inafecto    "), column("Exonerado   "),
            column("I.S.C.      "),   column("IGV         "), column("OTROS TRIB."),  column("Total"),
            column("TC   ", 7),       column("Glosa")};
}

std::vector<sheet::Cell> ventasRow(const xbase::WorkArea& table) {
    const auto textCell = [&table](const char* field) { return sheet::Cell(table.text(field)); };
    const auto numberCell = [&table](const char* field) { return sheet::Cell(table.number(field)); };
    const auto dateCell = [&table](const char* field) { return sheet::Cell(table.date(field)); };
    // The date is read once, for the test and for the cell. A missing date, or one up to and
    // including 1 January 2000, leaves the cell empty, which also hides the book's empty date of
    // 1970; the other two dates are passed on untested.
    const QDate referenced = table.date("rfecha");
    return {numberCell("vou"),
            dateCell("fechad"),
            dateCell("fechav"),
            textCell("doc"),
            textCell("serie"),
            textCell("numero"),
            referenced.isValid() && referenced > QDate(2000, 1, 1) ? sheet::Cell(referenced) : sheet::Cell(),
            textCell("rtdoc"),
            textCell("rnumero"),
            textCell("tdoc"),
            textCell("rut"),
            textCell("rs"),
            numberCell("neto2"),
            numberCell("neto1"),
            numberCell("neto6"),
            numberCell("neto5"),
            numberCell("neto8"),
            numberCell("iva1"),
            numberCell("neto7"),
            numberCell("total"),
            numberCell("tc"),
            textCell("glosa")};
}

} // namespace tandoril::registers
