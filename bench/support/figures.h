#pragma once

// The figures of a benchmark run: a series of timed runs with its median and 99th percentile, the peak
// memory of the process around a run, the machine's load, and the summary table printed at the end. A
// figure whose run failed is no result: the summary says so, and the run ends with an error naming it.

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tandoril::bench {

// Milliseconds of a series of runs.
class Series {
public:
    void add(double ms) { m_ms.push_back(ms); }
    bool empty() const { return m_ms.empty(); }
    std::size_t size() const { return m_ms.size(); }
    double last() const { return m_ms.empty() ? 0 : m_ms.back(); }
    double median() const;
    // The nearest-rank percentile: the smallest run that at least `percent` of the runs do not exceed.
    double percentile(double percent) const;

private:
    std::vector<double> m_ms;
};

// The one-minute load average of the machine (/proc/loadavg).
double loadAverage();

// Resets the process's peak resident memory to what it holds now (the kernel's "5" of clear_refs).
void resetPeakMemory();
// The process's peak resident memory (VmHWM) in megabytes, since the last reset.
double peakMemoryMb();
// What the process holds now (VmRSS), in megabytes.
double residentMemoryMb();
// The peak resident memory (VmHWM) in megabytes of any process of this user; 0 when it cannot be read.
double peakMemoryMbOf(long long pid);

// One figure of the summary: what the user waits for on one kind of company, against its peer if it has one.
struct Figure {
    std::string name;
    std::string kind;                // "MariaDB", "file"
    std::string peerName;            // what the peer column holds, empty without a peer
    std::optional<double> ratioGoal; // the figure within this many times the peer's median
    std::optional<double> msGoal;    // the figure's median within this many milliseconds
    Series time, peer, client, load; // client: the command-line client's read of the same queries
    // Each repetition's own ratio: its run's time over the peer's read of the same repetition. Paired so,
    // a moment of a shared machine's load weighs on both sides of one ratio rather than on one median.
    Series ratio;
    double peakMb = 0;   // the highest peak of the runs
    double riseMb = 0;   // the most a run's peak rose above what the process held before it
    std::string failure; // why its runs failed, each reason once; empty while none has

    // Records one run's memory: the resident size before it and the peak after it.
    void addMemory(double beforeMb, double afterPeakMb);
    // Records the ratio of the last run to the last peer's read, both of the same repetition.
    void addRatio();
    // Marks the figure failed, adding the reason when it is a new one.
    void fail(const std::string& why);
    bool failed() const { return !failure.empty(); }
};

// The summary table of the figures, one line each (a failed figure's line says so instead of its
// numbers), and under it what the columns mean.
void printSummary(std::FILE* out, const std::deque<Figure>& figures);

// Names each failed figure on `err` with its reason; true when any failed (the program then ends with 1).
bool reportFailures(std::FILE* err, const char* program, const std::deque<Figure>& figures);

} // namespace tandoril::bench
