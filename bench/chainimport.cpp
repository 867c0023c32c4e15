// Import of the fixture test chain (tests/data/chain/testnet-chain.dat, 90 blocks after the genesis
// block) into a fresh data directory, in blocks per second, next to the two costs the import cannot
// avoid, timed on their own over the same blocks: the scrypt proof-of-work hash of every block, and
// the verification of every input signature. The signature cache is off (-maxsigcachesize=0), so
// that no run profits from the verifications of the run before. The import should cost little more
// than the sum of the other two.

#include "benchchainstate.h"

#include "common/tempdir.h"

#include "chain/block.h"
#include "chain/blockimport.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/loadindex.h"
#include "chain/pow.h"
#include "db/dbenv.h"
#include "script/interpreter.h"
#include "serialize/streams.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/network.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {
namespace fs = boost::filesystem;

const char* const CHAIN_FILE = SOLVENAR_TEST_DATA_DIR "/chain/testnet-chain.dat";

// The process's data directory (fixed on first use) on the test network, signature cache off.
const fs::path& DataDirectory()
{
    static CTempDirectory dir("solvenar-bench");
    static const fs::path path = [] {
        fLogToConsole = false;
        mapArgValues["-datadir"] = dir.Path();
        mapArgValues["-maxsigcachesize"] = "0";
        fTestNetwork = true;
        SelectTestNetworkParams();
        return GetDataDirectory(true);
    }();
    return path;
}

// The blocks of the fixture file, in file order.
const std::vector<CBlock>& ChainBlocks()
{
    static const std::vector<CBlock> vBlocks = [] {
        DataDirectory();
        FILE* file = fopen(CHAIN_FILE, "rb");
        if (!file) throw std::runtime_error("cannot open the fixture chain");
        CAutoFile filein(file, SERIAL_DISK, CLIENT_VERSION_NUMBER);
        std::vector<CBlock> v;
        while (true) {
            unsigned char pchMagic[4];
            uint32_t nSize;
            try {
                filein.read(reinterpret_cast<char*>(pchMagic), sizeof(pchMagic));
                filein >> nSize;
            } catch (const std::exception&) {
                break;
            }
            CBlock block;
            filein >> block;
            v.push_back(block);
        }
        return v;
    }();
    return vBlocks;
}

// Closes the databases and empties the data directory, the debug log included.
void FreshDataDirectory()
{
    bench::StartFreshChainState();
    bitdb.CloseEnvironment();
    bitdb.mapFileRefCount.clear();
    bitdb.mapOpenDb.clear();
    std::vector<fs::path> vRemove;
    for (fs::directory_iterator it(DataDirectory()), end; it != end; ++it)
        vRemove.push_back(it->path());
    for (const fs::path& p : vRemove)
        fs::remove_all(p);
}

void BM_ImportFixtureChain(benchmark::State& state)
{
    const int nBlocks = static_cast<int>(ChainBlocks().size()) - 1;
    for (auto _ : state) {
        state.PauseTiming();
        FreshDataDirectory();
        if (!LoadBlockIndex(true)) {
            state.SkipWithError("the block index did not load");
            break;
        }
        FILE* file = fopen(CHAIN_FILE, "rb");
        if (!file) {
            state.SkipWithError("cannot open the fixture chain");
            break;
        }
        state.ResumeTiming();
        const bool fImported = LoadExternalBlockFile(file);
        if (!fImported || ChainState().nBestHeight != nBlocks) {
            state.SkipWithError((std::string("the import failed or stopped early at height ") + std::to_string(ChainState().nBestHeight)).c_str());
            break;
        }
    }
    FreshDataDirectory();
    state.counters["blocks/s"] =
        benchmark::Counter(static_cast<double>(nBlocks) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ScryptChecksOfTheChain(benchmark::State& state)
{
    const std::vector<CBlock>& vBlocks = ChainBlocks();
    for (auto _ : state) {
        for (size_t i = 1; i < vBlocks.size(); i++)
            if (!CheckProofOfWork(vBlocks[i].GetPoWHash(), vBlocks[i].nBits)) state.SkipWithError("bad proof of work");
    }
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(vBlocks.size() - 1) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

void BM_SignatureChecksOfTheChain(benchmark::State& state)
{
    const std::vector<CBlock>& vBlocks = ChainBlocks();
    std::map<uint256, const CTransaction*> mapTx;
    for (const CBlock& block : vBlocks)
        for (const CTransaction& tx : block.vtx)
            mapTx[tx.GetHash()] = &tx;
    struct CInput
    {
        const CTransaction* ptxFrom;
        const CTransaction* ptxTo;
        unsigned int nIn;
    };
    std::vector<CInput> vInputs;
    for (const CBlock& block : vBlocks)
        for (const CTransaction& tx : block.vtx) {
            if (tx.IsCoinbase()) continue;
            for (unsigned int i = 0; i < tx.vin.size(); i++)
                vInputs.push_back(CInput{mapTx.at(tx.vin[i].prevout.hash), &tx, i});
        }
    for (auto _ : state) {
        for (const CInput& input : vInputs)
            if (!VerifySignature(*input.ptxFrom, *input.ptxTo, input.nIn, true, 0))
                state.SkipWithError("a signature did not verify");
    }
    state.counters["inputs"] = static_cast<double>(vInputs.size());
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(vBlocks.size() - 1) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ImportFixtureChain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScryptChecksOfTheChain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SignatureChecksOfTheChain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
