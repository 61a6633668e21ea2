#pragma once

// What the report benchmarks share: the same demo books of 1,000,000 voucher lines on both kinds of
// company (a private MariaDB server, made each run, and a file company, kept in a cache), a work folder of
// every local table, the streaming peers of each kind, and the summary of every figure printed after the
// run. A window's file registers its measurements on a ReportBench; each is measured on both kinds, one
// after the other in the same run. The program runs them all.

#include "platform/gui/reportwindow.h"
#include "platform/sql/recordset.h"
#include "support/figures.h"
#include "support/peers.h"

#include <QString>
#include <QVariantList>
#include <benchmark/benchmark.h>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::bench {

inline constexpr qint64 kBookLines = 1000000;
inline constexpr int kBookYear = 2024;

enum class Kind { MariaDb, File };

// The server, the file company, the peers and the figures of the run.
class ReportBench {
public:
    explicit ReportBench(const char* program);
    ~ReportBench();
    ReportBench(const ReportBench&) = delete;
    ReportBench& operator=(const ReportBench&) = delete;

    // Starts the server, writes or finds the books and opens both companies and their peers, applies the
    // company's parameters (working month 12) and loads the work folder's mirrors as the log-in does;
    // false (said on stderr) when anything fails.
    bool open();

    // Makes the books of that kind the open company of the application state.
    void use(Kind kind) const;

    // A query on the open company, for choosing what to measure (an empty set when it fails).
    sql::RecordSet query(const QString& statement, const QVariantList& values = {}) const;

    // Registers "<name>" on each kind: each repetition reads `statements` (asked for once per kind, with
    // that kind open, before any clock starts) through the streaming peer and the command-line client (the
    // `mariadb` client, the sqlite3 shell), then runs `compute` once (false: it has skipped with an error)
    // and times it, so that all meet the same state of the machine. Goal: the computation within `ratioGoal`
    // times the peer.
    void compare(const std::string& name, std::function<bool(benchmark::State&)> compute,
                 std::function<Statements()> statements, double ratioGoal = 1.1);

    // Registers "<name>" on each kind: each repetition runs `run`, which adds to the series what it
    // measures (false: it has skipped with an error), after the peer's read of `statements` when given.
    // Goal: the median within `goalMs` when given.
    void time(const std::string& name, std::function<bool(benchmark::State&, Series&)> run,
              std::function<Statements()> statements, std::optional<double> goalMs);

    // A line printed above the summary, asked for after the run (what the figures named `about` measured:
    // each a figure's name, its variants "<name>/..." included), left out when none of them ran (a filter
    // left them out and nothing was chosen for them).
    void note(std::vector<std::string> about, std::function<QString()> line) {
        m_notes.push_back({std::move(about), std::move(line)});
    }

    // Starts the server and the books, runs the benchmarks that `registerAll` registers and prints the
    // figures: the program's main. "--runs=N" sets the runs of every figure (5 by default, at least 5).
    static int main(int argc, char** argv, const char* program,
                    const std::function<void(ReportBench&)>& registerAll);

private:
    void registerFigure(const std::string& name, Kind kind, std::optional<double> ratioGoal,
                        std::optional<double> goalMs, std::function<Statements()> statements,
                        std::function<bool(benchmark::State&, Figure&)> run);
    bool fail(const QString& what) const;
    bool loadCompany();

    const char* m_program;
    int m_runs = 5;
    std::deque<Figure> m_figures; // a deque: the benchmarks hold references to its elements
    struct Note {
        std::vector<std::string> about;
        std::function<QString()> line;
    };
    bool ran(const Note& note) const;
    std::vector<Note> m_notes;
    struct Private;
    std::unique_ptr<Private> d;
};

// How a window comes to show its figures: by itself (on the call or on its first display), or after the
// user presses "PROCESAR" in its filter panel.
enum class Figures { OnOpening, AfterProcesar };

// Times a window's opening: from `open` (the menu call or entry function) until the window is shown with its
// figures and its grid's rows painted, "PROCESAR" pressed once it is shown when the window waits for it,
// after `fill` has typed the filter panel's values (its time is left out); then leaves it through "Salir".
// `rows` gets the grid's row count. False, the reason in `why`, when the window did not open, has no
// PROCESAR, refused what `fill` typed, refused to compute, or showed a grid without rows.
bool timeWindowOpening(Series& series, const std::function<gui::ReportWindow*()>& open, Figures figures,
                       int* rows, const std::function<bool(gui::ReportWindow&)>& fill, std::string& why);
// The same in a benchmark's run: a failure skips the run with its reason.
bool timeWindowOpening(benchmark::State& state, Series& series,
                       const std::function<gui::ReportWindow*()>& open, Figures figures = Figures::OnOpening,
                       int* rows = nullptr, const std::function<bool(gui::ReportWindow&)>& fill = {});

// One run of a figure with the message boxes watched: each box is answered at once with its first button
// and said on stderr, and a run that shows any fails the figure, naming the box: the bench has no user to
// read it, and a window that has something to say has not shown what is measured. True when `run` returned
// true and no box was shown.
bool runWatched(Figure& figure, const std::function<bool()>& run);

// A computation's rows written as its window writes them: into a free work table of the layout under the
// alias (ordered on `orderKey` when given), then closed. False when the table could not be filled.
// `inPlace`: as a window that fills its table in place (data::fillWindowTableInPlace).
bool fillWorkTable(const QString& layout, const QString& alias,
                   const std::function<void(xbase::WorkArea&)>& write, const QString& orderKey = {},
                   bool inPlace = false);

// Types a value into a filter control as the user does: a code or text, a date (typed "dd/mm/yyyy" over the
// field and the field left), a check, a list position or an option position (1-based). False when the
// window has no such control, or its date field does not take the date (it has said why in a box).
bool setFilter(gui::ReportWindow& window, const QString& id, const QVariant& value);

} // namespace tandoril::bench
