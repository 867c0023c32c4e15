/*
 * Splits a wallet transaction into history rows and works out each row's status. Ownership of
 * inputs and outputs decides the split: a gain or a coinbase lists the wallet's outputs, a payment
 * lists the foreign ones, and mixed inputs or a payment to self give one summary row. The type
 * chosen there steers updateStatus, which reads depth, lock time and maturity from the wallet and
 * chain and stamps the result with the best height, so that statusUpdateNeeded can tell when it is
 * stale.
 */
#include "qt/transactionrecord.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "script/base58.h"
#include "script/standard.h"
#include "util/time.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <algorithm>
#include <cstdio>

bool AllInputsFromWallet(const CWallet& wallet, const CWalletTx& wtx)
{
    return std::all_of(wtx.vin.begin(), wtx.vin.end(),
                       [&](const CTxIn& txin) { return wallet.IsMineInput(txin); });
}

bool AllOutputsToWallet(const CWallet& wallet, const CWalletTx& wtx)
{
    return std::all_of(wtx.vout.begin(), wtx.vout.end(),
                       [&](const CTxOut& txout) { return IsMine(wallet, txout.scriptPubKey); });
}

namespace {

// A transaction or block nobody asked for within this many seconds counts as not broadcast.
constexpr int64_t OFFLINE_WINDOW = 120;
// Height under which transactions outside any known block sort.
constexpr int UNKNOWN_BLOCK_HEIGHT = 2147483647;

// A coinbase spends no earlier output, so its single input carries a zero hash and the index
// 0xFFFFFFFF instead of a real reference.
bool IsCoinbase(const CWalletTx& wtx)
{
    return wtx.vin.size() == 1 && wtx.vin[0].prevout.hash == 0 && wtx.vin[0].prevout.n == 0xFFFFFFFF;
}

bool LooksOffline(const CWalletTx& wtx)
{
    return GetNetworkTime() - wtx.GetTimeReceived() > OFFLINE_WINDOW && wtx.GetPeerRequestCount() == 0;
}

} // namespace

bool TransactionRecord::showTransaction(const CWalletTx& wtx)
{
    if (IsCoinbase(wtx)) {
        CBlockIndexEntry* pindex = nullptr;
        return wtx.GetChainDepth(pindex) > 1;
    }
    return true;
}

QList<TransactionRecord> TransactionRecord::decomposeTransaction(const CWallet* wallet, const CWalletTx& wtx)
{
    QList<TransactionRecord> parts;
    const int64_t nTime = wtx.GetTimeReceived();
    const int64_t nCredit = wtx.GetCredit();
    const int64_t nDebit = wtx.vin.empty() ? 0 : wtx.GetDebit();
    const int64_t nNet = nCredit - nDebit;
    const uint256 hash = wtx.GetHash();
    const TxInfoMap mapValue = wtx.mapTxInfo;
    auto Note = [&](const char* pszKey) {
        auto it = mapValue.find(pszKey);
        return it == mapValue.end() ? std::string() : it->second;
    };

    // A coinbase takes this route whatever its net, since its credit can be zero, which
    // updateStatus reads as not yet mature.
    if (nNet > 0 || IsCoinbase(wtx)) {
        for (const CTxOut& txout : wtx.vout) {
            if (!IsMine(*wallet, txout.scriptPubKey)) continue;
            TransactionRecord sub(hash, nTime);
            // Counts kept rows, not outputs: if outputs 0 and 2 are the wallet's, they become
            // parts 0 and 1.
            sub.partIndex = parts.size();
            sub.credit = txout.nValue;
            CDestination address;
            if (IsCoinbase(wtx)) {
                sub.type = Mined;
            } else if (GetScriptDestination(txout.scriptPubKey, address) && IsMine(*wallet, address)) {
                sub.type = ReceivedWithAddress;
                sub.address = CBase58Address(address).ToString();
            } else {
                sub.type = ReceivedFromOther;
                sub.address = Note("from");
            }
            parts.append(sub);
        }
        return parts;
    }

    const bool fAllFromMe = AllInputsFromWallet(*wallet, wtx);
    const bool fAllToMe = AllOutputsToWallet(*wallet, wtx);

    if (!fAllFromMe) {
        TransactionRecord sub(hash, nTime);
        sub.type = Other;
        // Gains have returned above, so the net is zero or negative here, as debit requires.
        sub.debit = nNet;
        parts.append(sub);
    } else if (fAllToMe) {
        const int64_t nChange = wtx.GetChange();
        TransactionRecord sub(hash, nTime);
        sub.type = PaymentToSelf;
        // Change is taken out of both sides. With debit 100, credit 99 and change 60 the row gets
        // -40 and 39, whose sum of -1 is the fee.
        sub.debit = nChange - nDebit;
        sub.credit = nCredit - nChange;
        parts.append(sub);
    } else {
        // With inputs of 100, foreign outputs of 30 and 20 and change of 49 the fee is 1, so the
        // rows become -31 and -20.
        int64_t nTxFee = nDebit - wtx.GetValueOut();
        for (const CTxOut& txout : wtx.vout) {
            TransactionRecord sub(hash, nTime);
            sub.partIndex = parts.size();
            if (IsMine(*wallet, txout.scriptPubKey)) continue; // change or a payment back
            CDestination address;
            if (GetScriptDestination(txout.scriptPubKey, address)) {
                sub.type = SentToAddress;
                sub.address = CBase58Address(address).ToString();
            } else {
                sub.type = SentToOther;
                sub.address = Note("to");
            }
            int64_t nValue = txout.nValue;
            if (nTxFee > 0) {
                nValue += nTxFee; // the first foreign output carries the whole fee
                nTxFee = 0;
            }
            sub.debit = -nValue;
            parts.append(sub);
        }
    }
    return parts;
}

void TransactionRecord::updateStatus(const CWalletTx& wtx)
{
    int nHeight = UNKNOWN_BLOCK_HEIGHT;
    if (const CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(wtx.hashBlock)) nHeight = pindex->nHeight;
    char szKey[64];
    // Zero-padded fields make text order follow number order: height, coinbase flag, time
    // received, part. Part 0 of a coinbase at height 1500 received at 1700000000 gives
    // 0000001500-1-1700000000-000.
    snprintf(szKey, sizeof(szKey), "%010d-%01d-%010u-%03d", nHeight, IsCoinbase(wtx) ? 1 : 0,
             static_cast<unsigned int>(wtx.nReceivedTime), partIndex);
    status.sortKey = szKey;

    CBlockIndexEntry* pindex = nullptr;
    status.confirmed = wtx.IsConfirmed();
    status.depth = wtx.GetChainDepth(pindex);
    status.computedAtHeight = ChainState().nBestHeight;

    bool fOpen = false;
    if (wtx.nLockTime != 0) {
        // Below the threshold the lock time is a height, otherwise a time. Equality still counts
        // as open, and the lock has effect only if some input's sequence is not 0xFFFFFFFF.
        const int64_t nLimit = wtx.nLockTime < LOCKTIME_THRESHOLD ? int64_t(ChainState().nBestHeight) : GetNetworkTime();
        if (int64_t(wtx.nLockTime) >= nLimit) {
            for (const CTxIn& txin : wtx.vin)
                if (txin.nSequence != 0xFFFFFFFF) fOpen = true;
        }
    }
    if (fOpen) {
        if (wtx.nLockTime >= LOCKTIME_THRESHOLD) {
            status.state = OpenUntilDate;
            status.openLimit = wtx.nLockTime;
        } else {
            status.state = OpenForBlocks;
            status.openLimit = int64_t(wtx.nLockTime) - ChainState().nBestHeight;
        }
    } else if (LooksOffline(wtx)) {
        status.state = Offline;
    } else {
        status.state = status.depth < ConfirmationThreshold ? Unconfirmed : FullyConfirmed;
    }

    // Other types keep the default Mature, which the table's bracket test relies on.
    if (type == Mined) {
        if (wtx.GetCredit() != 0) {
            status.maturity = Mature;
        } else {
            status.maturity = Immature;
            if (wtx.GetChainDepth(pindex) <= 0) {
                status.maturity = NotAccepted;
            } else {
                status.blocksToMaturity = wtx.BlocksUntilMature();
                if (LooksOffline(wtx)) status.maturity = NotReceivedByPeers;
            }
        }
    }
}

bool TransactionRecord::statusUpdateNeeded() const
{
    return status.computedAtHeight != ChainState().nBestHeight;
}

std::string TransactionRecord::getTxID() const
{
    char szPart[16];
    snprintf(szPart, sizeof(szPart), "-%03d", partIndex);
    return hash.ToHex() + szPart;
}
