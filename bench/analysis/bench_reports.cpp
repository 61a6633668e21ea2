// The report windows on demo books of 1,000,000 voucher lines, on both kinds of company (a private MariaDB
// server of their own and a file company), made once for all: each window's computation against its
// queries read by the streaming peer, and each window's opening. The summary is printed at the end.
// Run: bench_reports [--runs=N] [--benchmark_filter=...]. Not a test.

#include "support/reportbooks.h"

namespace tandoril::bench {
void registerBankBalances(ReportBench& bench);     // bench_r_sbco.cpp
void registerAccountStatement(ReportBench& bench); // bench_c_car.cpp
void registerIncomeStatement(ReportBench& bench);  // bench_c_epg.cpp
void registerCashFlow(ReportBench& bench);         // bench_c_fluj.cpp
} // namespace tandoril::bench

int main(int argc, char** argv) {
    using namespace tandoril::bench;
    return ReportBench::main(argc, argv, "bench_reports", [](ReportBench& bench) {
        registerBankBalances(bench);
        registerAccountStatement(bench);
        registerIncomeStatement(bench);
        registerCashFlow(bench);
    });
}
