// The company list's edits on a real "empresa.zep": entries added and modified (only what may change), the
// password kept protected and never printed, the default moved, searches that find nothing staying on
// their row, and a deleted row gone from the file when it is read again.

#include "platform/report/previewdialog.h"
#include "platform/report/renderer.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/protection.h"
#include "startup/u_ruta22.h"
#include "startup/u_ruta22_store.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/windowinstallation.h"

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::companylist;

namespace {

// Each test starts with three companies in a new list file, written through saveEntry as the
// program does. The entry's values are, in order, description, server, data, user, password and
// rutap2. One of the three has no password and one has a password with a quote and a percent sign.
class CompanyList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CREAEMP(m_dir.path());
        m_emp = &xbase::Workspace::instance().use(m_dir.filePath("empresa.zep"), "emp",
                                                  xbase::OpenOptions(xbase::Share::Shared));
        add({"ALFA SAC", "~/libros", "ALFA.mdb", "", "", ""});
        add({"MYSQL BETA", "localhost", "beta", "root", "s3cr'et%", "ALFA2025"});
        add({"ABACO EIRL", "srv", "abaco", "sa", "x", ""});
    }
    void TearDown() override { xbase::Workspace::instance().close("emp"); }

    // saveEntry returns the reason of a refusal, so an empty text means the row was written.
    void add(const CompanyEntry& entry) { ASSERT_EQ(saveEntry(*m_emp, entry, true, m_protector), ""); }
    QString des() const { return m_emp->eof() ? QString("<eof>") : m_emp->text("des").trimmed(); }
    // Walks the whole list and leaves it past the last row, so a test has to go to a row again
    // before it works on one.
    QStringList defaults() {
        QStringList flagged;
        for (m_emp->goTop(); !m_emp->eof(); m_emp->skip())
            if (m_emp->text("primera") == "*")
                flagged << des();
        return flagged;
    }
    void goTo(const char* description) { ASSERT_TRUE(seekDescription(*m_emp, description)); }

    QTemporaryDir m_dir;
    // Made from the folder's path, so it must stay below m_dir: members are set up in the order
    // they are declared.
    ClaveProtector m_protector = ClaveProtector::forBaseFolder(m_dir.path());
    xbase::WorkArea* m_emp = nullptr;
};

TEST_F(CompanyList, AddedRowKeepsItsPasswordProtectedAndModifyChangesOnlyWhatMay) {
    goTo("MYSQL");
    // The field must hold something other than the typed password and be recognised as protected,
    // while entryOf gives back the original, quote and percent sign included.
    EXPECT_NE(m_emp->text("clave").trimmed(), "s3cr'et%");
    EXPECT_TRUE(m_protector.isProtected(m_emp->text("clave").trimmed()));
    EXPECT_EQ(entryOf(*m_emp, m_protector).clave, "s3cr'et%");

    // With false the row is modified, and of the six values only the server and rutap2 are taken
    // over, the latter in capitals. The other four are given new values here and must all be
    // ignored.
    ASSERT_EQ(saveEntry(*m_emp, {"OTRA", "/datos", "otra", "otro", "nueva", "gama"}, false, m_protector), "");
    const CompanyEntry kept = entryOf(*m_emp, m_protector);
    EXPECT_EQ(kept.des, "MYSQL BETA");
    EXPECT_EQ(kept.datos, "beta");
    EXPECT_EQ(kept.usuario, "root");
    EXPECT_EQ(kept.clave, "s3cr'et%");
    EXPECT_EQ(kept.servidor, "/datos");
    EXPECT_EQ(kept.rutap2, "GAMA");
}

// A row of an older list keeps its password in clear until it is saved: the save writes it protected.
TEST_F(CompanyList, ModifyingARowWithAClearPasswordWritesItProtected) {
    goTo("ABACO");
    // Written straight to the field, under the row lock, because saveEntry would protect the
    // password at once.
    ASSERT_TRUE(m_emp->tryLockRow());
    m_emp->setText("clave", "en claro");
    m_emp->unlockRow();
    EXPECT_EQ(entryOf(*m_emp, m_protector).clave, "en claro");

    // The password given here is empty, yet the stored one survives: a modification keeps the
    // row's own password and only changes how it is written.
    ASSERT_EQ(saveEntry(*m_emp, {"ABACO EIRL", "srv2", "abaco", "sa", "", ""}, false, m_protector), "");
    EXPECT_TRUE(m_protector.isProtected(m_emp->text("clave").trimmed()));
    const CompanyEntry saved = entryOf(*m_emp, m_protector);
    EXPECT_EQ(saved.clave, "en claro");
    EXPECT_EQ(saved.servidor, "srv2");
    QFile file(m_dir.filePath("empresa.zep"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched, so a clear copy left anywhere in the file would be found, not
    // just one in this field.
    EXPECT_FALSE(file.readAll().contains("en claro"));
}

TEST_F(CompanyList, BlankDescriptionWritesNothing) {
    goTo("ALFA");
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "adding" : "modifying");
        // Blanks alone count as no description, when adding and when modifying. The refusal comes
        // before any change: the list stays on its row with the old server, and no row is
        // appended.
        EXPECT_EQ(saveEntry(*m_emp, {"   ", "x", "y", "", "", "z"}, adding, m_protector), kBlankDescription);
        EXPECT_EQ(des(), "ALFA SAC");
        EXPECT_EQ(m_emp->text("servidor").trimmed(), "~/libros");
    }
    EXPECT_EQ(printedRows(*m_emp).size(), 3u);
}

TEST_F(CompanyList, DefaultMovesToTheCurrentRowOnly) {
    ASSERT_TRUE(defaults().isEmpty());
    struct Case {
        const char* row;
        QStringList flagged;
    };
    // ABACO comes twice, since making the default row the default again must keep the mark and not
    // switch it off. Moving to ALFA must take it from ABACO.
    for (const Case& c :
         {Case{"ABACO", {"ABACO EIRL"}}, Case{"ABACO", {"ABACO EIRL"}}, Case{"ALFA", {"ALFA SAC"}}}) {
        SCOPED_TRACE(c.row);
        goTo(c.row);
        EXPECT_TRUE(makeDefault(*m_emp));
        EXPECT_EQ(defaults(), c.flagged);
    }
    m_emp->goBottom();
    m_emp->skip(); // past the last row: nothing to make the default
    // The refusal must also leave the existing mark alone, or the list would end up without a
    // default.
    EXPECT_FALSE(makeDefault(*m_emp));
    EXPECT_EQ(defaults(), QStringList{"ALFA SAC"});
}

TEST_F(CompanyList, SearchFindsTheFirstDescriptionOrStaysPut) {
    m_emp->goTop();
    // Read from the list instead of written down, because the first row depends on the order in
    // which the list is kept.
    const QString first = des();
    struct Case {
        const char* from;
        const char* typed;
        bool found;
        QString standing; // where the list stands afterwards
    };
    // The typed text is compared with the start of the description, ignoring case, and an empty
    // text leads to the first row. "ALFA SAC Z" begins like a company but goes on differently, so
    // it finds nothing and the list stays on ABACO.
    const std::vector<Case> cases{
        {"MYSQL", "ab", true, "ABACO EIRL"},
        {"ALFA", "mysql ", true, "MYSQL BETA"},
        {"ABACO", "", true, first},
        {"MYSQL", "ZETA", false, "MYSQL BETA"}, // no phantom blank row
        {"ABACO", "ALFA SAC Z", false, "ABACO EIRL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        goTo(c.from);
        EXPECT_EQ(seekDescription(*m_emp, c.typed), c.found);
        EXPECT_EQ(des(), c.standing);
    }
}

TEST_F(CompanyList, PrintedRowsNeverCarryThePassword) {
    const std::vector<QStringList> rows = printedRows(*m_emp);
    ASSERT_EQ(rows.size(), 3u);
    for (const QStringList& row : rows) {
        // One value for each printed field; neither the clear password nor the mark of a protected
        // one may be in any of them.
        EXPECT_EQ(row.size(), kPrintedFields.size());
        for (const QString& value : row) {
            EXPECT_FALSE(value.contains("s3cr"));
            EXPECT_FALSE(value.contains(ClaveProtector::kMarker));
        }
    }
}

// The print through REPORTE with the real "var" row, read back from its PDF: every company, no password.
TEST_F(CompanyList, PrintShowsTheCompaniesWithoutPasswords) {
    tandoril::testing::guiApp();
    tandoril::testing::AppStateScope scope;
    QTemporaryDir installation;
    tandoril::testing::WindowInstallation folders;
    ASSERT_TRUE(folders.prepare(installation, "utsce"));
    appState().W_DATOS = QString(50, 'N'); // the preview, not the designer
    goTo("MYSQL");
    report::Document shown;
    // Set up before the print, because the preview is modal and printList does not go on until it
    // is closed. The document is copied out first, and any dialog is then dismissed so that the
    // test cannot hang.
    tandoril::testing::whenModal([&](QWidget* modal) {
        if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
            shown = preview->document();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    printList(*m_emp, appState().TMPRUTA);
    EXPECT_EQ(des(), "MYSQL BETA");
    ASSERT_EQ(shown.pageCount(), 1);
    EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
    const QString pdf = installation.filePath("utsce.pdf");
    ASSERT_TRUE(report::writePdf(shown, pdf));
    QProcess reader;
    // The final "-" sends the text to standard output, and -layout keeps the columns in place. The
    // program pdftotext has to be installed, or the wait below fails.
    reader.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(reader.waitForFinished());
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    for (const char* expected :
         {"EMPRESAS", "ALFA SAC", "MYSQL BETA", "localhost", "ALFA2025", "ABACO EIRL", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("s3cr"));
    EXPECT_FALSE(text.contains(ClaveProtector::kMarker));
    // The list is still open as it was.
    EXPECT_NE(xbase::Workspace::instance().find("emp"), nullptr);
    folders.release();
    // The list is opened again under the same alias, so m_emp is valid and TearDown has an area to
    // close.
    m_emp = &xbase::Workspace::instance().use(m_dir.filePath("empresa.zep"), "emp",
                                              xbase::OpenOptions(xbase::Share::Shared));
}

TEST_F(CompanyList, DeletedRowIsGoneWhenTheListIsReadAgain) {
    goTo("ABACO");
    EXPECT_TRUE(deleteCurrent(*m_emp));
    // Closing and reopening makes the check rest on what is in the file, not on what the open area
    // remembers.
    xbase::Workspace::instance().close("emp");
    m_emp = &xbase::Workspace::instance().use(m_dir.filePath("empresa.zep"), "emp",
                                              xbase::OpenOptions(xbase::Share::Shared));
    EXPECT_FALSE(seekDescription(*m_emp, "ABACO"));
    EXPECT_EQ(printedRows(*m_emp).size(), 2u);
}

// The list as the maintenance frame keeps it: duplicates found as the list compares, refusals said and
// nothing written, a change touching only what may change.
TEST_F(CompanyList, StoreKeepsTheFrameChangesInTheListFile) {
    tandoril::testing::RecordingPresenter presenter;
    gui::ScopedPresenter scoped{presenter};
    CompanyListStore store(m_protector);
    // contains compares the whole description, ignoring case and blanks at the end. The start
    // alone is not enough, unlike in seekDescription: "ALFA" is no duplicate of "ALFA SAC".
    EXPECT_TRUE(store.contains("alfa sac  "));
    EXPECT_FALSE(store.contains("ALFA"));

    goTo("ABACO");
    // The refusal shows one box, adds no row and leaves the list on ABACO.
    EXPECT_FALSE(store.add(*m_emp, {{"des", "  "}, {"datos", "x"}}));
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, kBlankDescription);
    EXPECT_EQ(des(), "ABACO EIRL");
    EXPECT_EQ(printedRows(*m_emp).size(), 3u);

    // The description is stored in capitals and the new row becomes the current one, which the
    // change and the removal below rely on.
    EXPECT_TRUE(store.add(*m_emp, {{"des", "gama"}, {"datos", "gama.mdb"}, {"clave", "k"}}));
    EXPECT_EQ(des(), "GAMA");
    EXPECT_EQ(entryOf(*m_emp, m_protector).clave, "k");

    // The same rule as in saveEntry: the description and the password are ignored, and rutap2 is
    // taken over in capitals.
    EXPECT_TRUE(store.change(*m_emp, {{"des", "OTRA"}, {"rutap2", "alfa"}, {"clave", "z"}}));
    const CompanyEntry changed = entryOf(*m_emp, m_protector);
    EXPECT_EQ(changed.des, "GAMA");
    EXPECT_EQ(changed.clave, "k");
    EXPECT_EQ(changed.rutap2, "ALFA");

    EXPECT_TRUE(store.remove(*m_emp));
    EXPECT_FALSE(store.contains("GAMA"));
    // Still the single box of the refused entry: adding, changing and removing said nothing.
    EXPECT_EQ(presenter.shown.size(), 1u);
}

} // namespace
