// How the wallet learns about transactions: storing those that concern it, merging newer knowledge
// into known records, and marking its outputs spent.

#include "chain/block.h"
#include "chain/txdb.h"
#include "script/standard.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/time.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/walletsettings.h"

#include <stdexcept>

std::atomic<int64_t> nTransactionFee{0};
std::atomic<int64_t> nMinimumInput{DEFAULT_MINIMUM_INPUT};

namespace {

// Whether the incoming merkle branch and index differ from the stored ones.
bool BranchDiffers(const CWalletTx& wtxStored, const CWalletTx& wtxIn)
{
    return wtxIn.vMerkleBranch != wtxStored.vMerkleBranch || wtxIn.nPosInBlock != wtxStored.nPosInBlock;
}

// Merges what the incoming copy knows beyond the stored record; true when anything changed. A
// clear flag or an index of -1 never overrides what is known; received time, supporting
// transactions, named values, order entries and the sending account stay as stored.
bool MergeIntoStored(CWalletTx& wtx, const CWalletTx& wtxIn)
{
    bool fUpdated = false;
    if (!wtxIn.hashBlock.IsNull() && wtxIn.hashBlock != wtx.hashBlock) {
        wtx.hashBlock = wtxIn.hashBlock;
        fUpdated = true;
    }
    if (wtxIn.nPosInBlock != -1 && BranchDiffers(wtx, wtxIn)) {
        wtx.vMerkleBranch = wtxIn.vMerkleBranch;
        wtx.nPosInBlock = wtxIn.nPosInBlock;
        fUpdated = true;
    }
    if (wtxIn.fFromThisWallet && wtxIn.fFromThisWallet != wtx.fFromThisWallet) {
        wtx.fFromThisWallet = wtxIn.fFromThisWallet;
        fUpdated = true;
    }
    if (wtx.MergeSpentFlags(wtxIn.vfOutputSpent)) fUpdated = true;
    return fUpdated;
}

} // namespace

bool CWallet::WriteWalletTxRecord(const CWalletTx& wtx) const
{
    if (pBatchDB) return pBatchDB->WriteTxRecord(wtx.GetHash(), wtx);
    // One record, committed by itself: once the write has returned it is in the log, and a
    // checkpoint per record (several disk syncs each) would make every transaction that concerns
    // the wallet cost a multiple of its checks. The flush of the idle file checkpoints it.
    CWalletDB walletdb(strFileName, "r+");
    walletdb.DeferCheckpoint();
    return walletdb.WriteTxRecord(wtx.GetHash(), wtx);
}

bool CWallet::AddToWallet(const CWalletTx& wtxIn)
{
    const uint256 hash = wtxIn.GetHash();
    LOCK(cs_wallet);

    std::pair<std::map<uint256, CWalletTx>::iterator, bool> ret = mapWallet.insert(std::make_pair(hash, wtxIn));
    CWalletTx& wtx = ret.first->second;
    wtx.AttachToWallet(this);
    const bool fInserted = ret.second;
    bool fUpdated = false;
    if (fInserted) {
        wtx.nReceivedTime = static_cast<uint32_t>(GetNetworkTime());
        NoteRecordSpends(wtx);
    } else
        fUpdated = MergeIntoStored(wtx, wtxIn);

    WriteDebugLog("AddToWallet %s  %s%s\n", hash.ToHexPrefix(10).c_str(), fInserted ? "new" : "",
                  fUpdated ? "update" : "");

    bool fWritten = true;
    if ((fInserted || fUpdated) && fHasWalletFile) fWritten = wtx.WriteToWalletFile();

    // Even when the record could not be written, the outputs it spends are spent: leaving them
    // unmarked would count them in the balance next to the record's own change.
    WalletUpdateSpent(wtx);
    if (!fWritten) return false;

    NotifyTransactionChanged(this, hash, fInserted ? CT_NEW : CT_UPDATED);
    return true;
}

bool CWallet::AddTransactionIfMine(const CTransaction& tx, const CBlock* pblock, bool fUpdate, bool fFindBlock)
{
    (void)fFindBlock;
    const uint256 hash = tx.GetHash();
    LOCK(cs_wallet);
    if (pblock) NoteChainSpends(tx);
    const bool fExisted = mapWallet.count(hash) != 0;
    if (fExisted && !fUpdate) return false;
    if (!fExisted) {
        bool fConcerns = false;
        for (const CTxOut& txout : tx.vout) {
            if (IsMineOutput(txout) && txout.nValue >= nMinimumInput.load()) {
                fConcerns = true;
                break;
            }
        }
        if (!fConcerns && GetDebit(tx) > 0) fConcerns = true;
        if (!fConcerns) {
            WalletUpdateSpent(tx);
            return false;
        }
    }

    CWalletTx wtx(this, tx);
    if (pblock) {
        AssertLockHeld(ChainState().cs_main);
        wtx.SetMerkleBranch(pblock);
    }
    return AddToWallet(wtx);
}

void CWallet::WalletUpdateSpent(const CTransaction& tx)
{
    LOCK(cs_wallet);
    for (const CTxIn& txin : tx.vin) {
        std::map<uint256, CWalletTx>::iterator mi = mapWallet.find(txin.prevout.hash);
        if (mi == mapWallet.end()) continue;
        CWalletTx& wtxPrev = mi->second;
        if (wtxPrev.IsSpent(txin.prevout.n) || !IsMineOutput(wtxPrev.vout[txin.prevout.n])) continue;

        WriteDebugLog("WalletUpdateSpent found spent coin %sbc %s\n", FormatAmount(wtxPrev.GetCredit()).c_str(),
                      wtxPrev.GetHash().ToHex().c_str());
        wtxPrev.MarkSpent(txin.prevout.n);
        if (fHasWalletFile) wtxPrev.WriteToWalletFile();
        NotifyTransactionChanged(this, txin.prevout.hash, CT_UPDATED);
    }
}

bool CWallet::EraseWalletTx(const uint256& hash)
{
    if (!fHasWalletFile) return false;
    LOCK(cs_wallet);
    if (mapWallet.erase(hash)) {
        CWalletDB walletdb(strFileName, "r+");
        walletdb.EraseTxRecord(hash);
    }
    return true;
}

bool CWallet::AddTransactionFromDisk(const uint256& hash)
{
    CTransaction tx;
    {
        CTxDB txdb("r");
        if (!txdb.ReadIndexedTx(hash, tx)) return false;
    }
    return AddTransactionIfMine(tx, nullptr, true, true);
}
