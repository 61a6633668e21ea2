// Moving through a table: top, bottom, skip both ways, end and beginning of file, record numbers, locate;
// deleted rows and rows refused by the filter are hidden from every move.
#include "xbasetest.h"

using namespace tandoril::xbase;
using namespace tandoril::xbase::testing;

// Checks moves through a table of five accounts by the record number and the end flags they leave
// behind. SetUp builds the table anew for each test and opens it for exclusive use. No index is
// made, so moves follow record numbers, and record n holds code n times 10. Only records 1, 4 and
// 5 have an amount above zero, which the filter and locate tests count on.
class XbaseNavigation : public XbaseTest {
protected:
    void SetUp() override {
        createAccounts();
        area = &ws.use(path("cuentas"), QStringLiteral("c"), Share::Exclusive);
        addRows(*area, {{"10", "Caja", "100"},
                        {"20", "Banco", "-50"},
                        {"30", "Clientes", "0"},
                        {"40", "Proveedores", "75"},
                        {"50", "Ventas", "10"}});
    }
    WorkArea* area = nullptr;
};

TEST_F(XbaseNavigation, SkipsBothWaysAndStopsAtTheEnds) {
    area->goTop();
    EXPECT_EQ(area->recNo(), 1u);
    EXPECT_FALSE(area->bof());
    // With nothing above record 1 the area stays there and only raises bof; a later skip counts
    // from record 1.
    area->skip(-1);
    EXPECT_TRUE(area->bof());
    EXPECT_FALSE(area->eof());
    EXPECT_EQ(area->recNo(), 1u);
    area->skip(3);
    EXPECT_EQ(area->recNo(), 4u);
    area->skip(5);
    EXPECT_TRUE(area->eof());
    // Skipping 5 from record 4 does not give 9: the end is one past the last record, 5 + 1 = 6.
    EXPECT_EQ(area->recNo(), 6u);
    area->skip(-1);
    EXPECT_FALSE(area->eof());
    EXPECT_EQ(area->recNo(), 5u);
    area->goBottom();
    area->skip(-2);
    EXPECT_EQ(area->recNo(), 3u);
    area->goTo(2);
    EXPECT_EQ(area->text("codigo").trimmed(), QStringLiteral("20"));
    area->goTo(99);
    EXPECT_TRUE(area->eof());
}

TEST_F(XbaseNavigation, DeletedRowsAreHidden) {
    for (std::uint32_t recno : {1u, 3u, 5u}) {
        area->goTo(recno);
        area->deleteRow();
    }
    EXPECT_EQ(codes(*area), (QStringList{QStringLiteral("20"), QStringLiteral("40")}));
    area->goBottom();
    EXPECT_EQ(area->recNo(), 4u);
    area->skip(-1);
    EXPECT_EQ(area->recNo(), 2u);
    // Record 1 is deleted, so no visible row lies above 2 and the area stays on 2.
    area->skip(-1);
    EXPECT_TRUE(area->bof());
    EXPECT_EQ(area->recNo(), 2u);
    EXPECT_EQ(area->recCount(), 5u);
    // Code 30 is the only match and its row is deleted, so the search runs to the end.
    EXPECT_FALSE(area->locate([](const WorkArea& a) { return a.text("codigo").startsWith(u'3'); }));
    EXPECT_TRUE(area->eof());
}

TEST_F(XbaseNavigation, AllRowsHiddenMeansEndAndBeginning) {
    for (area->goTop(); !area->eof(); area->skip())
        area->deleteRow();
    area->goTop();
    EXPECT_TRUE(area->eof());
    EXPECT_TRUE(area->bof());
    area->goBottom();
    EXPECT_TRUE(area->eof());
}

TEST_F(XbaseNavigation, FilterHidesRowsUntilCleared) {
    area->setFilter([](const WorkArea& a) { return a.number("monto") > text::Decimal(0); });
    // The amounts are 100, -50, 0, 75 and 10; zero itself fails the strict comparison.
    EXPECT_EQ(codes(*area), (QStringList{QStringLiteral("10"), QStringLiteral("40"), QStringLiteral("50")}));
    area->goBottom();
    area->skip(-1);
    EXPECT_EQ(area->recNo(), 4u);
    area->clearFilter();
    EXPECT_EQ(codes(*area).size(), 5);
}

TEST_F(XbaseNavigation, LocateAndContinue) {
    auto positive = [](const WorkArea& a) { return a.number("monto") > text::Decimal(0); };
    ASSERT_TRUE(area->locate(positive));
    EXPECT_EQ(area->recNo(), 1u);
    EXPECT_TRUE(area->found());
    // The search resumes after the current row with the same condition, passing -50 and 0 to reach
    // record 4.
    ASSERT_TRUE(area->continueLocate());
    EXPECT_EQ(area->recNo(), 4u);
    ASSERT_TRUE(area->continueLocate());
    EXPECT_EQ(area->recNo(), 5u);
    EXPECT_FALSE(area->continueLocate());
    EXPECT_TRUE(area->eof());
    EXPECT_FALSE(area->found());
}
