// The petty-cash entry on real books, MariaDB and a file company: a new voucher lands whole at the day's
// rate with its totals, the book shows it at once; the voucher deleted leaves the books as they were;
// vouchers of another origin, a closed month and an unbalanced voucher change nothing and say why.

#include "posting/cajabooks.h"
#include "posting/failingconnection.h"
#include "posting/p_cajae.h"

#include "appstate/appstate.h"
#include "data/llenax.h"
#include "lookups/picklist.h"
#include "platform/gui/filterfield.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/gui/typededit.h"
#include "platform/shell/clock.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/windowinstallation.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;
using gui::ReportWindow;
using sql::Kind;
using tandoril::testing::waitFor;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// Every voucher line and the month's totals of the accounts it moves, as text: the books to compare.
QStringList booksAsText(sql::Connection& books) {
    QStringList rows;
    for (const char* query :
         {"SELECT mtv, t, vou, cuenta, debe, haber, tc, moneda FROM zep_vou ORDER BY mtv",
          "SELECT cuenta, debe02, haber02, debed02, haberd02 FROM zep_plan ORDER BY cuenta",
          "SELECT tov, numero02 FROM zep_to ORDER BY tov"}) {
        const sql::Result result = books.execute(QString::fromLatin1(query));
        EXPECT_TRUE(result.ok) << qPrintable(result.error.report());
        rows << sql::describe(result.rows).split(u'\n');
    }
    return rows;
}

} // namespace

class CashEntryBooks : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        QString failure;
        const auto write = [&](sql::Connection& c) {
            if (!tandoril::testing::writeCashBooks(c, &failure))
                return false;
            for (const char* cuenta : {"6361", "63", "40111", "40"})
                if (!c.execute(QStringLiteral(
                                   "INSERT INTO zep_plan (cuenta, nombre, bd, cta, sd) VALUES (?, ?, '3', "
                                   "'N', 'N')"),
                               {QString::fromLatin1(cuenta), QStringLiteral("CUENTA ") + cuenta})
                         .ok)
                    return false;
            // The document type the vouchers carry, for the dialog's lookup.
            if (!c.execute(QStringLiteral("INSERT INTO zep_td (td, doc) VALUES ('01', 'FACTURA')")).ok)
                return false;
            // Month totals of 0 rather than NULL, as the books keep them.
            return c.execute(QStringLiteral("UPDATE zep_plan SET debe02=0, haber02=0, debed02=0, haberd02=0"))
                .ok;
        };
        books =
            GetParam() == Kind::MySql
                ? tandoril::testing::freshMariaBooks(QStringLiteral("tandoril_cajae_entry"), write, &failure)
                : tandoril::testing::freshFileBooks(dir, QStringLiteral("CAJA.mdb"), write, &failure);
        ASSERT_TRUE(books) << qPrintable(failure);
        tandoril::testing::useCompany(books);
        AppState& state = appState();
        state.W_MMES = QStringLiteral("02");
        state.NOMCIA4 = QStringLiteral("2024");
        state.W_USER = QStringLiteral("ADMIN");
        state.ZEP_MTV = QStringLiteral("ADMIN02200000");
        state.VALIVAC = QStringLiteral("40111");
        state.WX_TC = dec("3.712");
        shell::setClock(QDateTime(QDate(2024, 2, 20), QTime(10, 0)));
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("gfcaj")));
        ASSERT_TRUE(data::LLENAXPLAN() && data::LLENAXTD() && data::LLENAXCC());
    }
    void TearDown() override {
        installation.release();
        shell::setClock(QDateTime());
        tandoril::testing::useCompany(nullptr);
    }

    ReportWindow* processed() {
        ReportWindow* window = P_CAJAE();
        if (window == nullptr)
            return nullptr;
        const auto refilled = tandoril::testing::gridRefilled(window->grid());
        window->procesar()->click();
        EXPECT_TRUE(waitFor("PROCESAR to refill the grid", refilled));
        return window;
    }

    // The grid's row of the voucher `vou`, or -1.
    static int rowOf(const gui::GridView& grid, const QString& vou) {
        for (int row = 0; row < grid.model().rowCount(); ++row)
            if (tandoril::testing::gridRow(grid, row).last() == vou)
                return row;
        return -1;
    }

    static PettyCashEntry invoice() {
        PettyCashEntry entry;
        entry.fecha = entry.fechad = QDate(2024, 2, 15);
        entry.doc = QStringLiteral("01");
        entry.numero = QStringLiteral("F001-77");
        entry.glosa = QStringLiteral("UTILES DE OFICINA");
        entry.expenses[0] = {QStringLiteral("6361"), {}, {}, dec("100")};
        AFECTO2(entry, PettyCashSettings{{}, {}, {}, {}, {}, {}, {}, {}, dec("0.18"), {}});
        return entry;
    }

    QTemporaryDir dir;
    std::shared_ptr<sql::Connection> books;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

TEST_P(CashEntryBooks, NewVoucherAtTheDaysRateThenDeletedLeavesTheBooksAsTheyWere) {
    ReportWindow* window = processed();
    ASSERT_NE(window, nullptr);
    const QStringList before = booksAsText(*books);

    ASSERT_TRUE(saveEntry(window->grid(), invoice(), 0)) << qPrintable(boxes.shown.value(0).text);
    const sql::Result lines = books->execute(QStringLiteral(
        "SELECT cuenta, debe, haber, tc, vou FROM zep_vou WHERE t='06' AND glosa='UTILES DE OFICINA' "
        "ORDER BY cuenta"));
    ASSERT_TRUE(lines.ok);
    ASSERT_EQ(lines.rows.rowCount(), 3) << qPrintable(sql::describe(lines.rows));
    EXPECT_EQ(lines.rows.value(0, 4).toDecimal(), Decimal(7)); // the number after the origin's counter
    for (qsizetype row = 0; row < lines.rows.rowCount(); ++row)
        EXPECT_EQ(lines.rows.value(row, 3).toDecimal(), dec("3.712")); // the day's rate, not 1
    // The cash account's month totals: 118.00 out, 31.79 in dollars (118 / 3.712).
    const sql::Result cash =
        books->execute(QStringLiteral("SELECT haber02, haberd02 FROM zep_plan WHERE cuenta='1011'"));
    ASSERT_TRUE(cash.ok);
    EXPECT_EQ(cash.rows.value(0, 0).toDecimal(), dec("118"));
    EXPECT_EQ(cash.rows.value(0, 1).toDecimal(), dec("31.79"));

    // The book shows the new voucher at once; deleting it puts the books back as they were, counter apart.
    gui::GridView& grid = window->grid();
    const int row = rowOf(grid, QStringLiteral("7"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(tandoril::testing::gridRow(grid, row).mid(1, 4),
              (QStringList{"UTILES DE OFICINA", "0.00", "118.00", "382.00"}));
    grid.setCurrentRow(row);
    boxes.answers = {1}; // "Sí" to the question
    QTest::keyClick(&grid.table(), Qt::Key_Delete);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("UTILES DE OFICINA")));
    boxes.shown.clear();
    const QStringList after = booksAsText(*books);
    // Every line and month total as before; only the origin's counter keeps the number it handed out.
    const auto withoutCounter = [](QStringList rows) {
        rows.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("'06'")); });
        return rows;
    };
    EXPECT_EQ(withoutCounter(after), withoutCounter(before));
    EXPECT_EQ(rowOf(grid, QStringLiteral("7")), -1);
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.shown.value(0).text);
}

TEST_P(CashEntryBooks, RefusedChangesLeaveTheBooksAsTheyWere) {
    ReportWindow* window = processed();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    const QStringList before = booksAsText(*books);

    // An unbalanced invoice: a non-taxed part without its debit.
    PettyCashEntry unbalanced = invoice();
    unbalanced.monto4 = dec("5");
    EXPECT_FALSE(saveEntry(grid, unbalanced, 0));
    // The opening row and an income row are not petty-cash expenses.
    grid.setCurrentRow(0);
    EXPECT_FALSE(CAJABORRA(grid, false));
    grid.setCurrentRow(rowOf(grid, QStringLiteral("2")));
    EXPECT_FALSE(saveEntry(grid, invoice(), 2));
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("no cuadra")));
    EXPECT_EQ(booksAsText(*books), before);

    // A voucher of another origin in the book, and a closed month.
    ASSERT_TRUE(books->execute(QStringLiteral("UPDATE zep_vou SET t='01' WHERE mtv='CJ1'")).ok);
    window->procesar()->click();
    grid.setCurrentRow(rowOf(grid, QStringLiteral("3")));
    EXPECT_FALSE(CAJABORRA(grid, false));
    ASSERT_EQ(boxes.shown.size(), 4);
    EXPECT_TRUE(boxes.shown[3].text.contains(QStringLiteral("no es de caja chica")));
    ASSERT_TRUE(books->execute(QStringLiteral("UPDATE zep_vou SET t='06' WHERE mtv='CJ1'")).ok);

    appState().FLAGMES = QStringLiteral("S");
    ReportWindow* closed = processed();
    ASSERT_NE(closed, nullptr);
    closed->grid().setCurrentRow(rowOf(closed->grid(), QStringLiteral("3")));
    EXPECT_FALSE(CAJABORRA(closed->grid(), false));
    EXPECT_FALSE(saveEntry(closed->grid(), invoice(), 0));
    ASSERT_EQ(boxes.shown.size(), 6);
    EXPECT_TRUE(boxes.shown[5].text.contains(QStringLiteral("cerrado")));
    EXPECT_EQ(booksAsText(*books), before);
}

// A voucher the entry posts leaves its last line's key in WWWMTV; a line the books refuse is kept in the
// NoPaso log on disk (SQL Server and file companies) before the user is told the database's words and
// then the line's values.
TEST_P(CashEntryBooks, APostingSetsTheLastKeyAndARefusedLineIsLoggedBeforeTheUserIsTold) {
    xbase::Workspace& ws = xbase::Workspace::instance();
    const QString logPath = QDir(appState().TMPRUTA).filePath(QStringLiteral("nopaso"));
    xbase::WorkArea& log =
        ws.use(logPath, QStringLiteral("nopaso"), xbase::OpenOptions(xbase::Share::Exclusive));
    ReportWindow* window = processed();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();

    appState().WWWMTV.clear();
    ASSERT_TRUE(saveEntry(grid, invoice(), 0)) << qPrintable(boxes.shown.value(0).text);
    EXPECT_EQ(appState().WWWMTV, appState().ZEP_MTV);
    const sql::Result last =
        books->execute(QStringLiteral("SELECT max(mtv) FROM zep_vou WHERE mtv LIKE 'ADMIN02%'"));
    ASSERT_TRUE(last.ok);
    EXPECT_EQ(appState().WWWMTV, last.rows.value(0, 0).toString());

    const QStringList before = booksAsText(*books);
    auto refusing = std::make_shared<tandoril::testing::FailingConnection>(books, 0);
    refusing->failOn(QStringLiteral("insert into zep_vou"));
    tandoril::testing::useCompany(refusing);
    QByteArray onDisk;
    boxes.onShow = [&](const gui::MessageRequest&) {
        QFile file(log.path());
        if (onDisk.isEmpty() && file.open(QIODevice::ReadOnly))
            onDisk = file.readAll();
    };
    PettyCashEntry second = invoice();
    second.numero = QStringLiteral("F001-78");
    EXPECT_FALSE(saveEntry(grid, second, 0));
    tandoril::testing::useCompany(books);
    EXPECT_EQ(booksAsText(*books), before);
    log.goTop();
    if (GetParam() == Kind::MySql) {
        EXPECT_TRUE(log.eof()); // a MySQL company is told, not logged
        ASSERT_EQ(boxes.shown.size(), 1);
    } else {
        ASSERT_FALSE(log.eof());
        EXPECT_EQ(log.text("tabla").trimmed(), QStringLiteral("voucher"));
        EXPECT_TRUE(log.text("dato").contains(QStringLiteral("'F001-78'"))) << qPrintable(log.text("dato"));
        EXPECT_TRUE(onDisk.contains("F001-78")) << "the log row on disk when the first box shows";
        ASSERT_EQ(boxes.shown.size(), 2);
        EXPECT_EQ(boxes.shown[1].kind, gui::BoxKind::Alert);
        EXPECT_EQ(boxes.shown[1].text, log.text("dato").trimmed());
    }
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Lost connection to server during query"));
}

// The dialog on a posted voucher: "Grabar" without a change leaves the books exactly as they were; a new
// amount posts the voucher again under its number with the tax worked out anew.
TEST_P(CashEntryBooks, DialogSavesUnchangedAsItWasAndAChangeUnderTheSameNumber) {
    ReportWindow* window = processed();
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    ASSERT_TRUE(saveEntry(grid, invoice(), 0));
    const QStringList posted = booksAsText(*books);

    const auto grabar = [](std::function<void(QDialog&)> edit) {
        tandoril::testing::whenModal([edit = std::move(edit)](QWidget* modal) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (dialog == nullptr)
                return;
            EXPECT_EQ(dialog->objectName(), QStringLiteral("cajadet"));
            edit(*dialog);
            if (auto* save = dialog->findChild<QPushButton*>(QStringLiteral("111")))
                save->click();
        });
    };
    grid.setCurrentRow(rowOf(grid, QStringLiteral("7")));
    grabar([](QDialog& dialog) {
        auto* amount = dialog.findChild<QLineEdit*>(QStringLiteral("179"));
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->text(), QStringLiteral("100.00"));
    });
    EXPECT_TRUE(CAJADET(grid, QStringLiteral("C")));
    EXPECT_EQ(booksAsText(*books), posted);

    grid.setCurrentRow(rowOf(grid, QStringLiteral("7")));
    grabar([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("179"))->setText(QStringLiteral("200"));
    });
    EXPECT_TRUE(CAJADET(grid, QStringLiteral("C")));
    const sql::Result lines = books->execute(QStringLiteral(
        "SELECT cuenta, debe, haber, vou FROM zep_vou WHERE t='06' AND vou=7 ORDER BY cuenta"));
    ASSERT_TRUE(lines.ok);
    EXPECT_EQ(
        sql::describe(lines.rows),
        QStringLiteral("cuenta | debe | haber | vou\n'1011      ' | 0 | 236 | 7\n'40111     ' | 36 | 0 | 7\n"
                       "'6361      ' | 200 | 0 | 7\n"));
    const sql::Result cash =
        books->execute(QStringLiteral("SELECT haber02 FROM zep_plan WHERE cuenta='1011'"));
    ASSERT_TRUE(cash.ok);
    EXPECT_EQ(cash.rows.value(0, 0).toDecimal(), dec("236"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.shown.value(0).text);
}

// The dialog works out the base and tax as an amount is left, shows the labels and register fields of the
// kind checked, opens an expense's account only while it has an amount and looks the account up.
TEST_P(CashEntryBooks, DialogWorksOutTheTaxAsAnAmountIsLeftAndFollowsTheKind) {
    ReportWindow* window = processed();
    ASSERT_NE(window, nullptr);
    bool seen = false;
    tandoril::testing::whenModal([&seen](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        const auto edit = [dialog](const char* id) {
            return dialog->findChild<QLineEdit*>(QString::fromLatin1(id));
        };
        const auto label = [dialog](const char* id) {
            return dialog->findChild<QLabel*>(QString::fromLatin1(id))->text();
        };
        EXPECT_FALSE(edit("185")->isEnabled()) << "no second amount yet";
        edit("179")->setText(QStringLiteral("100"));
        edit("178")->setText(QStringLiteral("50"));
        EXPECT_TRUE(edit("185")->isEnabled());
        emit edit("178")->editingFinished();
        EXPECT_EQ(edit("198")->text(), QStringLiteral("150.00"));
        EXPECT_EQ(edit("190")->text(), QStringLiteral("27.00"));
        EXPECT_EQ(label("203"), QStringLiteral("B.I.A.G.E."));
        EXPECT_EQ(label("205"), QStringLiteral("Ad.no Grav."));
        EXPECT_TRUE(edit("190")->isEnabled());

        // The account is looked up as it is left: its name stands beside it.
        auto* account = dynamic_cast<gui::CodeEdit*>(edit("184"));
        ASSERT_NE(account, nullptr);
        account->setText(QStringLiteral("6361"));
        EXPECT_TRUE(account->leave());
        EXPECT_EQ(label("184_nombre"), QStringLiteral("CUENTA 6361"));
        EXPECT_EQ(tandoril::appState().W_PLAN.trimmed(), QStringLiteral("6361"));

        const QList<QRadioButton*> kinds = dialog->findChildren<QRadioButton*>();
        ASSERT_EQ(kinds.size(), 3);
        kinds[1]->setChecked(true); // "Rec. x Honorario"
        EXPECT_EQ(label("203"), QStringLiteral("AFECTO"));
        EXPECT_EQ(label("205"), QStringLiteral("ONP"));
        EXPECT_FALSE(edit("190")->isEnabled());
        edit("179")->setText(QStringLiteral("1900"));
        emit edit("179")->editingFinished();
        EXPECT_EQ(edit("198")->text(), QStringLiteral("1794.00")); // 1950 less the withholding of 156.00

        kinds[2]->setChecked(true); // "Otros Recibos"
        EXPECT_EQ(label("203"), QString());
        EXPECT_FALSE(edit("198")->isEnabled());
        EXPECT_FALSE(edit("165")->isEnabled());
        seen = true;
        dialog->reject();
    });
    EXPECT_FALSE(CAJADET(window->grid(), QStringLiteral("A")));
    EXPECT_TRUE(seen);
}

// An expense's unit: a first-level unit typed opens a list of only the detail units, which the field takes;
// the unit picked with Enter is taken at once, no name beside it, and Tab goes on to the next amount.
TEST_P(CashEntryBooks, AnExpenseUnitPickedFromTheListIsTakenAtOnceWithoutAName) {
    for (const auto& [code, name] :
         {std::pair{"01", "ADMINISTRACION"}, {"0101", "LIMA"}, {"0102", "AREQUIPA"}, {"02", "VENTAS"}})
        ASSERT_TRUE(tandoril::testing::runOnBooks(
            *books, QStringLiteral("INSERT INTO zep_cc (codigo, nom) VALUES (?, ?)"),
            {QString::fromLatin1(code), QString::fromLatin1(name)}));
    ASSERT_TRUE(data::LLENAXCC());
    ReportWindow* window = processed();
    ASSERT_NE(window, nullptr);
    QStringList offered;
    QTimer lists; // Enter on the first row of every list that opens
    lists.setInterval(5);
    QObject::connect(&lists, &QTimer::timeout, [&offered] {
        auto* list = dynamic_cast<lookups::PickList*>(QApplication::activeModalWidget());
        if (list == nullptr || !list->isVisible())
            return;
        QStringList rows;
        for (int row = 0; row < list->model().rowCount(); ++row)
            rows << list->model().data(list->model().index(row, 0), Qt::DisplayRole).toString().trimmed();
        offered << rows.join(u',');
        QTest::keyClick(list->view(), Qt::Key_Return);
        if (list->isVisible())
            list->reject();
    });
    QString code, name, focus;
    tandoril::testing::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* amount = dialog->findChild<QLineEdit*>(QStringLiteral("179"));
        amount->setText(QStringLiteral("100"));
        emit amount->editingFinished();
        auto* unit = dialog->findChild<QLineEdit*>(QStringLiteral("167"));
        ASSERT_TRUE(unit->isEnabled());
        unit->setFocus();
        lists.start();
        QTest::keyClicks(unit, QStringLiteral("01"));
        QTest::keyClick(unit, Qt::Key_Tab);
        code = unit->text();
        name = dialog->findChild<QLabel*>(QStringLiteral("167_nombre"))->text();
        focus = dialog->focusWidget() != nullptr ? dialog->focusWidget()->objectName() : QString();
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_Tab); // left again: taken, no second list
        dialog->reject();
    });
    EXPECT_FALSE(CAJADET(window->grid(), QStringLiteral("A")));
    EXPECT_EQ(offered, QStringList{QStringLiteral("0101,0102")});
    EXPECT_EQ(code, QStringLiteral("0101"));
    EXPECT_EQ(name, QString());
    EXPECT_EQ(focus, QStringLiteral("178"));
    EXPECT_EQ(appState().W_CC.trimmed(), QStringLiteral("0101"));
}

// A document the books hold already is warned about, and posted all the same.
TEST_P(CashEntryBooks, ADocumentInTheBooksAlreadyIsWarnedAndPosted) {
    ReportWindow* window = processed();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(saveEntry(window->grid(), invoice(), 0));
    EXPECT_TRUE(boxes.shown.isEmpty());
    ASSERT_TRUE(saveEntry(window->grid(), invoice(), 0));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("DOCUMENTO DUPLICADO EN LIBROS"));
    const sql::Result vouchers = books->execute(
        QStringLiteral("SELECT count(*) FROM zep_vou WHERE cuenta='40111' AND numero='F001-77'"));
    ASSERT_TRUE(vouchers.ok);
    EXPECT_EQ(vouchers.rows.value(0, 0).toDecimal(), Decimal(2));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, CashEntryBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

// "Grabar" checks the voucher date and the voucher's balance and posts with the dialog open: a refusal, or
// a voucher the books do not take, keeps the dialog and everything typed, the focus on the field to put
// right; once right, the voucher is posted.
TEST_P(CashEntryBooks, RefusalsKeepTheDialogOpenOnTheFieldAtFault) {
    ReportWindow* window = processed();
    ASSERT_NE(window, nullptr);
    QStringList steps;
    tandoril::testing::whenModal([&steps, books = books](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        const auto edit = [dialog](const char* id) {
            return dialog->findChild<QLineEdit*>(QString::fromLatin1(id));
        };
        auto* save = dialog->findChild<QPushButton*>(QStringLiteral("111"));
        ASSERT_NE(save, nullptr);
        steps << save->text();
        const auto afterSave = [&] {
            save->click();
            const QWidget* focus = dialog->focusWidget();
            if (!dialog->isVisible())
                steps << QStringLiteral("closed");
            else
                steps << QStringLiteral("open") << (focus != nullptr ? focus->objectName() : QString());
        };
        edit("179")->selectAll();
        QTest::keyClicks(edit("179"), QStringLiteral("100"));
        emit edit("179")->editingFinished();
        auto* account = dynamic_cast<gui::CodeEdit*>(edit("184"));
        ASSERT_NE(account, nullptr);
        account->setText(QStringLiteral("6361"));
        ASSERT_TRUE(account->leave());
        QTest::keyClicks(edit("194"), QStringLiteral("PASAJES"));
        auto* date = dialog->findChild<gui::DateEdit*>(QStringLiteral("188"));
        ASSERT_NE(date, nullptr);
        date->setDate(QDate(2024, 3, 1)); // outside the working month
        afterSave();

        date->setDate(QDate(2024, 2, 15));
        edit("165")->setText(QStringLiteral("5")); // a non-taxed part without its debit
        afterSave();
        steps << edit("194")->text() << edit("179")->text();

        // The books refuse the voucher: nothing lost, "Grabar" again once they take it.
        edit("165")->setText(QStringLiteral("0.00"));
        auto refusing = std::make_shared<tandoril::testing::FailingConnection>(books, 0);
        refusing->failOn(QStringLiteral("insert into zep_vou"));
        tandoril::testing::useCompany(refusing);
        save->click();
        steps << (dialog->isVisible() ? edit("194")->text() : QStringLiteral("closed"));
        tandoril::testing::useCompany(books);
        afterSave();
    });
    EXPECT_TRUE(CAJADET(window->grid(), QStringLiteral("A")));
    EXPECT_EQ(steps, (QStringList{"Grabar", "open", "188", "open", "165", "PASAJES", "100.00", "PASAJES",
                                  "closed"}));
    // The books' refusal; a file company then shows the refused line's values too.
    ASSERT_EQ(boxes.shown.size(), GetParam() == Kind::File ? 4 : 3);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("fecha de rendición")));
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("no cuadra")));
    const sql::Result posted = books->execute(
        QStringLiteral("SELECT cuenta, debe, haber FROM zep_vou WHERE glosa='PASAJES' ORDER BY cuenta"));
    ASSERT_TRUE(posted.ok);
    EXPECT_EQ(posted.rows.rowCount(), 3) << qPrintable(sql::describe(posted.rows));
}
