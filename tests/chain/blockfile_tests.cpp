#include "common/blockfixtures.h"
#include "common/dbtestenv.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/genesis.h"
#include "chain/txdb.h"
#include "serialize/streams.h"
#include "util/version.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace dbtest;

namespace {

class BlockFileTest : public DbEnvTest
{
protected:
    void SetUp() override
    {
        LOCK(ChainState().cs_main);
        DbEnvTest::SetUp();
        ChainState().nAppendFileNumber = 1;
    }

    // The record a block makes: magic, size, the block's disk form.
    static std::string RecordBytes(const CBlock& block)
    {
        std::vector<unsigned char> vch = BlockRecord(block, pchMessageMagic);
        return std::string(vch.begin(), vch.end());
    }

    // Writes the genesis block to the block files; gives the file and the position it went to.
    static std::pair<uint32_t, uint32_t> WriteGenesis()
    {
        LOCK(ChainState().cs_main);
        uint32_t nFile = 0, nPos = 0;
        if (!WriteBlockToDisk(BuildGenesisBlock(), nFile, nPos))
            throw std::runtime_error("WriteBlockToDisk failed");
        return {nFile, nPos};
    }

    // The block at the place fails to read for errors in its header.
    void ExpectHeaderErrors(uint32_t nFile, uint32_t nPos, bool fReadTransactions) const
    {
        CBlock block;
        EXPECT_FALSE(ReadBlockFromDisk(block, nFile, nPos, fReadTransactions));
        EXPECT_NE(LogSinceStart().find("CBlock::ReadFromDisk() : errors in block header"), std::string::npos);
    }

    // A sparse block file of the given length (no data written).
    void MakeSparseFile(uint32_t nFile, off_t nLength)
    {
        FILE* file = fopen(GetBlockFilePath(nFile).string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(ftruncate(fileno(file), nLength), 0);
        fclose(file);
    }

    // A block that differs from the genesis block (its proof of work is not valid).
    static CBlock OtherBlock(uint32_t nNonce)
    {
        CBlock block = BuildGenesisBlock();
        block.nNonce = nNonce;
        block.vtx.push_back(block.vtx[0]);
        block.vtx.back().nLockTime = nNonce;
        return block;
    }

    std::string ReadFileRange(uint32_t nFile, off_t nPos, size_t nLen)
    {
        std::string str(nLen, '\0');
        FILE* file = fopen(GetBlockFilePath(nFile).string().c_str(), "rb");
        if (!file) return std::string();
        fseeko(file, nPos, SEEK_SET);
        size_t nRead = fread(&str[0], 1, nLen, file);
        fclose(file);
        str.resize(nRead);
        return str;
    }
};

TEST_F(BlockFileTest, BlocksAreAppendedAsRecordsAndReadBackByPosition)
{
    LOCK(ChainState().cs_main);
    CBlock genesis = BuildGenesisBlock();
    CBlock other = OtherBlock(7);
    uint32_t nFile = 0, nPos1 = 0, nPos2 = 0, nPos3 = 0;

    ASSERT_TRUE(WriteBlockToDisk(genesis, nFile, nPos1));
    EXPECT_EQ(nFile, 1u);
    EXPECT_EQ(nPos1, 8u);
    ASSERT_TRUE(WriteBlockToDisk(other, nFile, nPos2));
    ASSERT_TRUE(WriteBlockToDisk(genesis, nFile, nPos3));

    std::string strRecord1 = RecordBytes(genesis);
    std::string strRecord2 = RecordBytes(other);
    EXPECT_EQ(nPos2, strRecord1.size() + 8);
    EXPECT_EQ(nPos3, strRecord1.size() + strRecord2.size() + 8);
    // Nothing else in the file: no index, no trailer.
    EXPECT_EQ(ReadWholeFile(GetBlockFilePath(1)), strRecord1 + strRecord2 + strRecord1);
    EXPECT_EQ(strRecord1.substr(0, 4), std::string("\xc0\xc0\xc0\xc0", 4));

    for (uint32_t nPos : {nPos1, nPos3}) {
        CBlock block;
        ASSERT_TRUE(ReadBlockFromDisk(block, 1, nPos, true));
        EXPECT_EQ(block.GetHash(), genesis.GetHash());
        ASSERT_EQ(block.vtx.size(), 1u);
        EXPECT_EQ(block.vtx[0].GetHash(), genesis.vtx[0].GetHash());

        CBlock header;
        header.vtx.push_back(genesis.vtx[0]);
        ASSERT_TRUE(ReadBlockFromDisk(header, 1, nPos, false));
        EXPECT_EQ(header.GetHash(), genesis.GetHash());
        EXPECT_TRUE(header.vtx.empty());
    }

    // The record of the other block is there byte for byte; its proof of work is not.
    EXPECT_EQ(ReadFileRange(1, nPos2 - 8, strRecord2.size()), strRecord2);
    ExpectHeaderErrors(1, nPos2, true);
}

TEST_F(BlockFileTest, DamagedBitsFailTheHeaderCheck)
{
    const auto [nFile, nPos] = WriteGenesis();

    // nBits lies 72 bytes into the block: version, two hashes, time; 0x1d00ffff, little-endian.
    PatchFile(GetBlockFilePath(nFile), nPos + 72, {0xff, 0xff, 0x00, 0x1d});
    ExpectHeaderErrors(nFile, nPos, false);
}

TEST_F(BlockFileTest, UnreadablePositionsFail)
{
    const auto [nFile, nPos] = WriteGenesis();
    ASSERT_EQ(nFile, 1u);
    uint32_t nEnd = (uint32_t)RecordBytes(BuildGenesisBlock()).size();

    CBlock block;
    EXPECT_FALSE(ReadBlockFromDisk(block, 1, nEnd - 10, true)); // runs past the end
    EXPECT_FALSE(ReadBlockFromDisk(block, 2, nPos, true));      // no such file
    CTransaction tx;
    EXPECT_FALSE(ReadTransactionFromDisk(tx, CDiskTxPos(1, nPos, nEnd - 3)));
    EXPECT_FALSE(ReadTransactionFromDisk(tx, CDiskTxPos(3, 8, 89)));
    std::string strLog = LogSinceStart();
    EXPECT_NE(strLog.find("CBlock::ReadFromDisk() : OpenBlockFile failed"), std::string::npos);
    EXPECT_NE(strLog.find(
                  "bool CBlock::ReadFromDisk(unsigned int, unsigned int, bool)() : deserialize or I/O error"),
              std::string::npos);
    EXPECT_NE(strLog.find("CTransaction::ReadFromDisk() : OpenBlockFile failed"), std::string::npos);
}

// A block file on a full device: every byte goes into the C buffer, and only the flush finds out
// that none reached the file. The write fails, whether or not it was to be committed to the disk.
TEST_F(BlockFileTest, AWriteToAFullDeviceFails)
{
    LOCK(ChainState().cs_main);
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(symlink("/dev/full", GetBlockFilePath(1).string().c_str()), 0);
    for (bool fCommit : {false, true}) {
        SCOPED_TRACE(fCommit);
        const size_t nLogBefore = LogSinceStart().size();
        uint32_t nFile = 0, nPos = 0;
        EXPECT_FALSE(WriteBlockToDisk(BuildGenesisBlock(), nFile, nPos, fCommit));
        EXPECT_NE(LogSinceStart().find("CBlock::WriteToDisk() : fflush failed", nLogBefore),
                  std::string::npos);
    }
}

TEST_F(BlockFileTest, FileNumbersZeroAndNullAreNeverOpened)
{
    for (uint32_t nFile : {0u, 0xFFFFFFFFu})
        for (const char* pszMode : {"rb", "ab", "wb"})
            EXPECT_EQ(OpenBlockFile(nFile, 0, pszMode), nullptr) << nFile << " " << pszMode;
    for (fs::directory_iterator it(pathData), end; it != end; ++it)
        EXPECT_NE(it->path().filename().string().compare(0, 3, "blk"), 0) << it->path().string();
    EXPECT_EQ(GetBlockFilePath(1).filename().string(), "blk0001.dat");
    EXPECT_EQ(GetBlockFilePath(12345).filename().string(), "blk12345.dat");
}

// The rollover at the size limit, shown on sparse files.
TEST_F(BlockFileTest, AFullFileRollsOverToTheNextNumber)
{
    LOCK(ChainState().cs_main);
    CBlock genesis = BuildGenesisBlock();
    const uint32_t nRecordSize = (uint32_t)RecordBytes(genesis).size();
    const struct
    {
        off_t nLength;
        uint32_t nFileExpected;
        uint32_t nPosExpected;
        uint32_t nFileNext;
        uint32_t nPosNext;
    } cases[] = {
        // One byte below the limit: still room; that block fills the file.
        {0x7CFFFFFF, 1, 0x7CFFFFFF + 8, 2, 8},
        // Exactly full, and past the limit (a record never splits).
        {0x7D000000, 2, 8, 2, 8 + nRecordSize},
        {0x7D001000, 2, 8, 2, 8 + nRecordSize},
    };
    // The same with the file kept open between the writes, as an import keeps it.
    for (const bool fKeptOpen : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLength);
        SCOPED_TRACE(fKeptOpen);
        std::optional<CBlockFileAppendScope> scope;
        if (fKeptOpen) scope.emplace();
        EmptyDirectory(pathData, true);
        ChainState().nAppendFileNumber = 1;
        MakeSparseFile(1, c.nLength);

        uint32_t nFile = 0, nPos = 0;
        ASSERT_TRUE(WriteBlockToDisk(genesis, nFile, nPos));
        EXPECT_EQ(nFile, c.nFileExpected);
        EXPECT_EQ(nPos, c.nPosExpected);
        EXPECT_EQ(ChainState().nAppendFileNumber, c.nFileExpected);
        CBlock block;
        ASSERT_TRUE(ReadBlockFromDisk(block, nFile, nPos, true));
        EXPECT_EQ(block.GetHash(), genesis.GetHash());

        uint32_t nFile2 = 0, nPos2 = 0;
        ASSERT_TRUE(WriteBlockToDisk(genesis, nFile2, nPos2));
        EXPECT_EQ(nFile2, c.nFileNext);
        EXPECT_EQ(nPos2, c.nPosNext);
        // The append number never moves back.
        EXPECT_EQ(ChainState().nAppendFileNumber, c.nFileNext);
    }
}

TEST_F(BlockFileTest, AKeptAppendFileHoldsNothingBackAndFollowsTheAppendNumber)
{
    LOCK(ChainState().cs_main);
    const CBlock genesis = BuildGenesisBlock();
    const CBlock other = OtherBlock(7);
    const std::string strGenesis = RecordBytes(genesis);
    const std::string strOther = RecordBytes(other);
    CBlockFileAppendScope scope;
    uint32_t nFile = 0, nPos = 0;

    // Each record is in the file, for any other reader, when its write returns.
    ASSERT_TRUE(WriteBlockToDisk(genesis, nFile, nPos));
    EXPECT_EQ(ReadWholeFile(GetBlockFilePath(1)), strGenesis);
    ASSERT_TRUE(WriteBlockToDisk(other, nFile, nPos));
    EXPECT_EQ(nPos, strGenesis.size() + 8);
    EXPECT_EQ(ReadWholeFile(GetBlockFilePath(1)), strGenesis + strOther);
    CBlock block;
    ASSERT_TRUE(ReadBlockFromDisk(block, 1, 8, true));
    EXPECT_EQ(block.GetHash(), genesis.GetHash());

    // A nested scope shares the handle; closing it keeps the outer one's.
    {
        CBlockFileAppendScope inner;
        ASSERT_TRUE(WriteBlockToDisk(genesis, nFile, nPos));
    }
    ASSERT_TRUE(WriteBlockToDisk(other, nFile, nPos));
    EXPECT_EQ(nFile, 1u);
    EXPECT_EQ(ReadWholeFile(GetBlockFilePath(1)), strGenesis + strOther + strGenesis + strOther);

    // When the number to append to moves on, the next record goes to that file.
    ChainState().nAppendFileNumber = 3;
    ASSERT_TRUE(WriteBlockToDisk(genesis, nFile, nPos));
    EXPECT_EQ(nFile, 3u);
    EXPECT_EQ(nPos, 8u);
    EXPECT_EQ(ReadWholeFile(GetBlockFilePath(3)), strGenesis);
    EXPECT_EQ(ReadWholeFile(GetBlockFilePath(1)).size(), 2 * (strGenesis.size() + strOther.size()));
}

// The transactions of the blocks written in an append scope read as the file holds them (with no
// points of the block's own copies), and once the scope has ended or a disconnect has forgotten them,
// a read is again the file's: a changed file shows.
TEST_F(BlockFileTest, TransactionsWrittenInAnAppendScopeReadAsTheFileHoldsThem)
{
    LOCK(ChainState().cs_main);
    for (const bool fForgetInScope : {false, true}) {
        SCOPED_TRACE(fForgetInScope ? "forgotten in the scope" : "after the scope");
        CBlock block = OtherBlock(fForgetInScope ? 9 : 8);
        block.vtx[1].nPenalty = 100;
        std::vector<CDiskTxPos> vPos;
        std::optional<CBlockFileAppendScope> scope;
        scope.emplace();
        uint32_t nFile = 0, nPos = 0;
        ASSERT_TRUE(WriteBlockToDisk(block, nFile, nPos));
        uint32_t nTxPos = nPos + 80 + 1;
        for (const CTransaction& txBlock : block.vtx) {
            vPos.emplace_back(nFile, nPos, nTxPos);
            nTxPos += SerializedSize(txBlock, SERIAL_DISK, CLIENT_VERSION_NUMBER);
        }
        for (size_t i = 0; i < vPos.size(); i++) {
            CTransaction tx;
            ASSERT_TRUE(ReadTransactionFromDisk(tx, vPos[i]));
            EXPECT_EQ(tx.GetHash(), block.vtx[i].GetHash());
            EXPECT_EQ(tx.nPenalty, 0);
        }

        if (fForgetInScope)
            ForgetWrittenTransactions();
        else
            scope.reset();
        // The second transaction's version, changed in the file.
        FILE* file = fopen(GetBlockFilePath(nFile).string().c_str(), "rb+");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fseeko(file, vPos[1].nTxPos, SEEK_SET), 0);
        ASSERT_EQ(fputc(2, file), 2);
        fclose(file);
        CTransaction tx;
        ASSERT_TRUE(ReadTransactionFromDisk(tx, vPos[1]));
        EXPECT_EQ(tx.nVersion, 2);
        EXPECT_NE(tx.GetHash(), block.vtx[1].GetHash());
    }
}

TEST_F(BlockFileTest, AppendStartsFromTheFirstFileWithRoom)
{
    LOCK(ChainState().cs_main);
    MakeSparseFile(1, 0x7D000000);
    MakeSparseFile(2, 0x7D000000);
    MakeSparseFile(3, 100);
    uint32_t nFile = 0;
    FILE* file = AppendBlockFile(nFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(nFile, 3u);
    EXPECT_EQ(ChainState().nAppendFileNumber, 3u);
    EXPECT_EQ(ftello(file), 100);
    fclose(file);
}

TEST_F(BlockFileTest, TransactionsAreReadByPosition)
{
    const CBlock genesis = BuildGenesisBlock();
    const auto [nFile, nPos] = WriteGenesis();
    // After the header and the one-byte transaction count.
    CDiskTxPos pos(nFile, nPos, nPos + 80 + 1);

    CTransaction tx;
    ASSERT_TRUE(ReadTransactionFromDisk(tx, pos));
    EXPECT_EQ(tx.GetHash(), genesis.vtx[0].GetHash());

    FILE* file = nullptr;
    CTransaction tx2;
    ASSERT_TRUE(ReadTransactionFromDisk(tx2, pos, &file));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ftello(file), (off_t)pos.nTxPos);
    fclose(file);
    EXPECT_EQ(tx2.GetHash(), tx.GetHash());
}

TEST_F(BlockFileTest, TransactionsAreReadByOutpointThroughTheIndex)
{
    const CBlock genesis = BuildGenesisBlock();
    const auto [nFile, nPos] = WriteGenesis();
    const CTransaction& txGenesis = genesis.vtx[0];
    uint256 hash = txGenesis.GetHash();
    {
        CTxDB txdb("cr+");
        ASSERT_TRUE(txdb.UpdateTxIndex(
            hash, CTxIndexRecord(CDiskTxPos(nFile, nPos, nPos + 81), (unsigned int)txGenesis.vout.size())));
    }

    CTransaction tx;
    EXPECT_TRUE(ReadTransactionFromDisk(tx, COutPoint(hash, 0)));
    EXPECT_EQ(tx.GetHash(), hash);

    // An output index equal to the number of outputs: false, and the transaction is reset.
    EXPECT_FALSE(ReadTransactionFromDisk(tx, COutPoint(hash, (uint32_t)txGenesis.vout.size())));
    EXPECT_TRUE(tx.vin.empty() && tx.vout.empty());

    CTxDB txdb("r");
    CTxIndexRecord txindex;
    EXPECT_FALSE(ReadTransactionFromDisk(tx, txdb, COutPoint(uint256(), 0), txindex));
    EXPECT_TRUE(txindex.IsNull());
    EXPECT_TRUE(ReadTransactionFromDisk(tx, txdb, COutPoint(hash, 0), txindex));
    EXPECT_EQ(txindex.diskPos, CDiskTxPos(nFile, nPos, nPos + 81));
}

TEST_F(BlockFileTest, BlocksAreReadThroughTheirIndexEntry)
{
    const CBlock genesis = BuildGenesisBlock();
    const auto [nFile, nPos] = WriteGenesis();

    uint256 hashGenesis = genesis.GetHash();
    uint256 hashParent = 42;
    CBlockIndexEntry parent;
    parent.hashBlock = hashParent;
    CBlockIndexEntry entry(nFile, nPos, genesis);
    entry.hashBlock = hashGenesis;

    CBlock block;
    ASSERT_TRUE(ReadBlockFromDisk(block, &entry, true));
    EXPECT_EQ(block.GetHash(), hashGenesis);
    EXPECT_EQ(block.vtx.size(), 1u);

    // Without transactions the entry alone gives the header: no file is read.
    entry.nFile = 77;
    entry.pprev = &parent;
    ASSERT_TRUE(ReadBlockFromDisk(block, &entry, false));
    EXPECT_TRUE(block.vtx.empty());
    EXPECT_EQ(block.hashPrevBlock, hashParent);
    EXPECT_EQ(block.nNonce, genesis.nNonce);
    EXPECT_EQ(block.hashMerkleRoot, genesis.hashMerkleRoot);
    EXPECT_FALSE(ReadBlockFromDisk(block, &entry, true));

    // The block at the place must be the entry's.
    entry.nFile = nFile;
    uint256 hashOther = 7;
    entry.hashBlock = hashOther;
    EXPECT_FALSE(ReadBlockFromDisk(block, &entry, true));
    EXPECT_NE(LogSinceStart().find("CBlock::ReadFromDisk() : GetHash() doesn't match index"),
              std::string::npos);
}

TEST(BlockFileRules, CommitToDiskOutsideInitialSyncAndEvery500thHeightDuringIt)
{
    const struct
    {
        bool fInitialSync;
        int nBestHeight;
        bool fExpected;
    } cases[] = {
        {false, 0, true},   {false, 498, true}, {true, 498, false}, {true, 499, true},
        {true, 500, false}, {true, 999, true},  {true, -1, true},   {true, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockFileCommitNeeded(c.fInitialSync, c.nBestHeight), c.fExpected)
            << c.fInitialSync << " " << c.nBestHeight;
}

TEST(BlockFileRules, DiskTxPosForms)
{
    CDiskTxPos pos;
    EXPECT_TRUE(pos.IsNull());
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << pos << CDiskTxPos(1, 0x01020304, 0x7D000007);
    EXPECT_EQ(ss.str(), std::string("\xff\xff\xff\xff\0\0\0\0\0\0\0\0"
                                    "\x01\0\0\0\x04\x03\x02\x01\x07\0\0\x7d",
                                    24));
    EXPECT_EQ(CDiskTxPos(1, 2, 3).ToString(), "(nFile=1, nBlockPos=2, nTxPos=3)");
    // The fields print as signed numbers.
    EXPECT_EQ(pos.ToString(), "(nFile=-1, nBlockPos=0, nTxPos=0)");
    EXPECT_EQ(CDiskTxPos(1, 0x80000000u, 0xFFFFFFFEu).ToString(),
              "(nFile=1, nBlockPos=-2147483648, nTxPos=-2)");
    EXPECT_FALSE(CDiskTxPos(0, 0, 0).IsNull());
}

} // namespace

TEST_F(BlockFileTest, TheReadThroughAnEntryTrustsItsHashAndTheReadByPositionTestsTheWork)
{
    LOCK(ChainState().cs_main);
    // A block whose proof of work does not hold, stored and given an entry: the entry's hash stands
    // for the work tested when the entry was made, so the read through it does not test it again,
    // while the read by position still does. A damaged header no longer matches the entry.
    const CBlock other = OtherBlock(12345);
    uint32_t nFile = 0, nPos = 0;
    ASSERT_TRUE(WriteBlockToDisk(other, nFile, nPos));
    uint256 hashOther = other.GetHash();
    CBlockIndexEntry entry(nFile, nPos, other);
    entry.hashBlock = hashOther;

    CBlock block;
    EXPECT_TRUE(ReadBlockFromDisk(block, &entry, true));
    EXPECT_EQ(block.GetHash(), hashOther);
    EXPECT_EQ(block.vtx.size(), 2u);
    ExpectHeaderErrors(nFile, nPos, true);

    PatchFile(GetBlockFilePath(nFile), nPos + 72, {0xff, 0xff, 0x00, 0x1d});
    EXPECT_FALSE(ReadBlockFromDisk(block, &entry, true));
    EXPECT_NE(LogSinceStart().find("CBlock::ReadFromDisk() : GetHash() doesn't match index"), std::string::npos);
}
