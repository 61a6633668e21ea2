// The benchmarks' checking, on the purchases report over the demo file company: dates typed as the bench
// types them are taken and the figure stands; a date the field refuses shows a message, and that figure
// fails: the summary shows no number for it and the run ends naming it; so does a window whose grid holds no
// rows. The summary's ratio is the median of each repetition's own ratio.

#include "appstate/appstate.h"
#include "platform/gui/reportwindow.h"
#include "registers/r_lc2.h"
#include "startup/seleemp.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/democompany.h"
#include "support/figures.h"
#include "support/printers.h"
#include "support/reportbooks.h"
#include "support/windowinstallation.h"

#include <QLineEdit>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tandoril;
using bench::Figure;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string printed(const std::function<void(std::FILE*)>& print) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    print(out);
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

Figure named(const char* name, const char* kind) {
    Figure figure;
    figure.name = name;
    figure.kind = kind;
    return figure;
}

class BenchCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = new tandoril::testing::DemoFileCompany();
    }
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(s_books->connection) << qPrintable(s_books->error.report());
        tandoril::testing::useCompany(s_books->connection);
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("kvtcom")));
        const sql::Result parameters = s_books->connection->execute(companyParametersQuery(), {});
        ASSERT_TRUE(parameters.ok && !parameters.rows.Eof());
        appState().NOMCIA4 = QString::number(tandoril::testing::kFixtureYear);
        appState().W_MMES = QStringLiteral("12");
        applyCompanyParameters(companyParametersFrom(parameters.rows, appState().W_MMES));
    }
    void TearDown() override {
        installation.release();
        tandoril::testing::useCompany(nullptr);
    }

    // The bench's run of the purchases report's opening, the panel typed by `fill`.
    bool openingRun(Figure& figure, const std::function<bool(gui::ReportWindow&)>& fill) {
        return bench::runWatched(figure, [&] {
            std::string why;
            const bool ok = bench::timeWindowOpening(
                figure.time, [] { return registers::R_LC2(); }, bench::Figures::AfterProcesar, &rows, fill,
                why);
            if (!ok)
                figure.fail(why);
            return ok;
        });
    }

    static inline tandoril::testing::DemoFileCompany* s_books = nullptr;
    QTemporaryDir dir;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::AppStateScope appStateScope;
    int rows = -1;
};

} // namespace

TEST_F(BenchCheck, DatesTypedAsTheBenchTypesThemAreTakenAndTheFigureStands) {
    Figure figure = named("r_lc2/open", "file");
    const int year = tandoril::testing::kFixtureYear;
    EXPECT_TRUE(openingRun(figure, [year](gui::ReportWindow& window) {
        return bench::setFilter(window, QStringLiteral("fecha1"), QDate(year, 1, 1)) &&
               bench::setFilter(window, QStringLiteral("fecha2"), QDate(year, 12, 31));
    }));
    EXPECT_FALSE(figure.failed()) << figure.failure;
    EXPECT_EQ(figure.time.size(), 1u);
    EXPECT_GT(rows, 0);
    EXPECT_FALSE(bench::reportFailures(stderr, "tst_benchcheck", {figure}));
}

TEST_F(BenchCheck, AWindowThatShowsAMessageFailsItsFigureAndTheRun) {
    Figure figure = named("r_lc2/open", "file");
    // What the bench used to do: the date's ISO text put into the field, which refuses it on PROCESAR.
    const auto isoText = [](gui::ReportWindow& window) {
        auto* field = qobject_cast<QLineEdit*>(window.filterControl(QStringLiteral("fecha1")));
        if (field == nullptr)
            return false;
        field->setText(QDate(tandoril::testing::kFixtureYear, 1, 1).toString(Qt::ISODate));
        return true;
    };
    EXPECT_FALSE(openingRun(figure, isoText));
    ASSERT_TRUE(figure.failed());
    EXPECT_THAT(figure.failure, HasSubstr("está incompleta"));

    Figure good = named("r_sbco", "file");
    good.time.add(12);
    const std::deque<Figure> figures{figure, good};
    const std::string summary = printed([&](std::FILE* out) { bench::printSummary(out, figures); });
    EXPECT_THAT(summary,
                ::testing::ContainsRegex("\nr_lc2/open +file +FAILED, no figure: .*está incompleta"));
    EXPECT_THAT(summary, ::testing::ContainsRegex("\nr_sbco +file +1 +12.0 "));
    bool failed = false;
    const std::string errors =
        printed([&](std::FILE* out) { failed = bench::reportFailures(out, "bench_reports", figures); });
    EXPECT_TRUE(failed);
    EXPECT_THAT(errors, HasSubstr("bench_reports: the figure r_lc2/open (file) failed: "));
    EXPECT_THAT(errors, Not(HasSubstr("r_sbco")));
}

// Books without purchase documents in the typed range (the year after the books'): the window opens and
// shows no message, but its grid holds no rows. That is no opening: the figure fails and the run names it.
TEST_F(BenchCheck, AWindowThatShowsNoRowsFailsItsFigure) {
    Figure figure = named("r_lc2/open", "file");
    const int year = tandoril::testing::kFixtureYear + 1;
    EXPECT_FALSE(openingRun(figure, [year](gui::ReportWindow& window) {
        return bench::setFilter(window, QStringLiteral("fecha1"), QDate(year, 1, 1)) &&
               bench::setFilter(window, QStringLiteral("fecha2"), QDate(year, 12, 31));
    }));
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(figure.time.empty());
    ASSERT_TRUE(figure.failed());
    EXPECT_THAT(figure.failure, HasSubstr("no rows"));
    EXPECT_THAT(figure.failure, Not(HasSubstr("message")));
    bool failed = false;
    const std::string errors =
        printed([&](std::FILE* out) { failed = bench::reportFailures(out, "bench_reports", {figure}); });
    EXPECT_TRUE(failed);
    EXPECT_THAT(errors, HasSubstr("bench_reports: the figure r_lc2/open (file) failed: its window's grid "
                                  "holds no rows"));
}

// Each repetition's time over the peer's read of the same repetition, then their median: 2, where the
// medians' quotient would give 30 / 10 = 3.
TEST(BenchSummary, TheRatioIsTheMedianOfEachRepetitionsOwnRatio) {
    Figure figure = named("c_car", "MariaDB");
    figure.ratioGoal = 2.5;
    for (const auto& [ms, peerMs] : {std::pair{10.0, 5.0}, {100.0, 100.0}, {30.0, 10.0}}) {
        figure.peer.add(peerMs);
        figure.time.add(ms);
        figure.addRatio();
    }
    EXPECT_EQ(figure.ratio.median(), 2.0);
    const std::string summary = printed([&](std::FILE* out) { bench::printSummary(out, {figure}); });
    EXPECT_THAT(summary, HasSubstr(" 2.00 "));
    EXPECT_THAT(summary, HasSubstr("<= 2.5 x peer met"));
}
