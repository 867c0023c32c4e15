/*
 * Computes balances afresh from the wallet's transactions, splitting each one into received, sent,
 * fee and mined amounts. getbalance picks one of three sources by its first parameter, whereas
 * listaccounts spreads the same amounts over a map keyed by account name and then adds the
 * accounting entries stored in the wallet database. The two apply different filters to finality
 * and depth, so their totals need not agree.
 */
#include "rpc/walletbalances.h"

#include "chain/blockindex.h"
#include "rpc/paramhelpers.h"
#include "rpc/walletaccounts.h"
#include "rpc/walletentries.h"
#include "wallet/accountamount.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletrecords.h"

#include <list>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

typedef std::list<std::pair<CDestination, int64_t>> AmountList;


// The total of every account, counted straight from the transactions: received amounts at
// nMinDepth, less what was sent and the fees whatever the depth, plus mature mined coins.
int64_t SumAllAccounts(int nMinDepth) EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet)
{
    CAccountTotal nBalance;
    for (const auto& item : pwalletMain->mapWallet) {
        const CWalletTx& wtx = item.second;
        // A skipped transaction contributes nothing at all, not even its sent amounts or fee.
        // listaccounts has no finality test.
        if (!IsFinalTx(wtx) || pwalletMain->IsConflicted(item.first)) continue;

        int64_t nGeneratedImmature, nGeneratedMature, nFee;
        std::string strSentAccount;
        AmountList listReceived, listSent;
        wtx.GetAmounts(nGeneratedImmature, nGeneratedMature, listReceived, listSent, nFee, strSentAccount);
        // Depth holds back receipts only. With nMinDepth 6, a transaction at depth 2 that receives
        // 5, sends 3 and pays a fee of 1 changes the total by -4.
        if (!listReceived.empty() && wtx.GetChainDepth() >= nMinDepth)
            for (const auto& received : listReceived)
                nBalance.Add(received.second);
        for (const auto& sent : listSent)
            nBalance.Subtract(sent.second);
        nBalance.Subtract(nFee);
        // Mature mined coins are added here without regard to nMinDepth; listaccounts puts them
        // behind its depth test.
        nBalance.Add(nGeneratedMature);
    }
    return nBalance.Get("getbalance() : value out of range");
}

} // namespace

CJsonValue getbalance(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 2)
        throw std::runtime_error("getbalance [account] [minconf=1]\n"
                                 "If [account] is not specified, returns the server's total available balance.\n"
                                 "If [account] is specified, returns the balance in the account.");

    // Without parameters the wallet's own balance is returned, which is a different calculation
    // from the "*" sum below.
    if (params.empty()) return AmountToValue(pwalletMain->GetBalance());

    int nMinDepth = 1;
    if (params.size() > 1) nMinDepth = params[1].GetInt();

    // "*" is every account, summed without accounts; it never reaches the account-name check.
    if (params[0].GetStr() == "*") return AmountToValue(SumAllAccounts(nMinDepth));

    const std::string strAccount = ParseAccountName(params[0]);
    return AmountToValue(SumAccountBalance(strAccount, nMinDepth));
}

CJsonValue listaccounts(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error("listaccounts [minconf=1]\n"
                                 "Returns Object that has account names as keys, account balances as values.");

    int nMinDepth = 1;
    if (!params.empty()) nMinDepth = params[0].GetInt();

    // Being an ordered map, it also fixes the order of the reply: accounts come out sorted by
    // name.
    std::map<std::string, CAccountTotal> mapAccountBalances;
    // Every account that labels one of the wallet's own destinations is listed, even at 0.
    for (const auto& item : pwalletMain->mapAddressBook)
        if (IsMine(*pwalletMain, item.first)) mapAccountBalances[item.second];

    // Not final or not: every transaction counts here, save those the chain contradicts.
    for (const auto& item : pwalletMain->mapWallet) {
        const CWalletTx& wtx = item.second;
        if (pwalletMain->IsConflicted(item.first)) continue;
        int64_t nGeneratedImmature, nGeneratedMature, nFee;
        std::string strSentAccount;
        AmountList listReceived, listSent;
        wtx.GetAmounts(nGeneratedImmature, nGeneratedMature, listReceived, listSent, nFee, strSentAccount);
        // Indexing creates the account's entry if the address book gave none, so a sending account
        // is listed even when its fee is 0.
        mapAccountBalances[strSentAccount].Subtract(nFee);
        for (const auto& sent : listSent)
            mapAccountBalances[strSentAccount].Subtract(sent.second);
        if (wtx.GetChainDepth() >= nMinDepth) {
            // Mined coins carry no label here and go to the default account, whose name is the
            // empty text.
            mapAccountBalances[""].Add(nGeneratedMature);
            for (const auto& received : listReceived) {
                // A destination without a label also credits the default account, so no received
                // amount is dropped.
                const std::optional<std::string> label = pwalletMain->FindAddressLabel(received.first);
                mapAccountBalances[label.value_or(std::string())].Add(received.second);
            }
        }
    }

    std::list<CAccountEntry> entries;
    {
        // The inner scope closes the database handle before the totals are put together.
        CWalletDB walletdb(pwalletMain->strFileName);
        walletdb.ListAccountCreditDebit("*", entries);
    }
    // These entries are added whatever their depth or date, and nMinDepth has no effect on them.
    // The "*" branch of getbalance leaves them out.
    for (const CAccountEntry& entry : entries)
        mapAccountBalances[entry.strAccount].Add(entry.nCreditDebit);

    CJsonValue ret = CJsonValue::EmptyObject();
    // The range check applies to each account's finished sum, not to the steps on the way there.
    for (const auto& item : mapAccountBalances)
        ret.PushMember(item.first, AmountToValue(item.second.Get("listaccounts() : value out of range")));
    return ret;
}
