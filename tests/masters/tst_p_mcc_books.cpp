// The business-unit assignment on real books of both kinds: the lines listed, and each unit typed into a
// line's cell reaching that line alone in the books (never the other lines of its document), then the grid;
// a code that is no unit, a unit or a line deleted meanwhile elsewhere and a refused update leave both as
// they were.

#include "lookups/picklist.h"
#include "masters/masterbooks.h"
#include "masters/p_mcc.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "support/appstatescope.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/windowinstallation.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;
using sql::Kind;
using tandoril::testing::bookRows;

namespace {

// Units 01 (first level), 0101, 0102 and AB01; an expense account with a result class and a cash account
// without. L1 and L2 share their document; L3 has a unit already; L4 is not of a result account.
bool seedAssignment(sql::Connection& books) {
    const std::vector<std::pair<QString, QVariantList>> statements = {
        {"DELETE FROM zep_cc", {}},
        {"DELETE FROM zep_vou", {}},
        {"DELETE FROM zep_plan", {}},
        {"DELETE FROM zep_pc", {}},
        {"INSERT INTO zep_cc (codigo, nom) VALUES (?, ?)", {"01", "LIMA"}},
        {"INSERT INTO zep_cc (codigo, nom) VALUES (?, ?)", {"0101", "LIMA CENTRO"}},
        {"INSERT INTO zep_cc (codigo, nom) VALUES (?, ?)", {"0102", "LIMA NORTE"}},
        {"INSERT INTO zep_cc (codigo, nom) VALUES (?, ?)", {"AB01", "AREQUIPA BAJA"}},
        {"INSERT INTO zep_plan (cuenta, nombre, bd, cru, icg) VALUES (?, ?, ?, ?, ?)",
         {"6361", "ENERGIA ELECTRICA", "3", "P", "6X10"}},
        {"INSERT INTO zep_plan (cuenta, nombre, bd, cru, icg) VALUES (?, ?, ?, ?, ?)",
         {"1011", "CAJA CHICA", "3", "", ""}},
        {"INSERT INTO zep_pc (rut, rs) VALUES (?, ?)", {"20100000001", "LUZ DEL SUR"}},
    };
    for (const auto& [text, params] : statements)
        if (!tandoril::testing::runOnBooks(books, text, params))
            return false;
    struct Line {
        const char *mtv, *t, *cuenta, *cc, *debe, *haber, *moneda, *rut;
        int vou;
    };
    for (const Line& l : {Line{"L1", "05", "6361", "", "150.00", "0", "S", "20100000001", 3},
                          Line{"L2", "06", "6361", "", "0", "40.50", "D", "20100000001", 3},
                          Line{"L3", "05", "6361", "0101", "99.00", "0", "S", "20100000001", 4},
                          Line{"L4", "05", "1011", "", "0", "150.00", "S", "", 3}})
        if (!tandoril::testing::runOnBooks(
                books,
                "INSERT INTO zep_vou (mtv, t, vou, cuenta, cc, debe, haber, moneda, rut, doc, numero, fecha, "
                "glosa, mesv) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '01', 'F001-77', ?, 'RECIBO DE LUZ', '03')",
                QVariantList{QString::fromLatin1(l.mtv), QString::fromLatin1(l.t), l.vou,
                             QString::fromLatin1(l.cuenta), QString::fromLatin1(l.cc).leftJustified(10, u' '),
                             QVariant::fromValue(text::Decimal::fromString(QString::fromLatin1(l.debe))),
                             QVariant::fromValue(text::Decimal::fromString(QString::fromLatin1(l.haber))),
                             QString::fromLatin1(l.moneda), QString::fromLatin1(l.rut), QDate(2024, 3, 12)}))
            return false;
    return true;
}

bool writeAssignmentBooks(sql::Connection& books, sql::Kind, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    return seedAssignment(books);
}

const QStringList kUnits = {"", "", "0101", ""}; // the seeded units of L1 .. L4

} // namespace

class AssignmentBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>("tandoril_p_mcc_books",
                                                                        "UNIDADES.mdb", writeAssignmentBooks);
    }
    static void TearDownTestSuite() { s_books.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        ASSERT_TRUE(seedAssignment(books()));
        appState().CDIGITO11 = QStringLiteral("@Z 999,999,999.99");
        ASSERT_TRUE(install.prepare(dir, "kvtune"));
        window = P_MCC();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        install.release();
        tandoril::testing::useCompany(nullptr);
    }

    sql::Connection& books() const { return *s_books->books(GetParam()); }
    gui::GridView& grid() const { return window->grid(); }
    // The units of L1 .. L4 in the books.
    QStringList unitsInBooks() const {
        QStringList units;
        for (const QString& row : bookRows(books(), "zep_vou", {"mtv", "cc"}))
            units << row.section(u'|', 1);
        return units;
    }
    QString shownUnit(int row) const { return tandoril::testing::gridCell(grid(), row, 0); }
    // Types the text into the row's "C.C." cell as the grid's editor hands it over.
    bool type(int row, const QString& text) {
        grid().setCurrentRow(row);
        return grid().model().setData(grid().model().index(row, 0), text, Qt::EditRole);
    }
    bool shown(const QString& part) const {
        return std::any_of(boxes.shown.cbegin(), boxes.shown.cend(),
                           [&](const gui::MessageRequest& box) { return box.text.contains(part); });
    }

    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
    tandoril::testing::AppStateScope scope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation install;
    QPointer<gui::ReportWindow> window;
};

TEST_P(AssignmentBooks, ListsTheLinesOfResultAccountsWithoutAUnit) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("MANTENIMIENTO UNIDAD DE NEGOCIO"));
    ASSERT_EQ(grid().model().rowCount(), 2);
    EXPECT_EQ(tandoril::testing::gridRow(grid(), 0),
              (QStringList{"", "6X10", "12/03/2024", "01 F001-77", "S", "150.00", "LUZ DEL SUR", "05/    3",
                           "RECIBO DE LUZ"}));
    EXPECT_EQ(tandoril::testing::gridCell(grid(), 1, 4), QStringLiteral("D"));
    EXPECT_EQ(tandoril::testing::gridCell(grid(), 1, 5), QStringLiteral("40.50"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(AssignmentBooks, AUnitReachesThatLineAloneThenTheGrid) {
    EXPECT_TRUE(type(0, QStringLiteral("0101")));
    EXPECT_EQ(unitsInBooks(), (QStringList{"0101", "", "0101", ""})) << "L2 shares L1's document";
    EXPECT_EQ(shownUnit(0), QStringLiteral("0101"));
    EXPECT_EQ(grid().model().rowCount(), 2) << "an assigned line stays listed";

    // A first-level unit, or a cleared cell, writes a blank unit; the first-level unit says why.
    for (const char* typed : {"01", ""}) {
        boxes.shown.clear();
        ASSERT_TRUE(type(0, QStringLiteral("0102")));
        EXPECT_TRUE(type(0, QString::fromLatin1(typed))) << typed;
        EXPECT_EQ(unitsInBooks(), kUnits) << typed;
        EXPECT_EQ(shownUnit(0), QString());
        EXPECT_EQ(shown("La unidad de negocio 01 es de primer nivel"), *typed != '\0') << typed;
        EXPECT_EQ(boxes.shown.size(), *typed != '\0' ? 1 : 0) << typed;
    }
    boxes.shown.clear();

    // The cell's editor hands over the unit through GRABADATO as well; another selector writes nothing.
    grid().setCurrentRow(1);
    EXPECT_FALSE(p_mcc::GRABADATO(QStringLiteral("0102      "), QStringLiteral("xy"), &grid()));
    EXPECT_EQ(unitsInBooks(), kUnits);
    EXPECT_TRUE(p_mcc::GRABADATO(QStringLiteral("0102      "), QStringLiteral("xx"), &grid()));
    EXPECT_EQ(unitsInBooks(), (QStringList{"", "0102", "0101", ""}));
    EXPECT_EQ(shownUnit(1), QStringLiteral("0102"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(AssignmentBooks, APartialCodeIsPickedFromTheUnitsThatBeginWithIt) {
    for (const bool pick : {false, true}) {
        SCOPED_TRACE(pick ? "picked" : "closed without a choice");
        boxes.shown.clear();
        QStringList listed;
        tandoril::testing::whenModal([&](QWidget* modal) {
            auto* list = dynamic_cast<lookups::PickList*>(modal);
            ASSERT_NE(list, nullptr);
            for (int row = 0; row < list->model().rowCount(); ++row)
                listed
                    << list->model().data(list->model().index(row, 0), Qt::DisplayRole).toString().trimmed();
            if (pick) {
                QTest::keyClicks(list->view(), QStringLiteral("0102"));
                QTest::keyClick(list->view(), Qt::Key_Return);
            }
            if (list->isVisible())
                list->reject();
        });
        EXPECT_EQ(type(0, QStringLiteral("010")), pick);
        EXPECT_EQ(listed, (QStringList{"0101", "0102"}));
        EXPECT_EQ(unitsInBooks(), pick ? (QStringList{"0102", "", "0101", ""}) : kUnits);
        EXPECT_EQ(shownUnit(0), pick ? QStringLiteral("0102") : QString());
        EXPECT_EQ(shown("La unidad de negocio 010 no existe."), !pick);
    }
}

// A code is compared as the books compare it: "ab01" is the unit AB01. A code that no unit begins with is
// said so once, instead of an empty pick list, and the line stays as it was.
TEST_P(AssignmentBooks, ACodeIsFoundWhateverItsCaseAndOneThatNoUnitHasIsSaidSo) {
    EXPECT_TRUE(type(0, QStringLiteral("ab01")));
    EXPECT_EQ(unitsInBooks(), (QStringList{"AB01", "", "0101", ""}));
    EXPECT_EQ(shownUnit(0), QStringLiteral("AB01"));
    EXPECT_TRUE(boxes.shown.isEmpty());

    EXPECT_FALSE(type(1, QStringLiteral("0199")));
    EXPECT_EQ(unitsInBooks(), (QStringList{"AB01", "", "0101", ""}));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.front().text, QStringLiteral("No hay unidades de negocio con el código \"0199\"."));
}

TEST_P(AssignmentBooks, AChangeTheBooksRefuseLeavesBooksAndGridAsTheyWere) {
    const struct {
        const char* name;
        const char* spoil;   // run on the books after the window opened
        const char* restore; // run after the edit
        const char* message;
    } cases[] = {
        {"unit deleted elsewhere", "DELETE FROM zep_cc WHERE codigo = '0102'",
         "INSERT INTO zep_cc (codigo, nom) VALUES ('0102', 'LIMA NORTE')",
         "La unidad de negocio 0102 no existe."},
        {"line deleted elsewhere", "DELETE FROM zep_vou WHERE mtv = 'L1'", nullptr,
         "ya no está en la base de datos"},
        {"update refused", "ALTER TABLE zep_vou RENAME TO zep_vou_x",
         "ALTER TABLE zep_vou_x RENAME TO zep_vou", "zep_vou"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(seedAssignment(books()));
        boxes.shown.clear();
        ASSERT_TRUE(tandoril::testing::runOnBooks(books(), QString::fromLatin1(c.spoil)));
        const QStringList before = c.restore == nullptr ? unitsInBooks() : QStringList();
        EXPECT_FALSE(type(0, QStringLiteral("0102"))); // 0102 is still in the mirror: no pick list
        if (c.restore != nullptr) {
            ASSERT_TRUE(tandoril::testing::runOnBooks(books(), QString::fromLatin1(c.restore)));
        }
        EXPECT_EQ(unitsInBooks(), c.restore == nullptr ? before : kUnits);
        EXPECT_EQ(shownUnit(0), QString());
        EXPECT_TRUE(shown(QString::fromUtf8(c.message))) << "the reason is shown";
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, AssignmentBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);
