// Building a signed payment with the right fee, committing it to the wallet and the network, and
// the single-payment wrappers with their user-facing texts.

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/txdb.h"
#include "script/sign.h"
#include "script/standard.h"
#include "serialize/serialize.h"
#include "util/log.h"
#include "util/random.h"
#include "util/strencodings.h"
#include "util/uisignals.h"
#include "util/version.h"
#include "wallet/reservekey.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletfee.h"
#include "wallet/walletsettings.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The bytes of the signature script that spends scriptPubKey, at most: a signature takes 73 bytes
// with its hash-type byte and its push, a key its own size and a push (without fKeySizes, and for
// shapes the wallet cannot tell in advance, the size of the largest key: looking a key up costs a
// point multiplication).
unsigned int SignatureScriptSizeBound(const CKeyStore& keystore, const CScript& scriptPubKey, bool fKeySizes)
{
    constexpr unsigned int SIGNATURE_PUSH = 1 + 73;
    ScriptOutputType type;
    ScriptSolutions vSolutions;
    if (MatchScriptTemplate(scriptPubKey, type, vSolutions)) {
        if (type == OUTPUT_PUBKEY) return SIGNATURE_PUSH;
        if (type == OUTPUT_PUBKEYHASH && fKeySizes) {
            CPublicKey vchPubKey;
            if (keystore.LookupPubKey(CKeyID(Uint160FromBytes(vSolutions[0])), vchPubKey) && !vchPubKey.empty())
                return SIGNATURE_PUSH + 1 + (unsigned int)vchPubKey.size();
        }
        if (type == OUTPUT_MULTISIG && !vSolutions.empty() && vSolutions[0].size() == 1)
            return 1 + SIGNATURE_PUSH * vSolutions[0][0];
    }
    return SIGNATURE_PUSH + 1 + 65;
}

// The size the transaction would have once signed with the coins as its inputs and one change
// output more, at most (the form of a signed input is known but for the signature's exact length).
unsigned int SignedSizeBound(const CKeyStore& keystore, const CTransaction& txOutputs, const CoinSet& setCoins,
                             bool fKeySizes)
{
    CTransaction tx;
    tx.nVersion = txOutputs.nVersion;
    tx.nLockTime = txOutputs.nLockTime;
    tx.vout = txOutputs.vout;
    CScript scriptChange;
    PayToDestination(scriptChange, CKeyID());
    tx.vout.push_back(CTxOut(0, scriptChange));
    uint64_t nSize = SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    // The empty input list took one byte.
    nSize += GetSizeOfCompactSize(setCoins.size()) - 1;
    for (const CoinSet::value_type& coin : setCoins) {
        const unsigned int nScript =
            SignatureScriptSizeBound(keystore, coin.first->vout[coin.second].scriptPubKey, fKeySizes);
        nSize += 32 + 4 + GetSizeOfCompactSize(nScript) + nScript + 4;
    }
    return (unsigned int)std::min<uint64_t>(nSize, std::numeric_limits<unsigned int>::max());
}

// Whether the transaction stays below the size limit once signed with the coins: the bound with
// the largest keys first, which settles every ordinary payment, then the one with the keys' own
// sizes.
bool SignedSizeFits(const CKeyStore& keystore, const CTransaction& txOutputs, const CoinSet& setCoins)
{
    return SignedSizeBound(keystore, txOutputs, setCoins, false) < MAX_WALLET_TX_SIZE ||
           SignedSizeBound(keystore, txOutputs, setCoins, true) < MAX_WALLET_TX_SIZE;
}

} // namespace

bool CWallet::BuildTransaction(const std::vector<std::pair<CScript, int64_t>>& vecSend, CWalletTx& wtxNew,
                               CReserveKey& reservekey, int64_t& nFeeRet, bool* pfTooLarge)
{
    if (pfTooLarge) *pfTooLarge = false;
    int64_t nValue = 0;
    for (const std::pair<CScript, int64_t>& s : vecSend) {
        nValue += s.second;
        // Beyond the money range a later sum could overflow; no such payment is valid anyway.
        if (nValue < 0 || nValue > MAX_MONEY) return false;
    }
    if (vecSend.empty()) return false;

    wtxNew.AttachToWallet(this);

    LOCK2(ChainState().cs_main, cs_wallet);
    CTxDB txdb("r");
    nFeeRet = nTransactionFee.load();
    for (;;) {
        wtxNew.vin.clear();
        wtxNew.vout.clear();
        wtxNew.fFromThisWallet = 1;
        const int64_t nTotalValue = nValue + nFeeRet;

        for (const std::pair<CScript, int64_t>& s : vecSend)
            wtxNew.vout.push_back(CTxOut(s.second, s.first));

        CoinSet setCoins;
        int64_t nValueIn = 0;
        if (!SelectCoinsWithFallback(nTotalValue, setCoins, nValueIn)) return false;

        // The size is checked before anything is signed: signing costs time that grows with the
        // square of the inputs, and the choice above may take a great many small coins. When
        // they would make the transaction too large, the fewest coins that pay are chosen
        // instead, at the same depths in turn; only when none of those fit does the build fail.
        if (!SignedSizeFits(*this, wtxNew, setCoins)) {
            std::vector<CWalletOutput> vCoins;
            CollectAvailableCoins(vCoins, true);
            bool fFits = false;
            for (const std::pair<int, int>& depths : {std::make_pair(1, 6), std::make_pair(1, 1), std::make_pair(0, 1)}) {
                if (SelectFewestCoins(nTotalValue, depths.first, depths.second, vCoins, setCoins, nValueIn) &&
                    SignedSizeFits(*this, wtxNew, setCoins)) {
                    fFits = true;
                    break;
                }
            }
            if (!fFits) {
                if (pfTooLarge) *pfTooLarge = true;
                return false;
            }
        }

        double dPriority = 0;
        for (const CoinSet::value_type& coin : setCoins)
            dPriority += (double)coin.first->vout[coin.second].nValue * coin.first->GetChainDepth();

        int64_t nChange = nValueIn - nValue - nFeeRet;
        // Change too small to be worth an output goes to the fee, up to one coin of fee.
        if (nFeeRet < SMALL_CHANGE_LIMIT && nChange > 0 && nChange < SMALL_CHANGE_LIMIT) {
            const int64_t nMoveToFee = std::min(nChange, SMALL_CHANGE_LIMIT - nFeeRet);
            nChange -= nMoveToFee;
            nFeeRet += nMoveToFee;
        }

        if (nChange > 0) {
            CScript scriptChange;
            PayToDestination(scriptChange, GetKeyID(reservekey.GetReservedKey()));
            // Anywhere but last, so that the change is not told apart by its place.
            const int nPos = GetRandomIntBelow((int)wtxNew.vout.size());
            wtxNew.vout.insert(wtxNew.vout.begin() + nPos, CTxOut(nChange, scriptChange));
        } else {
            reservekey.ReturnReservedKey();
        }

        for (const CoinSet::value_type& coin : setCoins)
            wtxNew.vin.push_back(CTxIn(coin.first->GetHash(), coin.second));

        // Hash type 1: the signature covers every input and output.
        unsigned int nIn = 0;
        for (const CoinSet::value_type& coin : setCoins) {
            if (!SignTxInput(*this, *coin.first, wtxNew, nIn++, 1)) return false;
        }

        const unsigned int nBytes =
            SerializedSize(static_cast<const CTransaction&>(wtxNew), SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        if (nBytes >= MAX_WALLET_TX_SIZE) {
            if (pfTooLarge) *pfTooLarge = true;
            return false;
        }

        const int64_t nPayFee = GetPayFee(nBytes);
        const int64_t nMinFee = GetWalletMinimumFee(wtxNew, nBytes, dPriority);
        const int64_t nRequired = std::max(nPayFee, nMinFee);
        if (nFeeRet < nRequired) {
            nFeeRet = nRequired;
            continue;
        }

        wtxNew.AddSupportingTransactions(txdb);
        wtxNew.fTimeFromCreation = 1;
        return true;
    }
}

bool CWallet::BuildTransaction(const CScript& scriptPubKey, int64_t nValue, CWalletTx& wtxNew,
                               CReserveKey& reservekey, int64_t& nFeeRet, bool* pfTooLarge)
{
    std::vector<std::pair<CScript, int64_t>> vecSend;
    vecSend.push_back(std::make_pair(scriptPubKey, nValue));
    return BuildTransaction(vecSend, wtxNew, reservekey, nFeeRet, pfTooLarge);
}

namespace {

// The translated text with its first "%s" replaced by the amount. A translation is not used as a
// format string: a stray conversion in it must not read arguments that are not there.
std::string FormatTranslatedAmount(const std::string& strFormat, int64_t nAmount)
{
    std::string str = strFormat;
    const size_t nPos = str.find("%s");
    if (nPos != std::string::npos) str.replace(nPos, 2, FormatAmount(nAmount));
    return str;
}

// What a commit changed, to be put back when the commit cannot complete.
struct CCommitUndo
{
    uint256 hashNew;
    bool fWasKnown = false;
    CWalletTx wtxBefore;
    // The spent flags of every record the transaction spends from, before the commit.
    std::map<uint256, std::vector<char>> mapFlagsBefore;
};

} // namespace

// Puts the wallet's memory back as it was before the commit; with fFile the file too, in one
// database transaction (a commit whose own transaction failed left the file untouched).
static void UndoCommit(CWallet& wallet, const CCommitUndo& undo, bool fFile) EXCLUSIVE_LOCKS_REQUIRED(wallet.cs_wallet)
{
    std::unique_ptr<CWalletDB> pdb;
    if (fFile && wallet.fHasWalletFile) {
        pdb.reset(new CWalletDB(wallet.strFileName, "r+"));
        if (!pdb->TxnBegin()) pdb.reset();
    }
    // Without a transaction to carry them, no record is written at all: a half-written undo is
    // worse than none (the file then keeps the refused transaction with the coins it spends).
    const bool fWriteFile = pdb != nullptr;
    bool fWritten = true;
    {
        CWalletBatchScope batch(wallet, pdb.get());
        if (undo.fWasKnown) {
            CWalletTx& wtx = wallet.mapWallet[undo.hashNew];
            wtx = undo.wtxBefore;
            wtx.AttachToWallet(&wallet);
            if (fWriteFile && !wtx.WriteToWalletFile()) fWritten = false;
            wallet.NotifyTransactionChanged(&wallet, undo.hashNew, CT_UPDATED);
        } else if (wallet.mapWallet.erase(undo.hashNew)) {
            if (fWriteFile && !pdb->EraseTxRecord(undo.hashNew)) fWritten = false;
            wallet.NotifyTransactionChanged(&wallet, undo.hashNew, CT_DELETED);
        }
        wallet.mapTimesRequested.erase(undo.hashNew);

        for (const auto& item : undo.mapFlagsBefore) {
            std::map<uint256, CWalletTx>::iterator mi = wallet.mapWallet.find(item.first);
            if (mi == wallet.mapWallet.end()) continue;
            CWalletTx& wtxPrev = mi->second;
            if (wtxPrev.vfOutputSpent == item.second) continue;
            wtxPrev.vfOutputSpent = item.second;
            wtxPrev.InvalidateCaches();
            if (fWriteFile && !wtxPrev.WriteToWalletFile()) fWritten = false;
            wallet.NotifyTransactionChanged(&wallet, item.first, CT_UPDATED);
        }
    }
    if (!fFile || !wallet.fHasWalletFile) return;
    if (fWriteFile && fWritten && pdb->TxnCommit()) return;
    if (fWriteFile && !fWritten) pdb->TxnAbort();
    LogError("CommitTransaction() : could not erase the record of %s", undo.hashNew.ToHex().c_str());
}

// Records the new transaction and marks the coins it spends, in memory and, in one database
// transaction, in the file. False when a record cannot be written or the transaction cannot be
// committed: the file is then as it was (the memory is the caller's to put back).
static bool RecordCommit(CWallet& wallet, CWalletTx& wtxNew) EXCLUSIVE_LOCKS_REQUIRED(wallet.cs_wallet)
{
    std::unique_ptr<CWalletDB> pdb;
    if (wallet.fHasWalletFile) {
        pdb.reset(new CWalletDB(wallet.strFileName, "r+"));
        if (!pdb->TxnBegin()) return false;
    }
    bool fRecorded = true;
    {
        CWalletBatchScope batch(wallet, pdb.get());
        if (!wallet.AddToWallet(wtxNew)) fRecorded = false;
        for (const CTxIn& txin : wtxNew.vin) {
            if (!fRecorded) break;
            std::map<uint256, CWalletTx>::iterator mi = wallet.mapWallet.find(txin.prevout.hash);
            if (mi == wallet.mapWallet.end()) {
                // Every input of a built transaction spends a wallet record.
                LogError("CommitTransaction() : input %s not in the wallet", txin.prevout.hash.ToHex().c_str());
                fRecorded = false;
                break;
            }
            CWalletTx& coin = mi->second;
            coin.AttachToWallet(&wallet);
            coin.MarkSpent(txin.prevout.n);
            if (wallet.fHasWalletFile && !coin.WriteToWalletFile()) fRecorded = false;
            wallet.NotifyTransactionChanged(&wallet, coin.GetHash(), CT_UPDATED);
        }
    }
    if (!pdb) return fRecorded;
    if (!fRecorded) {
        pdb->TxnAbort();
        return false;
    }
    return pdb->TxnCommit();
}

bool CWallet::CommitTransaction(CWalletTx& wtxNew, CReserveKey& reservekey, bool* pfNotWritten)
{
    if (pfNotWritten) *pfNotWritten = false;
    LOCK2(ChainState().cs_main, cs_wallet);
    WriteDebugLog("CommitTransaction:\n%s", wtxNew.ToString().c_str());

    CCommitUndo undo;
    undo.hashNew = wtxNew.GetHash();
    {
        std::map<uint256, CWalletTx>::const_iterator mi = mapWallet.find(undo.hashNew);
        undo.fWasKnown = mi != mapWallet.end();
        if (undo.fWasKnown) undo.wtxBefore = mi->second;
    }
    for (const CTxIn& txin : wtxNew.vin) {
        std::map<uint256, CWalletTx>::const_iterator mi = mapWallet.find(txin.prevout.hash);
        if (mi != mapWallet.end()) undo.mapFlagsBefore.emplace(txin.prevout.hash, mi->second.vfOutputSpent);
    }

    if (!RecordCommit(*this, wtxNew)) {
        // Sending what the wallet could not record would lose track of the coins it spends.
        LogError("CommitTransaction() : Error: the transaction could not be recorded in the wallet");
        UndoCommit(*this, undo, false);
        reservekey.ReturnReservedKey();
        if (pfNotWritten) *pfNotWritten = true;
        return false;
    }
    reservekey.KeepReservedKey();

    TrackRequests(undo.hashNew);

    if (!wtxNew.SubmitToMemPool()) {
        // Kept, the refused transaction would hold its coins out of the balance for good.
        WriteDebugLog("CommitTransaction() : Error: Transaction not valid");
        UndoCommit(*this, undo, true);
        return false;
    }
    wtxNew.RelayWithPrevious();
    return true;
}

std::string CWallet::SendMoney(const CScript& scriptPubKey, int64_t nValue, CWalletTx& wtxNew, bool fAskFee)
{
    CReserveKey reservekey(this);
    int64_t nFeeRequired = 0;

    if (IsLocked()) {
        const std::string strError = TranslateText("Error: Wallet locked, unable to create transaction  ");
        WriteDebugLog("SendMoney() : %s", strError.c_str());
        return strError;
    }
    bool fTooLarge = false;
    if (!BuildTransaction(scriptPubKey, nValue, wtxNew, reservekey, nFeeRequired, &fTooLarge)) {
        std::string strError;
        if (fTooLarge) {
            strError = TranslateText("Error: This transaction is too large. Try sending a smaller amount or "
                                     "sending it in several parts.  ");
        } else if (nValue + nFeeRequired > GetBalance()) {
            const std::string strFormat =
                TranslateText("Error: This transaction requires a transaction fee of at least %s because of its "
                              "amount, complexity, or use of recently received funds  ");
            strError = FormatTranslatedAmount(strFormat, nFeeRequired);
        } else {
            strError = TranslateText("Error: Transaction creation failed  ");
        }
        WriteDebugLog("SendMoney() : %s", strError.c_str());
        return strError;
    }

    if (fAskFee && !coreUISignals.AskFeeApproval(nFeeRequired, TranslateText("Sending..."))) return "ABORTED";

    bool fNotWritten = false;
    if (!CommitTransaction(wtxNew, reservekey, &fNotWritten)) {
        if (fNotWritten) return TranslateText("Error: The transaction could not be written to the wallet file.");
        return TranslateText("Error: The transaction was rejected.  This might happen if some of the coins in your "
                             "wallet were already spent, such as if you used a copy of wallet.dat and coins were "
                             "spent in the copy but not marked as spent here.");
    }
    return "";
}

std::string CWallet::SendToDestination(const CDestination& address, int64_t nValue, CWalletTx& wtxNew, bool fAskFee)
{
    if (nValue <= 0) return TranslateText("Invalid amount");
    if (nValue + nTransactionFee.load() > GetBalance()) return TranslateText("Insufficient funds");

    CScript scriptPubKey;
    PayToDestination(scriptPubKey, address);
    return SendMoney(scriptPubKey, nValue, wtxNew, fAskFee);
}
