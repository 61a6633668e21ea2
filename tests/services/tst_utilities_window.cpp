// The utilities over the application state: the amount in words from the installation's word file (and a
// clear message without it), the combo lists of the mirrors, the record-count dialog that only its button
// closes, and the hand-over of GUION and FMES.

#include "services/utilities.h"

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/mirrors.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

using namespace tandoril;
using text::Decimal;

namespace {

// Two folders stand in for the real ones: install is the working directory, where the word file is
// looked up, and work is TMPRUTA, where the mirrors are made. Both the state and the workspace are
// shared by the whole process, so each test has to leave them as it found them.
class Utilities : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        previous = QDir::currentPath();
        QDir::setCurrent(install.path());
        appState().TMPRUTA = work.path();
    }
    void TearDown() override {
        // The workspace is a single instance, so a table left open would reach the next test,
        // whose mirrors are in another folder. It also has to let go of the files before work is
        // deleted.
        xbase::Workspace::instance().closeAll();
        QDir::setCurrent(previous);
    }
    // Opening with WriteOnly truncates, so a shorter damaged file leaves nothing of the earlier
    // one behind.
    void installWords(const QByteArray& bytes) {
        QFile file(QDir(install.path()).filePath(QStringLiteral("numpal.mem")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the file
    // does not open, the test is marked failed and the bytes come back empty.
    static QByteArray shippedWords() {
        QFile file(qEnvironmentVariable("TANDORIL_BINARY_DIR") + QStringLiteral("/install/numpal.mem"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        return file.readAll();
    }

    tandoril::testing::AppStateScope scope;
    QTemporaryDir install, work;
    QString previous;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_F(Utilities, AmountInWordsFromTheInstallationsWordFile) {
    installWords(shippedWords());
    EXPECT_EQ(services::CONVNUM(Decimal(1000000)), QStringLiteral("UN MILLON 00/100"));
    EXPECT_EQ(appState().NUMPAL2, QStringLiteral("UN MILLON 00/100"));
    EXPECT_TRUE(boxes.shown.isEmpty());

    const QByteArray shipped = shippedWords();
    // The good file was used just before, so a failure here shows that the words are read again
    // for each call. NUMPAL2 still held "UN MILLON 00/100" on the first pass, and a failed
    // conversion has to empty it.
    for (const QByteArray& damaged : {shipped.left(shipped.size() / 3), QByteArray("\x1a")}) {
        installWords(damaged);
        boxes.shown.clear();
        EXPECT_TRUE(services::CONVNUM(Decimal(21)).isEmpty());
        EXPECT_TRUE(appState().NUMPAL2.isEmpty());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::Stop);
    }

    QFile::remove(QDir(install.path()).filePath(QStringLiteral("numpal.mem")));
    boxes.shown.clear();
    EXPECT_TRUE(services::CONVNUM(Decimal(21)).isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("numpal.mem")));
}

TEST_F(Utilities, ComboListsOfTheMirrors) {
    tandoril::testing::makeMirror(work.path(), QStringLiteral("zep_to"), data::localTable(u"zep_to")->fields,
                                  {},
                                  {{"01", "COMPRAS"}, {"02", "VENTAS"}, {"03", "CAJA"}, {"05", "DIARIO"}});
    const std::vector<xbase::FieldSpec> layout = tandoril::testing::planLayout();
    // Position of a field in the plan's layout, since the rows are filled by position. The field
    // must exist: an unknown name would give layout.size(), which is past the end of a row.
    const auto at = [&](const char* field) {
        const auto found = std::find_if(layout.begin(), layout.end(), [&](const xbase::FieldSpec& spec) {
            return spec.name == QLatin1String(field);
        });
        return static_cast<qsizetype>(found - layout.begin());
    };
    std::vector<QStringList> plan;
    // Only 1011 and 1041 have both bd "3" and cta "B". 104 drops out by its bd of "2" and 4212 by
    // its blank cta.
    for (const auto& [cuenta, nombre, bd, cta] :
         {std::tuple{"1011", "CAJA", "3", "B"}, std::tuple{"1041", "BANCO", "3", "B"},
          std::tuple{"104", "BANCOS", "2", "B"}, std::tuple{"4212", "FACTURAS", "3", " "}}) {
        // The row ends at cta, so the other three fields have to come before it in the layout.
        QStringList row(at("cta") + 1);
        row[at("cuenta")] = QString::fromLatin1(cuenta);
        row[at("nombre")] = QString::fromLatin1(nombre);
        row[at("bd")] = QString::fromLatin1(bd);
        row[at("cta")] = QString::fromLatin1(cta);
        plan.push_back(row);
    }
    tandoril::testing::makeMirror(work.path(), QStringLiteral("zep_plan"), layout, {}, plan);

    appState().XORIGEN = QStringLiteral("010203");
    EXPECT_EQ(services::LLENATO(), (QStringList{"      Sin Datos", "01 COMPRAS        ", "02 VENTAS         ",
                                                "03 CAJA           "}));
    appState().XORIGEN = QStringLiteral("      ");
    // A blank XORIGEN restricts nothing: the four origins and the "Sin Datos" line make 5, with 05
    // now included.
    EXPECT_EQ(services::LLENATO().size(), 5);
    EXPECT_EQ(services::LLENABCO(),
              (QStringList{"              Sin Datos", "1011       CAJA                          ",
                           "1041       BANCO                         "}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Utilities, RecordCountDialogClosesOnlyThroughItsButton) {
    appState().WAA = 42;
    bool escapeKeptIt = false;
    QString shown;
    // Set up first, because CONTADORX blocks until the dialog is closed. The label and the button
    // are found by their object names, so renaming either in the dialog breaks this test.
    tandoril::testing::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Registros"));
        shown = dialog->findChild<QLabel*>(QStringLiteral("count"))->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        // Read after both Esc and close(), so it is true only if the dialog withstood the two of
        // them.
        escapeKeptIt = dialog->isVisible();
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
        EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
        // The one step that lets CONTADORX return.
        cancel->click();
    });
    services::CONTADORX();
    EXPECT_EQ(shown, QStringLiteral("42"));
    EXPECT_TRUE(escapeKeptIt);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::Information);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Cancel"));
}

TEST_F(Utilities, DocumentNumberAndMonthEndHandOver) {
    services::GUION(QStringLiteral("F001-123   "));
    EXPECT_EQ(appState().W_SERIE, QStringLiteral("F001"));
    EXPECT_EQ(appState().W_NUMERO, QStringLiteral("123"));
    // The first call left F001 in W_SERIE. A number without a dash has to clear it, or the old
    // series would be joined to the new number.
    services::GUION(QStringLiteral(" 123 "));
    EXPECT_EQ(appState().W_SERIE, QString());
    EXPECT_EQ(appState().W_NUMERO, QStringLiteral("123"));

    // This FMES takes only the month and reads the year from NOMCIA4, which is text.
    appState().NOMCIA4 = QStringLiteral("2024");
    EXPECT_EQ(services::FMES(QStringLiteral("02")), QDate(2024, 2, 28));
    EXPECT_EQ(services::FMES(QStringLiteral("11")), QDate(2024, 11, 30));
    EXPECT_EQ(services::FMES(QStringLiteral("13")), QDate());
}
