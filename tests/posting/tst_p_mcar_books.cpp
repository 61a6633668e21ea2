// The portfolio maintenance on real books, MariaDB and a file company: the open lines of a receivable
// account with their sign by kind, settled and exchange-difference lines left out; an edit changes that one
// line in the books, never the other lines of its document.

#include "posting/p_mcar.h"

#include "appstate/appstate.h"
#include "data/llenax.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/gui/typededit.h"
#include "schema/bookschema.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/windowinstallation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;
using gui::ReportWindow;
using sql::Kind;

namespace {

// Fills new books with one account, one customer and four lines that share account, rut, doc and
// numero. Only mtv tells the lines apart, so an edit that selected by document would change all
// four and be noticed. On failure it returns false with the reason in failure.
bool writePortfolioBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, true, &error)) {
        *failure = error.report();
        return false;
    }
    // Keeps the error text of the failing statement. Callers stop at the first false, so a later
    // statement cannot overwrite it.
    const auto run = [&](const QString& text, const QVariantList& params = {}) {
        const sql::Result result = books.execute(text, params);
        if (!result.ok)
            *failure = result.error.report();
        return result.ok;
    };
    if (!run(QStringLiteral("INSERT INTO zep_plan (cuenta, nombre, bd, cta, sd, rnf) VALUES "
                            "('1211', 'FACTURAS POR COBRAR', '3', 'S', 'N', 'A')")) ||
        !run(QStringLiteral("INSERT INTO zep_pc (rut, rs) VALUES ('20100000001', 'FERRETERIA SOL')")))
        return false;
    // M1 and M2 are the open lines, one on each side. M3 has a rate of 0 and M4 a month in mesc,
    // which keeps both out of the list. M1 is inserted before M2 but falls due after it, so
    // insertion order and due-date order differ.
    for (const auto& [mtv, debe, haber, tc, mesc, due] :
         {std::tuple{"M1", "500", "0", "3.7", "  ", QDate(2024, 3, 10)},
          std::tuple{"M2", "0", "200", "3.7", "  ", QDate(2024, 3, 5)},
          std::tuple{"M3", "0", "9", "0", "  ", QDate(2024, 3, 1)},
          std::tuple{"M4", "80", "0", "3.7", "05", QDate(2024, 3, 2)}}) {
        if (!run(QStringLiteral(
                     "INSERT INTO zep_vou (mtv, t, vou, cuenta, rut, doc, numero, debe, haber, tc, moneda, "
                     "mesv, mesc, fechav, glosa, ecar) VALUES (?, '05', 1, '1211', '20100000001', '01', "
                     "'F001-1', ?, ?, ?, 'S', '03', ?, ?, 'VENTA', '1')"),
                 {QString::fromLatin1(mtv), QString::fromLatin1(debe), QString::fromLatin1(haber),
                  QString::fromLatin1(tc), QString::fromLatin1(mesc), due}))
            return false;
    }
    return true;
}

} // namespace

// Every test runs once on each kind of books, so the expected values must hold for both, including
// any padding of text columns.
class PortfolioBooks : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QString failure;
        const auto write = [&](sql::Connection& c) { return writePortfolioBooks(c, &failure); };
        books = GetParam() == Kind::MySql
                    ? tandoril::testing::freshMariaBooks(QStringLiteral("tandoril_mcar"), write, &failure)
                    : tandoril::testing::freshFileBooks(dir, QStringLiteral("CARTERA.mdb"), write, &failure);
        ASSERT_TRUE(books) << qPrintable(failure);
        // The company must be current before LLENAXPLAN below, which loads the chart of accounts
        // from it for the account field.
        tandoril::testing::useCompany(books);
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("kvtbco")));
        ASSERT_TRUE(data::LLENAXPLAN());
    }
    void TearDown() override {
        installation.release();
        // Drops the company, so that the next test does not start with this one's connection.
        tandoril::testing::useCompany(nullptr);
    }

    // The window of that kind on account 1211, after PROCESAR.
    ReportWindow* processed(const char* kind) {
        // The kind decides both the title and the sign of the amounts: "8" is receivables and "9 "
        // is payables.
        ReportWindow* window = P_MCAR(QString::fromLatin1(kind));
        if (window == nullptr)
            return nullptr;
        qobject_cast<QLineEdit*>(window->filterControl(QStringLiteral("cuenta")))
            ->setText(QStringLiteral("1211"));
        // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns a pointer. A failed compute is reported and the
        // window is still handed back.
        EXPECT_TRUE(window->compute());
        return window;
    }

    QTemporaryDir dir;
    std::shared_ptr<sql::Connection> books;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

TEST_P(PortfolioBooks, OpenLinesWithTheirSignByKind) {
    ReportWindow* receivables = processed("8");
    ASSERT_NE(receivables, nullptr);
    EXPECT_EQ(receivables->windowTitle(), QStringLiteral("MANTENIMIENTO DE CTAS POR COBRAR "));
    const gui::GridView& grid = receivables->grid();
    ASSERT_EQ(grid.model().rowCount(), 2); // M3 (rate 0) and M4 (settled) are not listed
    // Rows follow the due date, so M2 of 5 March comes ahead of M1 of 10 March. For receivables
    // the amount is debe less haber: 0 - 200 gives -200.00, and M1 gives 500.00.
    EXPECT_EQ(tandoril::testing::gridRow(grid, 0).mid(0, 6),
              (QStringList{"05/03/2024", "1", "01 F001-1", "S", "-200.00", "FERRETERIA SOL"}));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 1).value(4), QStringLiteral("500.00"));

    // The payables window shows the same lines with the opposite sign.
    const ReportWindow* payables = P_MCAR(QStringLiteral("9 "));
    ASSERT_NE(payables, nullptr);
    EXPECT_EQ(payables->windowTitle(), QStringLiteral("MANTENIMIENTO DE CTAS POR PAGAR "));
    // The opposite sign is checked on the function itself, as the payables window is opened here
    // but not processed. With false the amount is haber less debe: 200 - 0 = 200, and 0 - 500 =
    // -500.
    EXPECT_EQ(portfolioAmount(text::Decimal(0), text::Decimal(200), false), text::Decimal(200));
    EXPECT_EQ(portfolioAmount(text::Decimal(500), text::Decimal(0), false), text::Decimal(-500));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(PortfolioBooks, AnEditChangesThatLineOnly) {
    ReportWindow* window = processed("8");
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    // Row 1 is M1 only because of the due-date order. A change to the dates in the setup would
    // make this edit another line.
    grid.setCurrentRow(1); // M1
    // Registered before MODMC, which blocks until the dialog closes. The click on the button at
    // the end is what closes it and saves.
    tandoril::testing::whenModal([](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), QStringLiteral("Datosecar"));
        auto* status = modal->findChild<QComboBox*>(QStringLiteral("178"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->currentIndex(), 0); // "1 Cartera", the line's status
        // With a status already set, the list has no blank entry, so the index is one less than
        // the code: index 4 stores "5".
        status->setCurrentIndex(4);           // "5 Protesto"
        modal->findChild<QLineEdit*>(QStringLiteral("177"))->setText(QStringLiteral("LETRA PROTESTADA"));
        modal->findChild<QPushButton*>(QStringLiteral("111"))->click();
    });
    EXPECT_TRUE(MODMC(grid));
    const sql::Result lines =
        books->execute(QStringLiteral("SELECT mtv, ecar, glosa FROM zep_vou ORDER BY mtv"));
    ASSERT_TRUE(lines.ok);
    QStringList shown;
    // The key and the text are trimmed because the books may return them padded. The status is
    // compared as stored.
    for (qsizetype row = 0; row < lines.rows.rowCount(); ++row)
        shown << lines.rows.value(row, 0).toString().trimmed() + u'|' + lines.rows.value(row, 1).toString() +
                     u'|' + lines.rows.value(row, 2).toString().trimmed();
    // M2, M3 and M4 belong to the same document as M1 and must keep both status and text.
    EXPECT_EQ(shown, (QStringList{"M1|5|LETRA PROTESTADA", "M2|1|VENTA", "M3|1|VENTA", "M4|1|VENTA"}));
    // The grid shows the new status without another PROCESAR, so MODMC refreshes the row as well
    // as the books.
    EXPECT_EQ(tandoril::testing::gridRow(grid, 1).value(1), QStringLiteral("5"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A line without status keeps it blank when only its due date changes: the list opens on an empty entry
// ahead of the seven; a status picked from the list is stored as for any line.
TEST_P(PortfolioBooks, ABlankStatusStaysBlankUnlessOneIsPicked) {
    // The status is blanked before the window computes, so that the grid loads the line without
    // one.
    ASSERT_TRUE(books->execute(QStringLiteral("UPDATE zep_vou SET ecar=' ' WHERE mtv='M2'")).ok);
    ReportWindow* window = processed("8");
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    grid.setCurrentRow(0); // M2
    // The blank entry at the top moves the list down by one, so here the index equals the status
    // code. The checks on an empty first entry hold for both calls, because the first edit leaves
    // the status blank.
    const auto edit = [&](int entry) {
        tandoril::testing::whenModal([entry](QWidget* modal) {
            auto* status = modal->findChild<QComboBox*>(QStringLiteral("178"));
            ASSERT_NE(status, nullptr);
            EXPECT_EQ(status->count(), 8);
            EXPECT_EQ(status->currentIndex(), 0);
            EXPECT_EQ(status->currentText(), QString());
            EXPECT_EQ(status->itemText(1), QStringLiteral("1 Cartera"));
            status->setCurrentIndex(entry);
            modal->findChild<tandoril::gui::DateEdit*>(QStringLiteral("174"))->setDate(QDate(2024, 4, 30));
            modal->findChild<QPushButton*>(QStringLiteral("111"))->click();
        });
        EXPECT_TRUE(MODMC(grid));
    };
    // Reads the line back from the books, not from the grid. A failed query or a row count other
    // than one gives "no line", which then appears in the failed comparison.
    const auto line = [&] {
        const sql::Result result =
            books->execute(QStringLiteral("SELECT ecar, fechav FROM zep_vou WHERE mtv='M2'"));
        return result.ok && result.rows.rowCount() == 1
                   ? result.rows.value(0, 0).toString().trimmed() + u'|' +
                         result.rows.value(0, 1).toDate().toString(QStringLiteral("dd/MM/yyyy"))
                   : QStringLiteral("no line");
    };
    // This edit must come first: once a status has been stored, the line no longer opens on the
    // blank entry that edit() expects.
    edit(0); // the due date only
    EXPECT_EQ(line(), QStringLiteral("|30/04/2024"));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 0).value(1), QString());
    edit(3); // "3 Cob.Garantia"
    EXPECT_EQ(line(), QStringLiteral("3|30/04/2024"));
    EXPECT_EQ(tandoril::testing::gridRow(grid, 0).value(1), QStringLiteral("3"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Runs the three tests on both database kinds, with kindName supplying the part of the test name
// that tells them apart.
INSTANTIATE_TEST_SUITE_P(BothKinds, PortfolioBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);
