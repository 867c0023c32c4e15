/*
 * Runs the wallet's spending, moving and fee-setting commands. A command first checks its
 * parameter count and parses its parameters, and those that need the wallet then ask for it, so a
 * malformed parameter is reported before any wallet error. The sends fill a CWalletTx with the
 * texts and, for accounts, the sending account, then test the wallet lock and after it the
 * account's balance. Single payments go through SendToDestination, while sendmany builds and
 * commits its transaction itself. A move creates no transaction: it writes two opposite accounting
 * entries inside one database transaction.
 */
#include "rpc/walletsend.h"

#include "rpc/messages.h"
#include "rpc/paramhelpers.h"
#include "rpc/walletaccounts.h"
#include "rpc/walletentries.h"
#include "script/base58.h"
#include "util/time.h"
#include "wallet/accountamount.h"
#include "wallet/mainwallet.h"
#include "wallet/reservekey.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletrecords.h"
#include "wallet/walletsettings.h"

#include <atomic>
#include <limits>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

bool WriteMoveEntryToFile(CWalletDB& walletdb, const CAccountEntry& entry)
{
    return walletdb.WriteAccountingEntryRecord(entry);
}

// Turns a null pwalletMain into an RPC error, so that a caller can use the returned reference
// without testing it again.
CWallet& RequireMainWallet()
{
    if (!pwalletMain) throw MakeRPCError(RPC_WALLET_ERROR, "Error: no wallet is loaded.");
    return *pwalletMain;
}

// The help of the commands that spend: the usage and text, and the passphrase line on an
// encrypted wallet.
std::string SpendingHelp(const char* pszText)
{
    // Help can be asked for with no wallet loaded, so the passphrase line is looked up only when
    // there is one.
    return std::string(pszText) + (pwalletMain ? PassphraseHelpSuffix() : std::string());
}

// settxfee and setmininput: 0, or an amount as ValueToAmount takes it.
CJsonValue SetAmountSetting(const CJsonArray& params, std::atomic<int64_t>& setting)
{
    // Zero is stored directly and never reaches ValueToAmount. Any other value is converted before
    // the store, so one that ValueToAmount refuses by throwing leaves the old setting in force.
    if (params[0].GetReal() == 0.0)
        setting = 0;
    else
        setting = ValueToAmount(params[0]);
    return true;
}

} // namespace

// Points at the real file write by default; movecmd makes both of its writes through this pointer.
bool (*pfnWriteMoveEntry)(CWalletDB& walletdb, const CAccountEntry& entry) = &WriteMoveEntryToFile;

void SetOptionalTxText(const CJsonArray& params, size_t nIndex, CWalletTx& wtx, const std::string& strKey)
{
    // The size is tested first, so the index never reaches past a shorter parameter list.
    if (params.size() <= nIndex || params[nIndex].IsNull()) return;
    const std::string& strText = params[nIndex].GetStr();
    if (!strText.empty()) wtx.mapTxInfo[strKey] = strText;
}

CJsonValue sendtoaddress(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 2 || params.size() > 4)
        throw std::runtime_error(
            SpendingHelp("sendtoaddress <solvenaraddress> <amount> [comment] [comment-to]\n"
                         "<amount> is a real and is rounded to the nearest 0.00000001"));
    CBase58Address address(params[0].GetStr());
    if (!address.IsValid()) throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, walleterror::INVALID_ADDRESS);
    const int64_t nAmount = ValueToAmount(params[1]);

    // No sending account is set and no account balance is tested here, unlike in sendfrom: whether
    // the wallet as a whole can pay is left to SendToDestination.
    CWallet& wallet = RequireMainWallet();
    CWalletTx wtx;
    SetOptionalTxText(params, 2, wtx, "comment");
    SetOptionalTxText(params, 3, wtx, "to");

    if (IsMainWalletLocked()) throw MakeRPCError(RPC_WALLET_UNLOCK_NEEDED, walleterror::UNLOCK_NEEDED);

    // No fee question ever reaches the user interface from a JSON-RPC call.
    std::string strError = wallet.SendToDestination(address.GetDestination(), nAmount, wtx, false);
    // The send reports failure as text, which goes to the caller unchanged; empty text means
    // success, and the hash of wtx is then the result.
    if (!strError.empty()) throw MakeRPCError(RPC_WALLET_ERROR, strError);
    return wtx.GetHash().ToHex();
}

CJsonValue sendfrom(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 3 || params.size() > 6)
        throw std::runtime_error(SpendingHelp(
            "sendfrom <fromaccount> <tosolvenaraddress> <amount> [minconf=1] [comment] [comment-to]\n"
            "<amount> is a real and is rounded to the nearest 0.00000001"));
    const std::string strAccount = ParseAccountName(params[0]);
    CBase58Address address(params[1].GetStr());
    if (!address.IsValid()) throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, walleterror::INVALID_ADDRESS);
    const int64_t nAmount = ValueToAmount(params[2]);
    // The depth serves only the account balance test below. It is not handed to SendToDestination,
    // so it does not limit which coins are spent.
    int nMinDepth = 1;
    if (params.size() > 3) nMinDepth = params[3].GetInt();

    CWallet& wallet = RequireMainWallet();
    CWalletTx wtx;
    // Set before the send, because the wallet receives the account as part of wtx.
    wtx.strSendingAccount = strAccount;
    SetOptionalTxText(params, 4, wtx, "comment");
    SetOptionalTxText(params, 5, wtx, "to");

    // Comes before the balance test, so a locked wallet answers that it must be unlocked even when
    // the account is short as well.
    RequireUnlockedWallet();

    // An amount equal to the balance passes. The fee is not part of this comparison.
    if (nAmount > SumAccountBalance(strAccount, nMinDepth))
        throw MakeRPCError(RPC_WALLET_INSUFFICIENT_FUNDS, walleterror::ACCOUNT_INSUFFICIENT_FUNDS);

    std::string strError = wallet.SendToDestination(address.GetDestination(), nAmount, wtx, false);
    if (!strError.empty()) throw MakeRPCError(RPC_WALLET_ERROR, strError);
    return wtx.GetHash().ToHex();
}

CJsonValue sendmany(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 2 || params.size() > 4)
        throw std::runtime_error(
            SpendingHelp("sendmany <fromaccount> {address:amount,...} [minconf=1] [comment]\n"
                         "amounts are double-precision floating point numbers"));
    const std::string strAccount = ParseAccountName(params[0]);
    const CJsonObject& sendTo = params[1].GetObj();
    int nMinDepth = 1;
    if (params.size() > 2) nMinDepth = params[2].GetInt();

    CWallet& wallet = RequireMainWallet();
    CWalletTx wtx;
    wtx.strSendingAccount = strAccount;
    SetOptionalTxText(params, 3, wtx, "comment");

    // Every member in the object's own order: a name given twice is two members here, and the
    // second one is refused as a duplicate before its amount is read.
    std::set<CDestination> setAddress;
    // One script and amount for each member, in the order of the object. Nothing is built until
    // the whole loop has passed, so one bad member refuses the entire payment.
    std::vector<std::pair<CScript, int64_t>> vecSend;
    int64_t nTotalAmount = 0;
    for (const CJsonMember& member : sendTo) {
        CBase58Address address(member.first);
        if (!address.IsValid())
            throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY,
                               std::string(walleterror::INVALID_ADDRESS_PREFIX) + member.first);
        // The set holds decoded destinations, not texts. Decoding skips white space around an
        // address, so the same address written with and without a leading space is still caught as
        // a duplicate.
        if (!setAddress.insert(address.GetDestination()).second)
            throw MakeRPCError(RPC_INVALID_PARAMETER,
                               std::string(walleterror::DUPLICATED_ADDRESS_PREFIX) + member.first);

        CScript scriptPubKey;
        PayToDestination(scriptPubKey, address.GetDestination());
        const int64_t nAmount = ValueToAmount(member.second);
        // Each amount is at most MAX_MONEY, so the sum cannot wrap before this test; a total past
        // the money range is more than any account holds.
        nTotalAmount += nAmount;
        if (nTotalAmount > MAX_MONEY)
            throw MakeRPCError(RPC_WALLET_INSUFFICIENT_FUNDS, walleterror::ACCOUNT_INSUFFICIENT_FUNDS);
        vecSend.emplace_back(scriptPubKey, nAmount);
    }

    RequireUnlockedWallet();

    // The account must cover the sum of all members, not just each one: with a balance of 10, two
    // payments of 6 are refused although either alone would pass.
    if (nTotalAmount > SumAccountBalance(strAccount, nMinDepth))
        throw MakeRPCError(RPC_WALLET_INSUFFICIENT_FUNDS, walleterror::ACCOUNT_INSUFFICIENT_FUNDS);

    // The same reserved change key goes through both steps: BuildTransaction gets it first and
    // CommitTransaction receives it with the finished transaction.
    CReserveKey keyChange(&wallet);
    int64_t nFeeRequired = 0;
    bool fTooLarge = false;
    // The causes of a failure are tried from the most specific to the general one: size first,
    // then funds, then a plain creation failure.
    if (!wallet.BuildTransaction(vecSend, wtx, keyChange, nFeeRequired, &fTooLarge)) {
        if (fTooLarge) throw MakeRPCError(RPC_WALLET_ERROR, walleterror::TRANSACTION_TOO_LARGE);
        // The fee is added to tell a shortage from other failures. With a total of 100, a fee of 5
        // and a balance of 102, 105 exceeds 102 and the answer is insufficient funds; with a
        // balance of 110 it is the general error. The fee counts as 0 if the build failed before
        // setting it.
        if (nTotalAmount + nFeeRequired > wallet.GetBalance())
            throw MakeRPCError(RPC_WALLET_INSUFFICIENT_FUNDS, walleterror::INSUFFICIENT_FUNDS);
        throw MakeRPCError(RPC_WALLET_ERROR, walleterror::TRANSACTION_CREATION_FAILED);
    }
    // Lets the commit tell a transaction that could not be written from one that failed for
    // another reason, so the caller gets the matching message.
    bool fNotWritten = false;
    if (!wallet.CommitTransaction(wtx, keyChange, &fNotWritten))
        throw MakeRPCError(RPC_WALLET_ERROR, fNotWritten ? walleterror::TRANSACTION_NOT_WRITTEN
                                                         : walleterror::TRANSACTION_COMMIT_FAILED);
    return wtx.GetHash().ToHex();
}

namespace {
// Refuses with -3 "Invalid amount" a change that would leave the account's balance at some depth,
// or the sum of its accounting entries, outside -MAX_MONEY to MAX_MONEY. The balance is lowest
// with no received amount counted and highest with all of them.
void RequireBalanceStaysInRange(CWalletDB& walletdb, const std::string& strAccount, int64_t nChange)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet)
{
    // The largest int as minimum depth leaves out received amounts, and depth 0 takes them all in;
    // the third figure is the sum of the accounting entries alone. These extremes stand for every
    // depth between them.
    const int64_t vBefore[] = {SumAccountBalance(walletdb, strAccount, std::numeric_limits<int>::max()),
                               SumAccountBalance(walletdb, strAccount, 0),
                               walletdb.SumAccountCreditDebit(strAccount)};
    for (int64_t nBefore : vBefore) {
        // Both terms are in range, so the sum cannot wrap.
        if (!IsAccountAmountInRange(nBefore + nChange))
            throw MakeRPCError(RPC_TYPE_ERROR, walleterror::INVALID_AMOUNT);
    }
}
} // namespace

CJsonValue movecmd(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() < 3 || params.size() > 5)
        throw std::runtime_error("move <fromaccount> <toaccount> <amount> [minconf=1] [comment]\n"
                                 "Move from one account in your wallet to another.");
    const std::string strFrom = ParseAccountName(params[0]);
    const std::string strTo = ParseAccountName(params[1]);
    const int64_t nAmount = ValueToAmount(params[2]);
    // Type-tested, and otherwise without effect: no balance is consulted.
    if (params.size() > 3) params[3].GetInt();
    std::string strComment;
    if (params.size() > 4) strComment = params[4].GetStr();

    CWallet& wallet = RequireMainWallet();
    CWalletDB walletdb(wallet.strFileName);
    // A move within one account adds and subtracts the same amount, so its balance cannot change
    // and no range test is needed; the two entries are still written. Both tests run before
    // TxnBegin, so a refusal leaves no database transaction open.
    if (strFrom != strTo) {
        RequireBalanceStaysInRange(walletdb, strFrom, -nAmount);
        RequireBalanceStaysInRange(walletdb, strTo, nAmount);
    }
    if (!walletdb.TxnBegin()) throw MakeRPCError(RPC_DATABASE_ERROR, walleterror::DATABASE_ERROR);

    // Read once, so that both entries of the pair carry the same time.
    const int64_t nNow = GetNetworkTime();

    // The entries mirror each other and sum to zero. Moving 30 from A to B gives A an entry of -30
    // that names B, and B an entry of +30 that names A.
    CAccountEntry debit;
    debit.strAccount = strFrom;
    debit.nCreditDebit = -nAmount;
    debit.nTime = nNow;
    debit.strOtherAccount = strTo;
    debit.strComment = strComment;

    CAccountEntry credit;
    credit.strAccount = strTo;
    credit.nCreditDebit = nAmount;
    credit.nTime = nNow;
    credit.strOtherAccount = strFrom;
    credit.strComment = strComment;

    // Both entries or neither: a failed write aborts the transaction, so that no account is left
    // debited without the other credited.
    if (!pfnWriteMoveEntry(walletdb, debit) || !pfnWriteMoveEntry(walletdb, credit)) {
        walletdb.TxnAbort();
        throw MakeRPCError(RPC_DATABASE_ERROR, walleterror::DATABASE_ERROR);
    }
    // Success is returned only after the commit, so a true result means that the database accepted
    // both entries.
    if (!walletdb.TxnCommit()) throw MakeRPCError(RPC_DATABASE_ERROR, walleterror::DATABASE_ERROR);
    return true;
}

// Changes the value in memory only; nothing is written to the wallet file here.
CJsonValue settxfee(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("settxfee <amount>\n"
                                 "<amount> is a real and is rounded to the nearest 0.00000001");
    return SetAmountSetting(params, nTransactionFee);
}

CJsonValue setmininput(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("setmininput <amount>\n"
                                 "<amount> is a real and is rounded to the nearest 0.00000001");
    return SetAmountSetting(params, nMinimumInput);
}
