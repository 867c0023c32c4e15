/*
 * Builds the HTML details of one wallet transaction. longDescription takes the chain and wallet
 * locks first and then appends its sections in display order; statusText and the helpers rely on
 * those locks. Credit minus debit, together with who owns the inputs and outputs, decides how the
 * amounts are shown. Labels and notes are HTML-escaped before they are appended.
 */
#include "qt/transactiondesc.h"

#include "qt/guiutil.h"
#include "qt/talvernunits.h"
#include "qt/transactionrecord.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/txdb.h"
#include "script/base58.h"
#include "script/standard.h"
#include "util/log.h"
#include "util/sync.h"
#include "util/time.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <stdexcept>

namespace {

// In base units, equal to 10,000,000,000 KOLT. Two values within the range add up to at most 2e18,
// which still fits in 64 bits, so a running sum can be checked after each addition.
constexpr int64_t MAX_MONEY_RANGE = 1000000000000000000LL;

bool IsCoinbase(const CWalletTx& wtx)
{
    // A coinbase has exactly one input and that input spends no earlier output, which a zero hash
    // with the highest index marks.
    return wtx.vin.size() == 1 && wtx.vin[0].prevout.hash == 0 && wtx.vin[0].prevout.n == 0xFFFFFFFF;
}

// Whether the lock time is still ahead and an input leaves the transaction open. Callers hold
// cs_main (the best height).
bool IsOpen(const CWalletTx& wtx) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    if (wtx.nLockTime == 0) return false;
    // Lock times up to 499999999 are block heights, larger ones are Unix times. statusText splits
    // at the same number to choose its wording.
    const int64_t nLimit = wtx.nLockTime <= 499999999 ? int64_t(ChainState().nBestHeight) : GetNetworkTime();
    // A lock time equal to the limit still counts as ahead: 1000 is open at height 1000 and past
    // at height 1001.
    if (int64_t(wtx.nLockTime) < nLimit) return false;
    // An input with the highest sequence number is final. When all inputs are final, the lock time
    // has no effect.
    for (const CTxIn& txin : wtx.vin)
        if (txin.nSequence != 0xFFFFFFFF) return true;
    return false;
}

QString Amount(int64_t nValue, bool fPlus = false)
{
    return TalvernUnits::formatWithUnit(TalvernUnits::KOLT, nValue, fPlus);
}

QString FieldLine(const QString& label, const QString& value)
{
    return "<b>" + label + ":</b> " + value + "<br>";
}

// Throws for a negative or too large value, which ends the whole description instead of showing a
// wrong amount.
int64_t CheckedCredit(int64_t nValue)
{
    if (nValue < 0 || nValue > MAX_MONEY_RANGE) throw std::runtime_error("CWallet::GetCredit() : value out of range");
    return nValue;
}

// The label of the destination followed by one blank, or nothing when it has no label.
QString LabelPrefix(const CWallet* wallet, const CDestination& dest)
    EXCLUSIVE_LOCKS_REQUIRED(wallet->cs_wallet)
{
    // A missing entry and an empty label are treated alike.
    const std::string strLabel = wallet->FindAddressLabel(dest).value_or(std::string());
    if (strLabel.empty()) return QString();
    return GUIUtil::htmlEscape(strLabel) + " ";
}

std::string AddressText(const CDestination& dest)
{
    return CBase58Address(dest).ToString();
}

} // namespace

// The caller must hold cs_main. The order of the tests sets their rank: an open lock time hides
// the depth, and offline comes before the confirmation wording.
QString TransactionDesc::statusText(const CWalletTx& wtx)
{
    if (IsOpen(wtx)) {
        if (wtx.nLockTime <= 499999999)
            return tr("Open for %n block(s)", "", static_cast<int>(int64_t(wtx.nLockTime) - ChainState().nBestHeight));
        return tr("Open until %1").arg(GUIUtil::dateTimeStr(int64_t(wtx.nLockTime)));
    }
    CBlockIndexEntry* pindex = nullptr;
    const int nDepth = wtx.GetChainDepth(pindex);
    // Both parts are needed: for the first 120 seconds a transaction no peer has asked for is not
    // yet called offline. Only a count of exactly zero matches, so a negative one falls through to
    // the depth.
    if (GetNetworkTime() - wtx.GetTimeReceived() > 120 && wtx.GetPeerRequestCount() == 0)
        return tr("%1/offline").arg(nDepth);
    if (nDepth < 6) return tr("%1/unconfirmed").arg(nDepth);
    return tr("%1 confirmations").arg(nDepth);
}

QString TransactionDesc::longDescription(CWallet* wallet, CWalletTx& wtx)
{
    QString strHTML;
    // Both locks stay held to the end, so that all figures come from one state. cs_main is taken
    // before cs_wallet; code that takes them the other way round could deadlock with this.
    LOCK2(ChainState().cs_main, wallet->cs_wallet);
    strHTML.reserve(4000);
    strHTML += "<html><font face='verdana, arial, helvetica, sans-serif'>";

    const int64_t nTime = wtx.GetTimeReceived();
    const int64_t nCredit = wtx.GetCredit();
    const int64_t nDebit = wtx.vin.empty() ? 0 : wtx.GetDebit();
    // For example, spending an input of 10 with 3 going to someone else and 6.9 coming back as
    // change gives credit 6.9, debit 10 and net -3.1.
    const int64_t nNet = nCredit - nDebit;
    const bool fCoinbase = IsCoinbase(wtx);
    // Uses find because operator[] would insert an empty entry into the wallet transaction's own
    // map.
    auto Note = [&](const char* pszKey) {
        auto it = wtx.mapTxInfo.find(pszKey);
        return it == wtx.mapTxInfo.end() ? std::string() : it->second;
    };

    // Status
    strHTML += "<b>" + tr("Status") + ":</b> " + statusText(wtx);
    const int nRequests = wtx.GetPeerRequestCount();
    // Zero and a negative count differ: zero is reported as not yet broadcast, while a negative
    // one adds nothing.
    if (nRequests == 0)
        strHTML += tr(", has not been successfully broadcast yet");
    else if (nRequests > 0)
        strHTML += tr(", broadcast through %n node(s)", "", nRequests);
    strHTML += "<br>";

    // Date
    strHTML += FieldLine(tr("Date"), nTime ? GUIUtil::dateTimeStr(nTime) : QString());

    // Origin
    if (fCoinbase) {
        strHTML += FieldLine(tr("Source"), tr("Generated"));
    } else if (!Note("from").empty()) {
        strHTML += FieldLine(tr("From"), GUIUtil::htmlEscape(Note("from")));
    } else if (nNet > 0) {
        // Only the first output that belongs to the wallet is examined; the break ends the loop
        // even when nothing was written for it.
        for (const CTxOut& txout : wtx.vout) {
            if (!IsMine(*wallet, txout.scriptPubKey)) continue;
            CDestination address;
            if (GetScriptDestination(txout.scriptPubKey, address) && IsMine(*wallet, address)) {
                // An address book entry with an empty label still counts as an entry, so the lines
                // appear without the label part.
                if (const std::optional<std::string> label = wallet->FindAddressLabel(address)) {
                    strHTML += FieldLine(tr("From"), tr("unknown"));
                    strHTML += "<b>" + tr("To") + ":</b> " + GUIUtil::htmlEscape(AddressText(address));
                    if (!label->empty())
                        strHTML += " (" + tr("own address") + ", " + tr("label") + ": " +
                                   GUIUtil::htmlEscape(*label) + ")";
                    else
                        strHTML += " (" + tr("own address") + ")";
                    strHTML += "<br>";
                }
            }
            break;
        }
    }

    // Recipient
    const std::string strTo = Note("to");
    // A recorded recipient also suppresses the addresses that would otherwise be listed with each
    // payment below.
    if (!strTo.empty()) {
        strHTML += "<b>" + tr("To") + ":</b> ";
        CBase58Address addressTo(strTo);
        // Text that is no valid address is still shown, just without a label.
        if (addressTo.IsValid()) strHTML += LabelPrefix(wallet, addressTo.GetDestination());
        strHTML += GUIUtil::htmlEscape(strTo) + "<br>";
    }

    // Per-input debits and per-output credits, for a transaction with foreign inputs and for
    // the debug section.
    auto InputsAndOutputs = [&]() {
        QString str;
        for (const CTxIn& txin : wtx.vin)
            if (wallet->IsMineInput(txin)) str += FieldLine(tr("Debit"), Amount(-wallet->GetDebit(txin)));
        for (const CTxOut& txout : wtx.vout)
            if (IsMine(*wallet, txout.scriptPubKey))
                str += FieldLine(tr("Credit"), Amount(CheckedCredit(txout.nValue)));
        return str;
    };

    // Amounts
    if (fCoinbase && nCredit == 0) {
        int64_t nUnmatured = 0;
        for (const CTxOut& txout : wtx.vout) {
            if (!IsMine(*wallet, txout.scriptPubKey)) continue;
            nUnmatured += CheckedCredit(txout.nValue);
            // Checks the running total too, since outputs that are each in range can add up to
            // more than the limit.
            CheckedCredit(nUnmatured);
        }
        CBlockIndexEntry* pindex = nullptr;
        // Without depth in the chain the block was not accepted, so no amount is shown.
        if (wtx.GetChainDepth(pindex) > 0)
            strHTML += FieldLine(tr("Credit"), Amount(nUnmatured) + " (" +
                                                   tr("matures in %n more block(s)", "", wtx.BlocksUntilMature()) +
                                                   ")");
        else
            strHTML += FieldLine(tr("Credit"), "(" + tr("not accepted") + ")");
    } else if (nNet > 0) {
        strHTML += FieldLine(tr("Credit"), Amount(nNet));
    } else {
        const bool fAllFromMe = AllInputsFromWallet(*wallet, wtx);
        const bool fAllToMe = AllOutputsToWallet(*wallet, wtx);

        // When the wallet funded all inputs, each output to someone else is a payment and gets its
        // own debit line. In the example above that is -3.
        if (fAllFromMe) {
            for (const CTxOut& txout : wtx.vout) {
                if (IsMine(*wallet, txout.scriptPubKey)) continue;
                CDestination address;
                if (strTo.empty() && GetScriptDestination(txout.scriptPubKey, address))
                    strHTML += "<b>" + tr("To") + ":</b> " + LabelPrefix(wallet, address) +
                               GUIUtil::htmlEscape(AddressText(address)) + "<br>";
                strHTML += FieldLine(tr("Debit"), Amount(-txout.nValue));
            }
            // In a payment to oneself the loop above finds no foreign output. The amount without
            // the change is shown once as debit and once as credit, so the two cancel out: credit
            // 9.9 with change 6 gives -3.9 and 3.9.
            if (fAllToMe) {
                const int64_t nChange = wtx.GetChange();
                const int64_t nValue = nCredit - nChange;
                strHTML += FieldLine(tr("Debit"), Amount(-nValue));
                strHTML += FieldLine(tr("Credit"), Amount(nValue));
            }
            // The fee can be worked out only in this branch, because nDebit covers all the inputs
            // here: 10 in and 9.9 out leave 0.1.
            const int64_t nTxFee = nDebit - wtx.GetValueOut();
            if (nTxFee > 0) strHTML += FieldLine(tr("Transaction fee"), Amount(-nTxFee));
        } else {
            // With foreign inputs among them no fee or payment can be assigned to the wallet, so
            // its own inputs and outputs are listed one by one.
            strHTML += InputsAndOutputs();
        }
    }

    strHTML += FieldLine(tr("Net amount"), Amount(nNet, true));

    const std::string strMessage = Note("message");
    if (!strMessage.empty())
        strHTML += "<br><b>" + tr("Message") + ":</b><br>" + GUIUtil::htmlEscape(strMessage, true) + "<br>";
    const std::string strComment = Note("comment");
    if (!strComment.empty())
        strHTML += "<br><b>" + tr("Comment") + ":</b><br>" + GUIUtil::htmlEscape(strComment, true) + "<br>";

    strHTML += FieldLine(tr("Transaction ID"), QString::fromStdString(wtx.GetHash().ToHex()));

    if (fCoinbase)
        strHTML += "<br>" +
                   tr("Generated coins must mature 90 blocks before they can be spent. When you generated this block, "
                      "it was broadcast to the network to be added to the block chain. If it fails to get into the "
                      "chain, its state will change to \"not accepted\" and it won't be spendable. This may "
                      "occasionally happen if another node generates a block within a few seconds of yours.") +
                   "<br>";

    if (fDebugMode) {
        strHTML += "<hr><br>" + tr("Debug information") + "<br><br>";
        strHTML += InputsAndOutputs();
        strHTML += "<br><b>" + tr("Transaction") + ":</b><br>";
        strHTML += GUIUtil::htmlEscape(wtx.ToString(), true);

        CTxDB txdb("r");
        strHTML += "<br><b>" + tr("Inputs") + ":</b>";
        strHTML += "<ul>";
        {
            // The wallet's lock is held since the top of the function.
            for (const CTxIn& txin : wtx.vin) {
                CTransaction prev;
                // An input whose previous transaction cannot be read is left out of the list.
                if (!txdb.ReadIndexedTx(txin.prevout.hash, prev)) continue;
                // The index comes from the transaction itself, so it is compared with the output
                // count before it is used to access the vector.
                if (txin.prevout.n >= prev.vout.size()) continue;
                const CTxOut& vout = prev.vout[txin.prevout.n];
                strHTML += "<li>";
                CDestination address;
                if (GetScriptDestination(vout.scriptPubKey, address))
                    strHTML += LabelPrefix(wallet, address) + QString::fromStdString(AddressText(address));
                strHTML += " " + tr("Amount") + "=" + Amount(vout.nValue);
                strHTML += " IsMine=" + (IsMine(*wallet, vout.scriptPubKey) ? tr("true") : tr("false")) + "</li>";
            }
        }
        strHTML += "</ul>";
        txdb.Release();
    }

    strHTML += "</font></html>";
    return strHTML;
}
