// The dashboard's settings dialogs on real books of both kinds: the options dialog shows the options in
// force and saving it unchanged keeps their meaning and leaves the good-taxpayer flag alone; cancelling
// changes nothing; the previous-period dialog saves what was typed (a sign and decimals too, rounded to its
// picture; a comma as the decimal mark refused) and keeps what was not.

#include "appstate/appstate.h"
#include "masters/u_kvt.h"
#include "schema/bookschema.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;
using sql::Kind;

namespace {

// Works the settings dialogs through the ids of their controls, then compares the application
// state and the rows of zep_af with what was shown or typed. The dialogs are modal and hold their
// caller, so a test first hands its actions to whenModal and only then calls U_KVT or U_KVT1;
// button "111" saves and "112" cancels. The books of both kinds are made once and shared, so each
// test first sets the state or the columns it relies on.
template <typename Control> Control* find(QWidget* dialog, const char* id) {
    return dialog->findChild<Control*>(QLatin1String(id));
}

// The id has to name a button of the dialog, since the pointer found is used at once.
void press(QWidget* dialog, const char* id) {
    find<QAbstractButton>(dialog, id)->click();
}

} // namespace

class SettingsDialogs : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_ukvt"), QStringLiteral("UKVT.mdb"),
            [](sql::Connection& books, Kind, QString* failure) {
                sql::Error error;
                const bool made = schema::createBooks(books, true, &error);
                if (!made)
                    *failure = error.report();
                return made;
            });
    }
    static void TearDownTestSuite() {
        // The company in use is unset first, so that it no longer refers to the books when they
        // are destroyed.
        tandoril::testing::useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
    }
    QString stored(const char* code) {
        const sql::Result result = s_books->books(GetParam())
                                       ->execute(QStringLiteral("SELECT adescri FROM zep_af WHERE acodigo=?"),
                                                 {QString::fromLatin1(code)});
        // A missing row gives a null string, which compares equal to an empty description.
        return result.rows.Eof() ? QString() : result.rows.Fields(u"adescri").toString();
    }

    tandoril::testing::AppStateScope scope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

TEST_P(SettingsDialogs, OptionsShowWhatIsInForceAndSaveOnlyTheirOwn) {
    AppState& state = appState();
    state.XPGRAF = QStringLiteral("SSNNN122111");
    state.XTITLEY = QStringLiteral("TITULO  ");
    state.WBUENO = QStringLiteral("N");
    // Kept as parsed options, because saving rewrites the text itself: only the meaning can be
    // compared before and after.
    const DashboardOptions before = readDashboardOptions(state.XPGRAF);

    QStringList shown;
    tandoril::testing::whenModal([&shown](QWidget* dialog) {
        // Only the ids of checked buttons are collected, in the order of this list, so the
        // expected list also proves that 4034, 4023, 4046 and 4051 are off.
        for (const char* id :
             {"4029", "4030", "4034", "4022", "4023", "4036", "4046", "4050", "4051", "4055"})
            if (find<QAbstractButton>(dialog, id)->isChecked())
                shown << QString::fromLatin1(id);
        shown << find<QLineEdit>(dialog, "4019")->text();
        press(dialog, "111");
    });
    ASSERT_TRUE(U_KVT());
    // Both pies read "1" and a blank as every date: the dialog shows "Acumulado" for them.
    EXPECT_EQ(shown, (QStringList{"4029", "4030", "4022", "4036", "4050", "4055", QStringLiteral("TITULO")}));
    EXPECT_EQ(readDashboardOptions(state.XPGRAF), before);
    // The five leading letters stay. The digits 1, 2, 2, 1, 1, 1 are no known letters and fall
    // back to N, B, D, D, N, A; the missing end is filled with NANNNN and a closing blank.
    EXPECT_EQ(state.XPGRAF, QStringLiteral("SSNNNNBDDNANANNNN "));
    // Both sides are trimmed because the text ends in a blank and the column may add or drop
    // padding.
    EXPECT_EQ(stored("WXPGRAF").trimmed(), state.XPGRAF.trimmed());
    EXPECT_EQ(stored("WXTITLEY").trimmed(), QStringLiteral("TITULO"));
    EXPECT_EQ(state.WBUENO, QStringLiteral("N"));

    // Lines and a weekly cash flow, then cancelled: nothing changes.
    tandoril::testing::whenModal([](QWidget* dialog) {
        press(dialog, "4023");
        press(dialog, "4037");
        press(dialog, "112");
    });
    EXPECT_FALSE(U_KVT());
    EXPECT_EQ(state.XPGRAF, QStringLiteral("SSNNNNBDDNANANNNN "));

    tandoril::testing::whenModal([](QWidget* dialog) {
        press(dialog, "4023");
        press(dialog, "4037");
        press(dialog, "4045");
        press(dialog, "111");
    });
    ASSERT_TRUE(U_KVT());
    // Against the text saved before, three positions differ, one for each button pressed: the 7th
    // goes from B to L, the 8th from D to S and the 10th from N to S.
    EXPECT_EQ(stored("WXPGRAF").trimmed(), QStringLiteral("SSNNNNLSDSANANNNN"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The title as the books hold it, padded to its column's width: what is typed at its end lands there,
// right after the title, and is what is saved.
TEST_P(SettingsDialogs, TitleTypedAtTheEndOfThePaddedTitleIsSaved) {
    AppState& state = appState();
    state.XPGRAF = QStringLiteral("SSNNN122111");
    // The first title fills 40 characters, the length titleFieldText cuts to. If the padding
    // stayed in the field, whatever is typed behind it would be cut off on saving; the second
    // title has only two blanks.
    for (const QString& held : {QStringLiteral("TITULO") + QString(34, u' '), QStringLiteral("TITULO  ")}) {
        SCOPED_TRACE(held.size());
        state.XTITLEY = held;
        tandoril::testing::whenModal([](QWidget* dialog) {
            QLineEdit* title = find<QLineEdit>(dialog, "4019");
            // The click lands near the right edge, well behind the visible title, where padding
            // left in the field would catch the cursor.
            QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(title->width() - 4, title->height() / 2));
            QTest::keyClick(title, Qt::Key_End);
            QTest::keyClicks(title, QStringLiteral(" de ventas"));
            press(dialog, "111");
        });
        ASSERT_TRUE(U_KVT());
        // The words were typed in lower case; the title is stored in capitals.
        EXPECT_EQ(stored("WXTITLEY").trimmed(), QStringLiteral("TITULO DE VENTAS"));
        EXPECT_EQ(state.XTITLEY.trimmed(), QStringLiteral("TITULO DE VENTAS"));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(SettingsDialogs, PreviousPeriodSavesWhatWasTypedAndKeepsTheRest) {
    const auto books = s_books->books(GetParam());
    // The three columns cover different cases: January has decimals the dialog does not show,
    // February is null and gets a value, December is never touched.
    ASSERT_TRUE(books
                    ->execute(QStringLiteral("UPDATE zep_af SET adep01=1234.56, adep02=NULL, adep12=7 WHERE "
                                             "acodigo='PERIODOANTERIOR'"))
                    .ok);
    QString january;
    bool refusedStayedOpen = false;
    tandoril::testing::whenModal([&january, &refusedStayedOpen](QWidget* dialog) {
        january = find<QLineEdit>(dialog, "116")->text();
        QLineEdit* february = find<QLineEdit>(dialog, "4090");
        february->clear();
        // The comma is a thousands mark here, so this reads as 2500.
        QTest::keyClicks(february, QStringLiteral("2,500"));
        QLineEdit* march = find<QLineEdit>(dialog, "4097");
        march->clear();
        QTest::keyClicks(march, QStringLiteral("1234567890")); // ten digits: nine kept
        QLineEdit* april = find<QLineEdit>(dialog, "4104");
        april->selectAll();
        QTest::keyClicks(april, QStringLiteral("-500.75")); // the sign taken, rounded to the picture
        QLineEdit* may = find<QLineEdit>(dialog, "4111");
        may->selectAll();
        // A comma after the point cannot be a thousands mark. The same digits as "1,234.5" are
        // accepted below and round to 1235.
        QTest::keyClicks(may, QStringLiteral("1.234,5")); // refused: the dialog stays open
        press(dialog, "111");
        // Has to be read between the two presses, as the second one closes the dialog.
        refusedStayedOpen = dialog->isVisible();
        may->selectAll();
        QTest::keyClicks(may, QStringLiteral("1,234.5"));
        press(dialog, "111");
    });
    ASSERT_TRUE(U_KVT1());
    // The whole-number picture shows 1234.56 rounded.
    EXPECT_EQ(january, QStringLiteral("1,235"));
    const sql::Result row = books->execute(QStringLiteral(
        "SELECT adep01, adep02, adep03, adep04, adep05, adep12 FROM zep_af WHERE acodigo='PERIODOANTERIOR'"));
    ASSERT_FALSE(row.rows.Eof());
    EXPECT_TRUE(refusedStayedOpen);
    // -500.75 rounds to the nearest whole number, -501.
    EXPECT_EQ(row.rows.Fields(u"adep04").toDecimal(), text::Decimal(-501));
    EXPECT_EQ(row.rows.Fields(u"adep05").toDecimal(), text::Decimal(1235));
    // The field showed 1,235, yet the books keep 1234.56: a month that was not edited is not saved
    // back from its rounded display.
    EXPECT_EQ(row.rows.Fields(u"adep01").toDecimal(), text::Decimal::fromString(QStringLiteral("1234.56")));
    EXPECT_EQ(row.rows.Fields(u"adep02").toDecimal(), text::Decimal(2500));
    EXPECT_EQ(row.rows.Fields(u"adep03").toDecimal(), text::Decimal(123456789));
    EXPECT_EQ(row.rows.Fields(u"adep12").toDecimal(), text::Decimal(7));
    // Exactly one box: the refusal. Neither the ten digits in March nor the second press raises
    // another.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.front().text.contains(QStringLiteral("\"1.234,5\" no es un número")));
}

// Runs each test twice, on the server and on the file books, with kindName supplying the suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(BothKinds, SettingsDialogs, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);
