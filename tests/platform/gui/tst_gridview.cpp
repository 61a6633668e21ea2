// The grid over a local table: cells under their pictures and rows coloured by position, the table's row
// following the grid, and no stale or dangling row when the table is emptied, refilled or closed under it.
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridtest.h"
#include "platform/gui/gridview.h"
#include "platform/text/picturecases.h"
#include "support/keyboard.h"
#include "support/qtwarnings.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>

using namespace tandoril;
using namespace tandoril::gui;
using tandoril::testing::typeInCell;
using tandoril::testing::waitFor;
using tandoril::text::Decimal;

namespace {

std::vector<GridColumn> bankColumns() {
    return {
        GridColumn("cuenta", "Cuenta").sorted("tmpcta"),
        GridColumn("nombre", "Nombre").sorted("tmpnom"),
        {"montos", "Monto", "S/", "@Z 999,999,999.99", 0, true},
        {"montod", "Monto US$", {}, "@Z 999,999,999", 0, false, 255},
    };
}

} // namespace

class Grid : public tandoril::testing::GridTest {
protected:
    QString cell(const GridView& grid, int row, int column) {
        return grid.model().data(grid.model().index(row, column)).toString();
    }
    // The width the grid's delegate needs to draw a cell without cutting it.
    static int neededWidth(const GridView& grid, const QModelIndex& index) {
        QStyleOptionViewItem option;
        option.initFrom(&grid.table());
        option.font = grid.table().font();
        return grid.table().itemDelegate()->sizeHint(option, index).width();
    }
    QStringList codes(const GridView& grid) {
        QStringList result;
        for (int row = 0; row < grid.model().rowCount(); ++row)
            result << cell(grid, row, 0).trimmed();
        return result;
    }
};

TEST_F(Grid, CellsRowColoursAndFooters) {
    addRows({{"1041", "Banco Uno", "2250", "0"},
             {"1042", "Banco Dos", "0", "600.4"},
             {"1043", "Caja", "-5.5", "0"}});
    GridView grid(ws, "tmpsbco", bankColumns(), GridStyle{}, 2);
    GridModel& model = grid.model();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("      2,250.00"));
    EXPECT_EQ(cell(grid, 1, 2), QStringLiteral("              ")); // zero under "@Z"
    EXPECT_EQ(cell(grid, 1, 3), QStringLiteral("        600"));
    EXPECT_EQ(cell(grid, 2, 2), QStringLiteral("         -5.50"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Monto\nS/"));

    // The first row is at an odd position; default colours are WCOLOR7, WCOLOR6 and navy text.
    const auto background = [&](int row) {
        return model.data(model.index(row, 0), Qt::BackgroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(background(0), QColor(200, 244, 245));
    EXPECT_EQ(background(1), QColor(241, 244, 245));
    EXPECT_EQ(background(2), QColor(200, 244, 245));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 128));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_TRUE(model.data(model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    // Two frozen columns: the overlay shows those and hides the rest.
    EXPECT_FALSE(grid.table().frozenView()->isColumnHidden(1));
    EXPECT_TRUE(grid.table().frozenView()->isColumnHidden(2));

    grid.setTotalFooters();
    EXPECT_EQ(grid.footer(2), QStringLiteral("2,244.50"));
    grid.setFooter(grid.column("Monto US$"), Decimal::fromString("600.4"));
    grid.setFooter(0, QStringLiteral("TOTAL"));
    EXPECT_EQ(grid.footer(3), QStringLiteral("600"));
    EXPECT_EQ(grid.footer(0), QStringLiteral("TOTAL"));
    grid.setHeading(2, QStringLiteral("Monto"), QStringLiteral("Dolares"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Monto\nDolares"));
}

// Each cell shows its value as the one formatter does under the column's picture (a text without the
// blanks that fill its field); a logical edits as S/N.
TEST_F(Grid, CellsFollowThePictureCases) {
    for (const auto& c : tandoril::testing::pictureCases()) {
        SCOPED_TRACE(std::string(c.picture) + " -> " + c.shown);
        const QString field = holdInKinds(c.value);
        GridModel model(ws, QStringLiteral("kinds"), {{field, "Valor", {}, QString::fromLatin1(c.picture)}},
                        GridStyle{});
        // A left-aligned cell shows without the blanks that fill its field.
        QString shown = QString::fromUtf8(c.shown);
        if (!model.isNumeric(0))
            while (shown.endsWith(u' '))
                shown.chop(1);
        EXPECT_EQ(model.data(model.index(0, 0)).toString(), shown);
        if (std::holds_alternative<bool>(c.value)) {
            EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toString(), QString::fromUtf8(c.shown));
        }
    }
}

// An amount wider than its column's picture shows whole, and the column widens for it and for the total
// in its footer; a row formatted later, when the view scrolls to it, widens the column too.
TEST_F(Grid, LargeAmountsAndTotalsShowWhole) {
    addRows({{"1041", "Banco Uno", "-100000000.12", "0"}, {"1042", "Banco Dos", "-23456789", "0"}});
    GridView grid(ws, "tmpsbco", bankColumns(), GridStyle{}, 1);
    grid.resize(700, 300);
    grid.show();
    EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("-100,000,000.12"));
    grid.setTotalFooters();
    EXPECT_EQ(grid.footer(2), QStringLiteral("-123,456,789.12"));
    const QFontMetrics metrics(grid.model().style().font);
    EXPECT_GE(grid.table().columnWidth(2), metrics.horizontalAdvance(grid.footer(2)) + 6); // the footer's
    EXPECT_LE(neededWidth(grid, grid.model().index(0, 2)), grid.table().columnWidth(2));   // the cell's

    // Far below the first rows shown.
    const int before = grid.table().columnWidth(3);
    std::vector<Row> rows(400, Row{"1050", "Otro", "1", "1"});
    rows.push_back({"1099", "Ultimo", "1", "-1234567890"});
    addRows(rows);
    grid.refresh();
    EXPECT_EQ(grid.table().columnWidth(3), before);
    const QModelIndex last = grid.model().index(grid.model().rowCount() - 1, 3);
    grid.table().scrollTo(last);
    EXPECT_TRUE(waitFor("the column to widen",
                        [&] { return neededWidth(grid, last) <= grid.table().columnWidth(3); }));
    EXPECT_EQ(grid.model().data(last).toString(), QStringLiteral("-1,234,567,890"));
}

// A column is as wide as what it shows: a computed text (no field says how wide it is) and a short text in
// a wide field, whose filling blanks must not push the text out of sight; a width the window gives is a
// minimum; the text columns share what the grid has left, not the dates or amounts.
TEST_F(Grid, ColumnsShowTheirDataAndShareTheRest) {
    addRows({{"1041", "F001-0000001", "1", "2"}, {"1042", "BANCO DE CREDITO DEL PERU", "1", "2"}});
    GridStyle style;
    style.font = QFont(QStringLiteral("Calibri"));
    style.font.setPixelSize(16);
    GridView grid(ws, "TMPsbco",
                  {{"cuenta", "C"},
                   GridColumn(QString(), "*").computed([](const xbase::WorkArea&) {
                       return xbase::FieldValue(QString());
                   }),
                   GridColumn(QString(), "Número").computed([](const xbase::WorkArea& a) {
                       return xbase::FieldValue(a.text("nombre").left(20));
                   }),
                   {"nombre", "Nombre", {}, {}, 30},
                   {"montos", "Monto", {}, "@Z 999,999.99"},
                   {"fecha", "Fecha"}},
                  style, 1);
    grid.resize(400, 200);
    grid.show();
    QCoreApplication::processEvents();
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < grid.columnCount(); ++c)
            EXPECT_LE(neededWidth(grid, grid.model().index(row, c)), grid.table().columnWidth(c))
                << row << " " << c;
    const int date = grid.table().columnWidth(5);
    const int amount = grid.table().columnWidth(4);
    const int name = grid.table().columnWidth(3);
    grid.resize(1200, 200);
    QCoreApplication::processEvents();
    EXPECT_GT(grid.table().columnWidth(3), name + 200);
    EXPECT_EQ(grid.table().columnWidth(4), amount);
    EXPECT_EQ(grid.table().columnWidth(5), date);
    // Filled to the edge, and no further: no scroll bar for nothing.
    EXPECT_EQ(grid.table().horizontalHeader()->length(), grid.table().viewport()->width());
    EXPECT_EQ(grid.table().horizontalScrollBar()->maximum(), 0);
}

TEST_F(Grid, EmptiedRefilledAndClosedUnderTheGrid) {
    addRows({{"1041", "Banco Uno", "1", "0"}, {"1042", "Banco Dos", "2", "0"}, {"1043", "Caja", "3", "0"}});
    GridView grid(ws, "tmpsbco", bankColumns(), GridStyle{}, 1);
    grid.resize(600, 300);
    grid.show();
    ASSERT_EQ(codes(grid), (QStringList{"1041", "1042", "1043"}));
    const std::uint64_t generation = grid.model().generation();

    // Refilled by someone else: until the grid rereads, it shows no stale row.
    table().zap();
    addRows({{"2001", "Nueva", "9", "0"}});
    EXPECT_TRUE(cell(grid, 0, 0).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(codes(grid), QStringList{"2001"});
    EXPECT_GT(grid.model().generation(), generation);

    // Emptied.
    table().zap();
    grid.refresh();
    EXPECT_EQ(grid.model().rowCount(), 0);

    // Closed, then the alias is opened again on another file with other rows: the watch rereads.
    ws.close(u"TMPsbco");
    EXPECT_TRUE(cell(grid, 0, 0).isEmpty());
    EXPECT_TRUE(waitFor("the grid to reread the closed table", [&] { return !grid.model().isStale(); }));
    EXPECT_EQ(grid.model().rowCount(), 0);
    grid.table().repaint();

    ws.createTable(path("otra"), bankFields());
    ws.use(path("otra"), QStringLiteral("tmpsbco"));
    addRows({{"3001", "Otra", "1", "0"}, {"3002", "Otra", "2", "0"}});
    EXPECT_TRUE(waitFor("the grid to reread the reopened alias", [&] { return !grid.model().isStale(); }));
    EXPECT_EQ(codes(grid), (QStringList{"3001", "3002"}));
    grid.table().repaint();
}

TEST_F(Grid, RowFollowsTheTableSortEditAndSignals) {
    addRows({{"1043", "Caja", "3", "0"}, {"1041", "Banco Uno", "1", "0"}, {"1042", "Banco Dos", "2", "0"}});
    table().createIndex(path("tmpcta"), QStringLiteral("cuenta"));
    table().createIndex(path("tmpnom"), QStringLiteral("nombre"));
    table().setOrder(0);
    std::vector<GridColumn> columns = bankColumns();
    columns[1].editing().picture = QStringLiteral("@!");
    GridView grid(ws, "tmpsbco", columns, GridStyle{}, 1);
    grid.resize(600, 300);
    grid.show();
    ASSERT_EQ(codes(grid), (QStringList{"1043", "1041", "1042"}));

    // Moving in the grid moves the table; refresh() brings the grid to the table's row.
    grid.setCurrentRow(2);
    EXPECT_EQ(table().text("cuenta").trimmed(), QStringLiteral("1042"));
    table().goTo(2);
    grid.refresh();
    EXPECT_EQ(grid.currentRow(), 1);

    // A heading click selects the column's order and keeps the row.
    grid.table().horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(codes(grid), (QStringList{"1042", "1041", "1043"}));
    EXPECT_EQ(cell(grid, grid.currentRow(), 0).trimmed(), QStringLiteral("1041"));
    grid.table().horizontalHeader()->sectionClicked(2); // no order: nothing changes
    EXPECT_EQ(codes(grid), (QStringList{"1042", "1041", "1043"}));

    // An edit in place writes the field (the picture upper-cases it) and the row stays put.
    QSignalSpy edited(&grid, &GridView::cellEdited);
    ASSERT_TRUE(grid.model().setData(grid.model().index(0, 1), QStringLiteral("banco ñuevo")));
    EXPECT_EQ(edited.count(), 1);
    table().goTo(3);
    EXPECT_EQ(table().text("nombre").trimmed(), QStringLiteral("BANCO ÑUEVO"));
    EXPECT_FALSE(grid.model().setData(grid.model().index(0, 0), QStringLiteral("x"))); // not editable

    // Enter on a read-only cell and a double click are two signals.
    QSignalSpy enter(&grid, &GridView::enterPressed);
    QSignalSpy twice(&grid, &GridView::doubleClicked);
    grid.table().setCurrentIndex(grid.model().index(1, 0));
    grid.table().setFocus();
    QTest::keyClick(&grid.table(), Qt::Key_Return);
    const QRect cellRect = grid.table().visualRect(grid.model().index(1, 2));
    QTest::mousePress(grid.table().viewport(), Qt::LeftButton, {}, cellRect.center());
    QTest::mouseDClick(grid.table().viewport(), Qt::LeftButton, {}, cellRect.center());
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(twice.count(), 1);
}

// A name typed into its cell stops at the field's width and is saved through the editor the grid opened,
// in the frozen column as in the others.
TEST_F(Grid, TypingInACellStopsAtTheFieldWidthAndSaves) {
    addRows({{"1041", "Banco Uno", "1", "0"}});
    std::vector<GridColumn> columns = bankColumns();
    columns[0].editing();
    columns[1].editing().picture = QStringLiteral("@!");
    GridView grid(ws, "tmpsbco", columns, GridStyle{}, 1);
    grid.resize(600, 300);
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    const tandoril::testing::QtWarnings warnings;

    const QString longName = QStringLiteral("banco de credito e inversiones del peru");
    EXPECT_EQ(typeInCell(grid, 0, 1, longName), longName.left(30));
    EXPECT_EQ(table().text("nombre"), longName.left(30).toUpper());
    EXPECT_EQ(typeInCell(grid, 0, 0, QStringLiteral("104199887766")), QStringLiteral("1041998877"));
    EXPECT_EQ(table().text("cuenta"), QStringLiteral("1041998877"));
    EXPECT_TRUE(warnings.messages().isEmpty()) << qPrintable(warnings.messages().join(u'\n'));
}

// From the keyboard the arrows move between cells and Tab leaves the grid for the window's next or previous
// control, with or without Ctrl; a cell being typed into is saved first, in the frozen column as in the
// others.
TEST_F(Grid, TabLeavesTheGridAndSavesTheCellBeingTyped) {
    addRows({{"1041", "Banco Uno", "1", "0"}, {"1042", "Banco Dos", "2", "0"}});
    std::vector<GridColumn> columns = bankColumns();
    columns[0].editing();
    columns[1].editing();
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("antes"), &window);
    auto* grid = new GridView(ws, "tmpsbco", columns, GridStyle{}, 1, &window);
    auto* after = new QPushButton(QStringLiteral("despues"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    window.resize(600, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    using tandoril::testing::focusName;

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* lands;
    } keys[] = {
        {Qt::Key_Tab, Qt::NoModifier, "despues"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "antes"},
        {Qt::Key_Tab, Qt::ControlModifier, "despues"},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "antes"},
    };
    for (const auto& key : keys) {
        // Down the last row, then the last cell: still in the grid.
        grid->table().setCurrentIndex(grid->model().index(0, 0));
        grid->table().setFocus();
        tandoril::testing::pressKey(Qt::Key_Down);
        tandoril::testing::pressKey(Qt::Key_End);
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(grid->table().currentIndex().column(), 3);
        EXPECT_EQ(QApplication::focusWidget(), &grid->table());
        tandoril::testing::pressKey(key.key, key.modifiers);
        EXPECT_EQ(focusName(), QString::fromLatin1(key.lands)) << key.key << " " << key.modifiers;
        EXPECT_EQ(grid->currentRow(), 1);
    }

    // A name typed and left by Tab is saved; a code in the frozen column left by Shift+Tab too.
    const struct {
        int column;
        const char* typed;
        Qt::Key key;
        const char* field;
        const char* lands;
    } typing[] = {
        {1, "Banco Nuevo", Qt::Key_Tab, "nombre", "despues"},
        {0, "1049", Qt::Key_Backtab, "cuenta", "antes"},
    };
    for (const auto& t : typing) {
        grid->table().setCurrentIndex(grid->model().index(0, t.column));
        grid->table().setFocus();
        QTest::keyClicks(&grid->table(), QString::fromLatin1(t.typed).left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, &grid->table()) << "no editor opened";
        QTest::keyClicks(editor, QString::fromLatin1(t.typed).mid(1));
        tandoril::testing::pressKey(t.key, t.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(focusName(), QString::fromLatin1(t.lands));
        table().goTop();
        EXPECT_EQ(table().text(t.field).trimmed(), QString::fromLatin1(t.typed));
    }
}
