// The boxes reach the presenter with the system's default titles, buttons and answers; the on-screen
// presenter answers keys the way each box's default button says.
#include "platform/gui/msgbox.h"

#include "platform/gui/alert.h"
#include "platform/gui/waitmsg.h"
#include "platform/text/decimal.h"
#include "support/application.h"
#include "support/recordingpresenter.h"

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace tandoril::gui;
using tandoril::testing::guiApp;
using tandoril::testing::RecordingPresenter;
using tandoril::testing::whenModal;
using tandoril::text::Decimal;

// With no answers queued, the recorder gives each question its box's default: true for MsgYesNo,
// false for MsgNoYes. Queued answers then reverse both, which shows that the result comes from the
// presenter and not from the kind of box.
TEST(StandardBoxes, DefaultTitlesAndAnswers) {
    RecordingPresenter recorder;
    const ScopedPresenter scoped(recorder);
    MsgInfo(QStringLiteral("i"));
    MsgAlert(QStringLiteral("a"));
    MsgStop(QStringLiteral("s"));
    EXPECT_TRUE(MsgYesNo(QStringLiteral("y")));
    EXPECT_FALSE(MsgNoYes(QStringLiteral("n")));
    // Taken in order, one for each box: 0 makes MsgYesNo false, then 1 makes MsgNoYes true.
    recorder.answers = {0, 1};
    EXPECT_FALSE(MsgYesNo(QStringLiteral("Todos los Códigos"), QStringLiteral("Selección")));
    EXPECT_TRUE(MsgNoYes(QStringLiteral("n")));

    const struct {
        BoxKind kind;
        QString title;
    } expected[] = {{BoxKind::Information, "Information"},
                    {BoxKind::Alert, "Alert"},
                    {BoxKind::Stop, "Stop"},
                    {BoxKind::YesNo, "Select an option"},
                    {BoxKind::NoYes, "Select an option"},
                    {BoxKind::YesNo, "Selección"}};
    // Three messages and four questions make seven requests. The size is asserted first because
    // the loop indexes into the list; the table covers the first six, and the seventh repeats the
    // fifth box.
    ASSERT_EQ(recorder.shown.size(), 7);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.shown[i].kind, expected[i].kind);
        EXPECT_EQ(recorder.shown[i].title, expected[i].title);
    }
}

// ALERT answers with the number of the button, counted from 1, so a queued 2 means "Cancelar".
// Omitted or empty arguments are filled in before the request reaches the presenter, which is why
// the defaults can be read from what was recorded.
TEST(AlertRequest, CarriesCaptionsTitleAndDefault) {
    RecordingPresenter recorder;
    const ScopedPresenter scoped(recorder);
    EXPECT_EQ(ALERT(), 1);
    recorder.answers = {2};
    EXPECT_EQ(ALERT(QStringLiteral("Tenemos una nueva actualización  "), {"Descargar", "Cancelar"},
                    QStringLiteral("22.12.22.12"), 1),
              2);
    // The queued 2 was used up by the call before, so this answer is the default button. Button 5
    // does not exist among two, and the request falls back to 1.
    EXPECT_EQ(ALERT(QStringLiteral("Listar"), {"Ultima Reposición", "Todo el Mes"}, QStringLiteral(" "), 5),
              1);
    EXPECT_EQ(ALERT(QVariant(), {}), 1);

    ASSERT_EQ(recorder.shown.size(), 4);
    const MessageRequest& plain = recorder.shown[0];
    EXPECT_EQ(plain.kind, BoxKind::Named);
    EXPECT_EQ(plain.text, QStringLiteral("Alert dialog box"));
    EXPECT_EQ(plain.title, QStringLiteral("Attention"));
    EXPECT_EQ(plain.buttons, QStringList{"&OK"});
    EXPECT_EQ(plain.defaultButton, 1);

    const MessageRequest& update = recorder.shown[1];
    EXPECT_EQ(update.text, QStringLiteral("Tenemos una nueva actualización  "));
    EXPECT_EQ(update.title, QStringLiteral("22.12.22.12"));
    EXPECT_EQ(update.buttons, (QStringList{"Descargar", "Cancelar"}));

    EXPECT_EQ(recorder.shown[2].defaultButton, 1); // 5 of 2 buttons
    EXPECT_EQ(recorder.shown[2].title, QStringLiteral(" "));
    EXPECT_EQ(recorder.shown[3].text, QStringLiteral("Alert dialog box"));
    EXPECT_EQ(recorder.shown[3].buttons, QStringList{"&OK"});
}

// Decimals are padded to at least two places but never cut: 1234.5 gives "1234.50", while
// 3.4567891 keeps all seven. A plain double is not padded, dates read day first, and trailing
// blanks in a string survive.
TEST(AlertRequest, MessageValuesInTextForm) {
    const struct {
        QVariant value;
        QString text;
    } cases[] = {
        {QVariant::fromValue(Decimal::fromString(QStringLiteral("1234.5"))), "1234.50"},
        {QVariant::fromValue(Decimal::fromString(QStringLiteral("-7"))), "-7.00"},
        {QVariant::fromValue(Decimal::fromString(QStringLiteral("3.4567891"))), "3.4567891"},
        {42, "42"},
        {2.5, "2.5"},
        {QDate(2024, 3, 5), "05/03/2024"},
        {true, ".T."},
        {QStringLiteral("texto  "), "texto  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(messageText(c.value), c.text);
    }
}

void press(QWidget* box, Qt::Key key) {
    // The key goes to the widget holding the focus, as from a real keyboard, so Enter tests which
    // button the box focused. The box itself gets it only when nothing inside has the focus.
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
}

// No ScopedPresenter is set here, so the boxes open on screen and each call blocks until its box
// is closed.
TEST(ScreenBoxes, KeysGiveTheDefaultAnswers) {
    guiApp();
    const struct {
        const char* name;
        std::function<bool()> ask;
        Qt::Key key;
        bool expected;
        QString title;
    } cases[] = {
        {"yes/no Enter", [] { return MsgYesNo(QStringLiteral("¿Seguro?")); }, Qt::Key_Return, true,
         "Select an option"},
        {"yes/no Esc", [] { return MsgYesNo(QStringLiteral("¿Seguro?")); }, Qt::Key_Escape, false,
         "Select an option"},
        {"no/yes Enter", [] { return MsgNoYes(QStringLiteral("¿Borrar?")); }, Qt::Key_Return, false,
         "Select an option"},
        {"information",
         [] {
             // This box has no answer to compare. The fixed true only lets it share the table;
             // what the case checks is that the key closes the box and that the title is right.
             MsgInfo(QStringLiteral("Cancel"));
             return true;
         },
         Qt::Key_Return, true, "Information"},
        {"stop",
         [] {
             MsgStop(QStringLiteral("Fallo"));
             return true;
         },
         Qt::Key_Escape, true, "Stop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        // Must be arranged before ask() runs, because ask() does not return while the box is open.
        // The title is copied out here since the box is gone by the time it is compared.
        whenModal([&](QWidget* box) {
            title = box->windowTitle();
            press(box, c.key);
        });
        EXPECT_EQ(c.ask(), c.expected);
        EXPECT_EQ(title, c.title);
    }
}

// A box asked under the wait cursor shows the arrow, and the wait cursor is back afterwards.
TEST(ScreenBoxes, ArrowOverTheWaitCursor) {
    guiApp();
    const WaitCursor wait;
    // Neither the arrow nor the wait cursor, so the check below fails if the handler never ran.
    Qt::CursorShape duringBox = Qt::BlankCursor;
    whenModal([&](QWidget* box) {
        duringBox = QGuiApplication::overrideCursor()->shape();
        press(box, Qt::Key_Return);
    });
    EXPECT_EQ(ALERT(QStringLiteral("Proceso terminado")), 1);
    EXPECT_EQ(duringBox, Qt::ArrowCursor);
    // Qt returns null when no override cursor is left, which would mean the box had removed the
    // caller's cursor along with its own.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

} // namespace
