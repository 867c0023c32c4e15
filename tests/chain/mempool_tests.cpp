#include "common/dbtestenv.h"

#include "common/freshchainstate.h"
#include "common/recordingwallet.h"
#include "common/logcapture.h"
#include "script/testkeys.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainoptions.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/genesis.h"
#include "chain/mempool.h"
#include "chain/orphantx.h"
#include "chain/txdb.h"
#include "chain/walletregistry.h"
#include "crypto/hash.h"
#include "key/key.h"
#include "script/keystore.h"
#include "script/script.h"
#include "script/sign.h"
#include "script/standard.h"
#include "script/transaction.h"
#include "serialize/serialize.h"
#include "serialize/streams.h"
#include "util/args.h"
#include "util/log.h"
#include "util/network.h"
#include "util/strencodings.h"
#include "util/sync.h"
#include "util/time.h"
#include "util/version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace dbtest;
using chaintest::CRecordingWallet;

namespace {

const int64_t COIN = COIN_UNITS;

CScript PayToKey(const CKey& key)
{
    CPublicKey vch = key.GetPubKey();
    CScript script;
    PayToDestination(script, CKeyID(Hash160(vch.begin(), vch.end())));
    return script;
}

std::string Short(const uint256& hash)
{
    return hash.ToHexPrefix(10);
}

unsigned int SizeOf(const CTransaction& tx)
{
    return SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
}

// The (before, after) pairs of the limiter's debug lines, in log order.
std::vector<std::pair<double, double>> RateLimitLines(const std::string& strLog)
{
    std::vector<std::pair<double, double>> v;
    const std::string strPrefix = "Rate limit dFreeCount: ";
    for (size_t pos = strLog.find(strPrefix); pos != std::string::npos;
         pos = strLog.find(strPrefix, pos + 1)) {
        double dBefore = 0, dAfter = 0;
        if (sscanf(strLog.c_str() + pos + strPrefix.size(), "%lf => %lf", &dBefore, &dAfter) != 2)
            ADD_FAILURE() << "unreadable limiter line";
        v.emplace_back(dBefore, dAfter);
    }
    return v;
}

class MemPoolTest : public DbEnvTest
{
protected:
    CBasicKeyStore keystore;
    CKey key = testkeys::FixedKey(1, true);
    CScript scriptKey;
    std::unique_ptr<CTxDB> ptxdb;
    int64_t nNow = 0;
    uint64_t nFunding = 0;
    std::vector<std::unique_ptr<CRecordingWallet>> vWallets;

    void SetUp() override
    {
        DbEnvTest::SetUp();
        keystore.AddKey(key);
        scriptKey = PayToKey(key);
        fTestNetwork = false;
        fDebugMode = false;
        mapArgValues.erase("-limitfreerelay");
        SetChainOptions(ReadChainOptions());
        SetClock(1700000000);
        ptxdb = std::make_unique<CTxDB>("cr+");
    }

    void TearDown() override
    {
        for (auto& pwallet : vWallets)
            UnregisterWallet(pwallet.get());
        ptxdb.reset();
        SetTimeOverride(0);
        fTestNetwork = false;
        fDebugMode = false;
        mapArgValues.erase("-limitfreerelay");
        SetChainOptions(ReadChainOptions());
        DbEnvTest::TearDown();
    }

    void SetClock(int64_t nTime)
    {
        nNow = nTime;
        SetTimeOverride(nTime);
    }

    CRecordingWallet& RegisterTestWallet()
    {
        vWallets.push_back(std::make_unique<CRecordingWallet>());
        RegisterWallet(vWallets.back().get());
        return *vWallets.back();
    }

    // Appends the block as a record to block file 1; the positions of its transactions.
    std::vector<CDiskTxPos> WriteBlock(const CBlock& block)
    {
        CAutoFile out(fopen(GetBlockFilePath(1).string().c_str(), "ab"), SERIAL_DISK, CLIENT_VERSION_NUMBER);
        if (out.IsNull()) throw std::runtime_error("cannot open the block file");
        uint32_t nSize = SerializedSize(block, SERIAL_DISK, CLIENT_VERSION_NUMBER);
        out << FLATDATA(pchMessageMagic) << nSize;
        uint32_t nBlockPos = static_cast<uint32_t>(ftello(out.Get()));
        out << block;
        uint32_t nTxPos = nBlockPos + BLOCK_HEADER_SIZE + GetSizeOfCompactSize(block.vtx.size());
        std::vector<CDiskTxPos> vPos;
        for (const CTransaction& tx : block.vtx) {
            vPos.emplace_back(1, nBlockPos, nTxPos);
            nTxPos += SerializedSize(tx, SERIAL_DISK, CLIENT_VERSION_NUMBER);
        }
        return vPos;
    }

    void Index(const CTransaction& tx, const CDiskTxPos& pos)
    {
        ASSERT_TRUE(ptxdb->UpdateTxIndex(tx.GetHash(), CTxIndexRecord(pos, tx.vout.size())));
    }

    // A confirmed transaction paying the values to the test key, in a block (not mined) of block
    // file 1, indexed with every output unspent.
    CTransaction Confirm(const std::vector<int64_t>& vValues)
    {
        CTransaction tx;
        tx.vin.push_back(CTxIn(COutPoint(uint256(++nFunding), 0), CScript() << OP_1));
        for (int64_t nValue : vValues)
            tx.vout.push_back(CTxOut(nValue, scriptKey));
        CBlock block;
        block.nTime = 1400000000;
        block.vtx.push_back(tx);
        Index(tx, WriteBlock(block)[0]);
        return tx;
    }
    CTransaction Confirm(int64_t nValue) { return Confirm(std::vector<int64_t>{nValue}); }

    // Spends the outpoints (output n of each given transaction) to the test key, signed.
    CTransaction Spend(const std::vector<std::pair<CTransaction, uint32_t>>& vInputs,
                       const std::vector<int64_t>& vValues, uint32_t nLockTime = 0, int32_t nVersion = 1)
    {
        CTransaction tx;
        tx.nVersion = nVersion;
        tx.nLockTime = nLockTime;
        for (const auto& input : vInputs)
            tx.vin.push_back(CTxIn(input.first.GetHash(), input.second));
        for (int64_t nValue : vValues)
            tx.vout.push_back(CTxOut(nValue, scriptKey));
        for (unsigned int i = 0; i < vInputs.size(); i++)
            EXPECT_TRUE(SignTxInput(keystore, vInputs[i].first, tx, i));
        return tx;
    }
    CTransaction Spend(const CTransaction& txFrom, uint32_t n, const std::vector<int64_t>& vValues,
                       uint32_t nLockTime = 0, int32_t nVersion = 1)
    {
        return Spend({{txFrom, n}}, vValues, nLockTime, nVersion);
    }

    // One confirmed output of nValueIn spent into nOutputs outputs of one coin, the rest left as
    // the fee (a transaction of about 160 + 34 * nOutputs bytes).
    CTransaction WideSpend(unsigned int nOutputs, int64_t nFee)
    {
        CTransaction txFund = Confirm(nOutputs * COIN + nFee);
        return Spend(txFund, 0, std::vector<int64_t>(nOutputs, COIN));
    }

    bool Accept(const CTransaction& tx, bool fWithInputs = true, bool* pfInputsMissing = nullptr)
    {
        return ChainState().mempool.accept(*ptxdb, tx, fWithInputs, pfInputsMissing);
    }

    // The log since the given mark (a size of LogSinceStart()).
    std::string LogFrom(size_t nMark) const { return LogSinceStart().substr(nMark); }
};

// An accepted transaction is stored, every input points at the stored copy, the update counter
// moves once and the success line names the hash and the new pool size.
TEST_F(MemPoolTest, AcceptStoresTransactionAndItsSpends)
{
    CTransaction txFund = Confirm({3 * COIN, 2 * COIN});
    CTransaction tx = Spend({{txFund, 0}, {txFund, 1}}, {4 * COIN});
    const uint32_t nUpdates = ChainState().nTxUpdateCount;

    bool fMissing = true;
    ASSERT_TRUE(Accept(tx, true, &fMissing));
    EXPECT_FALSE(fMissing);
    EXPECT_EQ(ChainState().nTxUpdateCount, nUpdates + 1);
    EXPECT_EQ(ChainState().mempool.size(), 1u);

    const uint256 hash = tx.GetHash();
    LOCK(ChainState().mempool.cs);
    ASSERT_TRUE(ChainState().mempool.HasTx(hash));
    EXPECT_EQ(ChainState().mempool.GetTx(hash), tx);
    ASSERT_EQ(ChainState().mempool.mapNextSpender.size(), 2u);
    for (uint32_t i = 0; i < 2; i++) {
        const CInputRef& ref = ChainState().mempool.mapNextSpender.at(COutPoint(txFund.GetHash(), i));
        EXPECT_EQ(ref.ptx, &ChainState().mempool.mapPoolTx.at(hash));
        EXPECT_EQ(ref.n, i);
    }
    EXPECT_NE(LogSinceStart().find("CTxMemPool::accept() : accepted " + Short(hash) + " (poolsz 1)\n"),
              std::string::npos);
    EXPECT_EQ(tx.nPenalty, 0);
}

TEST_F(MemPoolTest, SecondSubmissionIsRefusedSilently)
{
    CTransaction tx = Spend(Confirm(3 * COIN), 0, {2 * COIN});
    ASSERT_TRUE(Accept(tx));
    const uint32_t nUpdates = ChainState().nTxUpdateCount;
    const size_t nMark = LogSinceStart().size();

    EXPECT_FALSE(Accept(tx));
    EXPECT_FALSE(Accept(tx, false));
    EXPECT_EQ(LogFrom(nMark), "");
    EXPECT_EQ(ChainState().nTxUpdateCount, nUpdates);
    EXPECT_EQ(ChainState().mempool.size(), 1u);
}

// A second spend of an outpoint is refused without a word, however much more it pays and whether
// or not its inputs are checked; the first spend keeps its place.
TEST_F(MemPoolTest, ConflictingSpendNeverReplacesThePoolTransaction)
{
    CTransaction txFund = Confirm({10 * COIN, 10 * COIN});
    CTransaction txFirst = Spend(txFund, 0, {9 * COIN});
    ASSERT_TRUE(Accept(txFirst));

    CTransaction txRicher = Spend({{txFund, 1}, {txFund, 0}}, {COIN});
    const size_t nMark = LogSinceStart().size();
    EXPECT_FALSE(Accept(txRicher));
    EXPECT_FALSE(Accept(txRicher, false));
    EXPECT_EQ(LogFrom(nMark), "");
    EXPECT_EQ(txRicher.nPenalty, 0);

    LOCK(ChainState().mempool.cs);
    EXPECT_EQ(ChainState().mempool.mapPoolTx.size(), 1u);
    EXPECT_TRUE(ChainState().mempool.HasTx(txFirst.GetHash()));
    ASSERT_EQ(ChainState().mempool.mapNextSpender.size(), 1u);
    EXPECT_EQ(ChainState().mempool.mapNextSpender.at(COutPoint(txFund.GetHash(), 0)).ptx,
              &ChainState().mempool.mapPoolTx.at(txFirst.GetHash()));
}

TEST_F(MemPoolTest, LockTimeCeiling)
{
    const struct
    {
        uint32_t nLockTime;
        bool fAccepted;
    } cases[] = {
        {0, true},
        {0x7FFFFFFFu, true},
        {0x80000000u, false},
        {0xFFFFFFFFu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLockTime);
        CTransaction tx = Spend(Confirm(3 * COIN), 0, {2 * COIN}, c.nLockTime);
        const size_t nMark = LogSinceStart().size();
        EXPECT_EQ(Accept(tx), c.fAccepted);
        const bool fLogged =
            LogFrom(nMark).find("CTxMemPool::accept() : not accepting nLockTime beyond 2038 yet") !=
            std::string::npos;
        EXPECT_EQ(fLogged, !c.fAccepted);
    }
}

// The checks on the transaction alone, each with its line and its points.
TEST_F(MemPoolTest, TransactionAloneRefusals)
{
    CTransaction txFund = Confirm({3 * COIN, 3 * COIN, 3 * COIN, 3 * COIN});

    CTransaction txNoInputs;
    txNoInputs.vout.push_back(CTxOut(COIN, scriptKey));

    CTransaction txCoinbase;
    txCoinbase.vin.push_back(CTxIn(COutPoint(), CScript() << OP_1 << OP_1));
    txCoinbase.vout.push_back(CTxOut(50 * COIN, scriptKey));

    CTransaction txVersion2 = Spend(txFund, 0, {2 * COIN}, 0, 2);

    CTransaction txBadOutput = Spend(txFund, 1, {2 * COIN});
    txBadOutput.vout[0].scriptPubKey = CScript() << OP_DUP;
    ASSERT_TRUE(SignTxInput(keystore, txFund, txBadOutput, 0));

    CTransaction txNotPushOnly = Spend(txFund, 2, {2 * COIN});
    txNotPushOnly.vin[0].scriptSig << OP_DUP;

    const struct
    {
        const char* pszName;
        const CTransaction& tx;
        const char* pszLine;
        int nPenalty; // -1: whatever the transaction check adds
    } cases[] = {
        {"no inputs", txNoInputs, "CTxMemPool::accept() : CheckTransaction failed", -1},
        {"coinbase", txCoinbase, "CTxMemPool::accept() : coinbase as individual tx", 100},
        {"version 2", txVersion2, "CTxMemPool::accept() : nonstandard transaction type", 0},
        {"nonstandard output", txBadOutput, "CTxMemPool::accept() : nonstandard transaction type", 0},
        {"signature script not push-only", txNotPushOnly,
         "CTxMemPool::accept() : nonstandard transaction type", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const size_t nMark = LogSinceStart().size();
        bool fMissing = true;
        EXPECT_FALSE(ChainState().mempool.accept(*ptxdb, c.tx, true, &fMissing));
        EXPECT_FALSE(fMissing);
        EXPECT_NE(LogFrom(nMark).find(c.pszLine), std::string::npos);
        if (c.nPenalty >= 0)
            EXPECT_EQ(c.tx.nPenalty, c.nPenalty);
        else
            EXPECT_GT(c.tx.nPenalty, 0);
    }
    EXPECT_EQ(ChainState().mempool.size(), 0u);
}

// The relay policy (on the transaction and on its inputs) applies on the main network only.
TEST_F(MemPoolTest, RelayPolicyIsSkippedOnTheTestNetwork)
{
    for (bool fTest : {false, true}) {
        SCOPED_TRACE(fTest ? "test network" : "main network");
        fTestNetwork = fTest;
        CTransaction txVersion2 = Spend(Confirm(3 * COIN), 0, {2 * COIN}, 0, 2);

        // One item more than the template expects under the signature and the key; the script
        // still verifies, and the signature does not cover the signature script.
        CTransaction txExtraItem = Spend(Confirm(3 * COIN), 0, {2 * COIN});
        txExtraItem.vin[0].scriptSig.insert(txExtraItem.vin[0].scriptSig.begin(), OP_1);

        const size_t nMark = LogSinceStart().size();
        EXPECT_EQ(Accept(txVersion2), fTest);
        EXPECT_EQ(Accept(txExtraItem), fTest);
        const std::string strLog = LogFrom(nMark);
        EXPECT_EQ(CountOccurrences(strLog, "CTxMemPool::accept() : nonstandard transaction type"),
                  fTest ? 0u : 1u);
        EXPECT_EQ(CountOccurrences(strLog, "CTxMemPool::accept() : nonstandard transaction input"),
                  fTest ? 0u : 1u);
        EXPECT_EQ(txExtraItem.nPenalty, 0);
    }
}

// A transaction with an index record is in the best chain: refused silently when the inputs are
// checked; a reorganisation, which resubmits without input checks, brings it back.
TEST_F(MemPoolTest, TransactionInTheBestChainOnlyComesBackWithoutInputChecks)
{
    CTransaction tx = Spend(Confirm(3 * COIN), 0, {2 * COIN});
    Index(tx, CDiskTxPos(1, 500, 600));

    const size_t nMark = LogSinceStart().size();
    EXPECT_FALSE(Accept(tx));
    EXPECT_EQ(LogFrom(nMark), "");
    EXPECT_TRUE(Accept(tx, false));
    EXPECT_EQ(ChainState().mempool.size(), 1u);
}

// Without input checks nothing about the inputs is asked: a transaction whose parent is unknown,
// paying no fee and even more than it takes in, is kept.
TEST_F(MemPoolTest, WithoutInputChecksUnknownParentsAndFeesDoNotMatter)
{
    CTransaction txUnknownParent;
    txUnknownParent.vin.push_back(CTxIn(COutPoint(uint256(777), 0)));
    txUnknownParent.vout.push_back(CTxOut(COIN / 2, scriptKey));
    txUnknownParent.vin[0].scriptSig = CScript() << OP_1;

    bool fMissing = true;
    EXPECT_TRUE(Accept(txUnknownParent, false, &fMissing));
    EXPECT_FALSE(fMissing);
    EXPECT_EQ(ChainState().mempool.size(), 1u);
}

TEST_F(MemPoolTest, MissingParentSetsTheFlagWithoutPointsOrRefusalLine)
{
    CTransaction txParent;
    txParent.vin.push_back(CTxIn(COutPoint(uint256(4242), 0), CScript() << OP_1));
    txParent.vout.push_back(CTxOut(5 * COIN, scriptKey));
    CTransaction tx = Spend(txParent, 0, {4 * COIN});

    const size_t nMark = LogSinceStart().size();
    bool fMissing = false;
    EXPECT_FALSE(Accept(tx, true, &fMissing));
    EXPECT_TRUE(fMissing);
    EXPECT_EQ(tx.nPenalty, 0);
    EXPECT_EQ(CountOccurrences(LogFrom(nMark), "CTxMemPool::accept()"), 0u);

    // No flag to set is no trouble either.
    EXPECT_FALSE(Accept(tx, true, nullptr));
    EXPECT_EQ(ChainState().mempool.size(), 0u);
}

TEST_F(MemPoolTest, OutputIndexOutOfRangeIsInvalidNotMissing)
{
    CTransaction txFund = Confirm({3 * COIN, 3 * COIN});
    CTransaction tx = Spend(txFund, 1, {2 * COIN});
    tx.vin[0].prevout.n = 5;

    const size_t nMark = LogSinceStart().size();
    bool fMissing = true;
    EXPECT_FALSE(Accept(tx, true, &fMissing));
    EXPECT_FALSE(fMissing);
    EXPECT_EQ(tx.nPenalty, 100);
    EXPECT_NE(
        LogFrom(nMark).find("CTxMemPool::accept() : FetchInputs found invalid tx " + Short(tx.GetHash())),
        std::string::npos);
}

// The fee test runs before the limiter and before the inputs are connected.
TEST_F(MemPoolTest, MinimumFeeTable)
{
    const struct
    {
        const char* pszName;
        std::vector<int64_t> vOutputs;
        int64_t nFee;
        bool fAccepted;
    } cases[] = {
        {"free, every output at least a coin", {2 * COIN, COIN}, 0, true},
        {"free with a half-coin output", {COIN, COIN / 2}, 0, false},
        {"a coin of fee for the half-coin output", {COIN / 2}, COIN, true},
        {"one unit short for the half-coin output", {COIN / 2}, COIN - 1, false},
        {"outputs above the inputs", {3 * COIN}, -COIN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        int64_t nOut = 0;
        for (int64_t n : c.vOutputs)
            nOut += n;
        CTransaction tx = Spend(Confirm(nOut + c.nFee), 0, c.vOutputs);
        const size_t nMark = LogSinceStart().size();
        EXPECT_EQ(Accept(tx), c.fAccepted);
        const std::string strLog = LogFrom(nMark);
        EXPECT_EQ(CountOccurrences(strLog, "CTxMemPool::accept() : not enough fees"), c.fAccepted ? 0u : 1u);
        // Refused here, the inputs were never connected and the sender owes nothing.
        EXPECT_EQ(CountOccurrences(strLog, "ConnectInputs()"), 0u);
        EXPECT_EQ(tx.nPenalty, 0);
    }
}

// A transaction that takes a new 1000-byte block past 27,000 bytes pays a coin per started 1000
// bytes of its own.
TEST_F(MemPoolTest, LargeTransactionPaysPerStartedThousandBytes)
{
    for (int64_t nFee : {27 * COIN - 1, 27 * COIN}) {
        SCOPED_TRACE(nFee);
        CTransaction tx = WideSpend(770, nFee);
        ASSERT_GE(SizeOf(tx), 26100u);
        ASSERT_LE(SizeOf(tx), 26900u);
        const size_t nMark = LogSinceStart().size();
        EXPECT_EQ(Accept(tx), nFee == 27 * COIN);
        EXPECT_EQ(CountOccurrences(LogFrom(nMark), "CTxMemPool::accept() : not enough fees"),
                  nFee == 27 * COIN ? 0u : 1u);
    }
}

// With a limit of 0, once a low-fee transaction is counted, the next one in the same second is
// refused unless a registered wallet pays for one of its inputs; fees of a coin are never limited.
TEST_F(MemPoolTest, FreeRelayLimitAndTheWalletExemption)
{
    mapArgValues["-limitfreerelay"] = "0";
    SetChainOptions(ReadChainOptions());
    ASSERT_TRUE(Accept(Spend(Confirm(2 * COIN), 0, {2 * COIN})));

    // No wallet at all.
    CTransaction txFree = Spend(Confirm(2 * COIN), 0, {2 * COIN});
    size_t nMark = LogSinceStart().size();
    EXPECT_FALSE(Accept(txFree));
    EXPECT_NE(LogFrom(nMark).find("CTxMemPool::accept() : free transaction rejected by rate limiter"),
              std::string::npos);
    EXPECT_EQ(txFree.nPenalty, 0);

    // A fee of one coin does not meet the limiter.
    EXPECT_TRUE(Accept(Spend(Confirm(3 * COIN), 0, {2 * COIN})));
    // One unit less does.
    EXPECT_FALSE(Accept(Spend(Confirm(3 * COIN - 1), 0, {2 * COIN})));

    // A wallet that owns another output does not help; one that owns nothing is passed over for
    // the next, which owns the input.
    CRecordingWallet& walletOther = RegisterTestWallet();
    walletOther.mapDebits[COutPoint(uint256(99999), 0)] = 5 * COIN;
    EXPECT_FALSE(Accept(txFree));
    CRecordingWallet& walletOwner = RegisterTestWallet();
    walletOwner.mapDebits[txFree.vin[0].prevout] = 2 * COIN;
    EXPECT_TRUE(Accept(txFree));
    EXPECT_GT(walletOther.nDebitCalls, 0);
}

// The wallet's debit is summed in money range: a sum of exactly MAX_MONEY exempts, one more input
// of the same claim throws, and the pool stays unchanged.
TEST_F(MemPoolTest, WalletDebitOutOfRangeThrows)
{
    mapArgValues["-limitfreerelay"] = "0";
    SetChainOptions(ReadChainOptions());
    ASSERT_TRUE(Accept(Spend(Confirm(2 * COIN), 0, {2 * COIN})));
    CRecordingWallet& wallet = RegisterTestWallet();

    CTransaction txFund = Confirm({2 * COIN, 2 * COIN, 2 * COIN});
    CTransaction txOne = Spend(txFund, 0, {2 * COIN});
    wallet.mapDebits[COutPoint(txFund.GetHash(), 0)] = MAX_MONEY;
    EXPECT_TRUE(Accept(txOne));

    CTransaction txTwo = Spend({{txFund, 1}, {txFund, 2}}, {4 * COIN});
    wallet.mapDebits[COutPoint(txFund.GetHash(), 1)] = MAX_MONEY;
    wallet.mapDebits[COutPoint(txFund.GetHash(), 2)] = 1;
    try {
        Accept(txTwo);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "CWallet::GetDebit() : value out of range");
    }
    EXPECT_EQ(ChainState().mempool.size(), 2u);

    // A negative claim is out of range too.
    wallet.mapDebits[COutPoint(txFund.GetHash(), 1)] = -1;
    EXPECT_THROW(Accept(txTwo), std::runtime_error);

    // It is the partial sums that must stay in range: a negative claim after a larger one passes,
    // and a claim beyond MAX_MONEY throws whatever follows it.
    wallet.mapDebits[COutPoint(txFund.GetHash(), 1)] = 5;
    wallet.mapDebits[COutPoint(txFund.GetHash(), 2)] = -1;
    EXPECT_TRUE(Accept(txTwo));
    ASSERT_TRUE(ChainState().mempool.RemoveTx(txTwo));
    wallet.mapDebits[COutPoint(txFund.GetHash(), 1)] = std::numeric_limits<int64_t>::max();
    wallet.mapDebits[COutPoint(txFund.GetHash(), 2)] = std::numeric_limits<int64_t>::min();
    EXPECT_THROW(Accept(txTwo), std::runtime_error);

    // The limiter's lock was released: the next low-fee transaction goes through the limiter.
    wallet.mapDebits[COutPoint(txFund.GetHash(), 1)] = COIN;
    wallet.mapDebits[COutPoint(txFund.GetHash(), 2)] = 1;
    EXPECT_TRUE(Accept(txTwo));
}

// The count decays by (1 - 1/600) a second; a refused transaction is not counted.
TEST_F(MemPoolTest, FreeRelayCountDecaysAndSkipsRefusals)
{
    fDebugMode = true;
    mapArgValues["-limitfreerelay"] = "1"; // 10,000 bytes
    SetChainOptions(ReadChainOptions());
    CTransaction txA = WideSpend(170, 0);
    CTransaction txB = WideSpend(170, 0);
    CTransaction txC = WideSpend(170, 0);
    const double sA = SizeOf(txA), sB = SizeOf(txB), sC = SizeOf(txC);
    ASSERT_LT(sA, 10000);
    ASSERT_GT(sA + sB, 10000);

    const size_t nMark = LogSinceStart().size();
    EXPECT_TRUE(Accept(txA));
    EXPECT_TRUE(Accept(txB));
    EXPECT_FALSE(Accept(txC));
    SetClock(nNow + 600);
    EXPECT_TRUE(Accept(txC));

    const auto vLines = RateLimitLines(LogFrom(nMark));
    ASSERT_EQ(vLines.size(), 3u);
    EXPECT_EQ(vLines[0], std::make_pair(0.0, sA));
    EXPECT_EQ(vLines[1], std::make_pair(sA, sA + sB));
    const double dDecayed = (sA + sB) * std::pow(1.0 - 1.0 / 600.0, 600.0);
    EXPECT_NEAR(vLines[2].first, dDecayed, dDecayed * 1e-5);
    EXPECT_NEAR(vLines[2].second, dDecayed + sC, (dDecayed + sC) * 1e-5);
}

// A transaction that the limiter let through stays counted when it then fails to connect.
TEST_F(MemPoolTest, TransactionRefusedAfterTheLimiterStaysCounted)
{
    fDebugMode = true;
    CTransaction txBadSignature = Spend(Confirm(2 * COIN), 0, {2 * COIN});
    txBadSignature.vout[0].nValue -= 1; // after signing: the signature no longer matches
    CTransaction txGood = Spend(Confirm(2 * COIN), 0, {2 * COIN});

    const size_t nMark = LogSinceStart().size();
    EXPECT_FALSE(Accept(txBadSignature));
    EXPECT_EQ(txBadSignature.nPenalty, 100);
    EXPECT_TRUE(Accept(txGood));

    const std::string strLog = LogFrom(nMark);
    EXPECT_NE(strLog.find("CTxMemPool::accept() : ConnectInputs failed " + Short(txBadSignature.GetHash())),
              std::string::npos);
    const double sBad = SizeOf(txBadSignature), sGood = SizeOf(txGood);
    const auto vLines = RateLimitLines(strLog);
    ASSERT_EQ(vLines.size(), 2u);
    EXPECT_EQ(vLines[0], std::make_pair(0.0, sBad));
    EXPECT_EQ(vLines[1], std::make_pair(sBad, sBad + sGood));
}

// A clock that steps back does not inflate the count: it counts as no time passed, and the decay
// resumes from the new time.
TEST_F(MemPoolTest, FreeRelayCountSurvivesAClockSteppingBack)
{
    fDebugMode = true;
    CTransaction txA = Spend(Confirm(2 * COIN), 0, {2 * COIN});
    CTransaction txB = Spend(Confirm(2 * COIN), 0, {2 * COIN});
    CTransaction txC = Spend(Confirm(2 * COIN), 0, {2 * COIN});
    const double sA = SizeOf(txA), sB = SizeOf(txB), sC = SizeOf(txC);

    const size_t nMark = LogSinceStart().size();
    EXPECT_TRUE(Accept(txA));
    SetClock(nNow - 1000000);
    EXPECT_TRUE(Accept(txB));
    SetClock(nNow + 600);
    EXPECT_TRUE(Accept(txC));

    const auto vLines = RateLimitLines(LogFrom(nMark));
    ASSERT_EQ(vLines.size(), 3u);
    EXPECT_EQ(vLines[1], std::make_pair(sA, sA + sB));
    const double dDecayed = (sA + sB) * std::pow(1.0 - 1.0 / 600.0, 600.0);
    EXPECT_NEAR(vLines[2].first, dDecayed, dDecayed * 1e-5);
    EXPECT_NEAR(vLines[2].second, dDecayed + sC, (dDecayed + sC) * 1e-5);
}

// The limiter belongs to the pool: the pool of a fresh state, as a restarted node builds, starts
// from nothing, whatever the pool before it counted at the same time.
TEST_F(MemPoolTest, FreeRelayCountStartsAtZeroInAFreshState)
{
    fDebugMode = true;
    CTransaction txA = Spend(Confirm(2 * COIN), 0, {2 * COIN});
    CTransaction txB = Spend(Confirm(2 * COIN), 0, {2 * COIN});
    const double sA = SizeOf(txA), sB = SizeOf(txB);

    const size_t nMark = LogSinceStart().size();
    EXPECT_TRUE(Accept(txA));
    StartFreshChainState();
    SetClock(nNow);
    EXPECT_TRUE(Accept(txB));

    const auto vLines = RateLimitLines(LogFrom(nMark));
    ASSERT_EQ(vLines.size(), 2u);
    EXPECT_EQ(vLines[0], std::make_pair(0.0, sA));
    EXPECT_EQ(vLines[1], std::make_pair(0.0, sB));
}

TEST_F(MemPoolTest, ConnectInputsRefusesAnOutputSpentInTheChain)
{
    CTransaction txFund = Confirm(3 * COIN);
    CTxIndexRecord record;
    ASSERT_TRUE(ptxdb->ReadTxIndex(txFund.GetHash(), record));
    record.vSpent[0] = CDiskTxPos(1, 8, 300);
    ASSERT_TRUE(ptxdb->UpdateTxIndex(txFund.GetHash(), record));

    CTransaction tx = Spend(txFund, 0, {2 * COIN});
    const size_t nMark = LogSinceStart().size();
    EXPECT_FALSE(Accept(tx));
    const std::string strLog = LogFrom(nMark);
    EXPECT_NE(strLog.find("prev tx already used at (nFile=1, nBlockPos=8, nTxPos=300)"), std::string::npos);
    EXPECT_NE(strLog.find("CTxMemPool::accept() : ConnectInputs failed " + Short(tx.GetHash())),
              std::string::npos);
    EXPECT_EQ(tx.nPenalty, 0);
    EXPECT_EQ(ChainState().mempool.size(), 0u);
}

// Children of pool transactions are admitted with their parents fetched from the pool; removing a
// parent leaves its children, and removing an absent transaction changes nothing.
TEST_F(MemPoolTest, PoolParentsAndRemoval)
{
    CTransaction txParent = Spend(Confirm(10 * COIN), 0, {5 * COIN, 4 * COIN});
    CTransaction txChild = Spend(txParent, 1, {3 * COIN});
    CTransaction txGrandchild = Spend({{txChild, 0}, {txParent, 0}}, {7 * COIN});
    ASSERT_TRUE(Accept(txParent));
    ASSERT_TRUE(Accept(txChild));
    ASSERT_TRUE(Accept(txGrandchild));
    {
        LOCK(ChainState().mempool.cs);
        ASSERT_EQ(ChainState().mempool.mapNextSpender.size(), 4u);
    }

    uint32_t nUpdates = ChainState().nTxUpdateCount;
    EXPECT_TRUE(ChainState().mempool.RemoveTx(txChild));
    EXPECT_EQ(ChainState().nTxUpdateCount, nUpdates + 1);
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_FALSE(ChainState().mempool.HasTx(txChild.GetHash()));
        EXPECT_TRUE(ChainState().mempool.HasTx(txParent.GetHash()));
        EXPECT_TRUE(ChainState().mempool.HasTx(txGrandchild.GetHash()));
        EXPECT_EQ(ChainState().mempool.mapNextSpender.count(txChild.vin[0].prevout), 0u);
        EXPECT_EQ(ChainState().mempool.mapNextSpender.size(), 3u);
        EXPECT_EQ(ChainState().mempool.mapNextSpender.at(COutPoint(txChild.GetHash(), 0)).ptx,
                  &ChainState().mempool.mapPoolTx.at(txGrandchild.GetHash()));
    }

    nUpdates = ChainState().nTxUpdateCount;
    EXPECT_TRUE(ChainState().mempool.RemoveTx(txChild));
    EXPECT_EQ(ChainState().nTxUpdateCount, nUpdates);
    EXPECT_EQ(ChainState().mempool.size(), 2u);

    // The outpoint the removed transaction spent is free again.
    EXPECT_TRUE(Accept(txChild));
}

TEST_F(MemPoolTest, ListTxHashesClearsAndSorts)
{
    CTransaction txFund = Confirm({3 * COIN, 3 * COIN, 3 * COIN, 3 * COIN});
    std::vector<uint256> vExpected;
    std::vector<CTransaction> vTx;
    for (uint32_t i = 0; i < 4; i++) {
        CTransaction tx = Spend(txFund, i, {2 * COIN});
        ASSERT_TRUE(Accept(tx));
        vExpected.push_back(tx.GetHash());
        vTx.push_back(tx);
    }
    std::sort(vExpected.begin(), vExpected.end());

    std::vector<uint256> vHashes = {uint256(1), uint256(2)};
    ChainState().mempool.ListTxHashes(vHashes);
    EXPECT_EQ(vHashes, vExpected);

    for (const CTransaction& tx : vTx)
        ChainState().mempool.RemoveTx(tx);
    ChainState().mempool.ListTxHashes(vHashes);
    EXPECT_TRUE(vHashes.empty());
}

TEST_F(MemPoolTest, LookupTransactionInPoolAndIndex)
{
    // A pool transaction: the block hash is left alone.
    CTransaction txPool = Spend(Confirm(3 * COIN), 0, {2 * COIN});
    ASSERT_TRUE(Accept(txPool));

    // The genesis block's coinbase, indexed at its place in the block file.
    CBlock genesis = BuildGenesisBlock();
    Index(genesis.vtx[0], WriteBlock(genesis)[0]);

    // A transaction of a block whose header fails its proof of work.
    CTransaction txUnmined = Confirm(4 * COIN);

    const uint256 hashSentinel(0xabcdef);
    ptxdb.reset();

    CTransaction tx;
    uint256 hashBlock = hashSentinel;
    EXPECT_TRUE(LookupTransaction(txPool.GetHash(), tx, hashBlock));
    EXPECT_EQ(tx, txPool);
    EXPECT_EQ(hashBlock, hashSentinel);

    EXPECT_TRUE(LookupTransaction(genesis.vtx[0].GetHash(), tx, hashBlock));
    EXPECT_EQ(tx, genesis.vtx[0]);
    EXPECT_EQ(hashBlock, genesis.GetHash());

    hashBlock = hashSentinel;
    EXPECT_TRUE(LookupTransaction(txUnmined.GetHash(), tx, hashBlock));
    EXPECT_EQ(tx, txUnmined);
    EXPECT_EQ(hashBlock, hashSentinel);

    // Unknown: false, and the outputs keep what they held.
    EXPECT_FALSE(LookupTransaction(uint256(31337), tx, hashBlock));
    EXPECT_EQ(tx, txUnmined);
    EXPECT_EQ(hashBlock, hashSentinel);
}

// The peer layer's path: a child that arrives first is kept as an orphan; when its parent is
// admitted, the orphans waiting for it are found by the parent's hash, admitted and forgotten.
TEST_F(MemPoolTest, OrphanIsReleasedWhenItsParentArrives)
{
    LOCK(ChainState().cs_main);
    CTransaction txParent = Spend(Confirm(10 * COIN), 0, {8 * COIN});
    CTransaction txChild = Spend(txParent, 0, {6 * COIN});

    CDataStream msg(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    msg << txChild;
    bool fMissing = false;
    ASSERT_FALSE(Accept(txChild, true, &fMissing));
    ASSERT_TRUE(fMissing);
    ASSERT_TRUE(StoreOrphanTx(msg));

    ASSERT_TRUE(Accept(txParent));
    ASSERT_EQ(ChainState().mapOrphanByPrev.count(txParent.GetHash()), 1u);
    const std::map<uint256, CDataStream*> mapWaiting = ChainState().mapOrphanByPrev.at(txParent.GetHash());
    ASSERT_EQ(mapWaiting.size(), 1u);
    for (const auto& entry : mapWaiting) {
        CDataStream ss(*entry.second);
        CTransaction txOrphan;
        ss >> txOrphan;
        EXPECT_TRUE(Accept(txOrphan, true, &fMissing));
        RemoveOrphanTx(entry.first);
    }
    EXPECT_EQ(ChainState().mempool.size(), 2u);
    EXPECT_TRUE(ChainState().mapOrphan.empty());
    EXPECT_TRUE(ChainState().mapOrphanByPrev.empty());
}

} // namespace
