// The helpers the other tests stand on: values print readably through gtest, a wait names what never
// came, and the application-state scope puts the state back without keeping a company open.
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/printers.h"
#include "support/waitfor.h"

#include "platform/sql/connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using tandoril::appState;
using tandoril::testing::AppStateScope;
using tandoril::testing::waitFor;
using tandoril::text::Decimal;
using ::testing::PrintToString;

// Each row pairs a value's text from PrintToString, which gtest also uses for the operands of a
// failed comparison, with the exact text expected. Decimals show at least two places and keep
// further ones (7 gives 7.00, -3.3333 stays whole), and a null value prints differently from an
// empty one.
TEST(Printers, ShowValuesAsTheProgramWritesThem) {
    const struct {
        std::string printed, expected;
    } cases[] = {
        {PrintToString(Decimal::fromString("12.5")), "12.50"},
        {PrintToString(Decimal::fromString("-3.3333")), "-3.3333"},
        {PrintToString(Decimal(7)), "7.00"},
        {PrintToString(QStringLiteral("Año  ")), "\"Año  \""},
        {PrintToString(QStringLiteral("a\"b\r\n")), "\"a\\\"b\\r\\n\""},
        {PrintToString(QString()), "QString(null)"},
        {PrintToString(QStringList{"Caja", "Ñandú"}), "{\"Caja\", \"Ñandú\"}"},
        {PrintToString(QByteArray("N\xD1\x00", 3)), "b\"N\\xD1\\x00\""},
        {PrintToString(QDate(2024, 3, 5)), "05/03/2024"},
        {PrintToString(QDate()), "QDate(null)"},
        {PrintToString(QVariant(QStringLiteral("12.50"))), "QVariant(QString, \"12.50\")"},
        {PrintToString(QVariant::fromValue(Decimal::fromString("12.5"))),
         "QVariant(tandoril::text::Decimal, 12.50)"},
        {PrintToString(QVariant(QMetaType::fromType<QString>())), "QVariant(QString, null)"},
        {PrintToString(QVariant()), "QVariant()"},
    };
    // EXPECT_EQ does not end the test, so one wrong row leaves the rest checked.
    for (const auto& c : cases)
        EXPECT_EQ(c.printed, c.expected);
}

TEST(WaitFor, ReturnsOnceTheConditionHoldsAndNamesWhatNeverCame) {
    // Timers and event processing need an application object, so this comes before the timer is
    // set.
    tandoril::testing::coreApp();
    bool fired = false;
    // Even at 0 ms the timer fires only from the event loop: the flag is still false at waitFor's
    // first check and turns true only because waitFor processes events.
    QTimer::singleShot(0, [&fired] { fired = true; });
    EXPECT_TRUE(waitFor("the timer", [&fired] { return fired; }));

    // With no time allowed, waitFor checks the condition once, finds the deadline expired and
    // fails without sleeping.
    const ::testing::AssertionResult never = waitFor(
        "the answer of nobody", [] { return false; }, std::chrono::milliseconds(0));
    EXPECT_FALSE(never);
    EXPECT_NE(std::string(never.message()).find("the answer of nobody"), std::string::npos)
        << never.message();
}

TEST(AppStateScope, PutsTheStateBackAndReleasesTheCompany) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books.mdb"));
    // The temporary QFile creates an empty file and closes it at the end of this statement, before
    // the path is opened as a database.
    QFile(path).open(QIODevice::WriteOnly);
    std::shared_ptr<tandoril::sql::Connection> before =
        tandoril::sql::open({tandoril::sql::Kind::File, {}, path, {}, {}}).connection;
    ASSERT_TRUE(before);
    // A weak pointer does not keep the connection alive, so expired() tells whether an owner is
    // left.
    const std::weak_ptr<tandoril::sql::Connection> watched = before;
    // Moved, not copied: an owner left in `before` would keep `watched` from expiring below.
    appState().OCON = appState().OCOMANDO = std::move(before);
    appState().W_MMES = QStringLiteral("03");
    std::weak_ptr<tandoril::sql::Connection> opened;
    {
        AppStateScope scope;
        appState().W_MMES = QStringLiteral("11");
        appState().OCON = appState().OCOMANDO = nullptr; // the test closes the company
        EXPECT_TRUE(watched.expired()) << "the scope keeps the closed company's connection";
        auto inside = tandoril::sql::open({tandoril::sql::Kind::File, {}, path, {}, {}}).connection;
        opened = inside;
        // The state now holds the last owner, so `opened` expires only if the scope's end clears
        // OCONEXION.
        appState().OCONEXION = std::move(inside);
    }
    EXPECT_EQ(appState().W_MMES, QStringLiteral("03"));
    EXPECT_TRUE(opened.expired()) << "the test's company outlives the scope";
    EXPECT_EQ(appState().OCON, nullptr);
    EXPECT_EQ(appState().OCONEXION, nullptr);

    {
        // Fresh hides the outer "03" while the scope lives; its end must still bring it back.
        AppStateScope scope(AppStateScope::Fresh);
        EXPECT_TRUE(appState().W_MMES.isNull());
        appState().W_MMES = QStringLiteral("12");
    }
    EXPECT_EQ(appState().W_MMES, QStringLiteral("03"));
}
