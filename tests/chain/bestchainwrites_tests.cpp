// The best-chain operations when the block-index database refuses writes.

#include "common/chainread.h"
#include "common/nodetestenv.h"

#include "chain/bestchain.h"
#include "chain/chainstate.h"
#include "chain/connectblock.h"
#include "chain/genesis.h"
#include "chain/status.h"

#include <gtest/gtest.h>

#include <db_cxx.h>

#include <cerrno>
#include <memory>
#include <string>

using namespace nodetest;

namespace {

// The environment reports errors by return codes, and the block-index file can be swapped for a
// read-only view of itself, on which every write fails.
class IndexWriteFailureTest : public NodeTest
{
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        ASSERT_FALSE(bitdb.fStarted);
        bitdb.dbenv.reset(new DbEnv(DB_CXX_NO_EXCEPTIONS));
    }

    // From now on every write to "blkindex.dat" fails; reads still work. No handle may be open.
    static void RefuseIndexWrites()
    {
        bitdb.CloseFileDb("blkindex.dat");
        Db* pdb = new Db(bitdb.dbenv.get(), DB_CXX_NO_EXCEPTIONS);
        ASSERT_EQ(pdb->open(nullptr, "blkindex.dat", "main", DB_BTREE, DB_RDONLY | DB_THREAD, 0), 0);
        bitdb.mapOpenDb["blkindex.dat"] = pdb;
    }

    static void AllowIndexWrites() { bitdb.CloseFileDb("blkindex.dat"); }
};

TEST_F(IndexWriteFailureTest, RefusedWritesReallyFail)
{
    ASSERT_TRUE(StartNode());
    RefuseIndexWrites();
    {
        CTxDB txdb;
        ASSERT_TRUE(txdb.TxnBegin());
        EXPECT_FALSE(txdb.WriteHashBestChain(uint256(1)));
        txdb.TxnAbort();
    }
    AllowIndexWrites();
    EXPECT_EQ(StoredBestChain(), hashGenesisBlock);
}

// A block whose index record cannot be written is not indexed on disk, does not become the tip,
// and is not taken for an invalid block.
TEST_F(IndexWriteFailureTest, FailedIndexRecordWriteRefusesTheBlock)
{
    StartWithMainTo(89);
    RefuseIndexWrites();
    const size_t nLogBefore = LogSinceStart().size();
    EXPECT_FALSE(Process(vMain[90].block));
    const std::string strLog = LogSinceStart().substr(nLogBefore);
    EXPECT_NE(strLog.find("AddToBlockIndex() : WriteBlockIndex failed"), std::string::npos);
    EXPECT_EQ(strLog.find("InvalidChainFound"), std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().bnBestInvalidWork), CBigNum(0));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 89);
    AllowIndexWrites();

    CBlockIndexRecord record;
    EXPECT_FALSE(ReadBlockRecord(vMain[90].block.GetHash(), record));
    EXPECT_EQ(StoredBestChain(), vMain[89].block.GetHash());
    EXPECT_FALSE(HasTxRecord(vMain[90].block.vtx[0]));

    // The block is not left in the index as known: when it comes again it is taken.
    EXPECT_EQ(Entry(vMain[90]), nullptr);
    EXPECT_TRUE(Process(vMain[90].block));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
    EXPECT_EQ(StoredBestChain(), vMain[90].block.GetHash());
}

// A transaction whose own record cannot be erased is not disconnected.
TEST_F(IndexWriteFailureTest, FailedEraseFailsTheDisconnection)
{
    StartWithMainTo(3);
    RefuseIndexWrites();
    {
        CTxDB txdb;
        ASSERT_TRUE(txdb.TxnBegin());
        EXPECT_FALSE(DisconnectInputs(vMain[3].block.vtx[0], txdb));
        txdb.TxnAbort();
    }
    EXPECT_NE(LogSinceStart().find("DisconnectInputs() : EraseTxIndexRecord failed"), std::string::npos);
    AllowIndexWrites();
    EXPECT_TRUE(HasTxRecord(vMain[3].block.vtx[0]));
}

// While set, every allocation of the database library fails (and with dbtest::FailWrite and
// FailPwrite every system write it makes, as on a full device).
void* FailMalloc(size_t)
{
    errno = ENOMEM;
    return nullptr;
}
using dbtest::FailPwrite;
using dbtest::FailWrite;

// The transaction of the index record cannot begin (no memory for it) or cannot be committed (its
// log cannot be written): either way the block is not indexed and the failure is logged; after a
// restart the block is still unknown, and it is taken.
TEST_F(IndexWriteFailureTest, FailedBeginOrCommitLeavesNoEntry)
{
    struct CCase
    {
        const char* pszName;
        const char* pszLog;
        void (*pfnBreak)();
    };
    const CCase vCases[] = {
        {"begin", "AddToBlockIndex() : TxnBegin failed", [] { db_env_set_func_malloc(FailMalloc); }},
        {"commit", "AddToBlockIndex() : TxnCommit failed",
         [] {
             db_env_set_func_write(FailWrite);
             db_env_set_func_pwrite(FailPwrite);
         }},
    };
    StartWithMainTo(89);
    for (const CCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        const size_t nLogBefore = LogSinceStart().size();
        c.pfnBreak();
        EXPECT_FALSE(Process(vMain[90].block));
        db_env_set_func_malloc(AllocateZeroedForLibrary);
        db_env_set_func_write(nullptr);
        db_env_set_func_pwrite(nullptr);
        EXPECT_NE(LogSinceStart().substr(nLogBefore).find(c.pszLog), std::string::npos);
        EXPECT_EQ(Entry(vMain[90]), nullptr);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 89);
        // A fresh environment: what a restart of the node finds.
        ASSERT_TRUE(RestartNode());
        ASSERT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 89);
        EXPECT_EQ(Entry(vMain[90]), nullptr);
        // Nor is any of its connect stored: the record and the connect go together.
        EXPECT_EQ(StoredBestChain(), vMain[89].block.GetHash());
        EXPECT_FALSE(HasTxRecord(vMain[90].block.vtx[0]));
    }
    EXPECT_TRUE(Process(vMain[90].block));
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);
}

// The genesis block does not become the tip when the best-chain hash cannot be stored.
TEST_F(IndexWriteFailureTest, GenesisIsNotTheTipWhenItsHashCannotBeStored)
{
    {
        CTxDB txdb("cr");
        ASSERT_NE(txdb.pDbHandle, nullptr);
    }
    const CBlock genesis = BuildGenesisBlock();
    CBlockIndexEntry* pindex = nullptr;
    {
        LOCK(ChainState().cs_main);
        uint32_t nFile = 0;
        uint32_t nBlockPos = 0;
        ASSERT_TRUE(WriteBlockToDisk(genesis, nFile, nBlockPos, false));
        pindex = InsertBlockIndexEntry(genesis.GetHash(), CBlockIndexEntry(nFile, nBlockPos, genesis));
        pindex->bnChainWork = pindex->GetBlockWork();
    }

    RefuseIndexWrites();
    {
        LOCK(ChainState().cs_main);
        CTxDB txdb;
        EXPECT_FALSE(SetBestChain(genesis, txdb, pindex));
    }
    EXPECT_NE(LogSinceStart().find("SetBestChain() : WriteHashBestChain failed"), std::string::npos);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexGenesis), nullptr);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexTip), nullptr);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), -1);
    EXPECT_TRUE(UNDER_CS_MAIN(ChainState().hashBestChain.IsNull()));

    // Once the database takes writes again, the same step succeeds.
    AllowIndexWrites();
    {
        LOCK(ChainState().cs_main);
        CTxDB txdb;
        EXPECT_TRUE(SetBestChain(genesis, txdb, pindex));
    }
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexTip), pindex);
    EXPECT_EQ(StoredBestChain(), genesis.GetHash());
}

// A heavier side branch whose blocks the full disk will not let into the index leaves the node on
// the branch it had, and says why: the disk-space warning of the status bar and "getinfo".
TEST_F(IndexWriteFailureTest, ABlockTheFullDiskRefusesSetsTheDiskSpaceWarning)
{
    StartWithMainTo(90);
    ASSERT_TRUE(ImportBlocks(Blocks(vSide, 0, 4), "side-tie.dat"));
    ASSERT_EQ(GetWarnings("statusbar"), "");
    db_env_set_func_write(FailWrite);
    db_env_set_func_pwrite(FailPwrite);
    EXPECT_FALSE(Process(vSide[4].block));
    db_env_set_func_write(nullptr);
    db_env_set_func_pwrite(nullptr);
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), vMain[90].block.GetHash());
    EXPECT_EQ(GetWarnings("statusbar"), "Warning: Disk space is low");
}

TEST_F(IndexWriteFailureTest, FailedInvalidWorkWriteIsReported)
{
    ASSERT_TRUE(StartNode());
    RefuseIndexWrites();
    CBlockIndexEntry entry(1, 8, BuildGenesisBlock());
    entry.hashBlock = hashGenesisBlock;
    entry.bnChainWork = CBigNum(12345);
    {
        LOCK(ChainState().cs_main);
        InvalidChainFound(&entry);
    }
    EXPECT_EQ(UNDER_CS_MAIN(ChainState().bnBestInvalidWork), CBigNum(12345));
    EXPECT_NE(LogSinceStart().find("InvalidChainFound() : WriteBestInvalidWorkRecord failed"),
              std::string::npos);
}

} // namespace
