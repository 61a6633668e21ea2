// Program start: a second copy is refused before it touches any file; a first start prepares the company
// list and then says plainly that the company opening is not available yet.
#include "app/tandorial.h"

#include "appstate/appstate.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/recordingpresenter.h"

#include <QAction>
#include <QDir>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using tandoril::testing::RecordingPresenter;

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        tandoril::xbase::Workspace::instance().closeAll();
        QDir::setCurrent(previous);
    }
    QTemporaryDir dir;
    QTemporaryDir lockDir;
    QString previous;
    RecordingPresenter boxes;
    tandoril::gui::ScopedPresenter scoped{boxes};
};

TEST_F(ProgramStart, SecondCopyIsRefusedBeforeTouchingAnything) {
    const QString lock = lockDir.filePath("tandoril.lock");
    QProcess first;
    first.start(QStringLiteral(SINGLEINSTANCE_PROBE), {lock});
    ASSERT_TRUE(first.waitForReadyRead(10000));

    EXPECT_EQ(tandoril::MAIN({}, lock), 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "Ejecutable ya cargado");
    EXPECT_EQ(boxes.shown[0].title, "Tandoril");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    first.kill();
    first.waitForFinished();
}

TEST_F(ProgramStart, FirstStartPreparesTheListAndGivesUpAMissingCompany) {
    QFile conf(dir.filePath("tandoril.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[folders]\nbase=veramix\n");
    conf.close();

    EXPECT_EQ(tandoril::MAIN({"2014x", "b"}, lockDir.filePath("tandoril.lock")), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("empresa.zep")));
    // No services host is set: nothing is asked and nothing is said of the Internet. The default row names
    // a file company that does not exist: its creation is offered, and refused here, so the program ends.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, tandoril::gui::BoxKind::NoYes);
    EXPECT_EQ(boxes.shown[0].text, "LA RUTA NO EXISTE SE PROCEDERA A CREARLA");
    EXPECT_FALSE(QFile::exists(dir.filePath("veramix/ZEREZODU.mdb")));
    EXPECT_FALSE(tandoril::appState().MES.trimmed().isEmpty());
    const tandoril::AppState& state = tandoril::appState();
    EXPECT_TRUE(state.WSQL2014);
    EXPECT_EQ(state.WKALVA, "b");
    EXPECT_EQ(state.W_MMES.size(), 2);
    EXPECT_EQ(state.WX_TC, tandoril::text::Decimal(1));
    EXPECT_EQ(state.WX_TC_SOURCE, tandoril::DayRateSource::None);
}

TEST_F(ProgramStart, DamagedListEndsWithItsMessage) {
    QFile list(dir.filePath("empresa.zep"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("no es una tabla");
    list.close();
    EXPECT_EQ(tandoril::MAIN({}, lockDir.filePath("tandoril.lock")), 1);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, tandoril::gui::BoxKind::Stop);
    EXPECT_TRUE(boxes.shown[0].text.contains("empresa.zep"));
}

// Qt's own windows that the reports open (print preview, page set-up, print dialog) speak Spanish once
// the program has started.
TEST_F(ProgramStart, QtDialogsSpeakSpanish) {
    tandoril::testing::guiApp();
    EXPECT_EQ(tandoril::MAIN({}, lockDir.filePath("tandoril.lock")), 0); // the missing company is not made
    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    EXPECT_EQ(preview.windowTitle(), "Previsualizar impresión");
    QStringList actions;
    for (const QAction* action : preview.findChildren<QAction*>())
        actions << action->text();
    EXPECT_TRUE(actions.contains("Configuración de página")) << actions.join(", ").toStdString();
    QPageSetupDialog setup(&printer);
    EXPECT_EQ(setup.windowTitle(), "Configuración de página");
}

} // namespace
