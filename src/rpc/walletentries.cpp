/*
 * Turns wallet transactions and accounting entries into account balances and into JSON listing
 * entries, reading pwalletMain afresh at each call. A balance adds up per-transaction totals from
 * mapWallet and then the credits and debits kept in the wallet database. The listing functions
 * append to an array that the caller owns, so the caller's order of calls becomes the order of the
 * list. Amounts stay in integer units until AmountToValue puts them into an entry.
 */
#include "rpc/walletentries.h"

#include "chain/blockindex.h"
#include "rpc/paramhelpers.h"
#include "script/base58.h"
#include "wallet/accountamount.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletrecords.h"
#include "wallet/wallettx.h"

#include <list>
#include <utility>

int64_t SumAccountBalance(CWalletDB& walletdb, const std::string& strAccount, int nMinDepth)
{
    CAccountTotal nBalance;
    for (const auto& item : pwalletMain->mapWallet) {
        const CWalletTx& wtx = item.second;
        // A skipped transaction takes no part on either side: its receipts are not credited, and
        // what it sent and its fee are not charged.
        if (!IsFinalTx(wtx) || pwalletMain->IsConflicted(item.first)) continue;

        int64_t nGenerated, nReceived, nSent, nFee;
        wtx.GetAccountTotals(strAccount, nGenerated, nReceived, nSent, nFee);
        // The depth test guards the receipts alone. With nMinDepth 1, an unconfirmed transaction
        // that brings 5 adds nothing yet, while an unconfirmed one that sends 3 with a fee of 1
        // already takes off 4.
        if (nReceived != 0 && wtx.GetChainDepth() >= nMinDepth) nBalance.Add(nReceived);
        nBalance.Add(nGenerated);
        nBalance.Subtract(nSent);
        nBalance.Subtract(nFee);
    }
    // Moves between accounts exist as accounting entries and have no wallet transaction, so the
    // loop above cannot see them.
    nBalance.Add(walletdb.SumAccountCreditDebit(strAccount));
    return nBalance.Get("SumAccountBalance() : value out of range");
}

int64_t SumAccountBalance(const std::string& strAccount, int nMinDepth)
{
    CWalletDB walletdb(pwalletMain->strFileName);
    return SumAccountBalance(walletdb, strAccount, nMinDepth);
}

void ListAccountDestinations(const std::string& strAccount, std::set<CDestination>& setAddress)
{
    // The address book is keyed by destination, not by label, so finding an account's addresses
    // takes a full walk.
    for (const auto& item : pwalletMain->mapAddressBook)
        if (item.second == strAccount) setAddress.insert(item.first);
}

std::string DestinationText(const CDestination& dest)
{
    // The result of SetDestination is not looked at: a destination without an address form still
    // yields a text, so one odd output does not stop a whole listing.
    CBase58Address address;
    address.SetDestination(dest);
    return address.ToString();
}

namespace {
// AddWalletTxInfo with the record's hash text given: a record with many outputs gives as many
// entries, and its hash is worked out once for all of them.
void AddWalletTxInfoWithId(const CWalletTx& wtx, const std::string& strTxid, CJsonValue& entry)
{
    const int nDepth = wtx.GetChainDepth();
    entry.PushMember("confirmations", nDepth);
    // At depth 0 there is no main-chain block to name, so both block members are left out instead
    // of being shown with meaningless values.
    if (nDepth != 0) {
        entry.PushMember("blockhash", wtx.hashBlock.ToHex());
        entry.PushMember("blockindex", wtx.nPosInBlock);
    }
    entry.PushMember("txid", strTxid);
    entry.PushMember("time", wtx.GetTimeReceived());
    for (const auto& item : wtx.mapTxInfo)
        entry.PushMember(item.first, item.second);
}
} // namespace

void AddWalletTxInfo(const CWalletTx& wtx, CJsonValue& entry)
{
    AddWalletTxInfoWithId(wtx, wtx.GetHash().ToHex(), entry);
}

void ListWalletTxEntries(const CWalletTx& wtx, const std::string& strAccount, int nMinDepth, bool fLong,
                         CJsonValue& ret)
{
    int64_t nGeneratedImmature, nGeneratedMature, nFee;
    std::string strSentAccount;
    std::list<std::pair<CDestination, int64_t>> listReceived;
    std::list<std::pair<CDestination, int64_t>> listSent;
    wtx.GetAmounts(nGeneratedImmature, nGeneratedMature, listReceived, listSent, nFee, strSentAccount);

    const bool fAllAccounts = strAccount == "*";
    // Hashing is skipped for short listings; strTxid is read only where fLong is set.
    const std::string strTxid = fLong ? wtx.GetHash().ToHex() : std::string();

    // Mined coins belong to the default account.
    if (nGeneratedImmature + nGeneratedMature != 0 && (fAllAccounts || strAccount.empty())) {
        CJsonValue entry = CJsonValue::EmptyObject();
        entry.PushMember("account", std::string());
        // The immature amount takes precedence, and one entry is made at most. A mined 50 held in
        // nGeneratedImmature is "orphan" at depth 0 and "immature" at any other depth; once it is
        // counted in nGeneratedMature instead, it becomes "generate".
        if (nGeneratedImmature != 0) {
            entry.PushMember("category", wtx.GetChainDepth() != 0 ? "immature" : "orphan");
            entry.PushMember("amount", AmountToValue(nGeneratedImmature));
        } else {
            entry.PushMember("category", "generate");
            entry.PushMember("amount", AmountToValue(nGeneratedMature));
        }
        if (fLong) AddWalletTxInfoWithId(wtx, strTxid, entry);
        ret.PushBack(std::move(entry));
    }

    if ((!listSent.empty() || nFee != 0) && (fAllAccounts || strAccount == strSentAccount)) {
        for (const auto& sent : listSent) {
            CJsonValue entry = CJsonValue::EmptyObject();
            entry.PushMember("account", strSentAccount);
            entry.PushMember("address", DestinationText(sent.first));
            entry.PushMember("category", "send");
            entry.PushMember("amount", AmountToValue(-sent.second));
            // The fee belongs to the whole transaction and is repeated on each send entry: two
            // outputs with an nFee of 1 both show -1. Adding up the fees of the entries would
            // count it twice.
            entry.PushMember("fee", AmountToValue(-nFee));
            if (fLong) AddWalletTxInfoWithId(wtx, strTxid, entry);
            ret.PushBack(std::move(entry));
        }
    }

    // Only the received entries wait for nMinDepth.
    if (!listReceived.empty() && wtx.GetChainDepth() >= nMinDepth) {
        for (const auto& received : listReceived) {
            // The account is looked up per output, since one transaction can pay several accounts.
            // A destination without a label falls to the default account.
            const std::string strReceivedAccount =
                pwalletMain->FindAddressLabel(received.first).value_or(std::string());
            if (!fAllAccounts && strReceivedAccount != strAccount) continue;
            CJsonValue entry = CJsonValue::EmptyObject();
            entry.PushMember("account", strReceivedAccount);
            entry.PushMember("address", DestinationText(received.first));
            entry.PushMember("category", "receive");
            entry.PushMember("amount", AmountToValue(received.second));
            if (fLong) AddWalletTxInfoWithId(wtx, strTxid, entry);
            ret.PushBack(std::move(entry));
        }
    }
}

void AddAccountingEntryInfo(const CAccountEntry& acentry, const std::string& strAccount, CJsonValue& ret)
{
    if (strAccount != "*" && strAccount != acentry.strAccount) return;
    CJsonValue entry = CJsonValue::EmptyObject();
    entry.PushMember("account", acentry.strAccount);
    entry.PushMember("category", "move");
    entry.PushMember("time", acentry.nTime);
    // The sign of nCreditDebit is kept as stored, whereas the send entries above negate their
    // amount.
    entry.PushMember("amount", AmountToValue(acentry.nCreditDebit));
    entry.PushMember("otheraccount", acentry.strOtherAccount);
    entry.PushMember("comment", acentry.strComment);
    ret.PushBack(std::move(entry));
}
