#ifndef SOLVENAR_TESTS_COMMON_NODETESTENV_H
#define SOLVENAR_TESTS_COMMON_NODETESTENV_H

// A node's chain in a temporary data directory: started with LoadBlockIndex as start-up does it,
// fed with the fixture blocks through ProcessBlock or an import file, and restarted from what it
// left on disk.

#include "common/fixturechaintest.h"
#include "common/logcapture.h"
#include "common/dbtestenv.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockimport.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/loadindex.h"
#include "chain/mempool.h"
#include "chain/orphanblocks.h"
#include "chain/peerhooks.h"
#include "chain/processblock.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "serialize/streams.h"
#include "util/args.h"
#include "util/network.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace nodetest {
namespace fs = boost::filesystem;

// Peer hooks that keep every request.
class CRecordingPeerHooks : public CPeerHooks
{
public:
    struct CGetBlocks
    {
        CPeerNode* pfrom;
        const CBlockIndexEntry* pindexBegin;
        uint256 hashEnd;
    };
    struct CAnnouncement
    {
        uint256 hash;
        int32_t nBestHeight;
        int32_t nBlockEstimate;
    };
    std::vector<CGetBlocks> vGetBlocks;
    std::vector<std::pair<CPeerNode*, int>> vMisbehavior;
    std::vector<CAnnouncement> vAnnouncements;

    void SendGetBlocks(CPeerNode* pfrom, const CBlockIndexEntry* pindexBegin, const uint256& hashEnd) override
    {
        vGetBlocks.push_back(CGetBlocks{pfrom, pindexBegin, hashEnd});
    }
    void RecordMisbehavior(CPeerNode* pfrom, int nPoints) override
    {
        vMisbehavior.emplace_back(pfrom, nPoints);
    }
    void AnnounceNewTip(const uint256& hash, int32_t nBestHeight, int32_t nBlockEstimate) override
    {
        vAnnouncements.push_back(CAnnouncement{hash, nBestHeight, nBlockEstimate});
    }
};

// A stand-in for a peer: the chain only passes the pointer on.
inline CPeerNode* FakePeer()
{
    static char chPeer;
    return reinterpret_cast<CPeerNode*>(&chPeer);
}

inline void WriteBytes(const fs::path& path, const std::vector<unsigned char>& vch)
{
    FILE* file = fopen(path.string().c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path.string());
    if (!vch.empty() && fwrite(vch.data(), 1, vch.size(), file) != vch.size())
        throw std::runtime_error("short write to " + path.string());
    fclose(file);
}

inline std::vector<unsigned char> ReadBytes(const fs::path& path)
{
    std::string str = dbtest::ReadWholeFile(path);
    return std::vector<unsigned char>(str.begin(), str.end());
}

using dbtest::PatchFile;

class NodeTest : public FixtureChainTest
{
protected:
    // Start-up: loads the block index, creating the genesis block in an empty data directory.
    static bool StartNode() { return LoadBlockIndex(true); }

    // Stops the node and starts it again from its files.
    static bool RestartNode()
    {
        StartFreshChainState();
        ResetEnvironment();
        return StartNode();
    }

    static bool Process(const CBlock& block)
    {
        LOCK(ChainState().cs_main);
        return ProcessBlock(nullptr, &block);
    }

    // Writes the blocks as one import file in the side directory and imports it.
    bool ImportBlocks(const std::vector<CBlock>& vBlocks, const std::string& strName = "import.dat")
    {
        std::vector<unsigned char> vch;
        for (const CBlock& block : vBlocks) {
            std::vector<unsigned char> vchRecord = BlockRecord(block, pchMessageMagic);
            vch.insert(vch.end(), vchRecord.begin(), vchRecord.end());
        }
        return ImportBytes(vch, strName);
    }

    bool ImportBytes(const std::vector<unsigned char>& vch, const std::string& strName = "import.dat")
    {
        fs::path path = dbtest::SideDirectory() / strName;
        WriteBytes(path, vch);
        FILE* file = fopen(path.string().c_str(), "rb");
        if (!file) throw std::runtime_error("cannot open the import file");
        return LoadExternalBlockFile(file);
    }

    static std::vector<CBlock> Blocks(const std::vector<CFixtureBlock>& v, size_t nBegin, size_t nEnd)
    {
        std::vector<CBlock> vBlocks;
        for (size_t i = nBegin; i < nEnd; i++)
            vBlocks.push_back(v[i].block);
        return vBlocks;
    }

    // Starts the test-network node and imports the main branch up to the height.
    void StartWithMainTo(int nHeight)
    {
        ASSERT_TRUE(StartNode());
        ASSERT_TRUE(ImportBlocks(Blocks(vMain, 1, nHeight + 1)));
        LOCK(ChainState().cs_main);
        ASSERT_EQ(ChainState().nBestHeight, nHeight);
    }

    static CBlockIndexEntry* Entry(const CFixtureBlock& b)
    {
        LOCK(ChainState().cs_main);
        return ChainState().mapBlockIndex.Find(b.block.GetHash());
    }

    static fs::path BlockFilePath() { return GetBlockFilePath(1); }

    static uint256 StoredBestChain()
    {
        CTxDB txdb("r");
        uint256 hash;
        txdb.ReadHashBestChain(hash);
        return hash;
    }

    static bool HasTxRecord(const CTransaction& tx)
    {
        CTxDB txdb("r");
        return txdb.HasTxIndexRecord(tx.GetHash());
    }

    // The hashes of the best chain from the genesis block up, walking the next-block links.
    static std::vector<uint256> BestChainByLinks()
    {
        std::vector<uint256> vHashes;
        LOCK(ChainState().cs_main);
        for (const CBlockIndexEntry* pindex = ChainState().pindexGenesis; pindex; pindex = pindex->pnext)
            vHashes.push_back(pindex->GetBlockHash());
        return vHashes;
    }

    // Every index entry's next-block link agrees with its stored record, and the links are the
    // chain that ends at the tip.
    static void ExpectLinksStoredAndConsistent()
    {
        LOCK(ChainState().cs_main);
        for (const CBlockIndexEntry* pindex : ChainState().mapBlockIndex) {
            CBlockIndexRecord record;
            ASSERT_TRUE(ReadBlockRecord(pindex->GetBlockHash(), record)) << pindex->GetBlockHash().ToHex();
            EXPECT_EQ(record.hashNext, pindex->pnext ? pindex->pnext->GetBlockHash() : uint256())
                << "height " << pindex->nHeight;
            EXPECT_EQ(record.nHeight, pindex->nHeight);
        }
        std::vector<uint256> vLinks = BestChainByLinks();
        ASSERT_FALSE(vLinks.empty());
        EXPECT_EQ(vLinks.back(), ChainState().hashBestChain);
        EXPECT_EQ(static_cast<int>(vLinks.size()), ChainState().nBestHeight + 1);
        EXPECT_EQ(StoredBestChain(), ChainState().hashBestChain);
    }
};

} // namespace nodetest

#endif // SOLVENAR_TESTS_COMMON_NODETESTENV_H
