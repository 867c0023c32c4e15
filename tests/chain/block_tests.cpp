/*
 * Exercises CBlock on its own, without a chain: its default state, header bytes, block and
 * proof-of-work hashes, stream form, merkle tree, the rules of CheckBlock and the text of Print.
 * The first half builds small blocks from made-up transactions, while the CheckBlock half mostly
 * starts from the genesis block or from mined fixture blocks, since a block has to meet its proof
 * of work before the later rules are reached. RunCheckBlock and LastError turn one check into a
 * result, an error text and a number of points, so that a test can tell which rule refused the
 * block. CheckBlock changes the block it is called on (points are added, the merkle tree is filled
 * in), so the order of calls on one object matters. The clock override is shared by the whole
 * process and has to be put back by the test that sets it.
 */
#include "chain/block.h"

#include "common/blockfixtures.h"
#include "common/logcapture.h"
#include "common/networktimeoffset.h"

#include "chain/genesis.h"
#include "chain/pow.h"
#include "crypto/hash.h"
#include "crypto/scrypt.h"
#include "script/script.h"
#include "script/transaction.h"
#include "serialize/streams.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/time.h"
#include "util/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The parent of two merkle nodes, computed apart from CBlock so that the expected trees do not
// rest on the code under test: the 32 bytes of the left hash, then those of the right, hashed as
// one 64-byte run. The order counts, H(a, b) is not H(b, a).
uint256 H(const uint256& a, const uint256& b)
{
    unsigned char pch[64];
    std::memcpy(pch, a.begin(), 32);
    std::memcpy(pch + 32, b.begin(), 32);
    return DoubleSha256(pch, pch + 64);
}

// A distinct coinbase-shaped transaction for merkle tests.
CTransaction Tx(int n)
{
    CTransaction tx;
    tx.vin.resize(1);
    // The number is in the input script as well as in the output value, so transactions with
    // different n have different hashes. The previous output keeps its default, which gives the
    // input its coinbase shape.
    tx.vin[0].scriptSig = CScript() << static_cast<int64_t>(n) << static_cast<int64_t>(n);
    tx.vout.push_back(CTxOut(n, CScript() << OP_1));
    return tx;
}

// Holds Tx(0) to Tx(nTx - 1) under a default header. The merkle root is not set: a test that needs
// a matching one assigns the result of BuildMerkleTree itself.
CBlock BlockOf(int nTx)
{
    CBlock block;
    for (int i = 0; i < nTx; i++)
        block.vtx.push_back(Tx(i));
    return block;
}

TEST(BlockTest, DefaultState)
{
    CBlock block;
    EXPECT_EQ(block.nVersion, 1);
    EXPECT_TRUE(block.hashPrevBlock.IsNull());
    EXPECT_TRUE(block.hashMerkleRoot.IsNull());
    EXPECT_EQ(block.nTime, 0u);
    EXPECT_EQ(block.nBits, 0u);
    EXPECT_EQ(block.nNonce, 0u);
    EXPECT_TRUE(block.vtx.empty());
    EXPECT_TRUE(block.vMerkleTree.empty());
    EXPECT_EQ(block.nPenalty, 0);

    // Fills the transactions, the tree, a header field and the points first, so that each check
    // after SetNull sees a value that really had to be cleared.
    CBlock other = BlockOf(3);
    other.nTime = 5;
    other.nPenalty = 7;
    other.BuildMerkleTree();
    other.SetNull();
    EXPECT_TRUE(other.vtx.empty());
    EXPECT_TRUE(other.vMerkleTree.empty());
    EXPECT_EQ(other.nTime, 0u);
    EXPECT_EQ(other.nPenalty, 0);
}

TEST(BlockTest, HeaderBytesAndHashes)
{
    CBlock block = BlockOf(2);
    block.nVersion = 0x04030201;
    // The bytes count down from 1f to 00 in the hex text, which puts the most significant byte
    // first. In the header the hash is reversed: it starts with 00 at offset 4 and ends with 1f at
    // offset 35.
    block.hashPrevBlock.SetFromHex("1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100");
    block.hashMerkleRoot = block.BuildMerkleTree();
    block.nTime = 0x14131211;
    block.nBits = 0x1e0fffff;
    block.nNonce = 0xddccbbaa;

    unsigned char pch[BLOCK_HEADER_SIZE];
    block.GetHeaderBytes(pch);
    // Little-endian fields; hashes from their least significant byte.
    EXPECT_EQ(BytesToHex(pch, pch + 4), "01020304");
    // Offsets in the 80 bytes: version 0 to 3, previous hash 4 to 35, merkle root 36 to 67, time
    // 68 to 71, bits 72 to 75, nonce 76 to 79. The bits 0x1e0fffff therefore show up as ffff0f1e.
    EXPECT_EQ(BytesToHex(pch + 4, pch + 8), "00010203");
    EXPECT_EQ(pch[35], 0x1f);
    EXPECT_EQ(BytesToHex(pch + 68, pch + 80), "11121314ffff0f1eaabbccdd");

    // The same bytes as the serialized header, which a hashing stream ends after.
    CDataStream ss(SERIAL_HASH, 0);
    ss << block;
    ASSERT_EQ(ss.size(), 80u);
    EXPECT_EQ(std::vector<unsigned char>(ss.begin(), ss.end()), std::vector<unsigned char>(pch, pch + 80));

    EXPECT_EQ(block.GetHash(), DoubleSha256(pch, pch + 80));
    // The block hash is a double SHA-256 and the proof-of-work hash is scrypt, both over the same
    // 80 bytes, so one can never stand in for the other.
    EXPECT_NE(block.GetPoWHash(), block.GetHash());
    // The transactions are not part of either hash.
    CBlock copy = block;
    copy.vtx.pop_back();
    EXPECT_EQ(copy.GetHash(), block.GetHash());
    EXPECT_EQ(copy.GetPoWHash(), block.GetPoWHash());
}

// The proof-of-work hash is remembered for the header's bytes only: a change of any header field, a
// read over the block and a reset each give the scrypt hash of the header as it is then, never the
// one remembered from before.
TEST(BlockTest, ProofOfWorkHashFollowsEveryHeaderChange)
{
    // Computes the scrypt hash straight from the header bytes, past anything the block remembers,
    // as the reference for GetPoWHash.
    const auto ScryptOf = [](const CBlock& b) {
        unsigned char pch[80];
        b.GetHeaderBytes(pch);
        uint256 hash;
        ScryptHash(pch, hash.begin());
        return hash;
    };
    CBlock block = BlockOf(3);
    block.hashMerkleRoot = block.BuildMerkleTree();
    block.nTime = 1300000000;
    block.nBits = 0x1e0ffff0;
    block.nNonce = 7;
    // This first call is what makes the block remember a hash. Without it the copies made below
    // would carry nothing stale, and the test would prove nothing.
    const uint256 hashFirst = block.GetPoWHash();
    EXPECT_EQ(hashFirst, ScryptOf(block));

    struct Change
    {
        const char* pszField;
        std::function<void(CBlock&)> change;
    };
    // One small change for each of the six header fields. For the merkle root it is the top bit of
    // the last byte, at header offset 67, so a comparison that stops short of the end of the field
    // would be noticed.
    const Change vChanges[] = {
        {"nVersion", [](CBlock& b) { b.nVersion++; }},
        {"hashPrevBlock", [](CBlock& b) { b.hashPrevBlock = ~b.hashPrevBlock; }},
        {"hashMerkleRoot", [](CBlock& b) { *(b.hashMerkleRoot.end() - 1) ^= 0x80; }},
        {"nTime", [](CBlock& b) { b.nTime++; }},
        {"nBits", [](CBlock& b) { b.nBits ^= 1; }},
        {"nNonce", [](CBlock& b) { b.nNonce++; }},
    };
    for (const Change& c : vChanges) {
        CBlock changed = block; // the copy carries the remembered hash along
        c.change(changed);
        // The first check catches a remembered hash returned for a changed header; the second
        // catches a new hash that is different but wrong.
        EXPECT_NE(changed.GetPoWHash(), hashFirst) << c.pszField;
        EXPECT_EQ(changed.GetPoWHash(), ScryptOf(changed)) << c.pszField;
        // Changed back, the first hash again.
        changed = block;
        c.change(changed);
        // Called for its effect only: the hash of the changed header is now the latest one
        // computed. Once the fields are put back, GetPoWHash must notice that this one no longer
        // fits either.
        changed.GetPoWHash();
        changed.nVersion = block.nVersion;
        changed.hashPrevBlock = block.hashPrevBlock;
        changed.hashMerkleRoot = block.hashMerkleRoot;
        changed.nTime = block.nTime;
        changed.nBits = block.nBits;
        changed.nNonce = block.nNonce;
        EXPECT_EQ(changed.GetPoWHash(), hashFirst) << c.pszField;
    }

    // A read of another block over this one, and a reset.
    CBlock other = BlockOf(4);
    other.hashMerkleRoot = other.BuildMerkleTree();
    other.nNonce = 8;
    CDataStream ss(SERIAL_DISK, 0);
    ss << other;
    // The copy brings the remembered hash of the first block along, and the read then replaces the
    // header underneath it.
    CBlock reread = block;
    ss >> reread;
    EXPECT_EQ(reread.GetPoWHash(), ScryptOf(other));
    CBlock reset = block;
    reset.SetNull();
    EXPECT_EQ(reset.GetPoWHash(), ScryptOf(CBlock()));
}

TEST(BlockTest, ByteFormAndHeaderOnlyReads)
{
    CBlock block = BlockOf(3);
    block.hashMerkleRoot = block.BuildMerkleTree();
    block.nTime = 1234;
    // Points other than zero, so that the check on the block read back shows they were not written
    // to the stream.
    block.nPenalty = 9;

    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << block;
    // The transaction vector is written as its count followed by the transactions. Three fits in a
    // single count byte, which is the one at offset 80, right behind the header.
    EXPECT_EQ(ss.size(), 80u + SerializedSize(block.vtx, SERIAL_DISK, CLIENT_VERSION_NUMBER));
    EXPECT_EQ(ss[80], 3) << "transaction count";
    // Taken before the full read, which consumes the stream, so that the header-only read starts
    // from the same bytes.
    CDataStream ssCopy = ss;

    CBlock full;
    ss >> full;
    EXPECT_TRUE(ss.empty());
    EXPECT_EQ(full.GetHash(), block.GetHash());
    ASSERT_EQ(full.vtx.size(), 3u);
    EXPECT_EQ(full.vtx[2], block.vtx[2]);
    EXPECT_EQ(full.nPenalty, 0) << "points are not part of the byte form";

    // Header only: the six fields are read, the transactions stay in the stream.
    ssCopy.SetType(SERIAL_DISK | SERIAL_HEADER_ONLY);
    // Starts with one transaction, to show that a header-only read empties the list instead of
    // leaving the old entries beside a new header.
    CBlock header = BlockOf(1);
    ssCopy >> header;
    EXPECT_EQ(header.GetHash(), block.GetHash());
    EXPECT_TRUE(header.vtx.empty());
    EXPECT_EQ(ssCopy.size(), SerializedSize(block.vtx, SERIAL_DISK, CLIENT_VERSION_NUMBER));

    // The flag works for writing too, and with the network type as well as the disk type: the
    // output ends after the 80 header bytes, without even a transaction count.
    CDataStream ssHeader(SERIAL_NETWORK | SERIAL_HEADER_ONLY, PROTOCOL_VERSION_NUMBER);
    ssHeader << block;
    EXPECT_EQ(ssHeader.size(), 80u);
}

TEST(BlockTest, MerkleRootsOfOneTwoAndThree)
{
    const uint256 a = Tx(0).GetHash(), b = Tx(1).GetHash(), c = Tx(2).GetHash();

    CBlock block0;
    EXPECT_TRUE(block0.BuildMerkleTree().IsNull());
    EXPECT_TRUE(block0.vMerkleTree.empty());

    CBlock block1 = BlockOf(1);
    // With a single transaction nothing is hashed together: its own hash is the root and the only
    // entry of the tree.
    EXPECT_EQ(block1.BuildMerkleTree(), a);
    EXPECT_EQ(block1.vMerkleTree, std::vector<uint256>({a}));

    CBlock block2 = BlockOf(2);
    EXPECT_EQ(block2.BuildMerkleTree(), H(a, b));

    CBlock block3 = BlockOf(3);
    // A level with an odd number of entries pairs its last one with itself, so c is hashed with c.
    const uint256 root = H(H(a, b), H(c, c));
    EXPECT_EQ(block3.BuildMerkleTree(), root);
    // The tree is one flat list, level after level from the transactions up: 3 + 2 + 1 entries,
    // with the root at the back.
    EXPECT_EQ(block3.vMerkleTree, std::vector<uint256>({a, b, c, H(a, b), H(c, c), root}));
    // Rebuilding replaces the tree instead of adding to it.
    EXPECT_EQ(block3.BuildMerkleTree(), root);
    EXPECT_EQ(block3.vMerkleTree.size(), 6u);
}

TEST(BlockTest, MerkleBranchOfThree)
{
    const uint256 a = Tx(0).GetHash(), b = Tx(1).GetHash(), c = Tx(2).GetHash();
    CBlock block = BlockOf(3);
    ASSERT_TRUE(block.vMerkleTree.empty());
    // The tree is built on demand.
    std::vector<uint256> branch = block.ExtractMerkleBranch(2);
    // Transaction 2 has no right neighbour, so its first sibling is its own hash. On the next
    // level its parent is entry 1, whose sibling is entry 0, H(a, b).
    EXPECT_EQ(branch, std::vector<uint256>({c, H(a, b)}));
    EXPECT_EQ(block.vMerkleTree.size(), 6u);
    // The index decides the side at each level. Index 2 is even, giving H(c, c); halved to 1 it is
    // odd, so the sibling goes on the left, giving H(H(a, b), H(c, c)), the root.
    EXPECT_EQ(CBlock::EvaluateMerkleBranch(c, branch, 2), block.vMerkleTree.back());
    EXPECT_EQ(block.ExtractMerkleBranch(0), std::vector<uint256>({b, H(c, c)}));

    // An index of -1 yields the null hash. With an empty branch there is nothing to combine, so
    // the hash comes back unchanged whatever the index is.
    EXPECT_TRUE(CBlock::EvaluateMerkleBranch(c, branch, -1).IsNull());
    EXPECT_EQ(CBlock::EvaluateMerkleBranch(c, {}, 0), c);
    EXPECT_EQ(CBlock::EvaluateMerkleBranch(c, {}, 5), c);
    EXPECT_TRUE(BlockOf(1).ExtractMerkleBranch(0).empty());
    // A branch used at the wrong index does not lead to the root.
    EXPECT_NE(CBlock::EvaluateMerkleBranch(c, branch, 0), block.vMerkleTree.back());
}

TEST(BlockTest, EveryBranchLeadsToTheRoot)
{
    // Sizes 1 to 17 take in the powers of two, where no entry is doubled, and sizes such as 17,
    // where the levels 17, 9, 5 and 3 are all odd.
    for (int n = 1; n <= 17; n++) {
        CBlock block = BlockOf(n);
        const uint256 root = block.BuildMerkleTree();
        // Levels of n, (n+1)/2, ..., 1 entries.
        size_t nEntries = 0;
        // For 5 transactions the loop adds 5 + 3 + 2 = 10, and the root makes 11. For 1 it adds
        // nothing and only the root is counted.
        for (size_t nLevel = n; nLevel > 1; nLevel = (nLevel + 1) / 2)
            nEntries += nLevel;
        EXPECT_EQ(block.vMerkleTree.size(), nEntries + 1) << n << " transactions";
        for (int i = 0; i < n; i++) {
            std::vector<uint256> branch = block.ExtractMerkleBranch(i);
            EXPECT_EQ(CBlock::EvaluateMerkleBranch(block.vtx[i].GetHash(), branch, i), root)
                << "transaction " << i << " of " << n;
        }
    }
}

// The outcome of CheckBlock: its result, the log's text and the points added.
struct CCheckOutcome
{
    bool fOk;
    std::string strLog;
    int nPoints;
};

// Takes the points as a difference, so a block that already has some can be checked again. The
// block is const, yet its points and merkle tree change: callers see both after the call.
CCheckOutcome RunCheckBlock(const CBlock& block)
{
    CCheckOutcome outcome;
    int nBefore = block.nPenalty;
    outcome.strLog = CaptureDebugLog([&] { outcome.fOk = block.CheckBlock(); });
    outcome.nPoints = block.nPenalty - nBefore;
    return outcome;
}

// The last "ERROR: " line the log received, without its line feed.
std::string LastError(const std::string& strLog)
{
    // Searches from the end because a failing transaction logs its own error before the block's;
    // the last line is the one from CheckBlock. The 7 skipped below is the length of "ERROR: ". A
    // log without an error gives an empty string.
    size_t nPos = strLog.rfind("ERROR: ");
    if (nPos == std::string::npos) return "";
    std::string str = strLog.substr(nPos + 7);
    return str.substr(0, str.find('\n'));
}

TEST(CheckBlockTest, EmptyBlockFailsTheSizeRule)
{
    // A block without transactions is refused under the size rule, ahead of the proof of work,
    // which this default header is not made to meet.
    CBlock block;
    CCheckOutcome outcome = RunCheckBlock(block);
    EXPECT_FALSE(outcome.fOk);
    EXPECT_EQ(LastError(outcome.strLog), "CheckBlock() : size limits failed");
    EXPECT_EQ(outcome.nPoints, 100);
}

TEST(CheckBlockTest, SizeLimitIsOneMillionBytes)
{
    // A block of exactly 1,000,000 bytes passes the size rule and reaches the proof of work (its
    // target of 1 no hash can meet); one byte more fails the size rule.
    CBlock block;
    block.nBits = 0x03000001;
    CTransaction tx = Tx(1);
    block.vtx.push_back(tx);
    unsigned int nBase = SerializedSize(block, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    // A reference into the block, so growing the script grows the block. nBase already counts the
    // script's 1 byte and its 1-byte length. The new length prefix takes 5 bytes, 4 more, so the
    // script needs 1000000 - nBase + 1 - 4 bytes for the block to come out at exactly 1,000,000.
    CScript& script = block.vtx[0].vout[0].scriptPubKey;
    // The script grows from 1 byte with a 1-byte length to a 5-byte length prefix.
    script.resize(1000000 - nBase + 1 - 4, 0x61);
    ASSERT_EQ(SerializedSize(block, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER), 1000000u);

    // Failing on the proof of work, with 50 points and not 100, is the proof that the size rule
    // let the block through.
    CCheckOutcome outcome = RunCheckBlock(block);
    EXPECT_FALSE(outcome.fOk);
    EXPECT_EQ(LastError(outcome.strLog), "CheckBlock() : proof of work failed");
    EXPECT_EQ(outcome.nPoints, 50);

    script.push_back(0x61);
    outcome = RunCheckBlock(block);
    EXPECT_EQ(LastError(outcome.strLog), "CheckBlock() : size limits failed");
    EXPECT_EQ(outcome.nPoints, 100);
}

TEST(CheckBlockTest, ProofOfWork)
{
    CBlock genesis = BuildGenesisBlock();
    struct Case
    {
        const char* pszWhat;
        uint32_t nBits;
        uint32_t nNonce;
    };
    // The genesis block has bits 0x1e0ffff0 and nonce 736546; each case departs from one of the
    // two. In 0x1e8ffff0 the sign bit of the compact form is set, and 0x1c0ffff0 is the genesis
    // target divided by 65536.
    const Case cases[] = {
        {"the next nonce", 0x1e0ffff0, 736547},
        {"zero target", 0, 736546},
        {"negative target", 0x1e8ffff0, 736546},
        {"target above the limit", 0x1f00ffff, 736546},
        {"target far below the hash", 0x1c0ffff0, 736546},
    };
    for (const Case& c : cases) {
        CBlock block = genesis;
        block.nBits = c.nBits;
        block.nNonce = c.nNonce;
        // The bits and the nonce are part of the header, so each case also has a new scrypt hash.
        // This makes sure that the hash really misses its target before CheckBlock is asked.
        ASSERT_FALSE(CheckProofOfWork(block.GetPoWHash(), block.nBits)) << c.pszWhat;
        CCheckOutcome outcome = RunCheckBlock(block);
        EXPECT_FALSE(outcome.fOk) << c.pszWhat;
        EXPECT_EQ(LastError(outcome.strLog), "CheckBlock() : proof of work failed") << c.pszWhat;
        EXPECT_EQ(outcome.nPoints, 50) << c.pszWhat;
    }
}

TEST(CheckBlockTest, TimeUpToTwoHoursAhead)
{
    // A valid mined block, checked against clocks just before its time.
    CBlock block = BuildGenesisBlock();
    // The limit itself is allowed: a block exactly 7200 seconds ahead of the clock passes, and one
    // 7201 seconds ahead is refused, without any points.
    SetTimeOverride(block.GetBlockTime() - 7200);
    CCheckOutcome outcome = RunCheckBlock(block);
    EXPECT_TRUE(outcome.fOk) << outcome.strLog;

    SetTimeOverride(block.GetBlockTime() - 7201);
    outcome = RunCheckBlock(block);
    EXPECT_FALSE(outcome.fOk);
    EXPECT_EQ(LastError(outcome.strLog), "CheckBlock() : block timestamp too far in the future");
    EXPECT_EQ(outcome.nPoints, 0);

    // The network offset counts as well.
    {
        // One second of offset on the clock of 7201 seconds before the block makes the distance
        // 7200 again, so the block just refused now passes.
        CScopedNetworkTimeOffset offset(1);
        outcome = RunCheckBlock(block);
        EXPECT_TRUE(outcome.fOk) << outcome.strLog;
    }
    // The override outlives the test, so it is set back here for the tests that run after this
    // one.
    SetTimeOverride(0);
}

TEST(CheckBlockTest, LeavesTheTreeAndAddsPointsEachTime)
{
    CBlock block = BuildGenesisBlock();
    // Emptied so that the tree found afterwards can only come from CheckBlock, which builds it to
    // compare the root and leaves it in the block.
    block.vMerkleTree.clear();
    ASSERT_TRUE(block.CheckBlock());
    ASSERT_EQ(block.vMerkleTree.size(), 1u);
    EXPECT_EQ(block.vMerkleTree.back(), block.hashMerkleRoot);

    // Nothing about the first refusal is remembered: the second call runs the rule again and adds
    // another 100 points.
    CBlock empty;
    empty.CheckBlock();
    empty.CheckBlock();
    EXPECT_EQ(empty.nPenalty, 200);
}

TEST(CheckBlockTest, RefusesEachBrokenFixtureBlock)
{
    struct Case
    {
        const char* pszName;
        const char* pszError;
        int nPoints;
    };
    // Each block breaks one rule behind the proof of work. A time too far ahead costs no points,
    // and a bad transaction costs the 10 points of the transaction's own failure instead of 100.
    const Case cases[] = {
        {"future-time", "CheckBlock() : block timestamp too far in the future", 0},
        {"first-not-coinbase", "CheckBlock() : first tx is not coinbase", 100},
        {"two-coinbases", "CheckBlock() : more than one coinbase", 100},
        {"bad-tx", "CheckBlock() : CheckTransaction failed", 10},
        {"duplicate-tx", "CheckBlock() : duplicate transaction", 100},
        {"sigops-20001", "CheckBlock() : out-of-bounds SigOpCount", 100},
        {"merkle-mismatch", "CheckBlock() : hashMerkleRoot mismatch", 100},
    };
    for (const Case& c : cases) {
        CFixtureBlock b = LoadBadFixtureBlock(c.pszName);
        // Mined: the rule before these holds.
        ASSERT_TRUE(CheckProofOfWork(b.block.GetPoWHash(), b.block.nBits)) << c.pszName;
        CCheckOutcome outcome = RunCheckBlock(b.block);
        EXPECT_FALSE(outcome.fOk) << c.pszName;
        EXPECT_EQ(LastError(outcome.strLog), c.pszError) << c.pszName;
        EXPECT_EQ(outcome.nPoints, c.nPoints) << c.pszName;
        // One refusal, one line.
        EXPECT_EQ(CountOccurrences(outcome.strLog, "ERROR: "), std::string(c.pszName) == "bad-tx" ? 2u : 1u)
            << outcome.strLog;
    }
}

TEST(CheckBlockTest, BrokenTransactionLogsItsOwnReasonFirst)
{
    CFixtureBlock b = LoadBadFixtureBlock("bad-tx");
    CCheckOutcome outcome = RunCheckBlock(b.block);
    // Both lines are looked up by position, because their order is what is tested: the reason from
    // the transaction has to come before the block's summary.
    size_t nTx = outcome.strLog.find("ERROR: CTransaction::CheckTransaction() : vout empty\n");
    size_t nBlock = outcome.strLog.find("ERROR: CheckBlock() : CheckTransaction failed\n");
    ASSERT_NE(nTx, std::string::npos) << outcome.strLog;
    ASSERT_NE(nBlock, std::string::npos) << outcome.strLog;
    EXPECT_LT(nTx, nBlock);
    // The points stay on the transaction as well, the same 10 that the block is given for it.
    EXPECT_EQ(b.block.vtx[1].nPenalty, 10);
}

TEST(CheckBlockTest, SigOpLimitIsTheSumOverTheBlock)
{
    // Adds up the basic count over all transactions, coinbase included, the same sum that the rule
    // limits to 20,000.
    auto sigops = [](const CBlock& block) {
        unsigned int n = 0;
        for (const CTransaction& tx : block.vtx)
            n += tx.GetBasicSigOpCount();
        return n;
    };
    CFixtureBlock bad = LoadBadFixtureBlock("sigops-20001");
    EXPECT_EQ(sigops(bad.block), 20001u);

    // The main branch holds a block with exactly the limit.
    bool fFound = false;
    // The block at the limit is found by its count and not by a fixed height. fFound keeps the
    // test from passing when no fixture block has exactly 20,000.
    for (const CFixtureBlock& b : LoadFixtureBlocks("block")) {
        if (sigops(b.block) == 20000u) {
            fFound = true;
            EXPECT_TRUE(b.block.CheckBlock()) << b.line.Get("height");
        }
    }
    EXPECT_TRUE(fFound);
}

TEST(CheckBlockTest, ContextualFixtureBlocksPass)
{
    // These break rules that need the chain; on their own they are sound.
    const char* const names[] = {"wrong-bits",        "early-time",   "non-final",    "immature-spend",
                                 "overpaid-coinbase", "double-spend", "bad-signature"};
    for (const char* pszName : names) {
        CFixtureBlock b = LoadBadFixtureBlock(pszName);
        EXPECT_TRUE(b.block.CheckBlock()) << pszName;
        // A block that passes must not pick up points on the way, or a peer would be charged for a
        // block that is sound by itself.
        EXPECT_EQ(b.block.nPenalty, 0) << pszName;
    }
}

TEST(CheckBlockTest, AcceptsEveryBlockOfTheFixtureChains)
{
    std::vector<CFixtureBlock> vBlocks = LoadFixtureBlocks("block");
    ASSERT_FALSE(vBlocks.empty());
    std::set<std::string> setFiles;
    for (const CFixtureBlock& b : vBlocks) {
        const std::string strWhat = b.line.Get("file") + " height " + b.line.Get("height");
        setFiles.insert(b.line.Get("file"));
        // The fixture line states the hash, the parent and the transaction count separately from
        // the block bytes, so a misread block is told apart from one that CheckBlock refuses.
        EXPECT_EQ(b.block.GetHash(), b.line.GetHash("hash")) << strWhat;
        EXPECT_EQ(b.block.hashPrevBlock, b.line.GetHash("parent")) << strWhat;
        EXPECT_EQ(static_cast<int>(b.block.vtx.size()), b.line.GetInt("txs")) << strWhat;
        CCheckOutcome outcome = RunCheckBlock(b.block);
        EXPECT_TRUE(outcome.fOk) << strWhat << "\n" << outcome.strLog;
        EXPECT_EQ(outcome.nPoints, 0) << strWhat;
        EXPECT_EQ(b.block.vMerkleTree.back(), b.block.hashMerkleRoot) << strWhat;
    }
    // Guards against a fixture file that is missing from the list, which the loop alone would not
    // notice.
    EXPECT_EQ(setFiles,
              std::set<std::string>({"testnet-chain.dat", "testnet-side.dat", "mainnet-chain.dat"}));
}

TEST(CheckBlockTest, FixtureChainsLinkUp)
{
    // Every block's parent is the block before it in its file, or (for the side branch) a block of
    // the main branch at the height below.
    std::map<uint256, int> mapHeight;
    for (const CFixtureBlock& b : LoadFixtureBlocks("block")) {
        int nHeight = b.line.GetInt("height");
        if (nHeight == 0) {
            EXPECT_EQ(b.block.GetHash(), BuildGenesisBlock().GetHash()) << b.line.Get("file");
        } else {
            // Only blocks already passed are in the map, so a parent has to be listed before its
            // child; this also means the main branch comes before the side branch that forks from
            // it. Each file that starts at height 0 enters the same genesis hash again, with the
            // same height.
            auto mi = mapHeight.find(b.block.hashPrevBlock);
            ASSERT_NE(mi, mapHeight.end()) << b.line.Get("file") << " height " << nHeight;
            EXPECT_EQ(mi->second, nHeight - 1);
        }
        mapHeight[b.block.GetHash()] = nHeight;
    }
}

TEST(BlockPrintTest, GenesisBlock)
{
    CBlock block = BuildGenesisBlock();
    std::string strLog = CaptureDebugLog([&] { block.Print(); });
    // Print shortens the hashes: 20 hex digits for the block, proof-of-work and previous hashes,
    // 10 for the merkle root.
    const std::string strFirst =
        "CBlock(hash=ed5af2b2ed78e98d04d1, PoW=0000062f2c49df348c5c, ver=1, "
        "hashPrevBlock=00000000000000000000, hashMerkleRoot=df18dcac84, nTime=1388322142, "
        "nBits=1e0ffff0, nNonce=736546, vtx=1)\n";
    EXPECT_EQ(strLog.substr(0, strFirst.size()), strFirst);
    const std::string strTx = "  " + block.vtx[0].ToString();
    EXPECT_EQ(strLog.substr(strFirst.size(), strTx.size()), strTx);
    // Compares all that is left of the log, so any extra output fails too. With one transaction
    // the tree has a single entry, equal to the merkle root in the first line.
    EXPECT_EQ(strLog.substr(strFirst.size() + strTx.size()), "  vMerkleTree: df18dcac84 \n");
}

} // namespace
