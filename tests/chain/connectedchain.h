#ifndef SOLVENAR_TESTS_CHAIN_CONNECTEDCHAIN_H
#define SOLVENAR_TESTS_CHAIN_CONNECTEDCHAIN_H

// The test-network fixture chain on a real block-index database: every block is appended to the
// block files and indexed as block acceptance would do it, and connected or disconnected in one
// database transaction each, aborted on failure and committed on success, with the in-memory links
// and the tip repaired after the commit, as the best-chain code does it.

#include "common/fixturechaintest.h"
#include "common/recordingwallet.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/connectblock.h"
#include "chain/mempool.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "key/key.h"
#include "script/keystore.h"
#include "util/log.h"
#include "util/network.h"
#include "util/strencodings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace chaintest {

class ConnectedChainTest : public FixtureChainTest
{
protected:
    // The fixture keys K0 to K4.
    CBasicKeyStore keystore;

    // Blocks added, by hash.
    std::map<uint256, CBlock> mapBlocks;

    void SetUp() override
    {
        FixtureChainTest::SetUp();
        SelectTestNetworkParams();
        {
            CTxDB txdb("cr+");
            ASSERT_NE(txdb.pDbHandle, nullptr);
        }
        for (const CKey& key : vKeys)
            ASSERT_TRUE(keystore.AddKey(key));
    }

    // Appends the block to the block files and indexes it (its record written in a transaction of
    // its own, with no next hash). The parent must be indexed already, except for the genesis block.
    CBlockIndexEntry* AddToIndex(const CBlock& block)
    {
        LOCK(ChainState().cs_main);
        uint32_t nFile = 0;
        uint32_t nBlockPos = 0;
        if (!WriteBlockToDisk(block, nFile, nBlockPos, false))
            throw std::runtime_error("WriteBlockToDisk failed");
        const uint256 hash = block.GetHash();
        CBlockIndexEntry* pindex = InsertBlockIndexEntry(hash, CBlockIndexEntry(nFile, nBlockPos, block));
        pindex->pprev = ChainState().mapBlockIndex.Find(block.hashPrevBlock);
        if (pindex->pprev) {
            pindex->nHeight = pindex->pprev->nHeight + 1;
        }
        pindex->bnChainWork =
            (pindex->pprev ? pindex->pprev->bnChainWork : CBigNum(0)) + pindex->GetBlockWork();
        mapBlocks[hash] = block;

        CTxDB txdb;
        if (!txdb.TxnBegin() || !txdb.WriteBlockIndex(EntryToIndexRecord(pindex)) || !txdb.TxnCommit())
            throw std::runtime_error("writing the block-index record failed");
        return pindex;
    }

    CBlockIndexEntry* Entry(const CFixtureBlock& b) const
    {
        LOCK(ChainState().cs_main);
        CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(b.block.GetHash());
        if (pindex == nullptr) throw std::out_of_range("the block is not indexed");
        return pindex;
    }

    void PublishTip(CBlockIndexEntry* pindex)
    {
        LOCK(ChainState().cs_main);
        ChainState().pindexTip = pindex;
        ChainState().hashBestChain = pindex->GetBlockHash();
        ChainState().nBestHeight = pindex->nHeight;
        ChainState().bnTipWork = pindex->bnChainWork;
    }

    // Indexes the genesis block and makes it the tip (it is never connected).
    void StartChain()
    {
        LOCK(ChainState().cs_main);
        CBlockIndexEntry* pindex = AddToIndex(vMain[0].block);
        CTxDB txdb;
        ASSERT_TRUE(txdb.TxnBegin());
        ASSERT_TRUE(txdb.WriteHashBestChain(pindex->GetBlockHash()));
        ASSERT_TRUE(txdb.TxnCommit());
        ChainState().pindexGenesis = pindex;
        PublishTip(pindex);
    }

    // Connects the indexed block of the entry on top of the tip in one database transaction:
    // committed on success (then the parent's pnext and the tip are set), aborted on failure.
    bool ConnectTip(CBlockIndexEntry* pindex)
    {
        LOCK(ChainState().cs_main);
        const CBlock& block = mapBlocks.at(pindex->GetBlockHash());
        CTxDB txdb;
        if (!txdb.TxnBegin()) throw std::runtime_error("TxnBegin failed");
        if (!ConnectBlock(block, txdb, pindex) || !txdb.WriteHashBestChain(pindex->GetBlockHash())) {
            txdb.TxnAbort();
            return false;
        }
        if (!txdb.TxnCommit()) throw std::runtime_error("TxnCommit failed");
        if (pindex->pprev) pindex->pprev->pnext = pindex;
        PublishTip(pindex);
        return true;
    }

    // Adds and connects the fixture block; false when it does not connect.
    bool AddAndConnect(const CFixtureBlock& b) { return ConnectTip(AddToIndex(b.block)); }

    // Disconnects the tip block (read back from its block file) in one database transaction.
    bool DisconnectTip()
    {
        LOCK(ChainState().cs_main);
        CBlockIndexEntry* pindex = ChainState().pindexTip;
        CBlock block;
        if (!ReadBlockFromDisk(block, pindex->nFile, pindex->nBlockPos, true))
            throw std::runtime_error("ReadBlockFromDisk failed");
        CTxDB txdb;
        if (!txdb.TxnBegin()) throw std::runtime_error("TxnBegin failed");
        if (!DisconnectBlock(block, txdb, pindex) ||
            !txdb.WriteHashBestChain(pindex->pprev->GetBlockHash())) {
            txdb.TxnAbort();
            return false;
        }
        if (!txdb.TxnCommit()) throw std::runtime_error("TxnCommit failed");
        pindex->pprev->pnext = nullptr;
        PublishTip(pindex->pprev);
        return true;
    }

    // Starts the chain and connects the main branch up to the height, every block expected to pass.
    void ConnectMainTo(int nHeight)
    {
        StartChain();
        for (int h = 1; h <= nHeight; h++)
            ASSERT_TRUE(AddAndConnect(vMain[h])) << "height " << h;
    }

    // The output of a main-branch block's transaction.
    COutPoint MainOutPoint(int nHeight, int nTx, uint32_t n) const
    {
        return COutPoint(vMain[nHeight].block.vtx[nTx].GetHash(), n);
    }

    static CTxIndexRecord ReadRecord(const uint256& hash)
    {
        CTxDB txdb("r");
        CTxIndexRecord txindex;
        txdb.ReadTxIndex(hash, txindex);
        return txindex;
    }
};

} // namespace chaintest

#endif // SOLVENAR_TESTS_CHAIN_CONNECTEDCHAIN_H
