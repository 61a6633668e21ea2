// The amount in words from the word table shipped in the installation, and the memory-file reader on
// damaged files: each gives its reason and no words.

#include "services/convnum_compute.h"
#include "services/memfile_compute.h"

#include "support/printers.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::services;
using text::Decimal;

namespace {

// The path comes from an environment variable; with it unset the path starts at /install and the
// open fails. The check is an EXPECT because gtest's ASSERT macros need a void function, so on
// failure the caller goes on with empty bytes.
QByteArray shippedWords() {
    QFile file(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install/numpal.mem"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    return file.readAll();
}

// One variable of a memory file: its header and its value.
QByteArray variable(const QByteArray& name, char type, const QByteArray& value, int length = -1) {
    // Pads the name with zeros to 11 bytes and cuts a longer one, so a name of 10 letters at most
    // keeps its closing zero.
    QByteArray header = name.leftJustified(11, '\0', true);
    header += static_cast<char>(type | 0x80);
    header += QByteArray(4, '\0');
    // A length given by the caller replaces the real size, so a header can disagree with the bytes
    // after it: 0 for numbers, dates and logicals, 60000 for a value that ends too soon.
    const int declared = length < 0 ? static_cast<int>(value.size()) : length;
    // Low byte first: 60000 is 0xEA60, written as 0x60 and then 0xEA.
    header += static_cast<char>(declared & 0xFF);
    header += static_cast<char>(declared >> 8);
    // Brings the header to 32 bytes: 11 + 1 + 4 + 2 + 14.
    header += QByteArray(14, '\0');
    return header + value;
}

} // namespace

// The comparison is exact, so leading and double spaces in the expected texts count. Whole
// millions and amounts under one carry no CON, and 12.345 gives 35/100 because the half cent
// rounds up.
TEST(AmountInWords, ReadsAsThePrintedDocumentsAlwaysHave) {
    const NumberWords words = NumberWords::fromMemoryFile(shippedWords());
    ASSERT_TRUE(words.ok()) << qPrintable(words.error());
    const struct {
        const char* amount;
        const char* words;
    } cases[] = {
        {"1250.50", " MIL DOSCIENTOS CINCUENTA CON 50/100"},
        {"1000000", "UN MILLON 00/100"},
        {"1001", " MIL UNO CON 00/100"},
        {"100000", "CIEN MIL  CON 00/100"},
        {"21", "  VEINTIUNO CON 00/100"},
        {"1000100", "UN MILLON  CIEN  CON 00/100"},
        {"100", "  CIEN  CON 00/100"},
        {"0.05", " 05/100"},
        {"15", " QUINCE CON 00/100"},
        {"30", " TREINTA CON 00/100"},
        {"47.10", " CUARENTA Y SIETE CON 10/100"},
        {"125", " CIENTO  VEINTICINCO CON 00/100"},
        {"2000000", " DOS MILLONES 00/100"},
        {"2500000.99", " DOS MILLONES QUINIENTOS  MIL  CON 99/100"},
        {"999999999.99",
         " NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE "
         "CON 99/100"},
        {"12.345", " DOCE CON 35/100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(amountInWords(Decimal::fromString(QString::fromLatin1(c.amount)), words),
                  QString::fromLatin1(c.words));
    }
    // Ten digits and negatives give no value at all, not an empty text; 999999999.99 above is
    // still accepted.
    EXPECT_EQ(amountInWords(Decimal::fromString(QStringLiteral("1000000000")), words), std::nullopt);
    EXPECT_EQ(amountInWords(Decimal::fromString(QStringLiteral("-1")), words), std::nullopt);
}

TEST(MemoryFile, ReadsEveryKindOfVariable) {
    double number = 12.5;
    double day = QDate(2024, 3, 15).toJulianDay();
    // The text counts its closing zero in its length, 4 bytes for three letters, and the zero is
    // gone from the value read. The other kinds declare length 0, so their size has to follow from
    // the type: 8 raw bytes for a number or a date (held as a Julian day), one for a logical. The
    // byte 0x1a closes the file.
    const MemoryFile file =
        readMemoryFile(variable("NAME", 'C', QByteArray("A\xd1O", 3) + '\0') +
                       variable("N", 'N', QByteArray(reinterpret_cast<const char*>(&number), 8), 0) +
                       variable("D", 'D', QByteArray(reinterpret_cast<const char*>(&day), 8), 0) +
                       variable("L", 'L', "T", 0) + "\x1a");
    ASSERT_TRUE(file.ok()) << qPrintable(file.error);
    EXPECT_EQ(std::get<QString>(file.variables.value("NAME")), QStringLiteral("AÑO"));
    EXPECT_EQ(std::get<double>(file.variables.value("N")), 12.5);
    EXPECT_EQ(std::get<QDate>(file.variables.value("D")), QDate(2024, 3, 15));
    EXPECT_TRUE(std::get<bool>(file.variables.value("L")));
}

// A damaged file gives its reason and no words, whatever part of it is damaged.
TEST(MemoryFile, DamagedFilesGiveAReasonAndNoWords) {
    const QByteArray shipped = shippedWords();
    // A valid record of 36 bytes, 32 of header and 4 of value, from which some of the damaged
    // cases are cut.
    const QByteArray u1 = variable("U1", 'C', QByteArray("UNO") + '\0');
    // Cutting at U2 ends the bytes where that name begins, so a word is missing but no record is
    // broken. Dropping the last byte makes room for a second U1, a logical one, which takes the
    // place of the text read earlier.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), "no tiene la palabra U1"},
        {"header cut short", shipped.left(20), "cabecera"},
        {"value cut short", u1.left(u1.size() - 2), "incompleto"},
        {"name without its end", QByteArray(11, 'U') + u1.mid(11), "nombre"},
        {"unknown type", variable("U1", 'X', "UNO"), "tipo desconocido"},
        {"text without length", variable("U1", 'C', "", 0), "largo"},
        {"length past the end", variable("U1", 'C', "UNO", 60000), "incompleto"},
        {"a word missing", shipped.left(shipped.indexOf("U2")), "no tiene la palabra U2"},
        {"a word of another type", shipped.chopped(1) + variable("U1", 'L', "T", 0),
         "no tiene la palabra U1"},
        {"the whole file cut", shipped.left(shipped.size() - 5), "incompleto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NumberWords words = NumberWords::fromMemoryFile(c.bytes);
        EXPECT_FALSE(words.ok());
        EXPECT_TRUE(words.error().contains(QString::fromUtf8(c.reason))) << qPrintable(words.error());
        // Holds even when the damage lies at the end of the file: words read before it are not
        // kept.
        EXPECT_TRUE(words.word(1).isEmpty());
    }
}
