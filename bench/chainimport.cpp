// Import of the fixture test chain (tests/data/chain/testnet-chain.dat, 90 blocks after the genesis
// block) into a fresh data directory, in blocks per second, next to the two costs the import cannot
// avoid, timed on their own over the same blocks: the scrypt proof-of-work hash of every block
// (through the miner's lanes, as the import computes them), and the verification of every input
// signature. The signature cache is off (-maxsigcachesize=0), so
// that no run profits from the verifications of the run before. The import should cost little more
// than the sum of the other two; BM_ImportAgainstEssentialWork runs them in turn and reports the
// ratio.

#include "benchchainstate.h"
#include "benchnetstate.h"
#include "common/chainread.h"

#include "common/tempdir.h"

#include "chain/block.h"
#include "chain/blockimport.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/loadindex.h"
#include "chain/pow.h"
#include "crypto/scryptlanes.h"
#include "db/dbenv.h"
#include "script/interpreter.h"
#include "script/scriptoptions.h"
#include "serialize/streams.h"
#include "util/args.h"
#include "util/datadir.h"
#include "util/log.h"
#include "util/network.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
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
        SetScriptOptions(ReadScriptOptions());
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

void FreshDataDirectory()
{
    bench::StartInAnEmptyDataDirectory(DataDirectory());
}

// One import of the fixture file into a fresh data directory; the time of the import itself is
// added to timeImport. False (with the reason in strError) when it fails or stops early.
bool ImportOnce(std::chrono::steady_clock::duration& timeImport, std::string& strError)
{
    const int nBlocks = static_cast<int>(ChainBlocks().size()) - 1;
    FreshDataDirectory();
    if (!LoadBlockIndex(true)) {
        strError = "the block index did not load";
        return false;
    }
    FILE* file = fopen(CHAIN_FILE, "rb");
    if (!file) {
        strError = "cannot open the fixture chain";
        return false;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const bool fImported = LoadExternalBlockFile(file);
    timeImport += std::chrono::steady_clock::now() - t0;
    if (!fImported || UNDER_CS_MAIN(ChainState().nBestHeight) != nBlocks) {
        strError = "the import failed or stopped early at height " +
                   std::to_string(UNDER_CS_MAIN(ChainState().nBestHeight));
        return false;
    }
    return true;
}

// The scrypt check of every block but the genesis block, each on a fresh copy of the block, so
// that no hash is remembered from a run before. The hashes are computed as the import computes
// them: through the miner's lanes, as many blocks at a time as the best form takes.
bool CheckScryptOfTheChain()
{
    static const size_t nBatch = static_cast<size_t>(ScryptLanesBatch(ScryptLanesBestForm()));
    static CScryptLanesScratchpad scratchpad;
    const std::vector<CBlock>& vBlocks = ChainBlocks();
    std::vector<CBlock> vHeaders(vBlocks.size() - 1);
    for (size_t i = 1; i < vBlocks.size(); i++) {
        CBlock& header = vHeaders[i - 1];
        header.nVersion = vBlocks[i].nVersion;
        header.hashPrevBlock = vBlocks[i].hashPrevBlock;
        header.hashMerkleRoot = vBlocks[i].hashMerkleRoot;
        header.nTime = vBlocks[i].nTime;
        header.nBits = vBlocks[i].nBits;
        header.nNonce = vBlocks[i].nNonce;
    }
    bool fAllGood = true;
    std::vector<const CBlock*> vpBatch;
    for (size_t i = 0; i < vHeaders.size(); i += nBatch) {
        vpBatch.clear();
        for (size_t j = i; j < std::min(vHeaders.size(), i + nBatch); j++)
            vpBatch.push_back(&vHeaders[j]);
        if (nBatch > 1) CBlock::ComputePoWHashes(vpBatch, scratchpad);
        for (const CBlock* pheader : vpBatch)
            fAllGood &= CheckProofOfWork(pheader->GetPoWHash(), pheader->nBits);
    }
    return fAllGood;
}

// Every input of the chain with the transaction it spends from.
struct CInput
{
    const CTransaction* ptxFrom;
    const CTransaction* ptxTo;
    unsigned int nIn;
};

const std::vector<CInput>& ChainInputs()
{
    static const std::vector<CInput> vInputs = [] {
        const std::vector<CBlock>& vBlocks = ChainBlocks();
        std::map<uint256, const CTransaction*> mapTx;
        for (const CBlock& block : vBlocks)
            for (const CTransaction& tx : block.vtx)
                mapTx[tx.GetHash()] = &tx;
        std::vector<CInput> v;
        for (const CBlock& block : vBlocks)
            for (const CTransaction& tx : block.vtx) {
                if (tx.IsCoinbase()) continue;
                for (unsigned int i = 0; i < tx.vin.size(); i++)
                    v.push_back(CInput{mapTx.at(tx.vin[i].prevout.hash), &tx, i});
            }
        return v;
    }();
    return vInputs;
}

bool CheckSignaturesOfTheChain()
{
    bool fAllGood = true;
    for (const CInput& input : ChainInputs())
        fAllGood &= VerifySignature(*input.ptxFrom, *input.ptxTo, input.nIn, true, 0);
    return fAllGood;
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
        if (!fImported || UNDER_CS_MAIN(ChainState().nBestHeight) != nBlocks) {
            state.SkipWithError((std::string("the import failed or stopped early at height ") +
                                 std::to_string(UNDER_CS_MAIN(ChainState().nBestHeight)))
                                    .c_str());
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
        if (!CheckScryptOfTheChain()) state.SkipWithError("bad proof of work");
    }
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(vBlocks.size() - 1) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

void BM_SignatureChecksOfTheChain(benchmark::State& state)
{
    const std::vector<CBlock>& vBlocks = ChainBlocks();
    for (auto _ : state) {
        if (!CheckSignaturesOfTheChain()) state.SkipWithError("a signature did not verify");
    }
    state.counters["inputs"] = static_cast<double>(ChainInputs().size());
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(vBlocks.size() - 1) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

// The import and its essential work in turn, each iteration one of each, so that the load of the
// machine weighs on both alike: "ratio" is the import's time over the time of the scrypt and
// signature checks of the same blocks, "essential_share" the inverse.
void BM_ImportAgainstEssentialWork(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration timeImport{}, timeEssential{};
    std::string strError;
    for (auto _ : state) {
        if (!ImportOnce(timeImport, strError)) {
            state.SkipWithError(strError.c_str());
            break;
        }
        const Clock::time_point t0 = Clock::now();
        const bool fScrypt = CheckScryptOfTheChain();
        const bool fSignatures = CheckSignaturesOfTheChain();
        timeEssential += Clock::now() - t0;
        if (!fScrypt || !fSignatures) {
            state.SkipWithError("a check of the fixture chain failed");
            break;
        }
    }
    FreshDataDirectory();
    const double dImport = std::chrono::duration<double>(timeImport).count();
    const double dEssential = std::chrono::duration<double>(timeEssential).count();
    if (dImport > 0 && dEssential > 0) {
        state.counters["import_ms"] = 1000.0 * dImport / state.iterations();
        state.counters["essential_ms"] = 1000.0 * dEssential / state.iterations();
        state.counters["ratio"] = dImport / dEssential;
        // The share of the import that is work it cannot avoid (1 would be an import that costs
        // nothing else).
        state.counters["essential_share"] = dEssential / dImport;
    }
}

} // namespace

BENCHMARK(BM_ImportFixtureChain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScryptChecksOfTheChain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SignatureChecksOfTheChain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImportAgainstEssentialWork)->Unit(benchmark::kMillisecond)->MinTime(4.0);
