// A wallet with a history, on the fixture chain up to height 90: the keys K0 (unlabelled: change),
// K1 (unlabelled: mined coins and a payment) and K2 (labelled "savings"), an address-book entry
// "landlord" for K3, whose key the wallet does not hold, and these records (spent flags set):
//   mature     coinbase of height 1 to K1, spent by "sent"                 time 1000
//   sent       height 31: spends "mature" to a script hash and K0 (change) time 3100
//   labelled   height 51, tx 2: a payment to K2 ("savings"), spent by "pending" time 5100
//   immature   coinbase of height 86 to K1                                  time 8600
//   received   height 88, tx 1: a payment to K1 (no label)                  time 8800
//   orphan     the side branch's coinbase of height 88, in no main block    time 8800
//   pending    unconfirmed, from "savings": spends "labelled" to K3 and K0  time 9000
//   nonfinal   locked until height 5000: pays K2                            time 9500
// and a move of 1 coin from "savings" to the default account at time 9000 (two entries).
#ifndef SOLVENAR_TESTS_RPC_WALLETSCENARIO_H
#define SOLVENAR_TESTS_RPC_WALLETSCENARIO_H

#include "rpc/walletrpctest.h"

#include "rpc/jsonread.h"
#include "rpc/jsonwrite.h"

namespace walletrpctest {

// One call and its reply as written on the wire: the text pins member order and amount format.
struct CGoldenCall
{
    const char* pszMethod;
    const char* pszParams;
    const char* pszReply;
};

inline CJsonArray ParseParams(const std::string& strParams)
{
    CJsonValue params;
    EXPECT_TRUE(ParseJsonValue(strParams, params)) << strParams;
    return params.GetArray();
}

inline void ExpectGoldenReplies(const std::vector<CGoldenCall>& vCases)
{
    for (const CGoldenCall& c : vCases) {
        SCOPED_TRACE(std::string(c.pszMethod) + " " + c.pszParams);
        try {
            EXPECT_EQ(WriteJson(Call(c.pszMethod, ParseParams(c.pszParams))), c.pszReply);
        } catch (const CJsonValue& error) {
            ADD_FAILURE() << WriteJson(error);
        }
    }
}

class WalletScenarioTest : public WalletRPCTest
{
protected:
    static constexpr int64_t COIN = 100000000;
    static constexpr int64_t PENDING_PAID = 50000000;
    static constexpr int64_t PENDING_FEE = 1000000;

    uint256 hashMature, hashSent, hashLabelled, hashImmature, hashReceived, hashOrphan, hashPending, hashNonFinal;

    void SetUp() override
    {
        WalletRPCTest::SetUp();
        StartWithMainTo(90);
        for (int n : {0, 1, 2})
            AddFixtureKey(n);
        SetLabel(FixtureKeyId(2), "savings");
        SetLabel(FixtureKeyId(3), "landlord");

        CWalletTx& mature = StoreFromBlock(1, 0, 1000);
        mature.MarkSpent(0);
        hashMature = mature.GetHash();
        hashSent = StoreFromBlock(31, 1, 3100).GetHash();
        CWalletTx& labelled = StoreFromBlock(51, 2, 5100);
        labelled.MarkSpent(0);
        hashLabelled = labelled.GetHash();
        const int64_t nLabelledValue = labelled.vout.at(0).nValue;
        hashImmature = StoreFromBlock(86, 0, 8600).GetHash();
        hashReceived = StoreFromBlock(88, 1, 8800).GetHash();
        hashOrphan = StoreLoose(vSide.at(1).block.vtx.at(0), 8800).GetHash();

        CTransaction pending;
        pending.vin.resize(1);
        pending.vin[0].prevout = COutPoint(hashLabelled, 0);
        pending.vout.emplace_back(PENDING_PAID, PayTo(FixtureKeyId(3)));
        pending.vout.emplace_back(nLabelledValue - PENDING_PAID - PENDING_FEE, PayTo(FixtureKeyId(0)));
        CWalletTx wtxPending(pwallet.get(), pending);
        wtxPending.strSendingAccount = "savings";
        wtxPending.mapTxInfo["comment"] = "rent";
        wtxPending.mapTxInfo["to"] = "landlord";
        hashPending = Store(wtxPending, 9000).GetHash();

        CTransaction nonfinal;
        nonfinal.vin.resize(1);
        nonfinal.vin[0].prevout = COutPoint(uint256(0xabcdef), 0);
        nonfinal.vin[0].nSequence = 0;
        nonfinal.nLockTime = 5000;
        nonfinal.vout.emplace_back(2 * COIN, PayTo(FixtureKeyId(2)));
        hashNonFinal = StoreLoose(nonfinal, 9500).GetHash();

        ASSERT_TRUE(WriteMove("savings", -COIN, 9000, "", "to default"));
        ASSERT_TRUE(WriteMove("", COIN, 9000, "savings", "to default"));
    }

    int64_t ValueOf(int nHeight, size_t nTx, size_t nOut) const { return vMain[nHeight].block.vtx.at(nTx).vout.at(nOut).nValue; }
};

} // namespace walletrpctest

#endif // SOLVENAR_TESTS_RPC_WALLETSCENARIO_H
