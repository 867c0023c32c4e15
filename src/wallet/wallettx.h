#ifndef SOLVENAR_WALLET_WALLETTX_H
#define SOLVENAR_WALLET_WALLETTX_H

// The wallet's record of one transaction that pays to or spends from its keys: the transaction with
// its link to a block, the earlier transactions sent along with it, named text values, the time it
// entered the wallet, the account it was sent from, one spent flag per output and four cached
// amounts. The same bytes are the value of the wallet file's ("tx", hash) record and the body of a
// peer's "checkorder" message.
//
// A record has no lock of its own: records held in a wallet's mapWallet are read and changed under
// that wallet's cs_wallet (readers too, since the cached amounts are filled by reading operations).

#include "chain/merkletx.h"
#include "script/standard.h"
#include "serialize/serialize.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CWallet;

// Named text values of a record. The keys "fromaccount", "spent" and "version" only ever appear in
// the serialized form.
typedef std::map<std::string, std::string> TxInfoMap;

class CWalletTx : public CMerkleBranchTx
{
public:
    // The wallet whose keys decide what is "mine" for the cached amounts and whose file the record
    // is written to; not owned. Null until the record is attached.
    const CWallet* pwalletOwner;

    // Earlier transactions sent along with this one.
    std::vector<CMerkleBranchTx> vtxSupporting;
    TxInfoMap mapTxInfo;
    // Order-form entries carried in the record; not interpreted by the wallet.
    std::vector<std::pair<std::string, std::string>> vOrderEntries;
    // 1 on transactions this wallet builds itself. Values from 31404 to 31703 mark the older
    // layout, which the wallet loader converts.
    uint32_t fTimeFromCreation;
    // When the transaction entered the wallet, seconds since 1970.
    uint32_t nReceivedTime;
    // 1 when this wallet built the transaction.
    char fFromThisWallet;
    // Account the transaction was sent from; empty is the default account.
    std::string strSendingAccount;
    // One flag per output, nonzero once spent; may be shorter than vout (a missing flag is clear).
    std::vector<char> vfOutputSpent;

    // Cached amounts (memory only) with their valid flags.
    mutable bool fDebitValid;
    mutable bool fCreditValid;
    mutable bool fAvailableCreditValid;
    mutable bool fChangeValid;
    mutable int64_t nDebitCache;
    mutable int64_t nCreditCache;
    mutable int64_t nAvailableCreditCache;
    mutable int64_t nChangeCache;

    CWalletTx() { InitWalletFields(nullptr); }
    explicit CWalletTx(const CWallet* pwalletIn) { InitWalletFields(pwalletIn); }
    CWalletTx(const CWallet* pwalletIn, const CMerkleBranchTx& txIn) : CMerkleBranchTx(txIn)
    {
        InitWalletFields(pwalletIn);
    }
    CWalletTx(const CWallet* pwalletIn, const CTransaction& txIn) : CMerkleBranchTx(txIn)
    {
        InitWalletFields(pwalletIn);
    }

    // The record's form: the transaction, block hash, branch and index, vtxSupporting, mapTxInfo
    // with "fromaccount" (the sending account) and "spent" (one '0' or '1' per flag) added,
    // vOrderEntries, fTimeFromCreation, nReceivedTime, fFromThisWallet, and a byte that is 1 when
    // any spent flag is set. The record itself is not changed.
    template <typename Stream> void Serialize(Stream& s, int nType, int nVersion) const;
    // Resets the wallet part (owner included), reads the form, and takes the account and the
    // spent flags back out of mapTxInfo; without a "spent" entry every output takes the any-spent
    // byte. "fromaccount", "spent" and "version" do not stay in mapTxInfo. A truncated value throws
    // the stream's end-of-data error, leaving the record partly filled.
    template <typename Stream> void Unserialize(Stream& s, int nType, int nVersion);
    unsigned int GetSerializeSize(int nType, int nVersion) const;

    // nReceivedTime widened without sign extension.
    int64_t GetTimeReceived() const { return (int64_t)nReceivedTime; }

    // Sets the owner and invalidates the caches.
    void AttachToWallet(const CWallet* pwalletIn)
    {
        pwalletOwner = pwalletIn;
        InvalidateCaches();
    }
    // Clears the four valid flags.
    void InvalidateCaches()
    {
        fDebitValid = false;
        fCreditValid = false;
        fAvailableCreditValid = false;
        fChangeValid = false;
    }

    // The spent flag of output n. Throws std::runtime_error "CWalletTx::IsSpent() : nOut out of
    // range" for n at or above the output count.
    bool IsSpent(unsigned int nOut) const;
    // Sets the spent flag of output n, first sizing the flags to the output count; invalidates the
    // available credit when the flag was clear. Throws "CWalletTx::MarkSpent() : nOut out of range".
    void MarkSpent(unsigned int nOut);
    // Sets every flag that is set in vfOther and clear here (over the common length; no resize).
    // True when a flag changed; false when either vector is empty.
    bool MergeSpentFlags(const std::vector<char>& vfOther);

    // Writes the ("tx", hash) record to the owner's file through a short-lived handle, replacing
    // any earlier one; false when the write fails. The record must be attached, and the caller
    // hold the owner's cs_wallet.
    bool WriteToWalletFile() const;

    // Amounts against the owner (which must be set), cached; callers hold the owner's cs_wallet.
    // Each throws std::runtime_error when a value or sum leaves the money range.
    int64_t GetDebit() const;
    // 0 for a coinbase that still needs blocks to mature (for a coinbase, callers hold cs_main).
    int64_t GetCredit() const;
    // Credit of the outputs whose spent flag is clear; 0 for an immature coinbase (as GetCredit).
    int64_t GetAvailableCredit() const;
    int64_t GetChange() const;
    bool IsFromMe() const { return GetDebit() > 0; }
    // Final and in the main chain, or final, from this wallet and every unconfirmed ancestor (found
    // among vtxSupporting only) final and from this wallet too. Callers hold cs_main (asserted).
    bool IsConfirmed() const;

    // Splits the record into generated (immature and mature) credit, received and sent outputs,
    // the fee and the sending account. Change outputs of a transaction from this wallet are left
    // out; an output both sent and mine is in both lists. For a coinbase, callers hold cs_main.
    void GetAmounts(int64_t& nGeneratedImmature, int64_t& nGeneratedMature,
                    std::list<std::pair<CDestination, int64_t>>& listReceived,
                    std::list<std::pair<CDestination, int64_t>>& listSent, int64_t& nFee,
                    std::string& strSentAccount) const;
    // The amounts of the record that belong to the account: mature mined coins count for the empty
    // account, sent amounts and fee for the sending account, and received amounts for the account
    // that labels the destination (the empty account for an unlabelled one). Takes the owner's
    // cs_wallet for the label lookups.
    void GetAccountTotals(const std::string& strAccount, int64_t& nGenerated, int64_t& nReceived,
                          int64_t& nSent, int64_t& nFee) const;

    //
    // Supporting transactions, relay and request counts (wallettxsupport.cpp)
    //

    // Fills vtxSupporting with the unconfirmed ancestors of the transaction and the first
    // ancestors at least 3 blocks deep (found in the owner's records, their supporting
    // transactions or the transaction index), oldest first; nothing when the transaction itself is
    // 3 or more blocks deep. Links the transaction to its block on the way. Callers hold cs_main (asserted);
    // takes the owner's cs_wallet.
    void AddSupportingTransactions(CTxDB& txdb);
    // Submits the supporting transactions that neither the pool nor the index holds (their results
    // ignored), then the transaction itself, whose result is returned. Takes the pool's lock.
    // Callers hold cs_main.
    bool AcceptToPoolWithPrevious(CTxDB& txdb, bool fCheckInputs = true);
    // Relays the supporting transactions, then the transaction, that are not coinbases and not in
    // the transaction index. Callers hold cs_main. The form without a handle opens one itself.
    void RelayWithPrevious(CTxDB& txdb);
    void RelayWithPrevious();
    // How often peers asked for the transaction (or for the block of a mined coinbase); -1 when
    // it is not tracked; 1 for a tracked, unrequested transaction in a block this wallet did not
    // mine. Takes the owner's cs_wallet.
    int GetPeerRequestCount() const;

    // Depth of the record's block in the main chain (0 when none). Callers hold cs_main (asserted).
    int GetChainDepth() const;
    using CMerkleBranchTx::GetChainDepth;

private:
    void InitWalletFields(const CWallet* pwalletIn);
    // mapTxInfo as it is written: with "fromaccount" and "spent" set.
    TxInfoMap PackedTxInfo() const;
    bool AnySpent() const;
    // Takes "fromaccount", "spent" and "version" out of mapTxInfo after a read.
    void UnpackTxInfo(char fAnySpent);
};

template <typename Stream> void CWalletTx::Serialize(Stream& s, int nType, int nVersion) const
{
    ::Serialize(s, *static_cast<const CMerkleBranchTx*>(this), nType, nVersion);
    ::Serialize(s, vtxSupporting, nType, nVersion);
    ::Serialize(s, PackedTxInfo(), nType, nVersion);
    ::Serialize(s, vOrderEntries, nType, nVersion);
    ::Serialize(s, fTimeFromCreation, nType, nVersion);
    ::Serialize(s, nReceivedTime, nType, nVersion);
    ::Serialize(s, fFromThisWallet, nType, nVersion);
    char fAnySpent = AnySpent() ? 1 : 0;
    ::Serialize(s, fAnySpent, nType, nVersion);
}

template <typename Stream> void CWalletTx::Unserialize(Stream& s, int nType, int nVersion)
{
    InitWalletFields(nullptr);
    ::Unserialize(s, *static_cast<CMerkleBranchTx*>(this), nType, nVersion);
    ::Unserialize(s, vtxSupporting, nType, nVersion);
    ::Unserialize(s, mapTxInfo, nType, nVersion);
    ::Unserialize(s, vOrderEntries, nType, nVersion);
    ::Unserialize(s, fTimeFromCreation, nType, nVersion);
    ::Unserialize(s, nReceivedTime, nType, nVersion);
    ::Unserialize(s, fFromThisWallet, nType, nVersion);
    char fAnySpent = 0;
    ::Unserialize(s, fAnySpent, nType, nVersion);
    UnpackTxInfo(fAnySpent);
}

#endif // SOLVENAR_WALLET_WALLETTX_H
