#ifndef SOLVENAR_TESTS_COMMON_RECORDINGWALLET_H
#define SOLVENAR_TESTS_COMMON_RECORDINGWALLET_H

// A registered wallet for the tests that keeps everything the chain tells it.

#include "chain/block.h"
#include "chain/chainlocator.h"
#include "chain/walletregistry.h"
#include "script/transaction.h"
#include "util/uint256.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace chaintest {

// A wallet that records what the chain tells it.
class CRecordingWallet : public CWalletInterface
{
public:
    struct COffer
    {
        CTransaction tx;
        const CBlock* pblock;
        bool fUpdate;
        bool fFindBlock;
    };
    std::vector<COffer> vOffers;
    std::vector<uint256> vUpdated;
    std::vector<CChainLocator> vBestBlocks;
    std::vector<uint256> vPrinted;
    // Every call in order, by name, across all wallets that share the list.
    std::vector<std::string>* pvCallLog = nullptr;
    std::string strName;
    bool fThrowOnOffer = false;
    std::map<COutPoint, int64_t> mapDebits;
    // How often the wallet was asked for a debit.
    mutable int nDebitCalls = 0;

    bool AddTransactionIfMine(const CTransaction& tx, const CBlock* pblock, bool fUpdate,
                              bool fFindBlock) override
    {
        if (pvCallLog) pvCallLog->push_back(strName);
        if (fThrowOnOffer) throw std::runtime_error("wallet refused");
        vOffers.push_back(COffer{tx, pblock, fUpdate, fFindBlock});
        return true;
    }
    void ReportTransactionUpdated(const uint256& hashTx) override { vUpdated.push_back(hashTx); }
    void RecordBestBlock(const CChainLocator& locator) override { vBestBlocks.push_back(locator); }
    void PrintCoinbaseStatus(const CBlock& block) override { vPrinted.push_back(block.GetHash()); }
    int64_t GetDebit(const CTxIn& txin) const override
    {
        nDebitCalls++;
        auto mi = mapDebits.find(txin.prevout);
        return mi == mapDebits.end() ? 0 : mi->second;
    }

    // What the peer layer asks.
    int nResendCalls = 0;
    // Transactions the wallet holds, with their from-me flag.
    std::map<uint256, bool> mapFromMe;
    std::vector<uint256> vRequestsCounted;
    // The keys TakeKeyFromPool hands out, in order; false once they are used up.
    std::vector<std::vector<unsigned char>> vPoolKeys;
    int nKeysTaken = 0;

    void ResendWalletTransactions() override { nResendCalls++; }
    bool LookupTransactionFromMe(const uint256& hashTx, bool& fFromMe) const override
    {
        auto mi = mapFromMe.find(hashTx);
        if (mi == mapFromMe.end()) return false;
        fFromMe = mi->second;
        return true;
    }
    void CountRequest(const uint256& hash) override { vRequestsCounted.push_back(hash); }
    bool TakeKeyFromPool(std::vector<unsigned char>& vchPubKey, bool) override
    {
        if (nKeysTaken >= static_cast<int>(vPoolKeys.size())) return false;
        vchPubKey = vPoolKeys[nKeysTaken++];
        return true;
    }
};

} // namespace chaintest

#endif // SOLVENAR_TESTS_COMMON_RECORDINGWALLET_H
