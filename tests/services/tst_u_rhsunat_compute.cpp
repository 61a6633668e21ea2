// The fee-receipt file on hand-made bytes: the splitting rule as a table of lines (short lines, a "|" at
// the end, a 17th separator or none, further separators, trailing blanks, columns carried from the line
// before), the file's lines in either character set and line ending, the issuer's name, which lines
// become receipts and why the others do not, and the words that end an import.

#include "platform/text/cp1252.h"
#include "services/u_rhsunat_compute.h"
#include "support/printers.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::services;

namespace {

// Columns 1 to 16 of a receipt, joined by "|".
QString receiptLine(const QString& date, const QString& numero, const QString& state, const QString& currency,
                    const QString& pending, const QString& tail = {}) {
    // The fifteen separators put between the sixteen columns leave none after the pending amount,
    // so a tail has to bring its own leading "|" to close column 16. Column 3 is the receipt
    // number, 10 the description, 12 the currency, and 13 to 15 the gross, tax and net amounts,
    // which are fixed here at 1000.00, 80.00 and 920.00.
    return QStringList{date,
                       "RH",
                       numero,
                       state,
                       "1",
                       "10203040",
                       "PEREZ LOPEZ JUAN CARLOS",
                       "X",
                       "Y",
                       "Asesoria contable",
                       "Z",
                       currency,
                       "1000.00",
                       "80.00",
                       "920.00",
                       pending}
               .join(u'|') +
           tail;
}

// Puts the columns that the splitting rule treats specially into one comparable string. A "-"
// stands for an account or unit that is absent, so an optional holding an empty text would print
// nothing between the slashes and fail the comparison.
QString shown(const FeeReceiptColumns& c) {
    return c.column(3) + u'/' + c.column(15) + u'/' + c.column(16) + u'/' + c.account.value_or("-") + u'/' +
           c.unit.value_or("-");
}

const QByteArray kHeader = "Fecha|Tipo|Numero|Estado|...\r\n";

} // namespace

// Column 16 is taken from the line only when a separator follows it and that separator is not the
// last character. The base line ends in "0.00", yet the first two cases give "0", the starting
// value; with "|6321" appended the same text is read as "0.00".
TEST(RhsunatCompute, SplittingRule) {
    const QString base = receiptLine("05/03/2026", "E001-7", "CANCELADO", "SOLES", "0.00");
    // The long values show the cuts: a 20-character account keeps its first 17 characters and a
    // 21-character unit its first 20. Two separators in a row leave the account absent rather than
    // empty, while the unit after them is still read.
    const std::pair<QString, const char*> cases[] = {
        {base, "E001-7/920.00/0/-/-"},       // the 16th column ends the line: no separator after it
        {base + "|", "E001-7/920.00/0/-/-"}, // nor is a separator in the last place
        {base + "|6321", "E001-7/920.00/0.00/6321/-"},
        {base + "|6321|", "E001-7/920.00/0.00/6321/-"}, // a final "|" is not part of the account
        {base + "| 6321 |0101", "E001-7/920.00/0.00/6321/0101"},
        {base + "|6321|0101|", "E001-7/920.00/0.00/6321/0101"},
        {base + "|6321|0101|X|Y", "E001-7/920.00/0.00/6321/0101"}, // further separators ignored
        {base + "|63211234567890123456", "E001-7/920.00/0.00/63211234567890123/-"}, // 17 characters
        {base + "|6321|010123456789012345678", "E001-7/920.00/0.00/6321/01012345678901234567"},
        {base + "||0101", "E001-7/920.00/0.00/-/0101"},
        {base + "|6321   ", "E001-7/920.00/0.00/6321/-"}, // trailing blanks removed first
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(shown(splitFeeReceiptLine(line)), QString::fromLatin1(expected));
    }

    // A short line keeps the earlier line's columns 1 to 15 where it has no separator; 16 starts at "0".
    const FeeReceiptColumns full = splitFeeReceiptLine(base + "|50.00|6321|0101");
    // The second argument holds the columns of the line before. This line has two separators, so
    // columns 1 and 2 are its own; "E001-9" has no separator after it and is dropped, which leaves
    // the earlier "E001-7" in column 3.
    const FeeReceiptColumns shortLine = splitFeeReceiptLine(QStringLiteral("07/03/2026|RH|E001-9"), full);
    EXPECT_EQ(shortLine.separators, 2);
    EXPECT_EQ(shortLine.column(1), QStringLiteral("07/03/2026"));
    EXPECT_EQ(shortLine.column(3), QStringLiteral("E001-7")); // no separator after it
    EXPECT_EQ(shortLine.column(15), QStringLiteral("920.00"));
    EXPECT_EQ(shortLine.column(16), QStringLiteral("0"));
    // The account and unit are not carried over: the earlier line had 6321 and 0101, and both are
    // absent here. Otherwise a line without an account would be charged to the account of the
    // receipt above it.
    EXPECT_FALSE(shortLine.account);
    EXPECT_FALSE(shortLine.unit);
}

TEST(RhsunatCompute, FileLinesInEitherCharacterSetAndLineEnd) {
    // The same five lines in two encodings. The byte D1 followed by "O" is not valid UTF-8, so the
    // first array must be read as Windows-1252; the second opens with the UTF-8 byte order mark.
    // Both mix CRLF with bare LF, and just the second ends with a line end.
    const QByteArray latin = "h\r\nMU\xD1OZ\r\n\r\nB\nC";
    const QByteArray utf8 = "\xEF\xBB\xBFh\nMU\xC3\x91OZ\n\nB\r\nC\r\n";
    for (const QByteArray& bytes : {latin, utf8}) {
        QStringList texts;
        QList<int> numbers;
        for (const FeeReceiptFileLine& line : feeReceiptFileLines(bytes)) {
            texts << line.text;
            numbers << line.number;
        }
        // The header is left out but still counted, so numbering starts at 2. The empty line stays
        // in the list with its number 3, which keeps later numbers equal to what an editor shows,
        // and the line end that closes the second file adds no sixth line.
        EXPECT_EQ(texts, (QStringList{"MUÑOZ", "", "B", "C"}));
        EXPECT_EQ(numbers, (QList<int>{2, 3, 4, 5}));
    }
    // With the header kept, the first text is exactly "h": the byte order mark has been removed
    // and is not part of the line.
    EXPECT_EQ(feeReceiptFileLines(utf8, FeeReceiptHeader::Kept).front().text, QStringLiteral("h"));
    // UTF-8 without a mark is read as UTF-8 when the whole file is valid UTF-8, else as Windows-1252.
    const std::pair<QByteArray, QString> unmarked[] = {
        {"h\nPE\xC3\x91"
         "A\n",
         "PEÑA"},
        {"h\nPE\xC3\x91"
         "A\nMU\xD1OZ\n",
         "PEÃ\u2018A"}, // one Windows-1252 letter: all of it is
        {"h\nPE\xD1"
         "A\n",
         "PEÑA"},
        {"h\nPE\xC3", "PEÃ"}, // a UTF-8 sequence cut short
    };
    for (const auto& [bytes, first] : unmarked) {
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_EQ(feeReceiptFileLines(bytes).front().text, first);
    }
    // A file with nothing after its header and a file with no bytes both give an empty list, so a
    // caller must check for that before taking the first line.
    EXPECT_TRUE(feeReceiptFileLines(QByteArray("only the header\r\n")).empty());
    EXPECT_TRUE(feeReceiptFileLines(QByteArray()).empty());
}

TEST(RhsunatCompute, IssuerName) {
    // Each of the first three words counts only if a blank follows it, and the fourth is what
    // comes after the third blank, up to the next one. So three words fill two fields, a single
    // word fills none, and a fifth word is dropped. Fields are cut to 20 characters. In the last
    // case the 50 letters and " B " take 53 characters, which leaves 7 of the third word within
    // the 60 and no blank after it.
    const std::pair<QString, IssuerName> cases[] = {
        {"PEREZ LOPEZ JUAN CARLOS", {"PEREZ", "LOPEZ", "JUAN", "CARLOS"}},
        {"PEREZ LOPEZ JUAN", {"PEREZ", "LOPEZ", "", ""}},
        {"PEREZ LOPEZ JUAN CARLOS ALBERTO", {"PEREZ", "LOPEZ", "JUAN", "CARLOS"}},
        {"EMPRESA", {"", "", "", ""}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ B C D", {"ABCDEFGHIJKLMNOPQRST", "B", "C", "D"}},
        // only the first 60 characters are looked at: the blank after the third word lies beyond them
        {QString(50, u'A') + " B " + QString(20, u'C') + " D", {QString(20, u'A'), "B", "", ""}},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(splitIssuerName(name), expected);
    }
}

// The lines run from 2 to 14 in the order they are added, and the working month is March. Apart
// from the two good receipts and the blank line, each one has its own ground for being skipped, so
// a change in the order of the checks can show up as a different reason.
TEST(RhsunatCompute, WhichLinesBecomeReceipts) {
    QByteArray bytes = kHeader;
    const auto add = [&bytes](const QString& line) { bytes += text::toCp1252(line) + "\r\n"; };
    add(receiptLine("05/03/2026", "E001-1", "CANCELADO", "SOLES", "0.00", "|6321|0101"));
    add(receiptLine("06/03/2026", "E001-2", "REVERTIDO", "SOLES", "0.00", "|6321"));
    // The lone "|" is the last character, so it does not count as a separator: column 16 stays
    // "0", the receipt is not taken as pending, and the missing account is what gets reported.
    add(receiptLine("07/03/2026", "E001-3", "CANCELADO", "SOLES", "0.00", "|"));
    add(receiptLine("08/03/2026", "E001-4", "CANCELADO", "SOLES", "50.00", "|6321"));
    add(receiptLine("09/02/2026", "E001-5", "CANCELADO", "SOLES", "0.00", "|6321"));
    add(receiptLine("10/03/2026", "E001-6", "CANCELADO", "EUROS", "0.00", "|6321"));
    // A pending amount written "0" is as good as "0.00". There is no unit after the account, and
    // the receipt is still accepted, with an empty unit.
    add(receiptLine("11/03/2026", "E001-7", "CANCELADO", "DOLARES AMERICANOS", "0", "|6321"));
    // A line of blanks is neither a receipt nor a skipped line, but it uses up number 9, so the
    // next line is reported as 10.
    add(QStringLiteral("   "));
    // Three separators are too few. The columns that splitting can carry over from the line before
    // must not complete this one, or it would be posted with another receipt's amounts.
    add(QStringLiteral("12/03/2026|RH|E001-8|CANCELADO"));
    add(receiptLine("13/03/2026", "E001-9", "CANCELADO", "SOLES", "0.00", "|6321|" + QString(500, u'x')));
    add(receiptLine("32/03/2026", "E001-10", "CANCELADO", "SOLES", "0.00", "|6321"));
    add(receiptLine("14/03/2026", "E001-11", "CANCELADO", "SOLES", "0,00", "|6321"));
    // A negative pending amount does not count as pending, so the check goes on to the account,
    // which is empty although a unit is given.
    add(receiptLine("15/03/2026", "E001-12", "CANCELADO", "SOLES", "-5.00", "||0101"));
    const FeeReceiptFile file = readFeeReceiptFile(bytes, QStringLiteral("03"));

    // The count is asserted, not just expected, because the lines below index both receipts and
    // would read past the end if one were absent.
    ASSERT_EQ(file.receipts.size(), 2U);
    const FeeReceipt& soles = file.receipts[0];
    EXPECT_EQ(soles.line, 2);
    EXPECT_EQ(soles.fecha, QDate(2026, 3, 5));
    EXPECT_EQ(soles.numero, QStringLiteral("E001-1"));
    EXPECT_EQ(soles.rut, QStringLiteral("10203040"));
    EXPECT_EQ(soles.nombre, QStringLiteral("PEREZ LOPEZ JUAN CARLOS"));
    EXPECT_EQ(soles.glosa, QStringLiteral("Asesoria contable"));
    EXPECT_FALSE(soles.dollars);
    EXPECT_EQ(soles.bruto, Decimal(1000));
    EXPECT_EQ(soles.renta, Decimal(80));
    EXPECT_EQ(soles.neto, Decimal(920));
    EXPECT_EQ(soles.account, QStringLiteral("6321"));
    EXPECT_EQ(soles.unit, QStringLiteral("0101"));
    EXPECT_TRUE(file.receipts[1].dollars);
    EXPECT_EQ(file.receipts[1].numero, QStringLiteral("E001-7"));
    EXPECT_EQ(file.receipts[1].unit, QString());

    QStringList skipped;
    // The three texts go into one arg call, which fills its markers in a single pass, so a "%1"
    // inside a reason or alert would not be replaced again.
    for (const FeeReceiptSkipped& s : file.skipped)
        skipped << QStringLiteral("%1 %2: %3 [%4]")
                       .arg(s.line)
                       .arg(s.numero, feeReceiptSkipReason(s), feeReceiptSkipAlert(s));
    // The brackets hold the alert. It is empty for reverted, pending and other-month receipts,
    // which are ordinary in such a file, and filled where the user has something to act on.
    // Damaged lines are named by line number in the alert, and those without an account by receipt
    // number. The blank at the start of the currency alert is part of the expected text.
    EXPECT_EQ(skipped,
              (QStringList{
                  "3 E001-2: RH revertido []",
                  "4 E001-3: falta la cuenta de gasto [Falta cuenta de gasto al RH E001-3]",
                  "5 E001-4: RH pendiente de pago []",
                  "6 E001-5: RH de otro mes []",
                  "7 E001-6: RH en moneda EUROS [ No se procesan automáticamente los RH en moneda EUROS]",
                  "10 E001-8: la línea está incompleta (menos de 16 columnas) [Línea 10 del archivo: la "
                  "línea está incompleta (menos de 16 columnas)]",
                  "11 E001-9: la línea tiene más de 510 caracteres [Línea 11 del archivo: la línea tiene "
                  "más de 510 caracteres]",
                  "12 E001-10: la fecha \"32/03/2026\" no es válida [Línea 12 del archivo: la fecha "
                  "\"32/03/2026\" no es válida]",
                  "13 E001-11: el importe \"0,00\" no es un número [Línea 13 del archivo: el importe "
                  "\"0,00\" no es un número]",
                  "14 E001-12: falta la cuenta de gasto [Falta cuenta de gasto al RH E001-12]",
              }));
}

TEST(RhsunatCompute, OnlyTheHeader) {
    EXPECT_TRUE(readFeeReceiptFile(kHeader, QStringLiteral("03")).receipts.empty());
    EXPECT_TRUE(readFeeReceiptFile(kHeader, QStringLiteral("03")).skipped.empty());
}

namespace {

// A receipt of the working month with these gross, tax and net columns and these texts.
QString receiptWith(const QString& numero, const QString& amounts, const QString& name = "PEREZ LOPEZ JUAN",
                    const QString& glosa = "Asesoria", const QString& tail = "|0.00|6321|0101") {
    // Twelve columns are joined here, so the amounts must bring columns 13 to 15 with exactly two
    // separators between them: "||" means all three are empty. The default tail adds a pending
    // amount of 0.00, an account and a unit, so the line gets as far as the checks on amounts and
    // texts.
    return QStringList{"05/03/2026", "RH", numero, "CANCELADO", "1", "10203040",
                       name,         "X",  "Y",    glosa,       "Z", "SOLES"}
               .join(u'|') +
           u'|' + amounts + tail;
}

} // namespace

// The gross, tax and net of a receipt that would be posted, and the texts it gives the books: what cannot be
// posted as written refuses the file, with the line and the receipt.
TEST(RhsunatCompute, ReceiptsThatCannotBePostedAsWritten) {
    // Most rows break one rule and keep the others, so the message shows which check spoke: in
    // "100|-5|105" the net does equal gross minus tax, and the negative tax alone refuses it. With
    // all three amounts empty the gross is named first. Amounts that were understood are printed
    // with two decimals, so "0" appears as 0.00, while those that cannot be taken as written are
    // quoted as they stand.
    const struct {
        QString line;
        const char* refusal; // nullptr: a receipt
    } cases[] = {
        {receiptWith("E001-1", "1000.00|80.00|920.00"), nullptr},
        {receiptWith("E001-1", "100|0|100"), nullptr}, // nothing withheld
        {receiptWith("E001-1", "1000.5|80.25|920.25"), nullptr},
        {receiptWith("E001-1", "1000.00|80.00|800.00"),
         "el importe neto 800.00 no es el bruto 1000.00 menos la retención 80.00"},
        {receiptWith("E001-1", "1000.00|80.00|1000.00"),
         "el importe neto 1000.00 no es el bruto 1000.00 menos la retención 80.00"},
        {receiptWith("E001-1", "|80.00|920.00"), "falta el importe bruto"},
        {receiptWith("E001-1", "1000.00||920.00"), "falta la retención"},
        {receiptWith("E001-1", "1000.00|80.00|"), "falta el importe neto"},
        {receiptWith("E001-1", "||"), "falta el importe bruto"},
        {receiptWith("E001-1", "0|0|0"), "el importe bruto 0.00 no es mayor que cero"},
        {receiptWith("E001-1", "0.00|0.00|0.00"), "el importe bruto 0.00 no es mayor que cero"},
        {receiptWith("E001-1", "-100|0|-100"), "el importe bruto -100.00 no es mayor que cero"},
        {receiptWith("E001-1", "100|100|0"), "el importe neto 0.00 no es mayor que cero"},
        {receiptWith("E001-1", "100|-5|105"), "la retención -5.00 es negativa"},
        {receiptWith("E001-1", "100.005|0|100.005"),
         "el importe bruto \"100.005\" tiene más de dos decimales"},
        {receiptWith("E001-1", "100|0.001|99.999"), "la retención \"0.001\" tiene más de dos decimales"},
        {receiptWith("E001-1", "1,000.00|80|920"), "el importe \"1,000.00\" no es un número"},
        {receiptWith("E001-1", "100000000000000|0|100000000000000"),
         "el importe bruto \"100000000000000\" no cabe en los importes de los libros"},
        {receiptWith("E001-1", "100|0|100", QStringLiteral("PEREZ\x01LOPEZ JUAN")),
         "el nombre del emisor tiene caracteres de control"},
        {receiptWith("E001-1", "100|0|100", "PEREZ", QStringLiteral("Asesoria") + QChar(0) + "x"),
         "la descripción tiene caracteres de control"},
        {receiptWith("E001\t1", "100|0|100"), "el número tiene caracteres de control"},
        {receiptWith("E001-1", "100|0|100", "PEREZ", "Asesoria",
                     "|0.00|6321|01\x7F"
                     "01"),
         "la unidad de negocio tiene caracteres de control"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QByteArray bytes =
            kHeader + receiptWith("E001-9", "10|1|9").toUtf8() + "\r\n" + c.line.toUtf8() + "\r\n";
        const FeeReceiptFile file = readFeeReceiptFile(bytes, QStringLiteral("03"));
        // A refusal is kept in its own list and not among the skipped lines. Skipped lines let the
        // rest of the import go on, whereas one refusal stops the whole file.
        EXPECT_TRUE(file.skipped.empty());
        if (c.refusal == nullptr) {
            EXPECT_TRUE(file.refused.empty());
            EXPECT_EQ(file.receipts.size(), 2U);
            continue;
        }
        EXPECT_EQ(file.receipts.size(), 1U); // the good one, which the refusal keeps from being posted
        ASSERT_EQ(file.refused.size(), 1U);
        // The number is taken from the split line, not written out, because one case has a tab
        // inside it and the message repeats it unchanged.
        EXPECT_EQ(feeReceiptRefusal(file.refused[0]),
                  QStringLiteral("Línea 3 del archivo, RH %1: %2")
                      .arg(splitFeeReceiptLine(c.line).column(3), QString::fromUtf8(c.refusal)));
    }

    // Lines that are not posted anyway are not looked at so closely.
    QByteArray skippedOnly = kHeader;
    // Net 800.00 does not fit gross 1000.00 less tax 80.00, which would refuse a receipt that is
    // to be posted; being reverted, this one is skipped before its amounts are compared.
    skippedOnly += text::toCp1252(receiptLine("05/03/2026", "E001-2", "REVERTIDO", "SOLES", "0.00", "|6321")
                                      .replace("920.00", "800.00")) +
                   "\r\n";
    // The gross is emptied, but the date is in February and the working month is March, so the
    // missing amount is not held against the file.
    skippedOnly += text::toCp1252(receiptLine("05/02/2026", "E001-3", "CANCELADO", "SOLES", "0.00", "|6321")
                                      .replace("1000.00", "")) +
                   "\r\n";
    EXPECT_TRUE(readFeeReceiptFile(skippedOnly, QStringLiteral("03")).refused.empty());
}

// The file's size and its line count, bound low and at the default bound.
TEST(RhsunatCompute, FileSizeAndLinesBounded) {
    // The first limit is in bytes, the second in lines, and both are inclusive: 100 bytes and 3
    // lines pass, 101 bytes and 4 lines do not. An empty string means the file is accepted.
    const FeeReceiptLimits low{100, 3};
    EXPECT_EQ(feeReceiptFileTooLarge(100, low), QString());
    EXPECT_EQ(feeReceiptFileTooLarge(101, low),
              QStringLiteral("El archivo tiene 101 bytes y se importan archivos de hasta 100 bytes: no se "
                             "importó nada."));
    // The header counts towards the limit, and a line end at the very end does not open another
    // line: this text has 3 lines with or without it.
    EXPECT_EQ(feeReceiptFileTooManyLines("h\na\nb\n", low), QString());
    EXPECT_EQ(feeReceiptFileTooManyLines("h\na\nb", low), QString());
    EXPECT_EQ(feeReceiptFileTooManyLines("h\na\nb\nc", low),
              QStringLiteral("El archivo tiene 4 líneas y se importan archivos de hasta 3 líneas: no se "
                             "importó nada."));
    // Empty lines count too, so four line ends alone make 4 lines. A file of nothing but line ends
    // is therefore bounded like any other.
    EXPECT_TRUE(
        feeReceiptFileTooManyLines("\n\n\n\n", low).startsWith(QStringLiteral("El archivo tiene 4 líneas")));

    // 1 MiB of line ends, and 200 MB.
    const FeeReceiptLimits defaults;
    EXPECT_FALSE(feeReceiptFileTooManyLines(QByteArray(1 << 20, '\n')).isEmpty());
    // Exactly the default number of line ends is still accepted, which fixes the edge whatever
    // value the default has.
    EXPECT_EQ(feeReceiptFileTooManyLines(QByteArray(defaults.lines, '\n')), QString());
    EXPECT_FALSE(feeReceiptFileTooLarge(200LL * 1000 * 1000).isEmpty());
    EXPECT_EQ(feeReceiptFileTooLarge(defaults.bytes), QString());
}

// The words of the end of an import as a person writes them: one voucher or many, runs of numbers, no
// receipts left untried, a receipt that may be in the books.
TEST(RhsunatCompute, ImportWordsForOneOrManyAndNoneFollowing) {
    // Three or more consecutive numbers are shortened to first "al" last, while two stay separate,
    // as in "47 y 48". The last item is joined by "y" and the ones before it by commas, whether
    // they are single numbers or runs.
    const std::pair<QList<int>, const char*> names[] = {
        {{42}, "voucher 42"},
        {{42, 43}, "vouchers 42 y 43"},
        {{42, 43, 44}, "vouchers 42 al 44"},
        {{40, 42, 43, 44, 47, 48}, "vouchers 40, 42 al 44, 47 y 48"},
    };
    for (const auto& [vouchers, words] : names)
        EXPECT_EQ(feeReceiptVoucherNames(vouchers), QString::fromUtf8(words));

    FeeReceipt second;
    second.line = 3;
    second.numero = QStringLiteral("E001-2");
    // This opening is expected only when receipts after the failed one were left untried; the
    // first and last cases below have none and start directly with what was registered.
    const QString tried =
        QStringLiteral("La importación se detuvo: el mismo error se repetiría en los recibos "
                       "siguientes. ");
    const QString rest = QStringLiteral("los registrados ya están en los libros.");
    // The fields of a stop are the vouchers already posted, the receipt that failed, the voucher
    // number whose posting is in doubt (0 for none) and the count of receipts not tried. A
    // doubtful voucher changes the advice: the user must look for it in the books first, since
    // importing again could post the receipt twice.
    const struct {
        FeeReceiptStop stop;
        QString message;
    } stops[] = {
        {{{}, second, 0, 0},
         "No se registró ningún recibo por honorarios; el RH E001-2 (línea 3) no se pudo registrar. "
         "Corrija la causa y vuelva a importar el archivo."},
        {{{42}, second, 0, 1},
         tried +
             "Se registró 1 recibo por honorarios (voucher 42); el primero no registrado es el RH E001-2 "
             "(línea 3), y el recibo siguiente no se intentó. Corrija la causa e importe solo los recibos "
             "que faltan: " +
             rest},
        {{{42, 43, 44}, second, 0, 5},
         tried +
             "Se registraron 3 recibos por honorarios (vouchers 42 al 44); el primero no registrado es el RH "
             "E001-2 (línea 3), y los 5 recibos siguientes no se intentaron. Corrija la causa e importe "
             "solo los recibos que faltan: " +
             rest},
        {{{}, second, 42, 0},
         "No se registró ningún recibo por honorarios; no se sabe si quedó registrado el RH E001-2 (línea 3, "
         "voucher 42). Revise en los libros si está el voucher 42 antes de volver a importar, e importe solo "
         "los recibos que faltan."},
    };
    for (const auto& [stop, message] : stops)
        EXPECT_EQ(feeReceiptStopMessage(stop), message);

    FeeReceiptImport nothing;
    EXPECT_EQ(feeReceiptSummary(nothing), QStringLiteral("No se registró ningún recibo por honorarios."));
    // No voucher is confirmed, but one is in doubt, so the summary must not flatly say that
    // nothing was registered: it adds "con certeza" and lists the doubtful receipt with its
    // voucher number.
    FeeReceiptImport unsure;
    unsure.unconfirmed = {feeReceiptUnconfirmed(second, 42)};
    unsure.stopped = true;
    unsure.untried = 2;
    EXPECT_EQ(feeReceiptSummary(unsure),
              QStringLiteral("No se registró con certeza ningún recibo por honorarios.\nNo se sabe si quedó "
                             "registrado (revíselo en los libros antes de volver a importar):\nLínea 3, RH "
                             "E001-2: voucher 42\nLa importación se detuvo: los 2 recibos siguientes no se "
                             "intentaron."));
    // Although the import is marked as stopped, the untried count is 0, so the summary leaves out
    // the sentence about stopping and ends with the receipt that failed.
    FeeReceiptImport last; // stopped at the last receipt: nothing was left untried
    last.vouchers = {42};
    last.notPosted = {QStringLiteral("Línea 3, RH E001-2: no se pudo registrar: sin espacio")};
    last.stopped = true;
    EXPECT_EQ(
        feeReceiptSummary(last),
        QStringLiteral("Recibos por honorarios registrados: 1 (voucher 42).\nNo registrados:\nLínea 3, RH "
                       "E001-2: no se pudo registrar: sin espacio"));
}
