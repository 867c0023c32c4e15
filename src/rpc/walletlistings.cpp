#include "rpc/walletlistings.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "rpc/messages.h"
#include "rpc/paramhelpers.h"
#include "rpc/walletentries.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletrecords.h"

#include <algorithm>
#include <list>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

// One item of the time order: a wallet transaction or an accounting entry.
typedef std::pair<const CWalletTx*, const CAccountEntry*> TimeOrderItem;

// The first block of the locator that is in the main chain (it has a next block there or is the
// tip); null when none is.
CBlockIndexEntry* FirstMainChainBlock(const CChainLocator& locator) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    for (const uint256& hash : locator.vHave) {
        CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(hash);
        if (pindex == nullptr) continue;
        if (pindex->pnext || pindex == ChainState().pindexTip) return pindex;
    }
    return nullptr;
}

} // namespace

CJsonValue listtransactions(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 3)
        throw std::runtime_error("listtransactions [account] [count=10] [from=0]\n"
                                 "Returns up to [count] most recent transactions skipping the first [from] "
                                 "transactions for account [account].");

    // The account is taken as it stands: "*" is every account, any other text one account.
    std::string strAccount = "*";
    if (!params.empty()) strAccount = params[0].GetStr();
    int nCount = 10;
    if (params.size() > 1) nCount = params[1].GetInt();
    int nFrom = 0;
    if (params.size() > 2) nFrom = params[2].GetInt();
    if (nCount < 0) throw MakeRPCError(RPC_INVALID_PARAMETER, "Negative count");
    if (nFrom < 0) throw MakeRPCError(RPC_INVALID_PARAMETER, "Negative from");
    // Both are at most 2^31 - 1: their sum is taken in 64 bits so that it cannot overflow.
    const int64_t nWanted = static_cast<int64_t>(nCount) + nFrom;

    CWalletDB walletdb(pwalletMain->strFileName);

    // Items of equal time keep their insertion order: wallet transactions by hash, then the
    // accounting entries in the order the file gives them.
    std::multimap<int64_t, TimeOrderItem> mapOrdered;
    for (const auto& item : pwalletMain->mapWallet)
        mapOrdered.insert(std::make_pair(item.second.GetTimeReceived(), TimeOrderItem(&item.second, nullptr)));
    std::list<CAccountEntry> entries;
    walletdb.ListAccountCreditDebit(strAccount, entries);
    for (const CAccountEntry& entry : entries)
        mapOrdered.insert(std::make_pair(entry.nTime, TimeOrderItem(nullptr, &entry)));

    // Newest first, until count + from entries are there; one item may add several.
    CJsonValue ret = CJsonValue::EmptyArray();
    for (auto it = mapOrdered.rbegin(); it != mapOrdered.rend(); ++it) {
        if (it->second.first) ListWalletTxEntries(*it->second.first, strAccount, 0, true, ret);
        if (it->second.second) AddAccountingEntryInfo(*it->second.second, strAccount, ret);
        if (static_cast<int64_t>(ret.GetArray().size()) >= nWanted) break;
    }

    // The page is cut by entries, not by items.
    CJsonArray& vEntries = ret.GetArray();
    const int64_t nSize = static_cast<int64_t>(vEntries.size());
    const int64_t nFirst = std::min<int64_t>(nFrom, nSize);
    const int64_t nLast = std::min<int64_t>(nFirst + nCount, nSize);
    vEntries.erase(vEntries.begin() + nLast, vEntries.end());
    vEntries.erase(vEntries.begin(), vEntries.begin() + nFirst);
    std::reverse(vEntries.begin(), vEntries.end());
    return ret;
}

CJsonValue gettransaction(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("gettransaction <txid>\n"
                                 "Get detailed information about in-wallet transaction <txid>");

    uint256 hash;
    hash.SetFromHex(params[0].GetStr());
    auto mi = pwalletMain->mapWallet.find(hash);
    if (mi == pwalletMain->mapWallet.end())
        throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Invalid or non-wallet transaction id");
    const CWalletTx& wtx = mi->second;

    const int64_t nCredit = wtx.GetCredit();
    const int64_t nDebit = wtx.GetDebit();
    // Minus the fee when the wallet paid every input.
    const int64_t nFee = nDebit > 0 ? wtx.GetValueOut() - nDebit : 0;

    CJsonValue entry = CJsonValue::EmptyObject();
    entry.PushMember("amount", AmountToValue(nCredit - nDebit - nFee));
    if (nDebit > 0) entry.PushMember("fee", AmountToValue(nFee));
    AddWalletTxInfo(wtx, entry);

    CJsonValue details = CJsonValue::EmptyArray();
    ListWalletTxEntries(wtx, "*", 0, false, details);
    entry.PushMember("details", std::move(details));
    return entry;
}

CJsonValue listsinceblock(const CJsonArray& params, bool fHelp)
{
    if (fHelp)
        throw std::runtime_error("listsinceblock [blockhash] [target-confirmations]\n"
                                 "Get all transactions in blocks since block [blockhash], or all transactions if "
                                 "omitted");

    // A block of the main chain stands for itself, one of a side chain for a main-chain ancestor,
    // an unknown hash for the genesis block.
    CBlockIndexEntry* pindex = nullptr;
    int nTargetConfirmations = 1;
    if (!params.empty()) {
        uint256 hashBlock;
        hashBlock.SetFromHex(params[0].GetStr());
        if (const CBlockIndexEntry* pindexBlock = ChainState().mapBlockIndex.Find(hashBlock))
            pindex = FirstMainChainBlock(ChainLocatorFromEntry(pindexBlock));
        if (!pindex) pindex = ChainState().pindexGenesis;
    }
    if (params.size() > 1) {
        nTargetConfirmations = params[1].GetInt();
        if (nTargetConfirmations < 1) throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid parameter");
    }

    const int nDepth = pindex ? 1 + ChainState().nBestHeight - pindex->nHeight : -1;

    CJsonValue transactions = CJsonValue::EmptyArray();
    for (const auto& item : pwalletMain->mapWallet) {
        const CWalletTx& wtx = item.second;
        if (nDepth == -1 || wtx.GetChainDepth() < nDepth) ListWalletTxEntries(wtx, "*", 0, true, transactions);
    }

    uint256 hashLastBlock;
    if (nTargetConfirmations == 1) {
        hashLastBlock = ChainState().hashBestChain;
    } else {
        const int64_t nTargetHeight =
            static_cast<int64_t>(ChainState().nBestHeight) + 1 - nTargetConfirmations;
        const CBlockIndexEntry* pblock = ChainState().pindexTip;
        while (pblock && pblock->nHeight > nTargetHeight)
            pblock = pblock->pprev;
        if (pblock) hashLastBlock = pblock->GetBlockHash();
    }

    CJsonValue ret = CJsonValue::EmptyObject();
    ret.PushMember("transactions", std::move(transactions));
    ret.PushMember("lastblock", hashLastBlock.ToHex());
    return ret;
}
