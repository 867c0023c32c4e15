#ifndef SOLVENAR_TESTS_CHAIN_NODETESTENV_H
#define SOLVENAR_TESTS_CHAIN_NODETESTENV_H

// A node's chain in a temporary data directory: started with LoadBlockIndex as start-up does it,
// fed with the fixture blocks through ProcessBlock or an import file, and restarted from what it
// left on disk.

#include "chain/blockfixtures.h"
#include "db/dbtestenv.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockimport.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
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

// The raw bytes of a block-file record of the block.
inline std::vector<unsigned char> BlockRecord(const CBlock& block, const unsigned char pchMagic[4])
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << block;
    const uint32_t nSize = static_cast<uint32_t>(ss.size());
    std::vector<unsigned char> vch(8 + ss.size());
    std::memcpy(vch.data(), pchMagic, 4);
    std::memcpy(vch.data() + 4, &nSize, 4);
    std::memcpy(vch.data() + 8, ss.data(), ss.size());
    return vch;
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

// Overwrites bytes of a file in place.
inline void PatchFile(const fs::path& path, uint64_t nOffset, const std::vector<unsigned char>& vch)
{
    FILE* file = fopen(path.string().c_str(), "r+b");
    if (!file) throw std::runtime_error("cannot open " + path.string());
    if (fseeko(file, static_cast<off_t>(nOffset), SEEK_SET) != 0 ||
        fwrite(vch.data(), 1, vch.size(), file) != vch.size()) {
        fclose(file);
        throw std::runtime_error("cannot patch " + path.string());
    }
    fclose(file);
}

// How many times the text occurs.
inline int CountOccurrences(const std::string& str, const std::string& strPart)
{
    int n = 0;
    for (size_t nPos = str.find(strPart); nPos != std::string::npos; nPos = str.find(strPart, nPos + 1))
        n++;
    return n;
}

class NodeTest : public dbtest::DbEnvTest
{
protected:
    // The fixture blocks: the main branch by height (0 to 90), the side branch (heights 87 to 91),
    // the bad blocks by name, the main-network chain by height.
    std::vector<CFixtureBlock> vMain;
    std::vector<CFixtureBlock> vSide;
    std::map<std::string, CFixtureBlock> mapBad;
    std::vector<CFixtureBlock> vMainNet;

    void SetUp() override
    {
        DbEnvTest::SetUp();
        fTestNetwork = true;
        ResetNodeState();
        for (CFixtureBlock& b : LoadFixtureBlocks("block")) {
            const std::string& strFile = b.line.Get("file");
            if (strFile == "testnet-chain.dat")
                vMain.push_back(b);
            else if (strFile == "testnet-side.dat")
                vSide.push_back(b);
            else if (strFile == "mainnet-chain.dat")
                vMainNet.push_back(b);
        }
        for (CFixtureBlock& b : LoadFixtureBlocks("bad"))
            mapBad.emplace(b.line.Get("name"), b);
        for (size_t i = 0; i < vMain.size(); i++)
            ASSERT_EQ(vMain[i].line.GetInt("height"), static_cast<int>(i));
        ASSERT_EQ(vMain.size(), 91u);
        ASSERT_EQ(vSide.size(), 5u);
        ASSERT_EQ(vSide[0].block.hashPrevBlock, vMain[86].block.GetHash());
    }

    void TearDown() override
    {
        ResetNodeState();
        DbEnvTest::TearDown();
        // Back to the main network, as a process starts.
        fTestNetwork = false;
        std::memcpy(pchMessageMagic, MAIN_MESSAGE_MAGIC, sizeof(pchMessageMagic));
    }

    // The chain state of a process that has not started yet (the block files and the database
    // stay where they are).
    static void ResetNodeState()
    {
        mapBlockIndex.clear();
        pindexGenesis = nullptr;
        pindexTip = nullptr;
        hashBestChain.SetNull();
        nBestHeight = -1;
        bnTipWork = CBigNum(0);
        bnBestInvalidWork = CBigNum(0);
        nTipArrivalTime = 0;
        nAppendFileNumber = 1;
        setpwalletRegistered.clear();
        orphanBlocks.Clear();
        {
            LOCK(mempool.cs);
            mempool.mapPoolTx.clear();
            mempool.mapNextSpender.clear();
        }
        SetPeerHooks(nullptr);
        SetTimeOverride(0);
        fShutdownRequested = false;
    }

    // Start-up: loads the block index, creating the genesis block in an empty data directory.
    static bool StartNode() { return LoadBlockIndex(true); }

    // Stops the node and starts it again from its files.
    static bool RestartNode()
    {
        ResetNodeState();
        ResetEnvironment();
        return StartNode();
    }

    static bool Process(const CBlock& block)
    {
        LOCK(cs_main);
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
        ASSERT_EQ(nBestHeight, nHeight);
    }

    static CBlockIndexEntry* Entry(const CFixtureBlock& b)
    {
        auto mi = mapBlockIndex.find(b.block.GetHash());
        return mi == mapBlockIndex.end() ? nullptr : mi->second;
    }

    static fs::path BlockFilePath() { return GetBlockFilePath(1); }

    static uint256 StoredBestChain()
    {
        CTxDB txdb("r");
        uint256 hash;
        txdb.ReadHashBestChain(hash);
        return hash;
    }

    static bool ReadBlockRecord(const uint256& hash, CBlockIndexRecord& record)
    {
        CTxDB txdb("r");
        return txdb.Read(std::make_pair(std::string("blockindex"), hash), record);
    }

    static bool HasTxRecord(const CTransaction& tx)
    {
        CTxDB txdb("r");
        return txdb.HasTxIndexRecord(tx.GetHash());
    }

    static std::vector<std::pair<std::string, std::string>> DumpIndexDatabase()
    {
        CTxDB txdb("r");
        return dbtest::DumpRecords(txdb);
    }

    // The hashes of the best chain from the genesis block up, walking the next-block links.
    static std::vector<uint256> BestChainByLinks()
    {
        std::vector<uint256> vHashes;
        for (const CBlockIndexEntry* pindex = pindexGenesis; pindex; pindex = pindex->pnext)
            vHashes.push_back(pindex->GetBlockHash());
        return vHashes;
    }

    // Every index entry's next-block link agrees with its stored record, and the links are the
    // chain that ends at the tip.
    static void ExpectLinksStoredAndConsistent()
    {
        for (const auto& item : mapBlockIndex) {
            CBlockIndexRecord record;
            ASSERT_TRUE(ReadBlockRecord(item.first, record)) << item.first.ToHex();
            const CBlockIndexEntry* pindex = item.second;
            EXPECT_EQ(record.hashNext, pindex->pnext ? pindex->pnext->GetBlockHash() : uint256())
                << "height " << pindex->nHeight;
            EXPECT_EQ(record.nHeight, pindex->nHeight);
        }
        std::vector<uint256> vLinks = BestChainByLinks();
        ASSERT_FALSE(vLinks.empty());
        EXPECT_EQ(vLinks.back(), hashBestChain);
        EXPECT_EQ(static_cast<int>(vLinks.size()), nBestHeight + 1);
        EXPECT_EQ(StoredBestChain(), hashBestChain);
    }
};

} // namespace nodetest

#endif // SOLVENAR_TESTS_CHAIN_NODETESTENV_H
