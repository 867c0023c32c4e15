// The key pool against the key library: a refill writes each key and its "pool" record, and a
// wallet load checks every stored key (one point multiplication each). Both are set beside the
// cost of generating the same number of keys with the library alone.
//
// bench_keypool --benchmark_repetitions=9 --benchmark_report_aggregates_only=true gives the
// medians; the refill benchmark times both sides in every round, interleaved, and reports
// "refill_vs_keygen" (the refill's key rate over the library's) and the milliseconds per key of
// each; the load benchmark reports "load_ms_per_key" in wall-clock time (run it under
// "taskset -c 0" for the cost on one core), with the processor time of all threads
// ("cpu_ms_per_key") and of the loading thread ("loader_ms_per_key").

#include "common/tempdir.h"

#include "db/dbenv.h"
#include "key/key.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <ctime>
#include <memory>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

namespace {

const char* const WALLET_FILE = "wallet.dat";

// A data directory of its own for the whole run, with the debug log off the console.
void UseBenchDataDirectory()
{
    static CTempDirectory dir("solvenar-bench-keypool");
    static bool fDone = false;
    if (fDone) return;
    fDone = true;
    fLogToConsole = false;
    mapArgValues["-datadir"] = dir.Path();
    GetDataDirectory(true);
}

// Closes the databases and removes the wallet file, so that every benchmark starts from nothing.
void ResetWalletFile()
{
    bitdb.CloseEnvironment();
    bitdb.mapFileRefCount.clear();
    bitdb.mapOpenDb.clear();
    boost::system::error_code ec;
    boost::filesystem::remove(GetDataDirectory() / WALLET_FILE, ec);
    boost::filesystem::remove_all(GetDataDirectory() / "database", ec);
}

// Processor time of the whole process, or of the calling thread, in seconds.
double ProcessorSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Per round: nKeys keys made by the library alone, then a refill of nKeys keys into a real wallet
// file (its pool emptied in memory first, so that the refill makes new keys).
void BM_KeyPoolRefillAgainstKeyGeneration(benchmark::State& state)
{
    UseBenchDataDirectory();
    ResetWalletFile();
    const int nKeys = (int)state.range(0);
    mapArgValues["-keypool"] = std::to_string(nKeys - 1);
    std::unique_ptr<CWallet> pwallet(new CWallet(WALLET_FILE));
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        walletdb.LoadWallet(pwallet.get());
    }
    double dKeygen = 0, dRefill = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < nKeys; i++) {
            CKey key;
            key.MakeNewKey(true);
            benchmark::DoNotOptimize(key);
        }
        const double dKeygenRound = SecondsSince(start);

        {
            LOCK(pwallet->cs_wallet);
            pwallet->setKeyPool.clear();
        }
        start = std::chrono::steady_clock::now();
        pwallet->TopUpKeyPool();
        const double dRefillRound = SecondsSince(start);

        state.SetIterationTime(dKeygenRound + dRefillRound);
        dKeygen += dKeygenRound;
        dRefill += dRefillRound;
    }
    const double nTotal = (double)nKeys * state.iterations();
    state.counters["keygen_ms_per_key"] = 1000.0 * dKeygen / nTotal;
    state.counters["refill_ms_per_key"] = 1000.0 * dRefill / nTotal;
    state.counters["refill_vs_keygen"] = dRefill > 0 ? dKeygen / dRefill : 0;
    pwallet.reset();
    mapArgValues.erase("-keypool");
    ResetWalletFile();
}
BENCHMARK(BM_KeyPoolRefillAgainstKeyGeneration)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A wallet file of nKeys plain keys read into a fresh wallet: the per-key cost of the load,
// whose check of each stored key is the costly part.
void BM_WalletLoadPerKey(benchmark::State& state)
{
    UseBenchDataDirectory();
    ResetWalletFile();
    const int nKeys = (int)state.range(0);
    {
        CWalletDB walletdb(WALLET_FILE, "cr+");
        walletdb.TxnBegin();
        for (int i = 0; i < nKeys; i++) {
            CKey key;
            key.MakeNewKey(true);
            walletdb.WriteKeyRecord(key.GetPubKey(), key.GetPrivKey());
        }
        walletdb.TxnCommit();
    }
    double dLoad = 0, dProcess = 0, dThread = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double dProcessStart = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double dThreadStart = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID);
        CWallet wallet(WALLET_FILE);
        CWalletDB walletdb(WALLET_FILE, "r+");
        if (walletdb.LoadWallet(&wallet) != LOAD_OK) state.SkipWithError("the load failed");
        const double dRound = SecondsSince(start);
        dProcess += ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID) - dProcessStart;
        dThread += ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID) - dThreadStart;
        state.SetIterationTime(dRound);
        dLoad += dRound;
    }
    const double nTotal = (double)nKeys * state.iterations();
    // Wall-clock time: the checks run on every core the process may use.
    state.counters["load_ms_per_key"] = 1000.0 * dLoad / nTotal;
    // Processor time of all threads (the work), and of the loading thread alone (the record pass,
    // which runs on it alone, and its share of the checks).
    state.counters["cpu_ms_per_key"] = 1000.0 * dProcess / nTotal;
    state.counters["loader_ms_per_key"] = 1000.0 * dThread / nTotal;
    ResetWalletFile();
}
BENCHMARK(BM_WalletLoadPerKey)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
