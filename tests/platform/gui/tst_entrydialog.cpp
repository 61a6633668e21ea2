// The entry dialog built from field rows: the fields' ids, labels and defaults, "@!" upper-casing by the
// collation's rules (never Qt's: "ß" and "µ" stay), code fields checked when left and on "Aceptar", the
// values answered by id, and "Cancelar" answering nothing.

#include "platform/gui/entrydialog.h"
#include "support/application.h"
#include "support/printers.h"

#include "platform/gui/typededit.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tandoril::gui;
using tandoril::testing::guiApp;
using tandoril::testing::whenModal;

namespace {

// The check keeps the pointer, so the counter must outlive the dialog's run. Each call makes a new
// definition, and runs given the same pointer add to one count.
EntryDialogDefinition dialog(int* checks) {
    EntryDialogDefinition def;
    def.id = QStringLiteral("Datos");
    def.title = QStringLiteral(" ");
    def.style.text = 255; // red text
    def.fields = {
        FilterField(QStringLiteral("174"), QStringLiteral("Fecha"), FilterKind::Date, QDate(2024, 2, 3))
            .withLabelId(QStringLiteral("302")),
        FilterField(QStringLiteral("177"), QStringLiteral("Glosa")).withPicture(QStringLiteral("@!"), 60),
        FilterField(QStringLiteral("cuenta"), QStringLiteral("Cuenta"), FilterKind::Code)
            .checkedBy([checks](QString& code, QString& name) {
                ++*checks;
                // The name is set whatever the code is; only the returned value says whether the
                // code is accepted.
                name = QStringLiteral("CAJA");
                // The code can arrive padded with blanks to its field's width, so it is trimmed
                // before it is compared.
                return code.trimmed() == QLatin1String("10");
            }),
    };
    return def;
}

} // namespace

TEST(EntryDialog, BuildsTheFieldsUpperCasesByTheCollationAndChecksCodesOnAccept) {
    guiApp();
    int checks = 0;
    QString typed;
    bool refusedStayedOpen = false;
    // The callback drives the dialog while runEntryDialog() waits for it to close, so it has to be
    // set up first. It must also end by closing the dialog, or the call would not return.
    whenModal([&](QWidget* window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("Datos"));
        EXPECT_EQ(window->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("302"))->text(), QStringLiteral("Fecha"));
        EXPECT_EQ(window->findChild<tandoril::gui::DateEdit*>(QStringLiteral("174"))->date(),
                  QDate(2024, 2, 3));
        auto* text = window->findChild<QLineEdit*>(QStringLiteral("177"));
        EXPECT_EQ(text->maxLength(), 60);
        text->setText(QStringLiteral("straße µ ñandú"));
        // The next key has to land at the end of the text, as the expected "ÑANDÚX" needs.
        text->setCursorPosition(text->text().size());
        QTest::keyClick(text, Qt::Key_X); // a user's edit upper-cases the whole text
        typed = text->text();
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("cuenta"));
        code->setText(QStringLiteral("12"));
        // click() presses the button without moving the focus to it, so the code is checked by the
        // accept itself and not because its field was left.
        window->findChild<QPushButton*>(QStringLiteral("111"))->click(); // refused: stays open
        refusedStayedOpen = window->isVisible();
        code->setText(QStringLiteral("10"));
        window->findChild<QPushButton*>(QStringLiteral("111"))->click();
    });
    const std::optional<FilterValues> values = runEntryDialog(dialog(&checks), nullptr);
    EXPECT_EQ(typed, QStringLiteral("STRAßE µ ÑANDÚX"));
    EXPECT_TRUE(refusedStayedOpen);
    // One check refused "12" and one accepted "10", each from a press of "111".
    EXPECT_EQ(checks, 2);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->date(QStringLiteral("174")), QDate(2024, 2, 3));
    EXPECT_EQ(values->text(QStringLiteral("177")), QStringLiteral("STRAßE µ ÑANDÚX"));
    EXPECT_EQ(values->text(QStringLiteral("cuenta")), QStringLiteral("10"));

    // Cancelling gives an empty optional, even though the date field has a default that could have
    // been answered.
    whenModal([](QWidget* window) { window->findChild<QPushButton*>(QStringLiteral("112"))->click(); });
    EXPECT_FALSE(runEntryDialog(dialog(&checks), nullptr));
}

// The field is 6 wide, so the check receives "10" as "10    ". What the check writes into `code`
// replaces the field's text, and the dialog answers "101".
TEST(EntryDialog, CodeFieldIsCheckedWhenLeftWithItsCodePaddedAndNotAgainWhileUnchanged) {
    guiApp();
    QStringList checked;
    EntryDialogDefinition def;
    def.id = QStringLiteral("Datos");
    def.fields = {
        FilterField(QStringLiteral("cuenta"), QStringLiteral("Cuenta"), FilterKind::Code)
            .withPicture(QString(), 6)
            .checkedBy([&checked](QString& code, QString& name) {
                checked << code;
                code = code.trimmed() + QStringLiteral("1"); // the check completes the code
                name = QStringLiteral("CAJA");
                return true;
            }),
        FilterField(QStringLiteral("177"), QStringLiteral("Glosa")),
    };
    QString name;
    whenModal([&name](QWidget* window) {
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("cuenta"));
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("10"));
        // Leaving the field is what runs the check; the label read next, named by the field's id
        // plus "_nombre", already holds the name.
        QTest::keyClick(code, Qt::Key_Tab);
        name = window->findChild<QLabel*>(QStringLiteral("cuenta_nombre"))->text();
        // The field still holds the "101" that the check wrote, so accepting must not check it
        // again. A second call would add an entry to `checked` and turn the code into "1011".
        window->findChild<QPushButton*>(QStringLiteral("111"))->click();
    });
    const std::optional<FilterValues> values = runEntryDialog(def, nullptr);
    EXPECT_EQ(checked, QStringList{QStringLiteral("10    ")});
    EXPECT_EQ(name, QStringLiteral("CAJA"));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->text(QStringLiteral("cuenta")), QStringLiteral("101"));
}

// A text field opens without the blanks that pad its default to its width, so that what is typed lands in
// it; the dialog's own check keeps it open, with what was typed, on the field it names.
TEST(EntryDialog, TypedTextLandsAndARefusalKeepsTheDialogOnTheFieldAtFault) {
    guiApp();
    EntryDialogDefinition def;
    def.id = QStringLiteral("Buscar por");
    // The first field's default is 10 blanks in a field 10 wide. If they stayed in the edit, it
    // would be full and "ab01" would find no room.
    def.fields = {
        FilterField(QStringLiteral("codigo"), QStringLiteral("Codigo"), FilterKind::Text, QString(10, u' '))
            .withPicture(QStringLiteral("@!"), 10),
        FilterField(QStringLiteral("nombre"), QStringLiteral("Nombre")).withPicture({}, 20),
    };
    int checks = 0;
    // The check answers the id of the field at fault, or nullopt to let the dialog close. It sees
    // the values of all the fields together, unlike a code field's own check.
    def.acceptCheck = [&checks](const FilterValues& values) -> std::optional<QString> {
        ++checks;
        if (values.text(QStringLiteral("nombre")).isEmpty())
            return QStringLiteral("nombre");
        return std::nullopt;
    };
    QString focusAfterRefusal;
    whenModal([&](QWidget* window) {
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("codigo"));
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("ab01"));
        window->findChild<QPushButton*>(QStringLiteral("111"))->click();
        // "closed" stands for a dialog that is gone or has no focus, so a failure shows as a wrong
        // name and no null pointer is followed.
        focusAfterRefusal = window->isVisible() && window->focusWidget() != nullptr
                                ? window->focusWidget()->objectName()
                                : QStringLiteral("closed");
        QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("nombre")), QStringLiteral("Lima"));
        window->findChild<QPushButton*>(QStringLiteral("111"))->click();
    });
    const std::optional<FilterValues> values = runEntryDialog(def, nullptr);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->text(QStringLiteral("codigo")), QStringLiteral("AB01"));
    EXPECT_EQ(values->text(QStringLiteral("nombre")), QStringLiteral("Lima"));
    EXPECT_EQ(focusAfterRefusal, QStringLiteral("nombre"));
    // The check runs once for each press of "111": refused with "nombre" empty, then accepted with
    // "Lima".
    EXPECT_EQ(checks, 2);
}

// The name beside a code field is the accepted code's: while another code is typed it shows none, so that
// a refused code never stands beside the name of the one before; the accepted code typed back shows it.
TEST(EntryDialog, TheNameBesideACodeIsGoneWhileAnotherCodeIsTyped) {
    guiApp();
    EntryDialogDefinition def;
    def.id = QStringLiteral("Datos");
    def.fields = {
        FilterField(QStringLiteral("cc"), QStringLiteral("Código"), FilterKind::Code)
            .withPicture(QStringLiteral("@!"), 10)
            .checkedBy([](QString& code, QString& name) {
                // A refused code leaves the name empty, and the empty name is itself what makes
                // the check refuse. "@!" upper-cases what is typed, so "ab01" arrives as "AB01"
                // and matches.
                name = code.trimmed() == QLatin1String("AB01") ? QStringLiteral("NORTE") : QString();
                return !name.isEmpty();
            }),
        FilterField(QStringLiteral("177"), QStringLiteral("Glosa")),
    };
    QStringList shown;
    whenModal([&shown](QWidget* window) {
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("cc"));
        const auto* name = window->findChild<QLabel*>(QStringLiteral("cc_nombre"));
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("ab01"));
        QTest::keyClick(code, Qt::Key_Tab);
        shown << name->text();
        // Tab moved the focus to the next field, so it is brought back; selecting the whole text
        // then makes the typed keys replace the old code and not add to it.
        code->setFocus();
        code->selectAll();
        // No Tab follows, so the check has not run on "99": the name must go as soon as the text
        // differs from the accepted code.
        QTest::keyClicks(code, QStringLiteral("99"));
        shown << name->text();
        code->selectAll();
        // The accepted code is typed back without leaving the field, and its name returns with it.
        QTest::keyClicks(code, QStringLiteral("ab01"));
        shown << name->text();
        code->selectAll();
        QTest::keyClicks(code, QStringLiteral("99"));
        QTest::keyClick(code, Qt::Key_Tab); // refused: the focus stays
        shown << name->text();
        // The field still holds the refused "99", and cancelling must close the dialog all the
        // same.
        window->findChild<QPushButton*>(QStringLiteral("112"))->click();
    });
    EXPECT_FALSE(runEntryDialog(def, nullptr));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("NORTE"), QString(), QStringLiteral("NORTE"), QString()}));
}

// A dialog keeps the size it opened with and its buttons their places while names appear beside its codes,
// one longer than the room kept for it too; the whole name stays the label's.
TEST(EntryDialog, KeepsItsSizeAndItsButtonsWhereTheyAreAsNamesAppear) {
    guiApp();
    const QString longName = QStringLiteral("COMPAÑIA DISTRIBUIDORA DE PRODUCTOS DEL SUR ORIENTE S.A.C.");
    EntryDialogDefinition def;
    def.id = QStringLiteral("Datos");
    def.fields = {
        FilterField(QStringLiteral("185"), QStringLiteral("Concepto:"), FilterKind::Code)
            .withPicture(QStringLiteral("!!!!"), 4)
            .checkedBy([&longName](QString& code, QString& name) {
                // Both codes are accepted, so the only thing that changes between the two looks is
                // the length of the name: a short one for "1", and one longer than its room for
                // "2".
                name = code.trimmed() == QLatin1String("1") ? QStringLiteral("PROVEEDORES") : longName;
                return true;
            }),
        FilterField(QStringLiteral("186"), QStringLiteral("E.P.G.:"), FilterKind::Code)
            .withPicture(QStringLiteral("!!!!"), 4),
    };
    struct Look {
        QSize size;
        QRect accept, cancel;
        QString name;
    };
    std::vector<Look> looks;
    whenModal([&looks](QWidget* window) {
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("185"));
        // Sizes, places and text are copied at the moment of the call, so the looks can be
        // compared after the dialog has closed.
        const auto look = [window] {
            return Look{window->size(), window->findChild<QPushButton*>(QStringLiteral("111"))->geometry(),
                        window->findChild<QPushButton*>(QStringLiteral("112"))->geometry(),
                        window->findChild<QLabel*>(QStringLiteral("185_nombre"))->text()};
        };
        // The first look is taken before any name appears; the later ones are measured against it.
        looks.push_back(look());
        for (const char* typed : {"1", "2"}) {
            code->setFocus();
            code->selectAll();
            QTest::keyClicks(code, QString::fromLatin1(typed));
            QTest::keyClick(code, Qt::Key_Tab);
            // A change of layout caused by the new name may still be waiting in the event queue.
            // It has to be carried out before the look, or a dialog that grows would pass
            // unnoticed.
            QCoreApplication::processEvents();
            looks.push_back(look());
        }
        window->findChild<QPushButton*>(QStringLiteral("112"))->click();
    });
    EXPECT_FALSE(runEntryDialog(def, nullptr));
    // Three looks are expected, the opening one and one for each code; the lines below index them,
    // so a wrong count stops the test here.
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_EQ(looks[1].name, QStringLiteral("PROVEEDORES"));
    EXPECT_EQ(looks[2].name, longName);
    for (const Look& look : looks) {
        EXPECT_EQ(look.size, looks[0].size);
        EXPECT_EQ(look.accept, looks[0].accept);
        EXPECT_EQ(look.cancel, looks[0].cancel);
    }
}
