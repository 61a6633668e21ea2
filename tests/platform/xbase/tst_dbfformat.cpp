// The .dbf reader and writer follow the dBASE III layout byte for byte, so that other programs read our
// files and we read theirs; a file whose header lies about its sizes is refused, never read past its end.
#include "xbasetest.h"

#include <functional>

using namespace tandoril::xbase;
using namespace tandoril::xbase::testing;

namespace {

// Builds .dbf images byte by byte and holds the table code to them in both directions. fixture()
// joins a header, five field descriptors and three records, using put16 for the two-byte sizes,
// low byte first, and descriptor() for the fields. The tests write that image to disk, open it
// through the workspace and read it, or change it, close it and compare the bytes. Closing comes
// before the comparison, since a table may be written only then. The damage tests alter one copy
// per case and expect the opening to be refused.
void put16(QByteArray& b, int at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// Lays out one 32-byte field entry: the name from byte 0, the type at 11, the width at 16 and the
// decimals at 17. The loop copies up to the end of the name without a limit, so a name must have
// at most ten characters to keep a zero before the type. Width and decimals get one byte each.
QByteArray descriptor(const char* name, char type, int length, int decimals) {
    QByteArray d(32, '\0');
    for (int i = 0; name[i] != '\0'; ++i)
        d[i] = name[i];
    d[11] = type;
    d[16] = static_cast<char>(length);
    d[17] = static_cast<char>(decimals);
    return d;
}

// Three records: a live one, a deleted one, a live one; last updated 15/03/2024; Windows-1252 text.
QByteArray fixture() {
    QByteArray header(32, '\0');
    header[0] = 0x03;
    header[1] = static_cast<char>(124);
    header[2] = 3;
    header[3] = 15;
    header[4] = 3;     // record count, little-endian
    header[29] = 0x03; // language driver: Windows ANSI
    // The records start after the fixed header, five descriptors and the terminator: 32 + 160 + 1
    // = 193.
    put16(header, 8, 32 + 5 * 32 + 1);
    // One byte for the deletion mark plus the field widths: 1 + 5 + 12 + 8 + 8 + 1 = 35.
    put16(header, 10, 1 + 5 + 12 + 8 + 8 + 1);
    QByteArray bytes = header;
    bytes += descriptor("CODIGO", 'C', 5, 0);
    bytes += descriptor("NOMBRE", 'C', 12, 0);
    bytes += descriptor("MONTO", 'N', 8, 2);
    bytes += descriptor("FECHA", 'D', 8, 0);
    bytes += descriptor("ACTIVO", 'L', 1, 0);
    bytes += '\x0D';
    // The literal is split after the ñ because a hex escape takes in every hex digit that follows,
    // and the next letter, a, is one. The leading blank marks a live record.
    bytes += QByteArray(" A0001Pe\xF1"
                        "a          123.4520240131T");
    // The asterisk marks the record as deleted, and the eight blanks before the F are an empty
    // date.
    bytes += QByteArray("*B0002Borrado        -0.50        F");
    // The question mark is a logical that was never set; it reads as false.
    bytes += QByteArray(" C0003Zeta            0.0019991231?");
    bytes += '\x1A';
    return bytes;
}

} // namespace

class DbfFormat : public XbaseTest {};

TEST_F(DbfFormat, ReadsAFileWrittenByTheLayout) {
    writeFile(path("fixture.dbf"), fixture());
    const std::vector<FieldSpec> fields = {{QStringLiteral("CODIGO"), FieldType::Character, 5, 0},
                                           {QStringLiteral("NOMBRE"), FieldType::Character, 12, 0},
                                           {QStringLiteral("MONTO"), FieldType::Numeric, 8, 2},
                                           {QStringLiteral("FECHA"), FieldType::Date, 8, 0},
                                           {QStringLiteral("ACTIVO"), FieldType::Logical, 1, 0}};
    EXPECT_EQ(ws.tableFields(path("fixture")), fields); // from the header alone
    WorkArea& t = ws.use(path("fixture"), QStringLiteral("f"), Share::Exclusive);
    EXPECT_EQ(t.recCount(), 3u);
    EXPECT_EQ(t.fields(), fields);
    EXPECT_EQ(ws.tableFields(path("fixture")), fields); // from the open table
    EXPECT_EQ(t.text("nombre"), QStringLiteral("Peña        "));
    EXPECT_EQ(t.number("monto"), dec("123.45"));
    EXPECT_EQ(t.date("fecha"), QDate(2024, 1, 31));
    EXPECT_TRUE(t.logical("activo"));
    t.skip();
    EXPECT_EQ(t.recNo(), 3u); // the deleted row is hidden
    EXPECT_EQ(t.date("fecha"), QDate(1999, 12, 31));
    EXPECT_FALSE(t.logical("activo"));
    // goTo reaches a record by its number even when it is deleted, although skip has just passed
    // over it.
    t.goTo(2);
    EXPECT_TRUE(t.isDeleted());
    EXPECT_EQ(t.number("monto"), dec("-0.5"));
    EXPECT_EQ(t.date("fecha"), QDate());
}

TEST_F(DbfFormat, RewritesTheFileIdentically) {
    writeFile(path("fixture.dbf"), fixture());
    WorkArea& t = ws.use(path("fixture"), QStringLiteral("f"));
    // Changing the code and putting it back leaves the data as it was, so a differing byte after
    // the close can only come from the writing itself. The deleted row and the '?' of the third
    // record, which nobody assigned, must survive too.
    t.setText("codigo", QStringLiteral("ZZZ"));
    t.setText("codigo", QStringLiteral("A0001"));
    ws.close("f");
    EXPECT_EQ(readFile(path("fixture.dbf")), fixture());
}

// Other programs pick the code page from the language driver byte; ours is always Windows-1252.
TEST_F(DbfFormat, ReadsAnyLanguageDriverAsWindows1252AndWritesTheWindows1252One) {
    for (const char mark : {'\x00', '\x03', '\x57', '\x02'}) {
        for (const WritePolicy writes : {WritePolicy::OnClose, WritePolicy::OnChange}) {
            SCOPED_TRACE(::testing::Message()
                         << "mark " << int(mark)
                         << (writes == WritePolicy::OnChange ? " in place" : " rewritten"));
            QByteArray bytes = fixture();
            bytes[29] = mark;
            writeFile(path("marca.dbf"), bytes);
            WorkArea& t = ws.use(path("marca"), QStringLiteral("m"), {Share::Shared, writes});
            EXPECT_EQ(t.text("nombre"), QStringLiteral("Peña        "));
            t.setText("nombre", QStringLiteral("Año"));
            ws.close("m");
            bytes = readFile(path("marca.dbf"));
            // Whatever mark the file came with, a write leaves the Windows ANSI one, under both
            // write policies.
            EXPECT_EQ(bytes[29], '\x03');
            // The name starts six bytes into the first record, after the deletion mark and the
            // five characters of the code: 193 + 6 = 199.
            EXPECT_EQ(bytes.mid(32 + 5 * 32 + 1 + 6, 3), QByteArray("A\xF1o"));
        }
    }
}

TEST_F(DbfFormat, WritesNewTablesInTheSameLayout) {
    // The names are given in lower case while the fixture holds them in upper case, so the byte
    // comparison also proves that they are stored in capitals.
    ws.createTable(path("nuevo"), {{QStringLiteral("codigo"), FieldType::Character, 5, 0},
                                   {QStringLiteral("nombre"), FieldType::Character, 12, 0},
                                   {QStringLiteral("monto"), FieldType::Numeric, 8, 2},
                                   {QStringLiteral("fecha"), FieldType::Date, 8, 0},
                                   {QStringLiteral("activo"), FieldType::Logical, 1, 0}});
    // An empty table is the 193 bytes of header and the end mark, with the record count set to
    // zero.
    QByteArray empty = fixture().left(32 + 5 * 32 + 1) + '\x1A';
    empty[4] = 0;
    EXPECT_EQ(readFile(path("nuevo.dbf")), empty);

    WorkArea& t = ws.use(path("nuevo"), QStringLiteral("n"));
    const QList<QList<FieldValue>> rows = {
        {QStringLiteral("A0001"), QStringLiteral("Peña"), dec("123.45"), QDate(2024, 1, 31), true},
        {QStringLiteral("B0002"), QStringLiteral("Borrado"), dec("-0.5"), QDate(), false},
        {QStringLiteral("C0003"), QStringLiteral("Zeta"), dec("0"), QDate(1999, 12, 31), false},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(t.tryAppend());
        // Field positions count from 1 and the row's values from 0, hence the i + 1.
        for (int i = 0; i < row.size(); ++i)
            t.setValue(i + 1, row[i]);
    }
    t.goTo(2);
    t.deleteRow();
    ws.close("n");
    QByteArray expected = fixture();
    // This is the last byte of the third record, its logical field: 193 + 3 * 35 - 1 = 297.
    expected[32 + 5 * 32 + 1 + 3 * 35 - 1] = 'F'; // the fixture's '?' is written back as false
    EXPECT_EQ(readFile(path("nuevo.dbf")), expected);
}

TEST_F(DbfFormat, WideTextKeepsTheHighByteOfItsWidthInTheDecimals) {
    ws.createTable(path("tmptxt"), {{QStringLiteral("ltxt"), FieldType::Character, 510, 0}});
    const QByteArray bytes = readFile(path("tmptxt.dbf"));
    // A width of 510 does not fit in one byte: it is split as 1 * 256 + 254, with 254 in the width
    // byte and 1 in the decimals byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes[32 + 16]), 510 % 256);
    EXPECT_EQ(static_cast<unsigned char>(bytes[32 + 17]), 510 / 256);
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]) + 256 * static_cast<unsigned char>(bytes[11]), 511);

    WorkArea& t = ws.use(path("tmptxt"), QStringLiteral("txt"));
    EXPECT_EQ(t.fields().front().width, 510);
    ASSERT_TRUE(t.tryAppend());
    // The text fills the 510 places exactly, so the added zzz must be cut off. Reading only the
    // low byte would give a width of 254 and lose the whole run of y.
    const QString line = QString(300, u'x') + QString(210, u'y');
    t.setText("ltxt", line + QStringLiteral("zzz"));
    ws.close("txt");
    WorkArea& again = ws.use(path("tmptxt"), QStringLiteral("txt"));
    EXPECT_EQ(again.text("ltxt"), line);
}

TEST_F(DbfFormat, LongerFilesAreReadAsDeclared) {
    QByteArray trailing = fixture() + QByteArray("garbage after the end");
    writeFile(path("trailing.dbf"), trailing);
    QByteArray noEnd = fixture();
    noEnd.chop(1);
    writeFile(path("noend.dbf"), noEnd);
    for (const char* name : {"trailing", "noend"}) {
        SCOPED_TRACE(name);
        WorkArea& t = ws.use(path(QString::fromLatin1(name)), QString::fromLatin1(name));
        // The record count in the header decides: trailing bytes add no rows, and a missing end
        // mark takes none away.
        EXPECT_EQ(t.recCount(), 3u);
        t.goBottom();
        EXPECT_EQ(t.text("codigo"), QStringLiteral("C0003"));
    }
}

TEST_F(DbfFormat, DamagedFilesAreRefused) {
    // Offset 192, where the terminator stands, just after the last descriptor.
    const int fieldsEnd = 32 + 5 * 32;
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    // Each entry spoils one aspect of a sound file. The record lengths 36 and 20 miss the true 35
    // on either side. The huge count sets the top byte of the four-byte number, giving 2130706435
    // records; times 35 that no longer fits in 32 bits, so the size check must not wrap.
    const Case cases[] = {
        {"too short", [](QByteArray& b) { b.truncate(20); }},
        {"not dBASE III", [](QByteArray& b) { b[0] = 0x30; }},
        {"memo field", [](QByteArray& b) { b[32 + 11] = 'M'; }},
        {"unknown type", [](QByteArray& b) { b[32 + 11] = 'X'; }},
        {"header longer than the file", [](QByteArray& b) { put16(b, 8, 60000); }},
        {"header cut before the terminator", [&](QByteArray& b) { put16(b, 8, fieldsEnd - 10); }},
        {"header too short", [](QByteArray& b) { put16(b, 8, 33); }},
        {"no terminator", [&](QByteArray& b) { b[fieldsEnd] = 'A'; }},
        {"record length larger than the fields", [](QByteArray& b) { put16(b, 10, 36); }},
        {"record length smaller than the fields", [](QByteArray& b) { put16(b, 10, 20); }},
        {"more records than the file holds", [](QByteArray& b) { b[4] = 4; }},
        {"huge record count", [](QByteArray& b) { b[7] = 0x7F; }},
        {"blank field name", [](QByteArray& b) { b[32] = '\0'; }},
        {"garbage in a field name", [](QByteArray& b) { b[33] = '\x01'; }},
        {"field name without end", [](QByteArray& b) { b.replace(32, 11, "ABCDEFGHIJK"); }},
        {"repeated field name", [](QByteArray& b) { b.replace(64, 7, QByteArray("CODIGO\0", 7)); }},
        {"numeric width zero", [](QByteArray& b) { b[32 * 3 + 16] = 0; }},
        {"decimals wider than the number", [](QByteArray& b) { b[32 * 3 + 17] = 7; }},
        {"more decimals than a number holds",
         [](QByteArray& b) {
             b[32 * 3 + 16] = 14; // six characters more per record, the file long enough for them
             // Eleven decimals still leave room for a digit and the point in a width of 14, so
             // only the limit of ten decimals is broken.
             b[32 * 3 + 17] = 11;
             put16(b, 10, 35 + 6);
             b.append(QByteArray(3 * 6, ' '));
         }},
        {"memo field of a memo table with a width other than 10",
         [](QByteArray& b) {
             // With the memo mark in the first byte a memo field is allowed, so the refusal must
             // come from its width, still 5.
             b[0] = static_cast<char>(0x83);
             b[32 + 11] = 'M';
         }},
        {"date of seven characters", [](QByteArray& b) { b[32 * 4 + 16] = 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = fixture();
        c.damage(bytes);
        writeFile(path("damaged.dbf"), bytes);
        // A plain try block is used because the message is checked as well: it has to name the
        // damaged file.
        try {
            ws.use(path("damaged"), QStringLiteral("d"));
            ADD_FAILURE() << "opened";
            ws.close("d");
        } catch (const DamagedTable& error) {
            EXPECT_TRUE(error.message().contains(path("damaged.dbf"))) << error.what();
        }
        // A refused opening must leave no work area behind, as the next case uses the same alias.
        EXPECT_EQ(ws.find("d"), nullptr);
        // The header alone, read without opening the table, says the same.
        EXPECT_THROW(ws.tableFields(path("damaged")), DamagedTable);
    }
}

TEST_F(DbfFormat, RefusesFieldListsThatDbaseCannotHold) {
    // Each list breaks one rule, such as a name over ten characters or with an ñ, or a numeric
    // wider than 20. A width of 5 with 4 decimals leaves no place for a digit before the point,
    // and "a" and "A" count as the same name.
    const std::vector<std::vector<FieldSpec>> lists = {
        {},
        {{QStringLiteral("nombremuylargo"), FieldType::Character, 5, 0}},
        {{QStringLiteral("año"), FieldType::Character, 5, 0}},
        {{QStringLiteral("a"), FieldType::Character, 0, 0}},
        {{QStringLiteral("a"), FieldType::Numeric, 21, 0}},
        {{QStringLiteral("a"), FieldType::Numeric, 5, 4}},
        {{QStringLiteral("a"), FieldType::Numeric, 20, 11}},
        {{QStringLiteral("a"), FieldType::Date, 10, 0}},
        {{QStringLiteral("a"), FieldType::Character, 5, 0}, {QStringLiteral("A"), FieldType::Logical, 1, 0}},
    };
    for (const auto& fields : lists) {
        SCOPED_TRACE(fields.empty() ? QString().toStdString() : fields.front().name.toStdString());
        EXPECT_THROW(ws.createTable(path("x"), fields), Error);
    }
    // The lists are refused before anything reaches the disk.
    EXPECT_FALSE(ws.tableExists(path("x")));
}
