#ifndef SOLVENAR_RPC_WALLETENTRIES_H
#define SOLVENAR_RPC_WALLETENTRIES_H

// The balance of an account and the listing entries of wallet transactions and accounting
// entries, which the listing, balance and sending commands share. Every balance and listing walks
// all wallet transactions of pwalletMain: nothing is cached per account. Callers hold cs_main and
// then pwalletMain->cs_wallet (the dispatcher does). The money-range errors of the wallet's
// amounts and the wallet-database errors pass through as std::runtime_error.

#include "rpc/jsonvalue.h"
#include "script/standard.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include <cstdint>
#include <set>
#include <string>

class CAccountEntry;
class CWalletDB;
class CWalletTx;

// The balance of the account: over the final wallet transactions, what was received on the
// account's destinations in transactions at least nMinDepth deep, plus mature mined coins (the
// default account only), less what the account sent and the fees it paid whatever the depth;
// then the sum of the account's accounting entries. May be negative.
int64_t SumAccountBalance(CWalletDB& walletdb, const std::string& strAccount, int nMinDepth)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);
// The same through a wallet-database handle ("r+") of its own, released before it returns or
// while an error passes.
int64_t SumAccountBalance(const std::string& strAccount, int nMinDepth)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);

// Inserts every address-book destination labelled exactly strAccount; what the set holds stays.
void ListAccountDestinations(const std::string& strAccount, std::set<CDestination>& setAddress)
    EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);

// Appends the listing entries of the transaction that concern the account ("*": every account):
// the mined entry ("generate", "immature" or "orphan"; default account only), one "send" per
// sent output (the sending account only), then one "receive" per received output when the
// transaction is at least nMinDepth deep. With fLong each entry is followed by the details of
// AddWalletTxInfo.
void ListWalletTxEntries(const CWalletTx& wtx, const std::string& strAccount, int nMinDepth, bool fLong,
                         CJsonValue& ret) EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet);

// Appends "confirmations", then "blockhash" and "blockindex" when in a main-chain block, "txid",
// "time" and one text member per value-map entry in key order (a key may repeat a name above).
void AddWalletTxInfo(const CWalletTx& wtx, CJsonValue& entry);

// Appends the "move" entry when strAccount is "*" or the entry's account; nothing otherwise.
void AddAccountingEntryInfo(const CAccountEntry& acentry, const std::string& strAccount, CJsonValue& ret);

// The address text of a destination; the text of the empty address (version 0, no data) for an
// output without a single recognisable destination.
std::string DestinationText(const CDestination& dest);

#endif // SOLVENAR_RPC_WALLETENTRIES_H
