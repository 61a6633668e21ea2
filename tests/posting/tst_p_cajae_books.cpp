// The petty-cash book on real books: the running balance of hand-computed books on MariaDB and on a file
// company, and the demo books giving the same book on both kinds, its balance ending at the account's
// month totals.

#include "posting/cajabooks.h"
#include "posting/p_cajae_compute.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/worktables.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/demobothkinds.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;
using sql::Kind;
using tandoril::testing::useCompany;

namespace {

QStringList bookRows(const PettyCashBook& book) {
    QStringList rows;
    for (const PettyCashRow& row : book.rows)
        rows << QStringList{row.fecha.toString(QStringLiteral("dd/MM/yyyy")),
                            row.glosa.trimmed(),
                            row.debe.toString(2),
                            row.haber.toString(2),
                            row.saldo.toString(2),
                            row.rs.trimmed(),
                            QString::number(row.vou)}
                    .join(u'|');
    return rows;
}

const PettyCashOptions kFebruary{QStringLiteral("1011      "), QStringLiteral("02"), QStringLiteral("2024"),
                                 QStringLiteral("00")};

} // namespace

class CashBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_cajae"), QStringLiteral("CAJA.mdb"),
            [](sql::Connection& books, Kind, QString* failure) {
                return tandoril::testing::writeCashBooks(books, failure);
            });
    }
    static void TearDownTestSuite() {
        useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
    }

    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

TEST_P(CashBooks, RunningBalanceComputedByHand) {
    const auto settings = pettyCashSettings(*data::companyQuery()(pettyCashSettingsQuery()));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->cashAccount, QStringLiteral("1011      "));
    EXPECT_EQ(settings->origin.trimmed(), QStringLiteral("06"));
    EXPECT_EQ(settings->taxRate, text::Decimal::fromString(QStringLiteral("0.18")));

    const std::optional<PettyCashBook> book = computePettyCash(kFebruary, data::companyQuery());
    ASSERT_TRUE(book);
    EXPECT_EQ(bookRows(*book), tandoril::testing::cashBookRows());
    EXPECT_EQ(book->lastReplenishment, 2u);
    EXPECT_EQ(book->name.trimmed(), QStringLiteral("CAJA CHICA SOLES"));

    // The work table holds the same rows; a print from the last replenishment starts at its row.
    QTemporaryDir dir;
    xbase::Workspace ws;
    const QString path = dir.filePath(QStringLiteral("tmplma"));
    ws.createTable(path, data::localTable(u"tmplma")->fields);
    xbase::WorkArea& table =
        ws.use(path, QStringLiteral("TMPLMA"), xbase::OpenOptions(xbase::Share::Exclusive));
    writePettyCash(table, *book, book->lastReplenishment);
    QStringList written;
    for (table.goTop(); !table.eof(); table.skip())
        written << table.text("glosa").trimmed() + u'|' + table.number("saldo").toString(2);
    EXPECT_EQ(written, (QStringList{"GASTO 2|650.00", "GASTO 3|500.00"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, CashBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

// The demo company's petty cash (account 1011, origin 06): the same book on both kinds, with expenses and
// replenishments, its last balance equal to the account's totals up to the month.
using CashDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(CashDemoBooks, GiveTheSameBookOnBothKinds) {
    bool replenished = false;
    for (int month = 1; month <= 12; ++month) {
        const QString mm = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(mm.toStdString());
        const PettyCashOptions options{QStringLiteral("1011      "), mm, QStringLiteral("2024"),
                                       QStringLiteral("00")};
        use(Kind::MySql);
        const auto onMaria = computePettyCash(options, data::companyQuery());
        use(Kind::File);
        const auto onFile = computePettyCash(options, data::companyQuery());
        ASSERT_TRUE(onMaria && onFile);
        EXPECT_EQ(onMaria->rows, onFile->rows);
        EXPECT_GT(onMaria->rows.size(), 2u);
        replenished = replenished || onMaria->lastReplenishment > 0;

        // The opening balance plus the month's lines is the balance through the month of the month totals
        // (the demo books keep no petty-cash lines at rate 0 or of the opening origin after month 00).
        QStringList through;
        for (int m = 0; m <= month; ++m)
            through << QStringLiteral("debe%1-haber%1").arg(m, 2, 10, QLatin1Char('0'));
        const sql::RecordSet* total = data::companyQuery()(
            {QStringLiteral("SELECT %1 as saldo FROM zep_plan WHERE cuenta='1011'").arg(through.join(u'+')),
             {}});
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(onFile->rows.back().saldo, total->Fields(u"saldo").toDecimal());
    }
    EXPECT_TRUE(replenished);
    EXPECT_TRUE(boxes.shown.isEmpty());
}
