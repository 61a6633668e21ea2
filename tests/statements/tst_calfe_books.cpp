// The cash-flow statement by row formulas on small books of the fixture's MariaDB and of a file company
// alike, figures worked out by hand: the format rows in the order orden, cuenta; the lines of the item
// rows in both currencies, for the month and from the start of the year; the formulas over the accounts'
// balances; a formula naming a missing account; the subtotals; and the rows left in the local copy "fe".

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "statements/calfe.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

// Format rows (orden, cuenta, cta): 1 F101, F102, F103 C1011-C4211, F104 C9999 (no such account), F105
// (A1011+100)/2, F199; 2 F201, F299; 8 F999; 9 9999.
// Accounts (bd 3): 1011 debe00 50, debe01 200, debe03 300, haber03 50, debed03 100; 4211 haber03 200,
// haberd03 40.
// Lines with an item (fe, mesv, debe, haber, moneda, tc): F101 03 100 0 S 1; F101 03 20 0 D 3.1;
// F102 03 0 50 S 1; F102 02 0 30 S 1; F201 03 0 30 S 1; F104 03 10 0 S 1; F777 03 5 0 S 1 (no row);
// and a line without item, 03 999 0 S 1.
bool writeCashFlowBooks(sql::Connection& books, sql::Kind, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    QStringList statements;
    for (const auto& [orden, cuenta, cta] : {std::tuple{"1", "F101", ""},
                                             {"1", "F102", ""},
                                             {"1", "F103", "C1011-C4211"},
                                             {"1", "F104", "C9999"},
                                             {"1", "F105", " (A1011 + 100) / 2"},
                                             {"1", "F199", ""},
                                             {"2", "F201", ""},
                                             {"2", "F299", ""},
                                             {"8", "F999", ""},
                                             {"9", "9999", ""}})
        statements << QStringLiteral("INSERT INTO zep_fe (orden, cuenta, nombre, cta, sbs) VALUES "
                                     "('%1', '%2', 'Fila %2', '%3', '')")
                          .arg(QString::fromLatin1(orden), QString::fromLatin1(cuenta),
                               QString::fromLatin1(cta));
    statements << "INSERT INTO zep_plan (cuenta, nombre, bd, debe00, debe01, debe03, haber03, debed03) "
                  "VALUES ('1011', 'Caja', '3', 50, 200, 300, 50, 100)"
               << "INSERT INTO zep_plan (cuenta, nombre, bd, haber03, haberd03) "
                  "VALUES ('4211', 'Honorarios', '3', 200, 40)";
    // The books keep 0, not NULL, in the month columns an account has not moved in.
    QStringList zeros;
    for (const char* column : {"debe", "haber", "debed", "haberd"})
        for (int month = 0; month <= 13; ++month)
            zeros << QStringLiteral("%1%2=coalesce(%1%2,0)")
                         .arg(QString::fromLatin1(column))
                         .arg(month, 2, 10, QLatin1Char('0'));
    statements << QStringLiteral("UPDATE zep_plan SET ") + zeros.join(u',');
    for (const QString& statement : statements) {
        const sql::Result result = books.execute(statement);
        if (!result.ok) {
            *failure = statement + QStringLiteral(": ") + result.error.report();
            return false;
        }
    }
    struct Line {
        const char *fe, *mesv, *debe, *haber, *moneda, *tc;
    };
    const Line lines[] = {
        {"F101", "03", "100", "0", "S", "1"}, {"F101", "03", "20", "0", "D", "3.1"},
        {"F102", "03", "0", "50", "S", "1"},  {"F102", "02", "0", "30", "S", "1"},
        {"F201", "03", "0", "30", "S", "1"},  {"F104", "03", "10", "0", "S", "1"},
        {"F777", "03", "5", "0", "S", "1"},   {"", "03", "999", "0", "S", "1"},
    };
    int key = 0;
    for (const Line& l : lines) {
        ++key;
        const sql::Result result = books.execute(
            QStringLiteral(
                "INSERT INTO zep_vou (mtv, vou, t, mesv, cuenta, debe, haber, moneda, tc, fe, fecha) "
                "VALUES (?, ?, '01', ?, '1011', ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("F%1").arg(key, 12, 10, QLatin1Char('0')), key, l.mesv, l.debe, l.haber, l.moneda,
             l.tc, QString::fromLatin1(l.fe), QDate(2026, QString::fromLatin1(l.mesv).toInt(), 10)});
        if (!result.ok) {
            *failure = result.error.report();
            return false;
        }
    }
    return true;
}

class CalfeBooks : public ::testing::TestWithParam<sql::Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::coreApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_calfe"), QStringLiteral("CALFE.mdb"), writeCashFlowBooks);
    }
    static void TearDownTestSuite() { s_books.reset(); }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        xbase::Workspace::instance().closeAll();
        ASSERT_TRUE(m_dir.isValid());
        AppState& state = appState();
        state.RUTA = state.TMPRUTA = data::workFolder(m_dir.path());
        ASSERT_TRUE(data::CREATMP(state.RUTA));
        state.W_MMES = QStringLiteral("03");
        state.WX_TC = Decimal::fromString(QStringLiteral("3.5"));
        state.CMONEDAD = QStringLiteral("SOLES");
        state.NOMCIA4 = QStringLiteral("2026");
        s_books->use(GetParam());
    }
    void TearDown() override { xbase::Workspace::instance().closeAll(); }

    // The rows of the local copy "fe" as "code=amount", in its order.
    static QStringList copyRows() {
        xbase::WorkArea* fe = xbase::Workspace::instance().find(u"fe");
        if (fe == nullptr)
            return {QStringLiteral("no table fe")};
        QStringList rows;
        for (fe->goTop(); !fe->eof(); fe->skip())
            rows << fe->text("cuenta").trimmed() + u'=' + fe->number("monto").toString(2);
        fe->goTop();
        return rows;
    }

    tandoril::testing::AppStateScope m_scope;
    tandoril::testing::RecordingPresenter m_boxes;
    gui::ScopedPresenter m_presenter{m_boxes};
    QTemporaryDir m_dir;
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

QStringList texts(const QList<gui::MessageRequest>& boxes) {
    QStringList out;
    for (const gui::MessageRequest& box : boxes)
        out << box.text;
    return out;
}

} // namespace

TEST_P(CalfeBooks, LocalCurrencyOfTheMonth) {
    ASSERT_TRUE(CALFE(1, 1));
    EXPECT_EQ(appState().CTEXTO, QStringLiteral("FLUJO DE EFECTIVO SOLES MENSUAL "));
    EXPECT_EQ(appState().T_A, QStringLiteral("2026"));
    // F101 100 + 20 dollars at the day's rate 3.5 (not the line's 3.1); F103 500 - 200; F105 (50 + 100) / 2.
    EXPECT_EQ(copyRows(),
              (QStringList{"F101=170.00", "F102=-50.00", "F103=300.00", "F104=10.00", "F105=75.00",
                           "F199=505.00", "F201=-30.00", "F299=-30.00", "F999=475.00", "9999=475.00"}));
    EXPECT_EQ(texts(m_boxes.shown),
              QStringList{"ERROR EN FORMULA EN FLUJO DE EFECTIVO=> F104 CUENTA NO EXISTE=> C9999"});
    xbase::WorkArea* fe = xbase::Workspace::instance().find(u"fe");
    ASSERT_NE(fe, nullptr);
    EXPECT_EQ(fe->recNo(), 1U);
    EXPECT_EQ(fe->text("nombre").trimmed(), QStringLiteral("Fila F101"));
}

TEST_P(CalfeBooks, DollarsFromTheStartOfTheYear) {
    ASSERT_TRUE(CALFE(2, 2));
    EXPECT_EQ(appState().CTEXTO, QStringLiteral("FLUJO DE EFECTIVO DOLARES ACUMULADO "));
    // Local lines divided by the day's rate: 100 / 3.5 = 28.57, -50 / 3.5 = -14.29, -30 / 3.5 = -8.57,
    // 10 / 3.5 = 2.86; the formulas over the dollar balances: 100 - 40 and (0 + 100) / 2.
    EXPECT_EQ(copyRows(),
              (QStringList{"F101=48.57", "F102=-22.86", "F103=60.00", "F104=2.86", "F105=50.00",
                           "F199=138.57", "F201=-8.57", "F299=-8.57", "F999=130.00", "9999=130.00"}));
}

TEST_P(CalfeBooks, SecondRunAndOneRowFormula) {
    ASSERT_TRUE(CALFE(2, 2));
    ASSERT_TRUE(CALFE(1, 1)); // the copy is emptied and written again
    EXPECT_EQ(copyRows().value(0), QStringLiteral("F101=170.00"));

    xbase::WorkArea* fe = xbase::Workspace::instance().find(u"fe");
    ASSERT_NE(fe, nullptr);
    ASSERT_TRUE(
        fe->locate([](const xbase::WorkArea& row) { return row.text("cuenta") == QLatin1String("F103"); }));
    ASSERT_TRUE(fe->tryLockRow());
    fe->setNumber("monto", Decimal());
    fe->unlockRow();
    m_boxes.shown.clear();
    EXPECT_TRUE(CALFE2(2));
    EXPECT_EQ(fe->number("monto"), Decimal(60));
    EXPECT_TRUE(m_boxes.shown.isEmpty());

    ASSERT_TRUE(
        fe->locate([](const xbase::WorkArea& row) { return row.text("cuenta") == QLatin1String("F104"); }));
    EXPECT_FALSE(CALFE2(1));
    EXPECT_EQ(fe->number("monto"), Decimal(10));
    EXPECT_EQ(texts(m_boxes.shown),
              QStringList{"ERROR EN FORMULA EN FLUJO DE EFECTIVO=> F104 CUENTA NO EXISTE=> C9999"});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, CalfeBooks, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);
