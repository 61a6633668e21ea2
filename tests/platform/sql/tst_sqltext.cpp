// The pure parts of the company connection: SQLite's left/right rewrite, the FreeTDS connection text, the
// recognition of company files and the kind a company row chooses.

#include "platform/sql/sqltext.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tandoril::sql;

// A name is quoted only when it is the whole word left or right with an opening parenthesis after
// it, blanks allowed between: RIGHT (mtv,6) becomes "right" (mtv,6), in lower case with its blank
// kept. The left of a left join has no parenthesis and stays. In 'it''s left(' the doubled quote
// does not end the literal, so only the later left(mtv,5) is rewritten.
TEST(SqlText, LeftAndRightBecomeQuotedFunctionsOutsideLiteralsOnly) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT left(cuenta,2) FROM zep_plan", "SELECT \"left\"(cuenta,2) FROM zep_plan"},
        {"select max(RIGHT (mtv,6)) as wmtv", "select max(\"right\" (mtv,6)) as wmtv"},
        {"from (zep_vou as v left join zep_pc as pc0 on v.rut=pc0.rut) left join zep_td as td0",
         "from (zep_vou as v left join zep_pc as pc0 on v.rut=pc0.rut) left join zep_td as td0"},
        {"where glosa='left(x)' and rut=\"right(\"", "where glosa='left(x)' and rut=\"right(\""},
        {"where glosa='it''s left(' and left(mtv,5)=?", "where glosa='it''s left(' and \"left\"(mtv,5)=?"},
        {"select leftover(a), aleft(b), left_(c)", "select leftover(a), aleft(b), left_(c)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rewriteLeftRight(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SqlText, OdbcTextBracesEveryValueSoNoPasswordAddsAnOption) {
    // The password holds the separators of the connection text itself: a semicolon, an equals sign
    // and a closing brace.
    ConnectionOptions options{Kind::SqlServer, QStringLiteral("srv,1433"), QStringLiteral("conta"),
                              QStringLiteral("sa"), QStringLiteral("a;b}c=d;DATABASE=master")};
    // The comma in srv,1433 splits the server into SERVER and PORT. The brace inside the password
    // is doubled, so PWD ends at the single brace before ClientCharset and DATABASE=master stays
    // part of the password.
    EXPECT_EQ(odbcConnectionString(options),
              QStringLiteral("DRIVER={FreeTDS};SERVER={srv};PORT={1433};DATABASE={conta};UID={sa};"
                             "PWD={a;b}}c=d;DATABASE=master};ClientCharset=UTF-8;"));
    // A named instance has no comma, so no PORT entry appears and DATABASE follows SERVER
    // directly.
    options.server = QStringLiteral("srv\\SQLEXPRESS");
    EXPECT_TRUE(odbcConnectionString(options).startsWith(
        QStringLiteral("DRIVER={FreeTDS};SERVER={srv\\SQLEXPRESS};DATABASE=")));
}

TEST(SqlText, CompanyFilesAreToldByTheirFirstBytes) {
    QByteArray jet(100, '\0');
    // The length is explicit because the header starts with a zero byte, at which a plain C string
    // would end: 4 bytes plus the 15 of the name make 19.
    jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    QByteArray ace = jet;
    ace.replace(4, 15, "Standard ACE DB");
    EXPECT_EQ(fileFormat(jet), FileFormat::Jet);
    EXPECT_EQ(fileFormat(ace), FileFormat::Jet);
    // 20 counts the 15 characters of the name, its zero byte and the 4 of rest.
    EXPECT_EQ(fileFormat(QByteArray("SQLite format 3\0rest", 20)), FileFormat::Sqlite);
    EXPECT_EQ(fileFormat(QByteArray()), FileFormat::Empty);
    EXPECT_EQ(fileFormat(QByteArray("PK\x03\x04 a zip file")), FileFormat::Other);
}

TEST(SqlText, CompanyRowChoosesItsKind) {
    const struct {
        const char *des, *servidor, *datos;
        Kind kind;
    } cases[] = {
        {"DEMO1", "/srv/veramix", "ZEREZODU.mdb", Kind::File},
        {"DEMO1", "/srv/veramix", "ZEREZODU.MDB ", Kind::File},
        {"MySql conta", "db.local", "conta", Kind::MySql},
        {"  mysql", "db.local:3307", "conta", Kind::MySql},
        {"MYSQL", "/srv", "libros.Mdb", Kind::File}, // the file test comes first
        {"EMPRESA SQL", "srv\\SQLEXPRESS", "conta", Kind::SqlServer},
    };
    // The blanks around the user and those after the password must not reach the options.
    for (const auto& c : cases) {
        const ConnectionOptions options =
            companyConnection(QString::fromUtf8(c.des), QString::fromUtf8(c.servidor),
                              QString::fromUtf8(c.datos), QStringLiteral(" sa "), QStringLiteral("clave   "));
        EXPECT_EQ(options.kind, c.kind) << c.des << " " << c.datos;
        EXPECT_EQ(options.user, QStringLiteral("sa"));
        EXPECT_EQ(options.password, QStringLiteral("clave"));
    }
    EXPECT_EQ(companyConnection("DEMO1", "/srv/veramix", "ZEREZODU.mdb", "", "").database,
              QStringLiteral("/srv/veramix/ZEREZODU.mdb"));
    EXPECT_EQ(companyFilePath(QStringLiteral("~/libros"), QStringLiteral("a.mdb")),
              QDir::homePath() + "/libros/a.mdb");
    // A relative folder is resolved against the working directory of the process.
    EXPECT_EQ(companyFilePath(QStringLiteral("datos"), QStringLiteral("a.mdb")),
              QDir::current().absoluteFilePath(QStringLiteral("datos/a.mdb")));
}

TEST(SqlText, LikePrefixAndMonthColumnsTakeNoTypedSyntax) {
    EXPECT_EQ(likePrefix(QStringLiteral("01")), QStringLiteral("01%"));
    // Each of the three special characters gets a backslash; only the final percent sign, added
    // afterwards, remains a wildcard.
    EXPECT_EQ(likePrefix(QStringLiteral("5%_\\")), QStringLiteral("5\\%\\_\\\\%"));
    EXPECT_EQ(likePrefix(QString()), QStringLiteral("%"));
    EXPECT_EQ(monthColumn(QStringLiteral("debe"), QStringLiteral("05")), QStringLiteral("debe05"));
    EXPECT_EQ(monthColumn(QStringLiteral("numero"), QStringLiteral("13")), QStringLiteral("numero13"));
    EXPECT_EQ(monthColumn(QStringLiteral("numero"), QStringLiteral("00")), QStringLiteral("numero00"));
    // An empty name signals refusal. The last case is two digits that are not ASCII.
    for (const char* bad : {"14", "5", "055", "0a", "1;", " 5", "٣٣"})
        EXPECT_TRUE(monthColumn(QStringLiteral("debe"), QString::fromUtf8(bad)).isEmpty()) << bad;
}
