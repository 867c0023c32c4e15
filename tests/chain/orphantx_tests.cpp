/*
 * These tests drive StoreOrphanTx, RemoveOrphanTx and TrimOrphanTxMap and then read the two maps
 * they maintain in ChainState(). mapOrphan owns each stored stream under its transaction's hash,
 * while mapOrphanByPrev lists the same streams by raw pointer under the hashes their inputs spend,
 * so the two have to change together. The builders produce distinct transactions and wrap them in
 * streams, and ExpectConsistent compares both maps in both directions after changes. The tests
 * hold cs_main whenever they touch the maps.
 */
#include "common/dbtestenv.h"
#include "common/freshchainstate.h"

#include "chain/chainstate.h"
#include "chain/orphantx.h"
#include "script/script.h"
#include "script/transaction.h"
#include "serialize/serialize.h"
#include "serialize/streams.h"
#include "util/sync.h"
#include "util/version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace dbtest;

namespace {

// A transaction spending output 0 of each parent; nTag tells otherwise equal ones apart.
CTransaction OrphanOf(const std::vector<uint256>& vParents, uint32_t nTag, size_t nScriptBytes = 1)
{
    const std::vector<unsigned char> vchScript(nScriptBytes, 0x51);
    CTransaction tx;
    for (const uint256& hashParent : vParents)
        tx.vin.push_back(
            CTxIn(COutPoint(hashParent, 0), CScript(vchScript.data(), vchScript.data() + vchScript.size())));
    tx.vout.push_back(CTxOut(1000, CScript() << OP_1));
    // The lock time is part of the serialized form, so a different tag gives a different hash even
    // when the parents are equal.
    tx.nLockTime = nTag;
    return tx;
}

// An orphan of one parent whose serialized form is exactly nSize bytes.
CTransaction OrphanOfSize(unsigned int nSize, uint32_t nTag)
{
    const unsigned int nBase = SerializedSize(OrphanOf({uint256(1)}, nTag, 0));
    // nSize must not be below nBase, or this subtraction wraps around.
    size_t nScript = nSize - nBase;
    // The script's length prefix is one byte when empty but three bytes at several thousand, so
    // for 5000 the first guess comes out two bytes too long and the loop steps back twice.
    while (SerializedSize(OrphanOf({uint256(1)}, nTag, nScript)) > nSize)
        nScript--;
    CTransaction tx = OrphanOf({uint256(1)}, nTag, nScript);
    // Some sizes cannot be reached: 252 script bytes give nBase + 252, but 253 need the longer
    // prefix and give nBase + 255. This check reports such a request.
    EXPECT_EQ(SerializedSize(tx), nSize);
    return tx;
}

CDataStream StreamOf(const CTransaction& tx)
{
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << tx;
    return ss;
}

// Both maps describe the same orphans: every orphan is listed under each of its parents with its
// own stream, and nothing else is listed.
void ExpectConsistent()
{
    // The calling tests already hold cs_main, so this relies on the lock being recursive.
    LOCK(ChainState().cs_main);
    size_t nListed = 0;
    for (const auto& byPrev : ChainState().mapOrphanByPrev) {
        EXPECT_FALSE(byPrev.second.empty());
        for (const auto& entry : byPrev.second) {
            auto it = ChainState().mapOrphan.find(entry.first);
            // A failed assertion leaves only this function, so the calling test goes on with its
            // next statement.
            ASSERT_NE(it, ChainState().mapOrphan.end());
            // Equal contents would not be enough: the index must point at the very stream that
            // mapOrphan owns, or it would dangle once that one is freed.
            EXPECT_EQ(it->second.get(), entry.second);
            nListed++;
        }
    }
    size_t nExpected = 0;
    for (const auto& entry : ChainState().mapOrphan) {
        // Reading moves the stream's read position, so a copy is parsed and the stored stream
        // stays unread.
        CDataStream ss(*entry.second);
        CTransaction tx;
        ss >> tx;
        // A parent spent by two inputs counts once: parents 10, 20, 10 add 2 to the expected
        // total.
        std::set<uint256> setParents;
        for (const CTxIn& txin : tx.vin)
            setParents.insert(txin.prevout.hash);
        for (const uint256& hashParent : setParents)
            EXPECT_EQ(ChainState().mapOrphanByPrev.at(hashParent).count(entry.first), 1u);
        nExpected += setParents.size();
    }
    // Each expected pair was found above, so equal totals rule out surplus entries in the index.
    EXPECT_EQ(nListed, nExpected);
}

using OrphanTxTest = DbEnvTest;

TEST_F(OrphanTxTest, StoreIndexesByEveryParentAndKeepsTheFirstStream)
{
    LOCK(ChainState().cs_main);
    CTransaction tx = OrphanOf({uint256(10), uint256(20), uint256(10)}, 1);
    const uint256 hash = tx.GetHash();
    ASSERT_TRUE(StoreOrphanTx(StreamOf(tx)));
    EXPECT_NE(LogSinceStart().find("stored orphan tx " + hash.ToHexPrefix(10) + " (mapsz 1)\n"),
              std::string::npos);

    ASSERT_EQ(ChainState().mapOrphan.size(), 1u);
    ASSERT_EQ(ChainState().mapOrphanByPrev.size(), 2u);
    ExpectConsistent();

    // The same transaction again, carried with a trailing byte: refused, the first stream stays.
    CDataStream msgAgain = StreamOf(tx);
    // The hash comes from the transaction alone, so the extra byte leaves it unchanged but would
    // show up in the contents if the stored stream were replaced.
    msgAgain << static_cast<unsigned char>(0);
    const CDataStream* pFirst = ChainState().mapOrphan.at(hash).get();
    const std::string strFirst = pFirst->str();
    const size_t nMark = LogSinceStart().size();
    EXPECT_FALSE(StoreOrphanTx(msgAgain));
    EXPECT_EQ(LogSinceStart().substr(nMark), "");
    EXPECT_EQ(ChainState().mapOrphan.at(hash).get(), pFirst);
    EXPECT_EQ(ChainState().mapOrphan.at(hash)->str(), strFirst);
}

// The limit counts the unread bytes of the stream, whatever was read from it before.
TEST_F(OrphanTxTest, SizeLimitOnTheUnreadBytes)
{
    LOCK(ChainState().cs_main);
    const struct
    {
        unsigned int nTxSize;
        unsigned int nAlreadyRead;
        bool fStored;
    } cases[] = {
        {5000, 0, true},
        {5001, 0, false},
        {5000, 1000, true},
    };
    uint32_t nTag = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTxSize);
        CTransaction tx = OrphanOfSize(c.nTxSize, ++nTag);
        CDataStream msg(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        std::vector<char> vchHeader(c.nAlreadyRead, 'h');
        msg.write(vchHeader.data(), vchHeader.size());
        msg << tx;
        // With 1000 bytes already read, the stream holds 6000 bytes in total but only 5000 unread,
        // and must still be accepted.
        msg.ignore(c.nAlreadyRead);

        const size_t nMark = LogSinceStart().size();
        EXPECT_EQ(StoreOrphanTx(msg), c.fStored);
        EXPECT_EQ(ChainState().mapOrphan.count(tx.GetHash()), c.fStored ? 1u : 0u);
        const std::string strIgnored = "ignoring large orphan tx (size: " + std::to_string(c.nTxSize) +
                                       ", hash: " + tx.GetHash().ToHexPrefix(10) + ")\n";
        EXPECT_EQ(LogSinceStart().substr(nMark).find(strIgnored) != std::string::npos, !c.fStored);
    }
    ExpectConsistent();
}

TEST_F(OrphanTxTest, RemoveErasesParentEntriesThatBecomeEmpty)
{
    LOCK(ChainState().cs_main);
    const uint256 hashP(100), hashQ(200);
    CTransaction txBoth = OrphanOf({hashP, hashQ}, 1);
    CTransaction txP = OrphanOf({hashP}, 2);
    ASSERT_TRUE(StoreOrphanTx(StreamOf(txBoth)));
    ASSERT_TRUE(StoreOrphanTx(StreamOf(txP)));

    // Only txBoth spends hashQ, so that entry must vanish, while hashP keeps the one for txP.
    RemoveOrphanTx(txBoth.GetHash());
    EXPECT_EQ(ChainState().mapOrphan.size(), 1u);
    EXPECT_EQ(ChainState().mapOrphanByPrev.count(hashQ), 0u);
    ASSERT_EQ(ChainState().mapOrphanByPrev.count(hashP), 1u);
    EXPECT_EQ(ChainState().mapOrphanByPrev.at(hashP).size(), 1u);
    ExpectConsistent();

    // An unknown hash changes nothing.
    RemoveOrphanTx(uint256(12345));
    EXPECT_EQ(ChainState().mapOrphan.size(), 1u);

    // The key of the map entry itself may be passed.
    RemoveOrphanTx(ChainState().mapOrphanByPrev.at(hashP).begin()->first);
    // The key passed lay inside an entry this removal erases, so the call must not depend on it
    // afterwards.
    EXPECT_TRUE(ChainState().mapOrphan.empty());
    EXPECT_TRUE(ChainState().mapOrphanByPrev.empty());
}

TEST_F(OrphanTxTest, TrimRemovesExactlyTheExcess)
{
    LOCK(ChainState().cs_main);
    // The first parent is shared by every 97th orphan and the second belongs to one orphan alone,
    // so trimming has to shrink some index entries and erase others.
    for (uint32_t i = 0; i < MAX_ORPHAN_TRANSACTIONS; i++)
        ASSERT_TRUE(StoreOrphanTx(StreamOf(OrphanOf({uint256(i % 97 + 1), uint256(5000 + i)}, i))));
    EXPECT_EQ(TrimOrphanTxMap(MAX_ORPHAN_TRANSACTIONS), 0u);
    EXPECT_EQ(ChainState().mapOrphan.size(), MAX_ORPHAN_TRANSACTIONS);

    // Storing does not trim by itself: the store goes one over the limit here, and the next call
    // reports one eviction.
    ASSERT_TRUE(StoreOrphanTx(StreamOf(OrphanOf({uint256(1)}, MAX_ORPHAN_TRANSACTIONS))));
    EXPECT_EQ(TrimOrphanTxMap(MAX_ORPHAN_TRANSACTIONS), 1u);
    EXPECT_EQ(ChainState().mapOrphan.size(), MAX_ORPHAN_TRANSACTIONS);
    ExpectConsistent();

    EXPECT_EQ(TrimOrphanTxMap(10), MAX_ORPHAN_TRANSACTIONS - 10);
    EXPECT_EQ(ChainState().mapOrphan.size(), 10u);
    ExpectConsistent();

    EXPECT_EQ(TrimOrphanTxMap(0), 10u);
    EXPECT_TRUE(ChainState().mapOrphan.empty());
    EXPECT_TRUE(ChainState().mapOrphanByPrev.empty());
}

// The evicted orphans are spread over the whole store, not drawn from one end of it: removing half
// of 1000 orphans leaves survivors in both halves of the hash order.
TEST_F(OrphanTxTest, TrimDrawsFromTheWholeStore)
{
    LOCK(ChainState().cs_main);
    std::vector<uint256> vHashes;
    for (uint32_t i = 0; i < 1000; i++) {
        CTransaction tx = OrphanOf({uint256(i + 1)}, i);
        ASSERT_TRUE(StoreOrphanTx(StreamOf(tx)));
        vHashes.push_back(tx.GetHash());
    }
    // Once sorted, indexes below 500 are the lower half of the hash order.
    std::sort(vHashes.begin(), vHashes.end());
    ASSERT_EQ(TrimOrphanTxMap(500), 500u);

    size_t nLowKept = 0, nHighKept = 0;
    for (size_t i = 0; i < vHashes.size(); i++) {
        if (ChainState().mapOrphan.count(vHashes[i])) (i < 500 ? nLowKept : nHighKept)++;
    }
    // An even draw leaves about 250 survivors in each half, and drawing from one end would leave
    // none in one of them. The bound of 150 leaves wide room for chance.
    EXPECT_GT(nLowKept, 150u);
    EXPECT_GT(nHighKept, 150u);
}

// The store belongs to the chain state: a fresh state, as a restarted node builds, keeps none of the
// orphans of the state before it.
TEST_F(OrphanTxTest, FreshStateKeepsNoOrphanOfTheStateBefore)
{
    const CDataStream msg = StreamOf(OrphanOf({uint256(7)}, 1));
    {
        // The lock is a member of the state about to be replaced, so this scope must end before
        // the fresh one is started.
        LOCK(ChainState().cs_main);
        ASSERT_TRUE(StoreOrphanTx(msg));
    }
    StartFreshChainState();
    LOCK(ChainState().cs_main);
    EXPECT_TRUE(ChainState().mapOrphan.empty());
    EXPECT_TRUE(ChainState().mapOrphanByPrev.empty());
    // The same transaction would be refused if its hash were still known.
    EXPECT_TRUE(StoreOrphanTx(msg));
    EXPECT_EQ(ChainState().mapOrphan.size(), 1u);
    ExpectConsistent();
}

} // namespace
