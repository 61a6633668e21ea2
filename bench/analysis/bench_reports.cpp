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
void registerDashboard(ReportBench& bench);        // bench_c_todo.cpp
void registerUnitResult(ReportBench& bench);       // bench_c_bal.cpp
void registerUnitExpenses(ReportBench& bench);     // bench_c_bal2.cpp
void registerBalances(ReportBench& bench);         // bench_c_scc.cpp
void registerCurrentAccounts(ReportBench& bench);  // bench_c_cta.cpp
void registerAging(ReportBench& bench);            // bench_r_ad.cpp
void registerOpenDocuments(ReportBench& bench);    // bench_c_crd.cpp
void registerRegisterReports(ReportBench& bench);  // bench_registerreport.cpp
} // namespace tandoril::bench

int main(int argc, char** argv) {
    using namespace tandoril::bench;
    return ReportBench::main(argc, argv, "bench_reports", [](ReportBench& bench) {
        registerBankBalances(bench);
        registerAccountStatement(bench);
        registerIncomeStatement(bench);
        registerCashFlow(bench);
        registerDashboard(bench);
        registerUnitResult(bench);
        registerUnitExpenses(bench);
        registerBalances(bench);
        registerCurrentAccounts(bench);
        registerAging(bench);
        registerOpenDocuments(bench);
        registerRegisterReports(bench);
    });
}
