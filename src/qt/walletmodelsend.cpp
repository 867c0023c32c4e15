// Address validation and sending through the wallet model.
#include "qt/walletmodel.h"

#include "wallet/walletsettings.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "script/base58.h"
#include "script/script.h"
#include "script/standard.h"
#include "script/transaction.h"
#include "util/network.h"
#include "util/sync.h"
#include "util/uisignals.h"
#include "wallet/reservekey.h"
#include "wallet/wallet.h"
#include "wallet/wallettx.h"

#include <QSet>

#include <string>
#include <utility>
#include <vector>

bool WalletModel::validateAddress(const QString& address) const
{
    // IsValid checks the checksum, the version byte against the network and the 20 data bytes.
    const CBase58Address addressParsed(address.toStdString());
    return addressParsed.IsValid();
}

// Works in three stages: checks on the request alone, then building, approval and commit under
// both locks, then the labels. The balance tests before the build are early answers; the build has
// the last word on whether the coins suffice.
WalletModel::SendCoinsReturn WalletModel::sendCoins(const QList<SendCoinsRecipient>& recipients)
{
    // An empty list counts as success, with an empty transaction id and nothing sent.
    if (recipients.empty()) return SendCoinsReturn(OK);

    QSet<QString> setAddress;
    qint64 total = 0;
    for (const SendCoinsRecipient& rcp : recipients) {
        if (!validateAddress(rcp.address)) return SendCoinsReturn(InvalidAddress);
        setAddress.insert(rcp.address);
        if (rcp.amount <= 0) return SendCoinsReturn(InvalidAmount);
        // A total past the money range is more than any balance, and a later sum would wrap.
        if (rcp.amount > MAX_MONEY || total > MAX_MONEY - rcp.amount) return SendCoinsReturn(AmountExceedsBalance);
        total += rcp.amount;
    }
    // The set drops repeated texts: recipients A, B, A give 3 against 2. Tested after the loop, so
    // a bad address or amount is reported first.
    if (recipients.size() > setAddress.size()) return SendCoinsReturn(DuplicateAddress);

    const qint64 nBalance = getBalance();
    if (total > nBalance) return SendCoinsReturn(AmountExceedsBalance);
    // Read once, so the fee that is tested and the fee that is reported are the same even if the
    // setting changes meanwhile.
    const int64_t nFeePerKilobyte = nTransactionFee;
    // The real fee is not known yet, so the rate for one kilobyte is used: with a balance of 1000,
    // a total of 995 and a rate of 10, 1005 > 1000 ends here.
    if (total + nFeePerKilobyte > nBalance)
        return SendCoinsReturn(AmountWithFeeExceedsBalance, nFeePerKilobyte);

    std::string strTxHash;
    {
        // getBalance released its locks, so the balance may have changed since; from here to the
        // commit they stay held, also during the fee approval.
        LOCK2(ChainState().cs_main, wallet->cs_wallet);

        std::vector<std::pair<CScript, int64_t>> vecSend;
        for (const SendCoinsRecipient& rcp : recipients) {
            CScript scriptPubKey;
            PayToDestination(scriptPubKey, CBase58Address(rcp.address.toStdString()).GetDestination());
            vecSend.push_back(std::make_pair(scriptPubKey, rcp.amount));
        }

        CWalletTx wtx(wallet);
        CReserveKey keyChange(wallet);
        int64_t nFeeRequired = 0;
        bool fTooLarge = false;
        if (!wallet->BuildTransaction(vecSend, wtx, keyChange, nFeeRequired, &fTooLarge)) {
            // A failed build still leaves the fee it needed: with a balance of 1000, a total of
            // 980 and a fee of 30, the fee is to blame. Otherwise the size flag picks the code.
            if (total + nFeeRequired > wallet->GetBalance())
                return SendCoinsReturn(AmountWithFeeExceedsBalance, nFeeRequired);
            return SendCoinsReturn(fTooLarge ? TransactionTooLarge : TransactionCreationFailed);
        }
        if (!coreUISignals.AskFeeApproval(nFeeRequired, tr("Sending...").toStdString()))
            return SendCoinsReturn(Aborted);
        if (!wallet->CommitTransaction(wtx, keyChange)) return SendCoinsReturn(TransactionCommitFailed);
        strTxHash = wtx.GetHash().ToHex();
    }

    // The labels are recorded after the main locks are released, one recipient at a time; the
    // send has succeeded whatever these writes do.
    for (const SendCoinsRecipient& rcp : recipients) {
        const std::string strAddress = rcp.address.toStdString();
        const CDestination dest = CBase58Address(strAddress).GetDestination();
        const std::string strLabel = rcp.label.toStdString();
        LOCK(wallet->cs_wallet);
        // An address without an entry compares unequal even to an empty label, so it is added to
        // the book; an unchanged label is not written again.
        if (wallet->FindAddressLabel(dest) != strLabel)
            wallet->SetAddressBookEntry(dest, strLabel);
    }

    return SendCoinsReturn(OK, 0, QString::fromStdString(strTxHash));
}
