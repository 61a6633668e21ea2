// The income statement by format computed through CALEPG from small books with figures worked out by hand,
// on the fixture's MariaDB and on a file company alike: month and running modes, signs, groups and the
// result line, the business-unit filter with its sub-units and dollar lines, unit rows made once per
// account, and a second run that replaces the first one's rows. The demo books give the same statement on
// both kinds.

#include "data/csql.h"
#include "statements/c_epg.h"
#include "statements/epgbooks.h"
#include "support/application.h"
#include "support/demobothkinds.h"
#include "support/recordingpresenter.h"

using namespace tandoril;
using namespace tandoril::statements;

namespace {

// A row of tmpepg as "code account | ape ene feb mar | tot" (codes trimmed, amounts without trailing
// zeros); the months after March must be zero, the working month being 03.
QStringList tableRows() {
    QStringList rows;
    xbase::WorkArea* table = xbase::Workspace::instance().find(kEpgAlias);
    if (table == nullptr)
        return {QStringLiteral("(tmpepg not open)")};
    for (table->goTop(); !table->eof(); table->skip()) {
        QStringList amounts;
        for (const char* field : {"ape", "ene", "feb", "mar"})
            amounts << table->number(field).toString();
        for (const char* field : {"abr", "may", "jun", "jul", "ago", "set", "oct", "nov", "dic"})
            EXPECT_EQ(table->number(field), Decimal())
                << field << " of " << table->text("cuenta").toStdString();
        rows << QStringLiteral("%1 %2 | %3 | %4")
                    .arg(table->text("cuenta").trimmed(), table->text("cuenta1").trimmed(),
                         amounts.join(u' '), table->number("tot").toString());
    }
    return rows;
}

class EpgBooks : public ::testing::TestWithParam<sql::Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_epg"), QStringLiteral("EPG.mdb"),
            [](sql::Connection& books, sql::Kind, QString* failure) {
                return tandoril::testing::writeEpgBooks(books, failure);
            });
    }
    static void TearDownTestSuite() { s_books.reset(); }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        format = loadEpgFormat(xbase::Workspace::instance());
    }

    QStringList run(int period, int level, const char* unit = "") {
        EpgOptions options;
        options.period = period;
        options.level = level;
        options.unit = QString::fromLatin1(unit).leftJustified(10, u' ');
        options.workingMonth = appState().W_MMES;
        CALEPG(xbase::Workspace::instance(), format, options);
        return tableRows();
    }

    tandoril::testing::EpgFolder folder;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    std::vector<EpgRow> format;

    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

} // namespace

TEST_P(EpgBooks, OpeningFillsTheFormatWithZeros) {
    EXPECT_EQ(tableRows(), (QStringList{"01  | 0 0 0 0 | 0", "0101  | 0 0 0 0 | 0", "0102  | 0 0 0 0 | 0",
                                        "02  | 0 0 0 0 | 0", "0201  | 0 0 0 0 | 0", "0999  | 0 0 0 0 | 0"}));
    ASSERT_EQ(format.size(), 6u);
    EXPECT_EQ(format[5].cta3.trimmed(), QStringLiteral("01+02"));
    EXPECT_EQ(format[5].nombre.trimmed(), QStringLiteral("RESULTADO"));
}

TEST_P(EpgBooks, MonthModeFromTheMonthTotals) {
    // 7011 credits show positive, 6011 debits negative; 0201 takes the sign of 9411, read last; 5011's
    // line is not in the format and 1041 is no result account; April is after the working month.
    const QStringList expected = {
        "01  | 0 600 400 200 | 1200", "0101 7011 | 0 1000 500 200 | 1700", "0102 6011 | 0 -400 -100 0 | -500",
        "02  | 0 -50 0 0 | -100",     "0201 9411 | -50 -50 0 0 | -100",    "0999  | 0 550 400 200 | 1100",
    };
    EXPECT_EQ(run(1, 1), expected);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(EpgBooks, RunningModeCarriesTheBalanceWithoutSignsOrTotal) {
    const QStringList expected = {
        "01  | 0 -600 -1000 -1200 | 0",   "0101 7011 | 0 -1000 -1500 -1700 | 0",
        "0102 6011 | 0 400 500 500 | 0",  "02  | 0 100 100 100 | 0",
        "0201 9411 | 50 100 100 100 | 0", "0999  | 0 -500 -900 -1100 | 0",
    };
    EXPECT_EQ(run(2, 1), expected);
}

TEST_P(EpgBooks, UnitFilterTakesItsSubUnitsAndConvertsDollarLines) {
    // Unit 01 and 0101: 7011 -300 (Jan) and 100 x 3.75 (Feb); 6011 10.01 x 3.3333 = 33.37 (Jan), 50 (Feb),
    // the dollar exchange-difference line nothing; opening and April lines add nothing. Unit 02 stays out.
    const QStringList expected = {
        "01  | 0 266.63 325 0 | 591.63",
        "0101 7011 | 0 300 375 0 | 675",
        "0102 6011 | 0 -33.37 -50 0 | -83.37",
        "02  | 0 0 0 0 | 0",
        "0201  | 0 0 0 0 | 0",
        "0999  | 0 266.63 325 0 | 591.63",
    };
    EXPECT_EQ(run(1, 1, "01"), expected);
    // A unit with no lines gives the format at zero.
    EXPECT_EQ(run(1, 1, "03"),
              (QStringList{"01  | 0 0 0 0 | 0", "0101  | 0 0 0 0 | 0", "0102  | 0 0 0 0 | 0",
                           "02  | 0 0 0 0 | 0", "0201  | 0 0 0 0 | 0", "0999  | 0 0 0 0 | 0"}));
}

TEST_P(EpgBooks, UnitRowsComeOncePerAccountAndASecondRunReplacesTheFirst) {
    // 6011 is kept by unit: its unit 01 (33.37 Jan, 50 Feb), 0101 (the opening line of 5) and 0201 (8 Jan)
    // follow the format, signed as 6011. With the unit filter the query gives four lines of 6011, still one
    // row each, and only the unit and its sub-units get a row: 0201 is not one of 01's.
    const QStringList unitRows = {"01 6011 | 0 -33.37 -50 0 | -83.37", "0101 6011 | -5 0 0 0 | -5",
                                  "0201 6011 | 0 -8 0 0 | -8"};
    struct Case {
        const char* unit;
        QStringList rows;
    };
    for (const Case& c : {Case{"", unitRows}, Case{"01", unitRows.mid(0, 2)}, Case{"02", unitRows.mid(2)},
                          Case{"", unitRows}}) {
        SCOPED_TRACE(c.unit);
        const QStringList rows = run(1, 2, c.unit);
        ASSERT_EQ(rows.size(), 6 + c.rows.size());
        EXPECT_EQ(rows.mid(6), c.rows);
    }
    // Back to level 1: the unit rows of the last run are gone.
    EXPECT_EQ(run(1, 1).size(), 6);
    xbase::WorkArea* table = xbase::Workspace::instance().find(kEpgAlias);
    ASSERT_NE(table, nullptr);
    run(1, 2);
    table = xbase::Workspace::instance().find(kEpgAlias);
    table->goTo(7);
    EXPECT_EQ(table->text("nombre"), QStringLiteral("    ADMINISTRACION").leftJustified(40, u' '));
}

TEST_P(EpgBooks, WorkingMonthZeroShowsTheOpeningAndABadOneIsRefused) {
    appState().W_MMES = QStringLiteral("00");
    EXPECT_EQ(run(1, 1).at(4), QStringLiteral("0201 9411 | -50 0 0 0 | -50"));
    run(1, 1);
    for (const char* month : {"14", "", "1'"}) {
        SCOPED_TRACE(month);
        appState().W_MMES = QString::fromLatin1(month);
        boxes.shown.clear();
        const QStringList rows = run(1, 1);
        ASSERT_EQ(rows.size(), 6);
        EXPECT_EQ(rows.at(1), QStringLiteral("0101  | 0 0 0 0 | 0")); // nothing of the run before
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("mes de trabajo")));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EpgBooks, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);

// The demo company: the fixture's MariaDB books and a file company made with the same options, in both
// modes, with and without unit rows.
using EpgDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(EpgDemoBooks, GiveTheSameStatementOnBothKinds) {
    tandoril::testing::EpgFolder folder;
    appState().W_MMES = QStringLiteral("12");

    for (const auto& [period, level] : {std::pair{1, 1}, std::pair{2, 2}}) {
        SCOPED_TRACE(period);
        EpgOptions options;
        options.period = period;
        options.level = level;
        std::vector<EpgRow> statements[2];
        for (const sql::Kind kind : {sql::Kind::MySql, sql::Kind::File}) {
            use(kind);
            statements[kind == sql::Kind::File] =
                CALEPG(xbase::Workspace::instance(), loadEpgFormat(xbase::Workspace::instance()), options);
        }
        ASSERT_FALSE(statements[0].empty());
        EXPECT_EQ(statements[0], statements[1]);
        // The demo format: groups 01 (income) and 02 (costs), the result 0999 = 01+02.
        const auto line = [&](const char* code) {
            for (const EpgRow& row : statements[0])
                if (row.cuenta.trimmed() == QLatin1String(code))
                    return row;
            ADD_FAILURE() << "no line " << code;
            return EpgRow();
        };
        const EpgRow income = line("01"), costs = line("02"), result = line("0999");
        EXPECT_FALSE(income.months[12].isZero());
        EXPECT_FALSE(costs.months[12].isZero());
        EXPECT_EQ(result.months[12], income.months[12] + costs.months[12]);
        EXPECT_EQ(result.tot, income.tot + costs.tot);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}
