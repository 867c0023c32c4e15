#include "chain/connectedchain.h"
#include "common/logcapture.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/txdb.h"
#include "chain/txinputs.h"
#include "script/sign.h"
#include "script/standard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chaintest;

namespace {

std::string ShortHash(const uint256& hash)
{
    return hash.ToHexPrefix(10);
}

class TxInputsTest : public ConnectedChainTest
{
protected:
    // A transaction spending the outpoints (each output of txFrom[i]) to the outputs, every input
    // signed with the fixture keys.
    CTransaction MakeSignedSpend(const std::vector<std::pair<COutPoint, const CTransaction*>>& vInputs,
                                 const std::vector<CTxOut>& vOut)
    {
        CTransaction tx;
        for (const auto& input : vInputs)
            tx.vin.push_back(CTxIn(input.first));
        tx.vout = vOut;
        for (unsigned int i = 0; i < vInputs.size(); i++) {
            EXPECT_TRUE(SignTxInput(keystore, *vInputs[i].second, tx, i)) << i;
        }
        return tx;
    }

    // Spends the coinbase of the main-branch height to one output of the given value.
    CTransaction SpendCoinbase(int nHeight, int64_t nValue)
    {
        const CTransaction& txFrom = vMain[nHeight].block.vtx[0];
        return MakeSignedSpend({{MainOutPoint(nHeight, 0, 0), &txFrom}},
                               {CTxOut(nValue, txFrom.vout[0].scriptPubKey)});
    }

    int64_t CoinbaseValue(int nHeight) const { return vMain[nHeight].block.vtx[0].vout[0].nValue; }

    static void AddToPool(const CTransaction& tx)
    {
        LOCK(ChainState().mempool.cs);
        ChainState().mempool.InsertTx(tx.GetHash(), tx);
    }

    static bool Fetch(const CTransaction& tx, bool fForBlock, bool fForMiner, FetchedInputMap& inputs,
                      bool& fInvalid, const PendingTxIndexMap& mapPending = PendingTxIndexMap())
    {
        CTxDB txdb("r");
        return FetchInputs(tx, txdb, mapPending, fForBlock, fForMiner, inputs, fInvalid);
    }

    // Fetches for the pool and connects at the entry (the tip when null), as the pool does it.
    static bool FetchAndConnect(const CTransaction& tx, const CBlockIndexEntry* pindexAt,
                                bool fForBlock = false, bool fCheckP2SH = true)
    {
        FetchedInputMap inputs;
        bool fInvalid = false;
        if (!Fetch(tx, false, false, inputs, fInvalid)) return false;
        PendingTxIndexMap mapPending;
        LOCK(ChainState().cs_main);
        return ConnectInputs(tx, inputs, mapPending, MemPoolTxPos(), pindexAt ? pindexAt : ChainState().pindexTip,
                             fForBlock, false, fCheckP2SH);
    }
};

// Two inputs spending two outputs of one transaction fetch it once; an entry the caller put into
// the map stays.
TEST_F(TxInputsTest, OneEntryPerSpentTransaction)
{
    ConnectMainTo(52);
    const CTransaction& txFrom = vMain[52].block.vtx[1];
    CTransaction tx;
    tx.vin.push_back(CTxIn(COutPoint(txFrom.GetHash(), 0)));
    tx.vin.push_back(CTxIn(COutPoint(txFrom.GetHash(), 1)));
    tx.vout.push_back(CTxOut(1, CScript()));

    FetchedInputMap inputs;
    inputs[uint256(77)].second.nLockTime = 77;
    bool fInvalid = true;
    ASSERT_TRUE(Fetch(tx, false, false, inputs, fInvalid));
    EXPECT_FALSE(fInvalid);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs.at(uint256(77)).second.nLockTime, 77u);
    EXPECT_EQ(inputs.at(txFrom.GetHash()).second, txFrom);
    EXPECT_EQ(inputs.at(txFrom.GetHash()).first, ReadRecord(txFrom.GetHash()));
}

// An output index past the spent transaction's outputs makes the transaction invalid in every
// mode, with 100 points.
TEST_F(TxInputsTest, OutputIndexOutOfRangeIsInvalid)
{
    ConnectMainTo(31);
    const CTransaction& txFrom = vMain[31].block.vtx[1];
    ASSERT_EQ(txFrom.vout.size(), 2u);
    for (int nMode = 0; nMode < 3; nMode++) {
        SCOPED_TRACE(nMode);
        CTransaction tx;
        tx.vin.push_back(CTxIn(COutPoint(txFrom.GetHash(), 5)));
        tx.vout.push_back(CTxOut(1, CScript()));
        FetchedInputMap inputs;
        bool fInvalid = false;
        bool fResult = true;
        std::string strLog =
            CaptureDebugLog([&] { fResult = Fetch(tx, nMode == 1, nMode == 2, inputs, fInvalid); });
        EXPECT_FALSE(fResult);
        EXPECT_TRUE(fInvalid);
        EXPECT_EQ(tx.nPenalty, 100);
        EXPECT_NE(strLog.find("ERROR: FetchInputs() : " + ShortHash(tx.GetHash()) +
                              " prevout.n out of range 5 2 2 prev tx " + ShortHash(txFrom.GetHash()) + "\n"),
                  std::string::npos)
            << strLog;
    }

    // ConnectInputs makes the same test against the record's slots.
    CTransaction tx = MakeSignedSpend({{COutPoint(txFrom.GetHash(), 1), &txFrom}}, {CTxOut(1, CScript())});
    FetchedInputMap inputs;
    bool fInvalid = false;
    ASSERT_TRUE(Fetch(tx, false, false, inputs, fInvalid));
    inputs.at(txFrom.GetHash()).first.vSpent.resize(1);
    PendingTxIndexMap mapPending;
    bool fResult = true;
    std::string strLog = CaptureDebugLog([&] {
        LOCK(ChainState().cs_main);
        fResult = ConnectInputs(tx, inputs, mapPending, MemPoolTxPos(), ChainState().pindexTip, false, false, true);
    });
    EXPECT_FALSE(fResult);
    EXPECT_EQ(tx.nPenalty, 100);
    EXPECT_NE(strLog.find("ConnectInputs() : " + ShortHash(tx.GetHash()) +
                          " prevout.n out of range 1 2 1 prev tx "),
              std::string::npos)
        << strLog;
}

// A parent that only the pool holds: the pool caller takes it from there with a fresh record of
// unspent slots; block and miner callers need an index record and fail (the miner silently).
// Without a parent anywhere the inputs are missing, which is not invalidity.
TEST_F(TxInputsTest, ParentsFromThePool)
{
    ConnectMainTo(40);
    const CTxOut out(CoinbaseValue(40) / 2, vMain[40].block.vtx[0].vout[0].scriptPubKey);
    CTransaction txParent = MakeSignedSpend({{MainOutPoint(40, 0, 0), &vMain[40].block.vtx[0]}}, {out, out});
    AddToPool(txParent);
    CTransaction tx =
        MakeSignedSpend({{COutPoint(txParent.GetHash(), 1), &txParent}}, {CTxOut(1, CScript())});
    const std::string strNotIndexed = "FetchInputs() : " + ShortHash(tx.GetHash()) + " prev tx " +
                                      ShortHash(txParent.GetHash()) + " index entry not found";

    struct CCase
    {
        bool fForBlock;
        bool fForMiner;
        bool fResult;
        std::string strLog;
    };
    const std::vector<CCase> vCases = {
        {false, false, true, ""},
        {true, false, false, strNotIndexed},
        {false, true, false, ""},
    };
    for (const CCase& c : vCases) {
        SCOPED_TRACE(c.fForBlock ? "block" : c.fForMiner ? "miner" : "pool");
        FetchedInputMap inputs;
        bool fInvalid = true;
        bool fResult = !c.fResult;
        std::string strLog =
            CaptureDebugLog([&] { fResult = Fetch(tx, c.fForBlock, c.fForMiner, inputs, fInvalid); });
        EXPECT_EQ(fResult, c.fResult);
        EXPECT_FALSE(fInvalid);
        if (c.strLog.empty()) {
            EXPECT_EQ(strLog.find("ERROR"), std::string::npos) << strLog;
        } else {
            EXPECT_NE(strLog.find(c.strLog), std::string::npos) << strLog;
        }
        if (c.fResult) {
            ASSERT_EQ(inputs.size(), 1u);
            const auto& entry = inputs.at(txParent.GetHash());
            EXPECT_EQ(entry.second, txParent);
            EXPECT_TRUE(entry.first.diskPos.IsNull());
            ASSERT_EQ(entry.first.vSpent.size(), 2u);
            EXPECT_TRUE(entry.first.vSpent[0].IsNull());
            EXPECT_TRUE(entry.first.vSpent[1].IsNull());
        } else {
            // No half-filled entry is left behind.
            EXPECT_TRUE(inputs.empty());
        }
    }

    // A pool transaction's record in the miner's pending map (at the pool position) sends the
    // lookup to the pool.
    {
        PendingTxIndexMap mapPending;
        mapPending[txParent.GetHash()] = CTxIndexRecord(MemPoolTxPos(), 2);
        mapPending[txParent.GetHash()].vSpent[0] = MemPoolTxPos();
        FetchedInputMap inputs;
        bool fInvalid = true;
        ASSERT_TRUE(Fetch(tx, false, true, inputs, fInvalid, mapPending));
        EXPECT_EQ(inputs.at(txParent.GetHash()).second, txParent);
        EXPECT_EQ(inputs.at(txParent.GetHash()).first, mapPending.at(txParent.GetHash()));
    }

    // Missing everywhere.
    ChainState().mempool.RemoveTx(txParent);
    FetchedInputMap inputs;
    bool fInvalid = true;
    bool fResult = true;
    std::string strLog = CaptureDebugLog([&] { fResult = Fetch(tx, false, false, inputs, fInvalid); });
    EXPECT_FALSE(fResult);
    EXPECT_FALSE(fInvalid);
    EXPECT_EQ(tx.nPenalty, 0);
    EXPECT_TRUE(inputs.empty());
    EXPECT_NE(strLog.find("FetchInputs() : " + ShortHash(tx.GetHash()) + " mempool Tx prev not found " +
                          ShortHash(txParent.GetHash())),
              std::string::npos)
        << strLog;
}

// Block and miner callers see the records the block (or template) has changed so far; the pool
// caller reads the database only.
TEST_F(TxInputsTest, PendingRecordsComeFirstForBlocksAndMiners)
{
    ConnectMainTo(40);
    const uint256 hashFrom = vMain[40].block.vtx[0].GetHash();
    CTransaction tx = SpendCoinbase(40, 1);
    PendingTxIndexMap mapPending;
    mapPending[hashFrom] = ReadRecord(hashFrom);
    mapPending[hashFrom].vSpent[0] = CDiskTxPos(1, 2, 3);

    for (int nMode = 0; nMode < 3; nMode++) {
        SCOPED_TRACE(nMode);
        FetchedInputMap inputs;
        bool fInvalid = false;
        ASSERT_TRUE(Fetch(tx, nMode == 1, nMode == 2, inputs, fInvalid, mapPending));
        EXPECT_EQ(inputs.at(hashFrom).first.vSpent[0], nMode == 0 ? CDiskTxPos() : CDiskTxPos(1, 2, 3));
    }
}

// A coinbase is spendable from the block 30 heights above its own; 29 above it is refused with the
// depth. Without an entry to measure against, maturity is not tested.
TEST_F(TxInputsTest, CoinbaseMaturity)
{
    ConnectMainTo(70);
    CTransaction tx = SpendCoinbase(40, CoinbaseValue(40));
    struct CCase
    {
        int nAtHeight; // -1: no entry
        bool fResult;
        std::string strLog;
    };
    const std::vector<CCase> vCases = {
        {40, false, "ERROR: ConnectInputs() : tried to spend coinbase at depth 0\n"},
        {69, false, "ERROR: ConnectInputs() : tried to spend coinbase at depth 29\n"},
        {70, true, ""},
        {-1, true, ""},
    };
    for (const CCase& c : vCases) {
        SCOPED_TRACE(c.nAtHeight);
        FetchedInputMap inputs;
        bool fInvalid = false;
        ASSERT_TRUE(Fetch(tx, false, false, inputs, fInvalid));
        PendingTxIndexMap mapPending;
        const CBlockIndexEntry* pindexAt = c.nAtHeight < 0 ? nullptr : Entry(vMain[c.nAtHeight]);
        bool fResult = !c.fResult;
        std::string strLog = CaptureDebugLog([&] {
            LOCK(ChainState().cs_main);
            fResult = ConnectInputs(tx, inputs, mapPending, MemPoolTxPos(), pindexAt, false, false, true);
        });
        EXPECT_EQ(fResult, c.fResult);
        if (!c.strLog.empty()) {
            EXPECT_NE(strLog.find(c.strLog), std::string::npos) << strLog;
        }
        EXPECT_EQ(tx.nPenalty, 0);
    }
}

// An output whose slot already holds a spender is refused with that position; the miner is refused
// silently.
TEST_F(TxInputsTest, AlreadySpentOutputs)
{
    ConnectMainTo(40);
    CTransaction tx = SpendCoinbase(1, CoinbaseValue(1));
    const CDiskTxPos posSpender = ReadRecord(vMain[31].block.vtx[1].GetHash()).diskPos;
    for (int nMode = 0; nMode < 3; nMode++) {
        SCOPED_TRACE(nMode);
        FetchedInputMap inputs;
        bool fInvalid = false;
        ASSERT_TRUE(Fetch(tx, nMode == 1, nMode == 2, inputs, fInvalid));
        PendingTxIndexMap mapPending;
        bool fResult = true;
        std::string strLog = CaptureDebugLog([&] {
            LOCK(ChainState().cs_main);
            fResult = ConnectInputs(tx, inputs, mapPending, CDiskTxPos(1, 4, 5), ChainState().pindexTip, nMode == 1,
                                    nMode == 2, true);
        });
        EXPECT_FALSE(fResult);
        if (nMode == 2) {
            EXPECT_EQ(strLog.find("ERROR"), std::string::npos) << strLog;
        } else {
            EXPECT_NE(strLog.find("ERROR: ConnectInputs() : " + ShortHash(tx.GetHash()) +
                                  " prev tx already used at " + posSpender.ToString() + "\n"),
                      std::string::npos)
                << strLog;
        }
        EXPECT_EQ(tx.nPenalty, 0);
    }
    EXPECT_EQ(posSpender.ToString().find("(nFile=1, nBlockPos="), 0u);
}

// Signatures of a block's transactions are not checked while the best height is below the last
// checkpoint (0 on the test network, so only before the first block); the pool always checks.
TEST_F(TxInputsTest, SignatureChecksBelowTheLastCheckpoint)
{
    ConnectMainTo(40);
    CTransaction tx = SpendCoinbase(40, CoinbaseValue(40) - 10);
    tx.vout[0].nValue += 1; // after signing: the signature no longer matches
    struct CCase
    {
        bool fForBlock;
        int nBest;
        bool fResult;
    };
    const std::vector<CCase> vCases = {
        {true, -1, true},
        {true, 0, false},
        {true, 40, false},
        {false, -1, false},
    };
    for (const CCase& c : vCases) {
        SCOPED_TRACE(testing::Message() << c.fForBlock << " " << c.nBest);
        tx.nPenalty = 0;
        FetchedInputMap inputs;
        bool fInvalid = false;
        ASSERT_TRUE(Fetch(tx, c.fForBlock, false, inputs, fInvalid));
        PendingTxIndexMap mapPending;
        LOCK(ChainState().cs_main);
        ChainState().nBestHeight = c.nBest;
        bool fResult = !c.fResult;
        std::string strLog = CaptureDebugLog([&] {
            LOCK(ChainState().cs_main);
            fResult =
                ConnectInputs(tx, inputs, mapPending, CDiskTxPos(1, 4, 5), nullptr, c.fForBlock, false, true);
        });
        ChainState().nBestHeight = 40;
        EXPECT_EQ(fResult, c.fResult);
        if (!c.fResult) {
            EXPECT_NE(strLog.find("ERROR: ConnectInputs() : " + ShortHash(tx.GetHash()) +
                                  " VerifySignature failed\n"),
                      std::string::npos)
                << strLog;
            EXPECT_EQ(tx.nPenalty, 100);
        }
    }
}

// A pay-to-script-hash input whose redeem script fails, while the outer script passes, is refused
// without points when the evaluation is on, and passes when it is off.
TEST_F(TxInputsTest, PayToScriptHashOnlyFailure)
{
    ConnectMainTo(31);
    const CTransaction& txFrom = vMain[31].block.vtx[1];
    CScript redeem;
    ASSERT_TRUE(PayToMultisig(redeem, 2, {vKeys[2], vKeys[3], vKeys[4]}));
    CScript scriptP2SH;
    PayToDestination(scriptP2SH, GetScriptID(redeem));
    ASSERT_EQ(txFrom.vout[0].scriptPubKey, scriptP2SH);

    CTransaction tx;
    tx.vin.push_back(CTxIn(COutPoint(txFrom.GetHash(), 0)));
    // The redeem script without any signature for it.
    tx.vin[0].scriptSig << std::vector<unsigned char>(redeem.begin(), redeem.end());
    tx.vout.push_back(CTxOut(txFrom.vout[0].nValue, CScript()));

    bool fResult = true;
    std::string strLog = CaptureDebugLog([&] { fResult = FetchAndConnect(tx, nullptr, false, true); });
    EXPECT_FALSE(fResult);
    EXPECT_NE(
        strLog.find("ERROR: ConnectInputs() : " + ShortHash(tx.GetHash()) + " P2SH VerifySignature failed\n"),
        std::string::npos)
        << strLog;
    EXPECT_EQ(tx.nPenalty, 0);

    EXPECT_TRUE(FetchAndConnect(tx, nullptr, false, false));
}

// Value in against value out, and the range of the spent values.
TEST_F(TxInputsTest, ValuesInAndOut)
{
    ConnectMainTo(70);
    struct CCase
    {
        int64_t nDelta; // outputs minus inputs
        bool fResult;
    };
    for (const CCase& c : std::vector<CCase>{{1, false}, {0, true}, {-1, true}}) {
        SCOPED_TRACE(c.nDelta);
        CTransaction tx = SpendCoinbase(40, CoinbaseValue(40) + c.nDelta);
        bool fResult = !c.fResult;
        std::string strLog = CaptureDebugLog([&] { fResult = FetchAndConnect(tx, nullptr); });
        EXPECT_EQ(fResult, c.fResult);
        EXPECT_EQ(tx.nPenalty, c.fResult ? 0 : 100);
        if (!c.fResult) {
            EXPECT_NE(strLog.find("ERROR: ConnectInputs() : " + ShortHash(tx.GetHash()) +
                                  " value in < value out\n"),
                      std::string::npos)
                << strLog;
        }
    }

    // A spent value beyond the money range (a parent taken unchecked into the pool), alone or as a
    // running sum.
    CTransaction txParent;
    txParent.vin.push_back(CTxIn(COutPoint(uint256(99), 0)));
    txParent.vout.push_back(CTxOut(MAX_MONEY + 1, CScript()));
    txParent.vout.push_back(CTxOut(MAX_MONEY, CScript()));
    txParent.vout.push_back(CTxOut(1, CScript()));
    AddToPool(txParent);
    for (const std::vector<uint32_t>& vOuts : std::vector<std::vector<uint32_t>>{{0}, {1, 2}}) {
        CTransaction tx;
        for (uint32_t n : vOuts)
            tx.vin.push_back(CTxIn(COutPoint(txParent.GetHash(), n)));
        tx.vout.push_back(CTxOut(1, CScript()));
        bool fResult = true;
        std::string strLog = CaptureDebugLog([&] { fResult = FetchAndConnect(tx, nullptr); });
        EXPECT_FALSE(fResult);
        EXPECT_EQ(tx.nPenalty, 100);
        EXPECT_NE(strLog.find("ERROR: ConnectInputs() : txin values out of range\n"), std::string::npos)
            << strLog;
    }
}

// The spends are recorded in ConnectInputs' own copy of the inputs and, for block and miner
// callers, in the pending map, one record per spent transaction holding all of its spent slots.
// The caller's inputs never change.
TEST_F(TxInputsTest, SpendsReachOnlyThePendingMap)
{
    ConnectMainTo(52);
    const CTransaction& txFrom = vMain[52].block.vtx[1];
    ASSERT_EQ(txFrom.vout.size(), 2u);
    CTransaction tx = MakeSignedSpend(
        {{COutPoint(txFrom.GetHash(), 0), &txFrom}, {COutPoint(txFrom.GetHash(), 1), &txFrom}},
        {CTxOut(1, CScript())});
    const CDiskTxPos posSpender(1, 1000, 1100);
    for (int nMode = 0; nMode < 3; nMode++) {
        SCOPED_TRACE(nMode);
        FetchedInputMap inputs;
        bool fInvalid = false;
        ASSERT_TRUE(Fetch(tx, nMode == 1, nMode == 2, inputs, fInvalid));
        const FetchedInputMap inputsBefore = inputs;
        PendingTxIndexMap mapPending;
        LOCK(ChainState().cs_main);
        ASSERT_TRUE(
            ConnectInputs(tx, inputs, mapPending, posSpender, ChainState().pindexTip, nMode == 1, nMode == 2, true));
        EXPECT_EQ(inputs.at(txFrom.GetHash()).first, inputsBefore.at(txFrom.GetHash()).first);
        EXPECT_TRUE(inputs.at(txFrom.GetHash()).first.vSpent[0].IsNull());
        if (nMode == 0) {
            EXPECT_TRUE(mapPending.empty());
            continue;
        }
        ASSERT_EQ(mapPending.size(), 1u);
        const CTxIndexRecord& txindex = mapPending.at(txFrom.GetHash());
        EXPECT_EQ(txindex.diskPos, ReadRecord(txFrom.GetHash()).diskPos);
        ASSERT_EQ(txindex.vSpent.size(), 2u);
        EXPECT_EQ(txindex.vSpent[0], posSpender);
        EXPECT_EQ(txindex.vSpent[1], posSpender);
    }
    // Nothing was written.
    EXPECT_TRUE(ReadRecord(txFrom.GetHash()).vSpent[0].IsNull());
}

} // namespace
