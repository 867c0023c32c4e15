// The start-up load of the block index (LoadBlockIndex) over a stored chain of 100k, 300k and 1M
// entries: its time and the process's peak resident memory. The chain is synthetic: the test
// network's genesis block and headers linked on from it, each record under the hash of its own
// header and its block place inside a (sparse) block file long enough for every entry, so that the
// load runs every check it runs on a real chain: the header hash of every record, the links,
// heights and block places of the whole best chain. No block is read (-checkblocks=-1): the
// headers have no blocks behind them.
//
// Every load runs in a child process of its own, on a database written once per size by another
// child, so that the peak memory is that of one load and no database environment is shared across
// a fork. Reported over five loads (mean, median, deviation): the time of the load (manual time)
// and the counters cpu_s (the processor time of the load, which a busy machine stretches less than
// the time), peak_MB (the child's peak resident memory) and base_MB (the same just before the
// load).

#include "benchchainstate.h"
#include "benchnetstate.h"
#include "common/chainread.h"

#include "common/tempdir.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindexrecord.h"
#include "chain/chainoptions.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/genesis.h"
#include "chain/loadindex.h"
#include "chain/txdb.h"
#include "db/dbenv.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/network.h"

#include <boost/filesystem.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {
namespace fs = boost::filesystem;

// Room for each synthetic block in the block file.
const uint32_t BLOCK_SPACING = 200;

CTempDirectory& BenchDirectory()
{
    static CTempDirectory dir("solvenar-bench-loadindex");
    return dir;
}

// Points the process at the data directory of the size, on the test network.
void UseDataDirectory(int64_t nEntries)
{
    fLogToConsole = false;
    const fs::path path = fs::path(BenchDirectory().Path()) / std::to_string(nEntries);
    fs::create_directories(path);
    mapArgValues["-datadir"] = path.string();
    mapArgValues["-checkblocks"] = "-1";
    SetChainOptions(ReadChainOptions());
    fTestNetwork = true;
    SelectTestNetworkParams();
}

// Runs fn in a child process; the child's result is its exit status (0: success, else the step
// that failed, in strOut). Data written to the pipe by the child is returned in strOut.
bool RunInChild(int (*fn)(int64_t, int), int64_t nEntries, std::string& strOut)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        _exit(fn(nEntries, fds[1]));
    }
    close(fds[1]);
    char buf[256];
    ssize_t n;
    strOut.clear();
    while ((n = read(fds[0], buf, sizeof(buf))) > 0)
        strOut.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    strOut = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                               : "signal " + std::to_string(WTERMSIG(status));
    return false;
}

// Writes the synthetic chain of nEntries entries (the genesis block included) and its block file.
int WriteSyntheticChild(int64_t nEntries, int)
{
    UseDataDirectory(nEntries);
    bench::StartFreshChainState();
    GetDataDirectory(true);
    {
        // A sparse block file, long enough for the header of the last entry's block.
        FILE* file = fopen(GetBlockFilePath(1).string().c_str(), "wb");
        if (!file) return 2;
        const off_t nLength = static_cast<off_t>(8 + int64_t(nEntries) * BLOCK_SPACING + 80);
        if (ftruncate(fileno(file), nLength) != 0) return 3;
        fclose(file);
    }
    const CBlock genesis = BuildGenesisBlock();
    CBlockIndexRecord record;
    record.nFile = 1;
    record.nBlockPos = 8;
    record.nHeight = 0;
    record.nVersion = genesis.nVersion;
    record.hashPrevBlock = 0;
    record.hashMerkleRoot = genesis.hashMerkleRoot;
    record.nTime = genesis.nTime;
    record.nBits = genesis.nBits;
    record.nNonce = genesis.nNonce;
    if (record.GetBlockHash() != hashGenesisBlock) return 4;

    CTxDB txdb("cr+");
    if (!txdb.TxnBegin()) return 5;
    for (int64_t i = 1; i <= nEntries; i++) {
        // The next entry: its header builds on this one's hash.
        CBlockIndexRecord next;
        if (i < nEntries) {
            next.nFile = 1;
            next.nBlockPos = static_cast<uint32_t>(8 + i * BLOCK_SPACING);
            next.nHeight = static_cast<int32_t>(i);
            next.nVersion = 1;
            next.hashPrevBlock = record.GetBlockHash();
            next.hashMerkleRoot = uint256(static_cast<uint64_t>(i) * 0x9e3779b97f4a7c15ULL);
            next.nTime = genesis.nTime + static_cast<uint32_t>(i) * 60;
            next.nBits = genesis.nBits;
            next.nNonce = static_cast<uint32_t>(i);
            record.hashNext = next.GetBlockHash();
        } else {
            record.hashNext = 0;
        }
        if (!txdb.WriteBlockIndex(record)) return 6;
        if (i == nEntries && !txdb.WriteHashBestChain(record.GetBlockHash())) return 7;
        if (i % 1000 == 0 || i == nEntries) {
            if (!txdb.TxnCommit() || (i < nEntries && !txdb.TxnBegin())) return 8;
        }
        record = next;
    }
    txdb.Release();
    bitdb.CloseEnvironment();
    return 0;
}

long PeakResidentKilobytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The processor time the process has used so far, user and system.
double ProcessorSeconds()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One load of the stored chain; writes "seconds processor_seconds peak_kB base_kB" to the pipe.
int LoadChild(int64_t nEntries, int fdOut)
{
    UseDataDirectory(nEntries);
    bench::StartFreshChainState();
    GetDataDirectory(true);
    const long nBase = PeakResidentKilobytes();
    const double dProcessorBefore = ProcessorSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const bool fLoaded = LoadBlockIndex(false);
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double dProcessorSeconds = ProcessorSeconds() - dProcessorBefore;
    const long nPeak = PeakResidentKilobytes();
    if (!fLoaded || UNDER_CS_MAIN(ChainState().nBestHeight) != nEntries - 1 ||
        static_cast<int64_t>(UNDER_CS_MAIN(ChainState().mapBlockIndex.size())) != nEntries ||
        !GetChainLoadNotice().empty())
        return 9;
    const std::string strOut = std::to_string(dSeconds) + " " + std::to_string(dProcessorSeconds) + " " +
                               std::to_string(nPeak) + " " + std::to_string(nBase);
    if (write(fdOut, strOut.data(), strOut.size()) != static_cast<ssize_t>(strOut.size())) return 10;
    bitdb.CloseEnvironment();
    return 0;
}

void BM_LoadBlockIndex(benchmark::State& state)
{
    const int64_t nEntries = state.range(0);
    // Made here, in the parent, so that every child works in it and the parent removes it.
    BenchDirectory();
    static std::map<int64_t, bool> mapWritten;
    std::string strOut;
    if (!mapWritten[nEntries]) {
        if (!RunInChild(WriteSyntheticChild, nEntries, strOut)) {
            state.SkipWithError(("the synthetic chain could not be written: " + strOut).c_str());
            return;
        }
        mapWritten[nEntries] = true;
    }
    double dPeakMB = 0;
    double dBaseMB = 0;
    double dProcessorTotal = 0;
    for (auto _ : state) {
        if (!RunInChild(LoadChild, nEntries, strOut)) {
            state.SkipWithError(("the load failed: " + strOut).c_str());
            return;
        }
        double dSeconds = 0;
        double dProcessorSeconds = 0;
        long nPeak = 0;
        long nBase = 0;
        if (sscanf(strOut.c_str(), "%lf %lf %ld %ld", &dSeconds, &dProcessorSeconds, &nPeak, &nBase) != 4) {
            state.SkipWithError("the load reported nothing");
            return;
        }
        state.SetIterationTime(dSeconds);
        dProcessorTotal += dProcessorSeconds;
        dPeakMB = std::max(dPeakMB, nPeak / 1024.0);
        dBaseMB = nBase / 1024.0;
    }
    state.counters["peak_MB"] = dPeakMB;
    state.counters["base_MB"] = dBaseMB;
    state.counters["entries"] = static_cast<double>(nEntries);
    state.counters["cpu_s"] = dProcessorTotal / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_LoadBlockIndex)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
