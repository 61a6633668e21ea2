// The customer and supplier current accounts on the demo books (20,000 partners), for the partner type with
// the most partners with a balance:
//   c_cta          the list's computation (its query through CSQL, tmpctac written with both orders)
//                  against the same query read by the streaming peer
//   c_cta/open     C_CTA from the call through the type chosen and PROCESAR until the grid's rows are painted
//   c_cta/scroll   the list shown: page down from the first partner to the last and page up back again, each
//                  step a key press and the grid's rows painted; a run's figure is its slowest step
//   c_cta/search   the search's move (seekPartner) to partners spread over the list, by code and by name,
//                  each step the move and the grid's rows painted; a run's figure is its slowest step
// Goals: the computation within 1.1 times the peer; no step of the list over 16 ms.

#include "analysis/c_cta.h"
#include "analysis/c_cta_compute.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/windowtable.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workspace.h"
#include "support/reportbooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace tandoril::bench {

namespace {

// The type "1".."9" with the most partners with a balance, and their count.
struct Type {
    int type = 0;
    qint64 partners = 0;
};

Type busiestType(const ReportBench& bench) {
    Type best;
    for (int type = 1; type <= 9; ++type) {
        const sql::Statement list = analysis::ctaQuery({type, 1, appState().WX_TC});
        const qint64 partners = bench.query(list.text, list.params).rowCount();
        if (partners > best.partners)
            best = {type, partners};
    }
    return best;
}

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The list window shown with its rows; null (the error set) when it did not open or shows none.
gui::ReportWindow* shownList(benchmark::State& state, int type) {
    gui::ReportWindow* window = analysis::C_CTA();
    if (window == nullptr) {
        state.SkipWithError("no window opened");
        return nullptr;
    }
    while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    setFilter(*window, QStringLiteral("tipo"), type);
    window->procesar()->click();
    QCoreApplication::processEvents();
    if (window->grid().model().rowCount() < 2) {
        state.SkipWithError("the list has no partners");
        window->salir();
        return nullptr;
    }
    window->grid().table().setFocus();
    return window;
}

void leave(gui::ReportWindow* window) {
    window->salir();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// One step of the list as the user sees it: `move` and the grid's rows painted.
double step(gui::GridView& grid, const std::function<void()>& move) {
    QElapsedTimer timer;
    timer.start();
    move();
    QCoreApplication::processEvents();
    grid.table().viewport()->repaint();
    return elapsedMs(timer);
}

void press(gui::GridView& grid, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid.table(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid.table(), &up);
}

} // namespace

void registerCurrentAccounts(ReportBench& bench) {
    auto type = std::make_shared<Type>();
    auto steps = std::make_shared<std::array<int, 2>>();
    const auto chosen = [type, &bench] {
        if (type->type == 0)
            *type = busiestType(bench);
        return type->type;
    };
    const auto statements = [chosen] {
        return Statements{analysis::ctaQuery({chosen(), 1, appState().WX_TC})};
    };
    bench.compare(
        "c_cta",
        [chosen](benchmark::State& state) {
            const analysis::CtaList list =
                analysis::computeCta({chosen(), 1, appState().WX_TC}, data::companyQuery());
            xbase::Workspace& ws = xbase::Workspace::instance();
            const data::WindowTable table = data::freeWindowTable(
                QStringLiteral("tmpctac"), QStringLiteral("TMPctac"), appState().TMPRUTA);
            const bool filled =
                data::fillWindowTableWithIndexes(
                    ws, table,
                    [&](xbase::WorkArea& rows) { analysis::writeCta(rows, list, table.indexPath()); }, {},
                    {table.indexPath()}) != nullptr;
            ws.close(table.alias);
            if (!filled || list.rows.empty()) {
                state.SkipWithError("the type has no partners");
                return false;
            }
            state.counters["rows"] = double(list.rows.size());
            return true;
        },
        statements);
    bench.time(
        "c_cta/open",
        [chosen](benchmark::State& state, Series& series) {
            return timeWindowOpening(
                state, series, [] { return analysis::C_CTA(); }, Figures::AfterProcesar, nullptr,
                [chosen](gui::ReportWindow& window) {
                    return setFilter(window, QStringLiteral("tipo"), chosen());
                });
        },
        statements, std::nullopt);
    bench.time(
        "c_cta/scroll",
        [chosen, steps](benchmark::State& state, Series& series) {
            gui::ReportWindow* window = shownList(state, chosen());
            if (window == nullptr)
                return false;
            gui::GridView& grid = window->grid();
            const int rows = grid.model().rowCount();
            double worst = 0;
            int count = 0;
            for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
                const int end = key == Qt::Key_PageDown ? rows - 1 : 0;
                // A page is at least one row: the pass ends within the rows' count of steps.
                for (int i = 0; i <= rows && grid.table().currentIndex().row() != end; ++i, ++count)
                    worst = std::max(worst, step(grid, [&grid, key] { press(grid, key); }));
            }
            series.add(worst);
            (*steps)[0] = count;
            leave(window);
            return true;
        },
        {}, 16);
    bench.time(
        "c_cta/search",
        [chosen, steps](benchmark::State& state, Series& series) {
            gui::ReportWindow* window = shownList(state, chosen());
            if (window == nullptr)
                return false;
            gui::GridView& grid = window->grid();
            // Partners a tenth of the list apart, looked for by code and by name (its first word).
            QStringList codes, names;
            xbase::WorkArea* area = grid.area();
            const std::uint32_t count = area->recCount();
            for (std::uint32_t i = 1; i <= 10; ++i) {
                area->goTo(std::max<std::uint32_t>(1, count * i / 10));
                codes << area->text("rut").trimmed();
                names << area->text("rs").section(u' ', 0, 0);
            }
            double worst = 0;
            for (const QString& code : codes)
                worst =
                    std::max(worst, step(grid, [&grid, &code] { analysis::seekPartner(grid, true, code); }));
            for (const QString& name : names)
                worst =
                    std::max(worst, step(grid, [&grid, &name] { analysis::seekPartner(grid, false, name); }));
            series.add(worst);
            (*steps)[1] = int(codes.size() + names.size());
            leave(window);
            return true;
        },
        {}, 16);
    bench.note({"c_cta"}, [type, steps] {
        return QStringLiteral(
                   "c_cta: type %1, %2 partners with a balance; %3 scroll steps, %4 searches a run")
            .arg(type->type)
            .arg(type->partners)
            .arg((*steps)[0])
            .arg((*steps)[1]);
    });
    bench.note({"c_cta"}, [&bench] {
        const sql::RecordSet partners = bench.query(QStringLiteral("SELECT count(*) FROM zep_pc"));
        return QStringLiteral("the demo books: %1 partners")
            .arg(partners.Eof() ? QStringLiteral("?") : partners.value(0, 0).textOr(QString()));
    });
}

} // namespace tandoril::bench
