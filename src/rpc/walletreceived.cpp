/*
 * Adds up what wallet transactions paid to the wallet's own destinations, for one address or
 * account or as a listing of them. The four commands walk mapWallet at each call and share the
 * same conditions: CountsAsReceived, ownership by IsMine and a minimum depth. The two listings run
 * through ListReceivedTotals, which tallies by destination first and then matches the tallies with
 * the address book. Coins spent later are not taken off, so these totals are not balances.
 */
#include "rpc/walletreceived.h"

#include "chain/blockindex.h"
#include "rpc/messages.h"
#include "rpc/paramhelpers.h"
#include "rpc/walletaccounts.h"
#include "rpc/walletentries.h"
#include "script/base58.h"
#include "script/standard.h"
#include "util/strencodings.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// The transactions whose outputs count as received: no coinbase, final.
bool CountsAsReceived(const CWalletTx& wtx)
{
    return !wtx.IsCoinbase() && IsFinalTx(wtx);
}

// A received total: the amount and the depth of the shallowest counted transaction (INT_MAX, no
// transaction counted, is shown as 0).
struct CReceivedTally
{
    int64_t nAmount = 0;
    // INT_MAX is the neutral start for std::min: the first depth added replaces it.
    int nConf = INT_MAX;

    // Example: 5 at depth 10 and then 2 at depth 3 give an amount of 7 and a depth of 3.
    void Add(int64_t nValue, int nDepth)
    {
        nAmount += nValue;
        nConf = std::min(nConf, nDepth);
    }
    // A shown 0 can also be a real depth, when minconf 0 lets in an unconfirmed payment; the
    // amount tells the two cases apart.
    int ShownConfirmations() const { return nConf == INT_MAX ? 0 : nConf; }
};

// Works in two passes: the first fills mapTally from the transactions, the second walks the
// address book and either emits one object per address or folds the tallies into accounts.
CJsonValue ListReceivedTotals(const CJsonArray& params, bool fByAccounts)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet)
{
    int nMinDepth = 1;
    if (!params.empty()) nMinDepth = params[0].GetInt();
    bool fIncludeEmpty = false;
    if (params.size() > 1) fIncludeEmpty = params[1].GetBool();

    std::map<CDestination, CReceivedTally> mapTally;
    for (const auto& item : pwalletMain->mapWallet) {
        const CWalletTx& wtx = item.second;
        if (!CountsAsReceived(wtx)) continue;
        const int nDepth = wtx.GetChainDepth();
        if (nDepth < nMinDepth) continue;
        for (const CTxOut& txout : wtx.vout) {
            CDestination dest;
            // Outputs without a recognisable destination and those paying others are passed over,
            // so mapTally holds the wallet's own destinations only.
            if (!GetScriptDestination(txout.scriptPubKey, dest) || !IsMine(*pwalletMain, dest)) continue;
            mapTally[dest].Add(txout.nValue, nDepth);
        }
    }

    CJsonValue ret = CJsonValue::EmptyArray();
    std::map<std::string, CReceivedTally> mapAccountTally;
    // The address book leads, not mapTally: a destination that received coins but has no entry in
    // the book appears in neither listing. An entry for someone else's address has no tally, so it
    // shows up only with includeempty, with amount 0.
    for (const auto& entry : pwalletMain->mapAddressBook) {
        auto mi = mapTally.find(entry.first);
        if (mi == mapTally.end() && !fIncludeEmpty) continue;
        const CReceivedTally tally = mi == mapTally.end() ? CReceivedTally() : mi->second;

        if (fByAccounts) {
            // The lookup creates the account on first use, which is how an account without
            // payments gets its line when includeempty is set.
            CReceivedTally& account = mapAccountTally[entry.second];
            account.nAmount += tally.nAmount;
            // The raw nConf is merged, not the shown value. With one address at depth 6 and
            // another without payments, the minimum of 6 and INT_MAX is 6; merging the shown 0
            // would wrongly report the account as unconfirmed.
            account.nConf = std::min(account.nConf, tally.nConf);
        } else {
            CJsonValue obj = CJsonValue::EmptyObject();
            obj.PushMember("address", CBase58Address(entry.first).ToString());
            obj.PushMember("account", entry.second);
            obj.PushMember("amount", AmountToValue(tally.nAmount));
            obj.PushMember("confirmations", tally.ShownConfirmations());
            ret.PushBack(std::move(obj));
        }
    }

    if (fByAccounts) {
        // Accounts come out sorted by name, the order of the map's keys.
        for (const auto& item : mapAccountTally) {
            CJsonValue obj = CJsonValue::EmptyObject();
            obj.PushMember("account", item.first);
            obj.PushMember("amount", AmountToValue(item.second.nAmount));
            obj.PushMember("confirmations", item.second.ShownConfirmations());
            ret.PushBack(std::move(obj));
        }
    }
    return ret;
}

} // namespace

CJsonValue getreceivedbyaddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("getreceivedbyaddress <solvenaraddress> [minconf=1]\n"
                                 "Returns the total amount received by <solvenaraddress> in transactions with at least "
                                 "[minconf] confirmations.");

    const CBase58Address address(params[0].GetStr());
    if (!address.IsValid()) throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, walleterror::INVALID_ADDRESS);
    CScript scriptPubKey;
    // Whole scripts are compared below, not extracted destinations as in the other commands, so an
    // output counts only if its script is exactly the one built here.
    PayToDestination(scriptPubKey, address.GetDestination());
    // Not the wallet's: nothing received, and minconf is not even read.
    if (!IsMine(*pwalletMain, scriptPubKey)) return AmountToValue(0);

    int nMinDepth = 1;
    if (params.size() > 1) nMinDepth = params[1].GetInt();

    int64_t nAmount = 0;
    for (const auto& item : pwalletMain->mapWallet) {
        const CWalletTx& wtx = item.second;
        if (!CountsAsReceived(wtx)) continue;
        for (const CTxOut& txout : wtx.vout)
            if (txout.scriptPubKey == scriptPubKey && wtx.GetChainDepth() >= nMinDepth) nAmount += txout.nValue;
    }
    return AmountToValue(nAmount);
}

CJsonValue getreceivedbyaccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("getreceivedbyaccount <account> [minconf=1]\n"
                                 "Returns the total amount received by addresses with <account> in transactions with "
                                 "at least [minconf] confirmations.");

    // minconf is read before the account.
    int nMinDepth = 1;
    // Because of this order, a bad minconf is reported even when the account name is bad too.
    if (params.size() > 1) nMinDepth = params[1].GetInt();

    const std::string strAccount = ParseAccountName(params[0]);
    std::set<CDestination> setAddress;
    ListAccountDestinations(strAccount, setAddress);

    int64_t nAmount = 0;
    for (const auto& item : pwalletMain->mapWallet) {
        const CWalletTx& wtx = item.second;
        if (!CountsAsReceived(wtx)) continue;
        for (const CTxOut& txout : wtx.vout) {
            CDestination dest;
            // GetScriptDestination must stay first, since it fills dest for the tests after it.
            // IsMine is needed because an account's label may also sit on an address that is not
            // the wallet's. The depth is worked out last, for matching outputs only.
            if (GetScriptDestination(txout.scriptPubKey, dest) && IsMine(*pwalletMain, dest) &&
                setAddress.count(dest) && wtx.GetChainDepth() >= nMinDepth)
                nAmount += txout.nValue;
        }
    }
    // Both sides are converted before dividing to keep the fraction: one and a half times
    // COIN_UNITS gives 1.5, where integer division would give 1.
    return static_cast<double>(nAmount) / static_cast<double>(COIN_UNITS);
}

CJsonValue listreceivedbyaddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 2)
        throw std::runtime_error(
            "listreceivedbyaddress [minconf=1] [includeempty=false]\n"
            "[minconf] is the minimum number of confirmations before payments are included.\n"
            "[includeempty] whether to include addresses that haven't received any payments.\n"
            "Returns an array of objects containing:\n"
            "  \"address\" : receiving address\n"
            "  \"account\" : the account of the receiving address\n"
            "  \"amount\" : total amount received by the address\n"
            "  \"confirmations\" : number of confirmations of the most recent transaction included");
    return ListReceivedTotals(params, false);
}

CJsonValue listreceivedbyaccount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 2)
        throw std::runtime_error(
            "listreceivedbyaccount [minconf=1] [includeempty=false]\n"
            "[minconf] is the minimum number of confirmations before payments are included.\n"
            "[includeempty] whether to include accounts that haven't received any payments.\n"
            "Returns an array of objects containing:\n"
            "  \"account\" : the account of the receiving addresses\n"
            "  \"amount\" : total amount received by addresses with this account\n"
            "  \"confirmations\" : number of confirmations of the most recent transaction included");
    // Two addresses of one account that received 2 and 3 make two objects in
    // listreceivedbyaddress, but a single one of 5 here.
    return ListReceivedTotals(params, true);
}
