/*
 * Checks what CTxDB stores and what it hands back: the exact bytes of keys and values, lookups
 * that fail or cannot be decoded, transactions found through the index in the block files, commit
 * and abort, and the scan that turns stored records into linked entries in memory. Expected bytes
 * are put together by hand from HashBytes and LE32, so a change of the stored format shows up even
 * if writing and reading still agree. Several tests close the writing handle at the end of a block
 * and read through a second one. The scan tests fill the process-wide ChainState(), which their
 * fixture resets before and after each test, and they hold cs_main meanwhile.
 */
#include "common/dbtestenv.h"
#include "common/freshchainstate.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/genesis.h"
#include "chain/txdb.h"
#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "util/uint256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace dbtest;

namespace {

using TxDbTest = DbEnvTest;

// A uint256 whose bytes, least significant first, are b, b+1, ... b+31.
uint256 CountingHash(unsigned char b)
{
    uint256 hash;
    // The cast wraps past 0xff. The starting values used here lie far enough apart within a record
    // that its hashes share no byte, so swapped fields cannot compare equal.
    for (int i = 0; i < 32; i++)
        hash.begin()[i] = (unsigned char)(b + i);
    return hash;
}

std::string HashBytes(const uint256& hash)
{
    // The length is given because a hash may contain zero bytes, which would otherwise end the
    // string early.
    return std::string(reinterpret_cast<const char*>(hash.begin()), 32);
}

std::string LE32(uint32_t n)
{
    // Copies the integer as it lies in memory, so the result is least significant byte first on a
    // little-endian host only. Signed fields such as nHeight convert to the same four bytes.
    return std::string(reinterpret_cast<const char*>(&n), 4);
}

CBlockIndexRecord SampleRecord()
{
    // Each call returns the same record and therefore the same block hash. A test that needs a
    // second block has to change a header field (nVersion, hashPrevBlock, hashMerkleRoot, nTime,
    // nBits or nNonce); changing the other fields leaves the key as it is.
    CBlockIndexRecord record;
    record.hashNext = CountingHash(0x80);
    record.nFile = 1;
    record.nBlockPos = 0x1234;
    record.nHeight = 7;
    record.nVersion = 1;
    record.hashPrevBlock = CountingHash(0x40);
    record.hashMerkleRoot = CountingHash(0x20);
    record.nTime = 1370000000;
    record.nBits = 0x1e0fffff;
    record.nNonce = 0xdeadbeef;
    return record;
}

// The raw records of the file show the keys byte by byte: the record type with its compact-size
// length, then the hash; and the bytewise order that the block-index scan relies on.
TEST_F(TxDbTest, RawDumpShowsTheExactKeysAndValues)
{
    uint256 hashTx = CountingHash(0x01);
    CBlockIndexRecord record = SampleRecord();
    uint256 hashBlock = record.GetBlockHash();
    uint256 hashBest = CountingHash(0x60);
    {
        // The records are written in the reverse of their key order, so the order of the dump
        // below cannot be that of insertion.
        CTxDB txdb("cr+");
        ASSERT_TRUE(txdb.WriteBestInvalidWorkRecord(CBigNum(0)));
        ASSERT_TRUE(txdb.WriteHashBestChain(hashBest));
        ASSERT_TRUE(txdb.WriteBlockIndex(record));
        ASSERT_TRUE(txdb.UpdateTxIndex(hashTx, CTxIndexRecord(CDiskTxPos(1, 8, 89), 3)));
    }

    CTxDB txdb("r");
    auto vRecords = DumpRecords(txdb);
    // Four records written above plus the version record, which the test does not write itself.
    ASSERT_EQ(vRecords.size(), 5u);

    // The length byte leads the key, so shorter type names sort first: 0x02 tx, 0x07 version, 0x0a
    // blockindex, 0x0d hashBestChain, 0x11 bnBestInvalidWork. Here the key is 1 + 2 + 32 = 35
    // bytes.
    EXPECT_EQ(vRecords[0].first, std::string("\x02tx", 3) + HashBytes(hashTx));
    EXPECT_EQ(vRecords[0].first.size(), 35u);
    // Version, position, three null spent positions: 4 + 12 + 1 + 36 = 53 bytes.
    std::string strNull = std::string("\xff\xff\xff\xff", 4) + std::string(8, '\0');
    EXPECT_EQ(vRecords[0].second,
              LE32(70100) + LE32(1) + LE32(8) + LE32(89) + "\x03" + strNull + strNull + strNull);

    EXPECT_EQ(vRecords[1].first, std::string("\x07version", 8));
    EXPECT_EQ(vRecords[1].second, LE32(70100));

    // The literal is split because b is a hex digit: written in one piece, the escape \x0a would
    // take it in as well. The same holds for \x11 below, while the h after \x0d ends that escape
    // by itself.
    EXPECT_EQ(vRecords[2].first, std::string("\x0a"
                                             "blockindex",
                                             11) +
                                     HashBytes(hashBlock));
    EXPECT_EQ(vRecords[2].first.size(), 43u);
    // The value does not hold the block's own hash, which is found only in the key. Its last 80
    // bytes, from nVersion on, are the header that the hash is made from; the 48 before them are
    // version, hashNext, file, position and height: 4 + 32 + 4 + 4 + 4.
    EXPECT_EQ(vRecords[2].second, LE32(70100) + HashBytes(record.hashNext) + LE32(1) + LE32(0x1234) +
                                      LE32(7) + LE32(1) + HashBytes(record.hashPrevBlock) +
                                      HashBytes(record.hashMerkleRoot) + LE32(1370000000) + LE32(0x1e0fffff) +
                                      LE32(0xdeadbeef));
    EXPECT_EQ(vRecords[2].second.size(), 128u);

    EXPECT_EQ(vRecords[3].first, std::string("\x0dhashBestChain", 14));
    EXPECT_EQ(vRecords[3].second, HashBytes(hashBest));

    EXPECT_EQ(vRecords[4].first, std::string("\x11"
                                             "bnBestInvalidWork",
                                             18));
    // Zero work is the empty byte vector.
    EXPECT_EQ(vRecords[4].second, std::string("\0", 1));
}

TEST_F(TxDbTest, BlockIndexKeyIsTheDoubleSha256OfTheHeader)
{
    CBlockIndexRecord record = SampleRecord();
    std::string strHeader = LE32(record.nVersion) + HashBytes(record.hashPrevBlock) +
                            HashBytes(record.hashMerkleRoot) + LE32(record.nTime) + LE32(record.nBits) +
                            LE32(record.nNonce);
    // 4 + 32 + 32 + 4 + 4 + 4 bytes. hashNext, nFile, nBlockPos and nHeight are left out, so a
    // block's record can be rewritten with a new successor under the same key.
    ASSERT_EQ(strHeader.size(), 80u);
    uint256 hashExpected = DoubleSha256(strHeader.begin(), strHeader.end());
    EXPECT_EQ(record.GetBlockHash(), hashExpected);

    // The genesis block's record has the genesis hash.
    CBlock genesis = BuildGenesisBlock();
    // hashPrevBlock keeps its default here; the hashes agree only if that equals the genesis
    // block's own predecessor hash.
    CBlockIndexRecord recordGenesis;
    recordGenesis.nVersion = genesis.nVersion;
    recordGenesis.hashMerkleRoot = genesis.hashMerkleRoot;
    recordGenesis.nTime = genesis.nTime;
    recordGenesis.nBits = genesis.nBits;
    recordGenesis.nNonce = genesis.nNonce;
    EXPECT_EQ(recordGenesis.GetBlockHash(), genesis.GetHash());

    CTxDB txdb("cr+");
    ASSERT_TRUE(txdb.WriteBlockIndex(record));
    CBlockIndexRecord recordRead;
    // Reads by a key built in the test rather than by a CTxDB method, which ties the stored key to
    // the hash computed above.
    ASSERT_TRUE(txdb.Read(std::make_pair(std::string("blockindex"), hashExpected), recordRead));
    EXPECT_EQ(recordRead.GetBlockHash(), hashExpected);
    EXPECT_EQ(recordRead.hashNext, record.hashNext);
    EXPECT_EQ(recordRead.nBlockPos, record.nBlockPos);
    EXPECT_EQ(recordRead.nHeight, record.nHeight);
}

TEST_F(TxDbTest, TxIndexRecordsReadUpdateTestAndErase)
{
    CBlock genesis = BuildGenesisBlock();
    const CTransaction& tx = genesis.vtx[0];
    uint256 hash = tx.GetHash();
    CTxDB txdb("cr+");

    // Unknown hash: false, and the record handed in comes back null.
    CTxIndexRecord txindex(CDiskTxPos(5, 6, 7), 4);
    EXPECT_FALSE(txdb.ReadTxIndex(hash, txindex));
    EXPECT_TRUE(txindex.IsNull());
    EXPECT_TRUE(txindex.vSpent.empty());
    EXPECT_FALSE(txdb.HasTxIndexRecord(hash));
    EXPECT_TRUE(txdb.EraseTxIndexRecord(tx)); // nothing to erase is success

    CTxIndexRecord txindexNew(CDiskTxPos(1, 8, 89), 2);
    // One slot spent and one left null, so the comparison after reading covers both kinds.
    txindexNew.vSpent[1] = CDiskTxPos(1, 300, 381);
    ASSERT_TRUE(txdb.UpdateTxIndex(hash, txindexNew));
    EXPECT_TRUE(txdb.HasTxIndexRecord(hash));
    ASSERT_TRUE(txdb.ReadTxIndex(hash, txindex));
    EXPECT_EQ(txindex, txindexNew);

    // Erasing takes the transaction, not its hash, and has to arrive at the key that UpdateTxIndex
    // was given.
    ASSERT_TRUE(txdb.EraseTxIndexRecord(tx));
    EXPECT_FALSE(txdb.HasTxIndexRecord(hash));
}

TEST_F(TxDbTest, UndecodableTxIndexReadsAsMissing)
{
    uint256 hash = CountingHash(9);
    CTxDB txdb("cr+");
    // A whole value for one unspent output: 4 bytes of version, 12 of position, 1 of count and 12
    // for the null slot, 29 in all.
    const std::string strGood =
        LE32(70100) + LE32(1) + LE32(8) + LE32(89) + "\x01" + LE32(0xFFFFFFFF) + std::string(8, '\0');
    // The first 16 bytes of strGood are version and position, so cutting there removes the count.
    // In the case above the limit, 0xfe announces a four-byte count, and 01 00 00 02 is
    // 0x02000001, or 33554433 slots.
    const struct
    {
        const char* pszWhat;
        std::string strValue;
        bool fReadable;
    } cases[] = {
        {"well formed", strGood, true},
        {"one byte short", strGood.substr(0, strGood.size() - 1), false},
        {"spent count above the limit", strGood.substr(0, 16) + std::string("\xfe\x01\x00\x00\x02", 5),
         false},
        {"no spent vector", strGood.substr(0, 16), false},
    };
    for (const auto& c : cases) {
        std::vector<char> vch(c.strValue.begin(), c.strValue.end());
        // CFlatData stores the bytes as they are. Writing the vector itself would put its length
        // in front and spoil even the well-formed case. Each round overwrites the same key.
        ASSERT_TRUE(txdb.Write(std::make_pair(std::string("tx"), hash),
                               CFlatData(vch.data(), vch.data() + vch.size())));
        // Filled beforehand, so that a null record after a failed read can only be the work of
        // ReadTxIndex.
        CTxIndexRecord txindex(CDiskTxPos(5, 6, 7), 4);
        EXPECT_EQ(txdb.ReadTxIndex(hash, txindex), c.fReadable) << c.pszWhat;
        // Presence depends on the key alone: a record that cannot be decoded still exists,
        // although reading reports it as missing.
        EXPECT_TRUE(txdb.HasTxIndexRecord(hash));
        if (c.fReadable) {
            EXPECT_EQ(txindex, CTxIndexRecord(CDiskTxPos(1, 8, 89), 1));
        } else {
            // Whatever part of the value was decoded before the failure is not handed out.
            EXPECT_TRUE(txindex.IsNull()) << c.pszWhat;
            EXPECT_TRUE(txindex.vSpent.empty()) << c.pszWhat;
        }
    }
}

TEST_F(TxDbTest, SingleValueRecordsRoundTrip)
{
    CTxDB txdb("cr+");
    uint256 hash;
    CBigNum bn;
    EXPECT_FALSE(txdb.ReadHashBestChain(hash));
    EXPECT_FALSE(txdb.ReadBestInvalidWorkRecord(bn));

    // 0x80 has the top bit of its byte set, which a signed byte form must keep apart from the
    // sign; 1 << 200 does not fit any built-in integer.
    for (const CBigNum& bnWork : {CBigNum(0), CBigNum(0x80), CBigNum(1) << 200}) {
        ASSERT_TRUE(txdb.WriteBestInvalidWorkRecord(bnWork));
        ASSERT_TRUE(txdb.ReadBestInvalidWorkRecord(bn));
        EXPECT_EQ(bn, bnWork);
    }
    // The second write replaces the first under the same key.
    ASSERT_TRUE(txdb.WriteHashBestChain(CountingHash(3)));
    ASSERT_TRUE(txdb.WriteHashBestChain(CountingHash(4)));
    ASSERT_TRUE(txdb.ReadHashBestChain(hash));
    EXPECT_EQ(hash, CountingHash(4));
}

TEST_F(TxDbTest, IndexedTransactionIsReadFromTheBlockFiles)
{
    LOCK(ChainState().cs_main);
    ChainState().nAppendFileNumber = 1;
    CBlock genesis = BuildGenesisBlock();
    uint32_t nFile = 0, nPos = 0;
    ASSERT_TRUE(WriteBlockToDisk(genesis, nFile, nPos));
    uint256 hash = genesis.vtx[0].GetHash();

    CTxDB txdb("cr+");
    // Starts as a full transaction, so the check after the failed read shows that it was reset.
    CTransaction tx = genesis.vtx[0];
    CTxIndexRecord txindex;
    EXPECT_FALSE(txdb.ReadIndexedTx(hash, tx, txindex));
    EXPECT_TRUE(tx.vin.empty() && tx.vout.empty() && tx.nVersion == 1 && tx.nLockTime == 0);

    // The first transaction follows the 80-byte header and one byte of transaction count, hence
    // 81: a block at position 8 has it at 89.
    ASSERT_TRUE(txdb.UpdateTxIndex(hash, CTxIndexRecord(CDiskTxPos(nFile, nPos, nPos + 81), 1)));
    ASSERT_TRUE(txdb.ReadIndexedTx(hash, tx, txindex));
    EXPECT_EQ(tx.GetHash(), hash);
    EXPECT_EQ(txindex.diskPos.nTxPos, nPos + 81);
    CTransaction tx2;
    EXPECT_TRUE(txdb.ReadIndexedTx(hash, tx2));
    EXPECT_EQ(tx2.GetHash(), hash);

    // A record that points into a missing block file.
    ASSERT_TRUE(txdb.UpdateTxIndex(hash, CTxIndexRecord(CDiskTxPos(9, 8, 89), 1)));
    EXPECT_FALSE(txdb.ReadIndexedTx(hash, tx2));
}

// The chain's changes to the index are made in one database transaction on the handle.
TEST_F(TxDbTest, ChangesInATransactionCommitOrAbortTogether)
{
    CBlockIndexRecord record = SampleRecord();
    {
        CTxDB txdb("cr+");
        ASSERT_TRUE(txdb.TxnBegin());
        ASSERT_TRUE(txdb.WriteBlockIndex(record));
        ASSERT_TRUE(txdb.WriteHashBestChain(record.GetBlockHash()));
        ASSERT_TRUE(txdb.TxnAbort());
        uint256 hash;
        // Looking through the handle that aborted shows that the write is gone from its own view
        // too.
        EXPECT_FALSE(txdb.ReadHashBestChain(hash));

        // The same handle can begin again after an abort.
        ASSERT_TRUE(txdb.TxnBegin());
        ASSERT_TRUE(txdb.WriteBlockIndex(record));
        ASSERT_TRUE(txdb.WriteHashBestChain(record.GetBlockHash()));
        ASSERT_TRUE(txdb.TxnCommit());
    }
    // A new handle sees the committed changes, and the hash read from one record finds the other.
    CTxDB txdb("r");
    uint256 hash;
    ASSERT_TRUE(txdb.ReadHashBestChain(hash));
    EXPECT_EQ(hash, record.GetBlockHash());
    CBlockIndexRecord recordRead;
    EXPECT_TRUE(txdb.Read(std::make_pair(std::string("blockindex"), hash), recordRead));
}

// The block-index scan, on an index of its own for each test.
class BlockIndexScanTest : public DbEnvTest
{
protected:
    static void ClearIndex()
    {
        // The block index belongs to the process, not to the fixture, so entries would otherwise
        // pass from one test to the next.
        StartFreshChainState();
    }
    void SetUp() override
    {
        DbEnvTest::SetUp();
        ClearIndex();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the chain state is reset while the database environment still
        // stands.
        ClearIndex();
        DbEnvTest::TearDown();
    }

    static CBlockIndexRecord GenesisRecord()
    {
        CBlock genesis = BuildGenesisBlock();
        // hashPrevBlock, hashNext and nHeight keep their defaults. A test may set hashNext
        // afterwards without changing the block hash.
        CBlockIndexRecord record;
        record.nFile = 1;
        record.nBlockPos = 8;
        record.nVersion = genesis.nVersion;
        record.hashMerkleRoot = genesis.hashMerkleRoot;
        record.nTime = genesis.nTime;
        record.nBits = genesis.nBits;
        record.nNonce = genesis.nNonce;
        return record;
    }
};

TEST_F(BlockIndexScanTest, AFileWithOnlyTheVersionRecordGivesAnEmptyIndex)
{
    LOCK(ChainState().cs_main);
    CTxDB txdb("cr");
    EXPECT_TRUE(txdb.LoadBlockIndexGuts());
    EXPECT_TRUE(ChainState().mapBlockIndex.empty());
    EXPECT_EQ(ChainState().pindexGenesis, nullptr);
}

TEST_F(BlockIndexScanTest, RecordsBecomeLinkedEntriesWhateverTheirKeyOrder)
{
    LOCK(ChainState().cs_main);
    CBlockIndexRecord recordGenesis = GenesisRecord();
    uint256 hashGenesis = recordGenesis.GetBlockHash();
    ASSERT_EQ(hashGenesis, hashGenesisBlock);

    CBlockIndexRecord recordChild = SampleRecord();
    // The order matters: hashPrevBlock is part of the child's hash and must be set first. The
    // genesis record can take that hash as hashNext afterwards, since its own hash does not cover
    // the field.
    recordChild.hashPrevBlock = hashGenesis;
    // SampleRecord's hashNext would name one more block that has no record.
    recordChild.hashNext = 0;
    recordChild.nHeight = 1;
    uint256 hashChild = recordChild.GetBlockHash();
    recordGenesis.hashNext = hashChild;

    // A record whose predecessor has no record of its own.
    CBlockIndexRecord recordStray = SampleRecord();
    recordStray.nNonce = 5;
    recordStray.hashPrevBlock = CountingHash(0xA0);
    recordStray.hashNext = 0;
    uint256 hashStray = recordStray.GetBlockHash();

    {
        CTxDB txdb("cr+");
        // Keys sort by hash, not by height. Genesis and child name each other, so whichever is
        // read first refers to a block whose record is still to come.
        ASSERT_TRUE(txdb.WriteBlockIndex(recordGenesis));
        ASSERT_TRUE(txdb.WriteBlockIndex(recordChild));
        ASSERT_TRUE(txdb.WriteBlockIndex(recordStray));
        // Records of other types before and after the block index are not visited.
        ASSERT_TRUE(txdb.UpdateTxIndex(CountingHash(1), CTxIndexRecord(CDiskTxPos(1, 8, 89), 1)));
        ASSERT_TRUE(txdb.WriteHashBestChain(hashChild));
        ASSERT_TRUE(txdb.WriteBestInvalidWorkRecord(CBigNum(3)));
    }

    CTxDB txdb("r");
    ASSERT_TRUE(txdb.LoadBlockIndexGuts());
    // Three records, plus an entry for the stray block's predecessor, known only by its hash.
    ASSERT_EQ(ChainState().mapBlockIndex.size(), 4u);

    CBlockIndexEntry* pGenesis = ChainState().mapBlockIndex.Find(hashGenesis);
    CBlockIndexEntry* pChild = ChainState().mapBlockIndex.Find(hashChild);
    CBlockIndexEntry* pStray = ChainState().mapBlockIndex.Find(hashStray);
    CBlockIndexEntry* pBlank = ChainState().mapBlockIndex.Find(CountingHash(0xA0));
    ASSERT_TRUE(pGenesis && pChild && pStray && pBlank);

    EXPECT_EQ(ChainState().pindexGenesis, pGenesis);
    EXPECT_EQ(pGenesis->pprev, nullptr);
    EXPECT_EQ(pGenesis->pnext, pChild);
    EXPECT_EQ(pChild->pprev, pGenesis);
    EXPECT_EQ(pChild->pnext, nullptr);
    EXPECT_EQ(pStray->pprev, pBlank);
    EXPECT_EQ(pGenesis->GetBlockHash(), hashGenesis);
    EXPECT_EQ(pChild->GetBlockHash(), hashChild);
    EXPECT_EQ(pBlank->GetBlockHash(), CountingHash(0xA0));

    EXPECT_EQ(pChild->nHeight, 1);
    EXPECT_EQ(pChild->nFile, recordChild.nFile);
    EXPECT_EQ(pChild->nBlockPos, recordChild.nBlockPos);
    EXPECT_EQ(pChild->nVersion, recordChild.nVersion);
    EXPECT_EQ(pChild->hashMerkleRoot, recordChild.hashMerkleRoot);
    EXPECT_EQ(pChild->nTime, recordChild.nTime);
    EXPECT_EQ(pChild->nBits, recordChild.nBits);
    EXPECT_EQ(pChild->nNonce, recordChild.nNonce);
    // The scan leaves the chain work at zero, for the child as for the blank entry.
    EXPECT_EQ(pChild->bnChainWork, CBigNum(0));

    // The predecessor without a record stays a blank entry.
    EXPECT_EQ(pBlank->nHeight, 0);
    EXPECT_EQ(pBlank->nFile, 0u);
    EXPECT_EQ(pBlank->nBlockPos, 0u);
    EXPECT_EQ(pBlank->pprev, nullptr);
    EXPECT_EQ(pBlank->bnChainWork, CBigNum(0));
}

TEST_F(BlockIndexScanTest, AnUndecodableRecordFailsTheScan)
{
    LOCK(ChainState().cs_main);
    {
        CTxDB txdb("cr+");
        ASSERT_TRUE(txdb.WriteBlockIndex(GenesisRecord()));
        // 20 bytes, where a block-index value takes 128. One such record fails the scan although
        // the genesis record is well formed.
        std::vector<char> vch(20, 'x');
        ASSERT_TRUE(txdb.Write(std::make_pair(std::string("blockindex"), CountingHash(0)),
                               CFlatData(vch.data(), vch.data() + vch.size())));
    }
    CTxDB txdb("r");
    EXPECT_FALSE(txdb.LoadBlockIndexGuts());
    // The doubled parentheses belong to the expected text, which has to match the log exactly.
    EXPECT_NE(LogSinceStart().find("ERROR: bool CTxDB::LoadBlockIndexGuts()() : deserialize error"),
              std::string::npos);
}

TEST_F(BlockIndexScanTest, AShutdownRequestStopsTheScanWithSuccess)
{
    LOCK(ChainState().cs_main);
    {
        CTxDB txdb("cr+");
        ASSERT_TRUE(txdb.WriteBlockIndex(GenesisRecord()));
    }
    // Set before the scan starts. With a valid genesis record in the file, the empty index below
    // shows that the scan stopped before adding it.
    fShutdownRequested = true;
    CTxDB txdb("r");
    // True therefore does not mean that the whole index was loaded; a caller that needs to know
    // has to look at the shutdown flag as well.
    EXPECT_TRUE(txdb.LoadBlockIndexGuts());
    EXPECT_TRUE(ChainState().mapBlockIndex.empty());
}

} // namespace
