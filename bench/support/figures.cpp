/*
 * Collects the measurements of benchmark runs and turns them into a printed table. During the
 * runs, callers add times to each Figure's series, and addMemory, addRatio and fail fold in the
 * rest; printSummary then reduces the series to medians and percentiles and judges the goals. The
 * memory and load readings come from Linux's /proc and give 0 when they cannot be read. A figure
 * with a recorded failure loses its numbers in the table, whatever was measured.
 */
#include "support/figures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace tandoril::bench {

namespace {

// A "Vm...:  123 kB" field of a process's status file, in megabytes; 0 when absent.
double statusMb(const std::string& path, const std::string& field) {
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line)) {
        // The colon belongs to the match, so that a longer field name starting with the same
        // letters is not taken.
        if (line.rfind(field + ":", 0) != 0)
            continue;
        // Extraction skips the blanks and stops before the unit: "204800 kB" reads as 204800 and
        // returns 200.
        std::istringstream value(line.substr(field.size() + 1));
        double kb = 0;
        value >> kb;
        return kb / 1024.0;
    }
    return 0;
}

// One decimal below 100 and none from there on: 7.25 keeps its tenths, 250.4 becomes 250.
std::string formatMs(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, ms >= 100 ? "%.0f" : "%.1f", ms);
    return text;
}

} // namespace

// With an even number of runs this is the lower of the two middle values, not their mean: 10, 20,
// 30, 40 give 20.
double Series::median() const {
    return percentile(50);
}

double Series::percentile(double percent) const {
    if (m_ms.empty())
        return 0;
    // Sorts a copy, so the series keeps its own order.
    std::vector<double> sorted = m_ms;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank, counted from 1: for 5 runs the median is ceil(2.5) = 3, the third smallest,
    // and the 99th percentile is ceil(4.95) = 5, the largest. Below 100 runs the 99th percentile
    // is always the largest value. The clamp lifts rank 0, which percent 0 would give, to 1.
    const auto rank = static_cast<std::size_t>(std::ceil(percent / 100.0 * double(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

double loadAverage() {
    // The first number in the file is the one-minute average.
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

// Writing 5 makes Linux lower VmHWM to the present resident size, so a later peakMemoryMb tells
// the peak since this call. A failed write goes unreported.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMb() {
    return statusMb("/proc/self/status", "VmHWM");
}

double residentMemoryMb() {
    return statusMb("/proc/self/status", "VmRSS");
}

// The process must still exist when this is called; once its /proc entry is gone the result is 0.
double peakMemoryMbOf(long long pid) {
    return statusMb("/proc/" + std::to_string(pid) + "/status", "VmHWM");
}

// The two maxima are kept apart and may come from different runs: 100 to 150 and then 140 to 160
// leave a peak of 160 and a rise of 50.
void Figure::addMemory(double beforeMb, double afterPeakMb) {
    peakMb = std::max(peakMb, afterPeakMb);
    riseMb = std::max(riseMb, afterPeakMb - beforeMb);
}

// Pairs the latest time with the latest peer time, so call it once per repetition after both have
// been added. A peer time of 0 adds no ratio.
void Figure::addRatio() {
    if (!time.empty() && !peer.empty() && peer.last() > 0)
        ratio.add(time.last() / peer.last());
}

void Figure::fail(const std::string& why) {
    // An empty reason is replaced, so that the failure text is never left empty after this call.
    const std::string reason = why.empty() ? std::string("its run failed") : why;
    // A reason already contained in the text is not added again, so repeated runs failing alike
    // show it once; different ones are joined as "a; b".
    if (failure.find(reason) == std::string::npos)
        failure += (failure.empty() ? "" : "; ") + reason;
}

void printSummary(std::FILE* out, const std::deque<Figure>& figures) {
    std::fprintf(out, "\n%-22s %-8s %5s %9s %9s %9s %9s %6s %6s %-21s %8s %7s %5s\n", "figure", "kind",
                 "runs", "median", "p99", "peer", "client", "ratio", "x cli", "goal", "peak MB", "+MB",
                 "load");
    for (const Figure& f : figures) {
        if (f.failed()) {
            std::fprintf(out, "%-22s %-8s FAILED, no figure: %s\n", f.name.c_str(), f.kind.c_str(),
                         f.failure.c_str());
            continue;
        }
        // A figure that neither failed nor was timed gets no row.
        if (f.time.empty())
            continue;
        const double median = f.time.median();
        const bool hasPeer = !f.ratio.empty() && !f.peer.empty() && f.peer.median() > 0;
        const bool hasClient = !f.client.empty() && f.client.median() > 0;
        const double ratio = hasPeer ? f.ratio.median() : 0;
        // Each goal the figure has, so that one met does not hide another missed.
        std::string goal;
        // The unrounded median is compared: 1000.4 against a goal of 1000 prints as 1000 and is
        // still MISSED.
        if (f.msGoal)
            goal = "<= " + formatMs(*f.msGoal) + " ms " + (median <= *f.msGoal ? "met" : "MISSED");
        // Without peer times the ratio goal is left out rather than judged against 0.
        if (f.ratioGoal && hasPeer)
            goal += (goal.empty() ? "" : ", ") + ("<= " + formatMs(*f.ratioGoal) + " x peer ") +
                    (ratio <= *f.ratioGoal ? "met" : "MISSED");
        if (goal.empty())
            goal = "-";
        // The column widths must match those of the heading above. Ratios are cut to four
        // characters, not rounded: 1.299 shows as 1.29 and 12.345 as 12.3.
        std::fprintf(out, "%-22s %-8s %5zu %9s %9s %9s %9s %6s %6s %-21s %8.0f %7.0f %5.1f\n", f.name.c_str(),
                     f.kind.c_str(), f.time.size(), formatMs(median).c_str(),
                     formatMs(f.time.percentile(99)).c_str(),
                     hasPeer ? formatMs(f.peer.median()).c_str() : "-",
                     hasClient ? formatMs(f.client.median()).c_str() : "-",
                     hasPeer ? (std::to_string(ratio).substr(0, 4)).c_str() : "-",
                     hasClient ? (std::to_string(median / f.client.median()).substr(0, 4)).c_str() : "-",
                     goal.c_str(), f.peakMb, f.riseMb, f.load.median());
    }
    std::fprintf(
        out, "\nTimes in ms: median and 99th percentile (nearest rank) of the runs. peer: the median of the "
             "streaming client's read of the same queries (libmariadb or the SQLite library, rows read, "
             "not formatted), run in the same repetition just before the figure; ratio: the median of each "
             "repetition's own ratio, its run's time over its peer's read (not median / peer). "
             "client: the command-line client's read of the same queries in the same repetition (the "
             "mariadb client in batch mode with --quick, the sqlite3 shell with the program's collation "
             "loaded), one process per run, output to /dev/null: its time includes the process's start and "
             "its output formatting; x cli = median / client. peak MB: the process's highest resident "
             "peak in a run (the program's own process for start-up); +MB: the most a run's peak rose above "
             "what the process held before it. load: the machine's one-minute load average at the runs' "
             "start (median). A FAILED figure's window refused what was typed, showed a message or a grid "
             "without rows, or its run ended with an error: it has no result.\n");
}

// Goes through the whole list before returning, so every failed figure is named and not just the
// first.
bool reportFailures(std::FILE* err, const char* program, const std::deque<Figure>& figures) {
    bool any = false;
    for (const Figure& f : figures)
        if (f.failed()) {
            std::fprintf(err, "%s: the figure %s (%s) failed: %s\n", program, f.name.c_str(), f.kind.c_str(),
                         f.failure.c_str());
            any = true;
        }
    return any;
}

} // namespace tandoril::bench
