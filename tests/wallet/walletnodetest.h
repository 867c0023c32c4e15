// The wallet on the fixture chain in a real block-index database, with a real wallet file holding
// the keys K1 and K2, registered or not, and in-process peers.
#ifndef SOLVENAR_TESTS_WALLET_WALLETNODETEST_H
#define SOLVENAR_TESTS_WALLET_WALLETNODETEST_H

#include "common/chainread.h"
#include "net/peertestenv.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "net/relay.h"
#include "script/keystore.h"
#include "script/standard.h"
#include "util/args.h"
#include "wallet/wallet.h"
#include "wallet/walletflush.h"
#include "wallet/walletsettings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wallettest {

using namespace nettest;

// A wallet whose transaction-record writes can be made to fail from the nth one on.
class CFailingWallet : public CWallet
{
public:
    explicit CFailingWallet(const std::string& strFile) : CWallet(strFile) {}
    mutable int nWritesBeforeFailure = -1; // -1: never fail
    mutable int nWrites = 0;

    bool WriteWalletTxRecord(const CWalletTx& wtx) const override EXCLUSIVE_LOCKS_REQUIRED(cs_wallet)
    {
        nWrites++;
        if (nWritesBeforeFailure >= 0 && nWrites > nWritesBeforeFailure) return false;
        return CWallet::WriteWalletTxRecord(wtx);
    }
};

// A key id nobody here holds.
inline CKeyID ForeignKeyID()
{
    CKey key;
    key.MakeNewKey(true);
    return GetKeyID(key.GetPubKey());
}

struct CExpectedBalances
{
    int64_t nBalance = 0;
    int64_t nImmature = 0;
    int nConcerning = 0;
};

class WalletNodeTest : public PeerTest
{
protected:
    std::unique_ptr<CFailingWallet> pwallet;
    CBasicKeyStore keysMine; // what the wallet holds, for the test's own reckoning

    void SetUp() override
    {
        PeerTest::SetUp();
        mapArgValues["-flushwallet"] = "0";
        mapArgValues["-keypool"] = "3";
        ResetWalletResendTimer();
        for (int i : {1, 2})
            ASSERT_TRUE(keysMine.AddKey(vKeys[i]));
        OpenWallet();
        for (int i : {1, 2})
            ASSERT_TRUE(pwallet->AddKey(vKeys[i]));
    }

    void TearDown() override
    {
        CloseWallet();
        mapArgValues.erase("-flushwallet");
        mapArgValues.erase("-keypool");
        nTransactionFee = 0;
        PeerTest::TearDown();
    }

    void OpenWallet()
    {
        pwallet.reset(new CFailingWallet("wallet.dat"));
        bool fFirstRun = false;
        ASSERT_EQ(pwallet->LoadWalletFile(fFirstRun), LOAD_OK);
    }

    void CloseWallet()
    {
        if (pwallet) UnregisterWallet(pwallet.get());
        // The flush thread a loaded wallet started has ended before the wallet goes.
        EXPECT_TRUE(WaitForWalletFlushThread(30000)) << "a wallet flush thread still runs";
        pwallet.reset();
    }

    // Balances reckoned from the fixture blocks up to the tip: every output paying the wallet's
    // keys that no later main-chain transaction spends; coinbases count as spendable from 50
    // confirmations, as immature from 2.
    CExpectedBalances Reckon() const
    {
        const int nBestHeight = UNDER_CS_MAIN(ChainState().nBestHeight);
        struct COut
        {
            int64_t nValue;
            int nHeight;
            bool fCoinbase;
        };
        std::map<COutPoint, COut> mapUnspent;
        CExpectedBalances expected;
        for (int h = 0; h <= nBestHeight; h++) {
            for (const CTransaction& tx : vMain[h].block.vtx) {
                bool fConcerns = false;
                for (const CTxIn& txin : tx.vin)
                    if (mapUnspent.erase(txin.prevout)) fConcerns = true;
                for (uint32_t n = 0; n < tx.vout.size(); n++) {
                    if (!IsMine(keysMine, tx.vout[n].scriptPubKey)) continue;
                    mapUnspent[COutPoint(tx.GetHash(), n)] = COut{tx.vout[n].nValue, h, tx.IsCoinbase()};
                    fConcerns = true;
                }
                if (fConcerns) expected.nConcerning++;
            }
        }
        for (const auto& item : mapUnspent) {
            const int nDepth = nBestHeight - item.second.nHeight + 1;
            if (!item.second.fCoinbase || nDepth >= 50)
                expected.nBalance += item.second.nValue;
            else if (nDepth >= 2)
                expected.nImmature += item.second.nValue;
        }
        return expected;
    }

    void ExpectBalancesAsReckoned()
    {
        const CExpectedBalances expected = Reckon();
        LOCK(ChainState().cs_main);
        EXPECT_EQ(pwallet->GetBalance(), expected.nBalance);
        EXPECT_EQ(pwallet->GetImmatureBalance(), expected.nImmature);
        EXPECT_EQ(pwallet->GetUnconfirmedBalance(), 0);
    }

    static bool InPool(const uint256& hash)
    {
        LOCK(ChainState().mempool.cs);
        return ChainState().mempool.HasTx(hash);
    }

    static bool Relayed(const uint256& hash)
    {
        CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        return FindRelayedMessage(CInv(INV_TYPE_TX, hash), ss);
    }

    static std::vector<CInv> Announced(const std::vector<CWireMessage>& v)
    {
        std::vector<CInv> vInv;
        for (const CWireMessage& msg : v) {
            if (msg.strCommand != "inv") continue;
            std::vector<CInv> vPart;
            CDataStream ss = msg.Stream();
            ss >> vPart;
            vInv.insert(vInv.end(), vPart.begin(), vPart.end());
        }
        return vInv;
    }

    // Spent flags of every record.
    std::map<uint256, std::vector<char>> SpentFlags() const
    {
        LOCK(pwallet->cs_wallet);
        std::map<uint256, std::vector<char>> map;
        for (const auto& item : pwallet->mapWallet)
            map[item.first] = item.second.vfOutputSpent;
        return map;
    }

    int64_t Balance() const
    {
        LOCK(ChainState().cs_main);
        return pwallet->GetBalance();
    }

    // SendToDestination as the node's callers make it: with cs_main held.
    std::string Send(const CDestination& dest, int64_t nValue, CWalletTx& wtx, bool fAskFee = false)
    {
        LOCK(ChainState().cs_main);
        return pwallet->SendToDestination(dest, nValue, wtx, fAskFee);
    }
};

} // namespace wallettest

#endif // SOLVENAR_TESTS_WALLET_WALLETNODETEST_H
