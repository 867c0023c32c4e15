#ifndef SOLVENAR_QT_WALLETMODEL_H
#define SOLVENAR_QT_WALLETMODEL_H

// The one object through which the graphical side reads and changes the wallet: the balances and
// the transaction count (re-read when the best height changes or a wallet transaction is
// reported), the encryption status, locking, unlocking and passphrase changes, backup, address
// validation, sending and message signing. It owns the address and transaction table models over the wallet.
//
// Every slot and every cache update runs on the GUI thread. The wallet's and the key store's
// signals fire on whatever thread changed the wallet; their handlers only log and queue a call to
// one of the slots, carrying texts and integers. The model holds no lock of its own; it takes
// cs_main before cs_wallet where it needs both.

#include "qt/sendcoinsrecipient.h"
#include "util/lockedmemory.h"

#include <QList>
#include <QObject>
#include <QString>

#include <boost/signals2/connection.hpp>

#include <vector>

class AddressTableModel;
class CKeyID;
class CWallet;
class OptionsModel;
class QTimer;
class TransactionTableModel;

class WalletModel : public QObject
{
    Q_OBJECT

public:
    // Passed as int in signals.
    enum EncryptionStatus {
        Unencrypted = 0, // the wallet has no master key
        Locked = 1,      // encrypted, no decrypted master key in memory
        Unlocked = 2,    // encrypted, master key in memory
    };

    // Outcome of sendCoins, in the order its checks run.
    enum StatusCode {
        OK = 0,
        InvalidAmount = 1,
        InvalidAddress = 2,
        AmountExceedsBalance = 3,
        AmountWithFeeExceedsBalance = 4,
        DuplicateAddress = 5,
        TransactionCreationFailed = 6,
        TransactionCommitFailed = 7,
        Aborted = 8,
        // No choice of coins gives a transaction within the size limit.
        TransactionTooLarge = 9,
    };

    struct SendCoinsReturn
    {
        SendCoinsReturn(StatusCode statusIn = OK, qint64 feeIn = 0, const QString& hexIn = QString())
            : status(statusIn), fee(feeIn), hex(hexIn)
        {
        }
        StatusCode status;
        // The fee that made the amount too large, with AmountWithFeeExceedsBalance; else 0.
        qint64 fee;
        // Id of the committed transaction after a send with OK; else empty.
        QString hex;
    };

    // Outcome of signMessage, in the order its steps run.
    enum SignMessageStatus {
        SignOK = 0,
        SignUnlockCanceled = 1,  // no wallet, or the wallet is still locked after the prompt
        SignKeyNotAvailable = 2, // the wallet holds no private key for the key id
        SignFailed = 3,          // the compact signature could not be made
    };

    struct SignMessageReturn
    {
        SignMessageStatus status = SignUnlockCanceled;
        // The Base64 text of the 65-byte compact signature with SignOK; else empty.
        QString signature;
    };

    // The scoped unlock that requestUnlock returns. When the last holder of a context made for a
    // locked wallet that the user unlocked ends, the wallet is locked again: a copy takes over the
    // relock from its source, so the wallet is relocked exactly once.
    class UnlockContext
    {
    public:
        UnlockContext(WalletModel* walletModelIn, bool fValidIn, bool fRelockIn);
        ~UnlockContext();
        UnlockContext(const UnlockContext& other) { CopyFrom(other); }
        UnlockContext& operator=(const UnlockContext& other);

        // The wallet is usable: it was not locked, or the user unlocked it when asked.
        bool isValid() const { return fValid; }

    private:
        // Takes the source's fields and clears its relock flag; that is why the source is
        // changed through a const reference.
        void CopyFrom(const UnlockContext& other);

        WalletModel* walletModel = nullptr;
        bool fValid = false;
        mutable bool fRelock = false;
    };

    // The caches start at 0; the address table fills itself from the wallet; the 500 ms balance
    // poll starts and the core signals are connected.
    WalletModel(CWallet* walletIn, OptionsModel* optionsModelIn, QObject* parent = nullptr);
    ~WalletModel() override;

    OptionsModel* getOptionsModel() const { return optionsModel; }
    AddressTableModel* getAddressTableModel() const { return addressTableModel; }
    // The transaction table over the wallet, made with the model.
    TransactionTableModel* getTransactionTableModel() const { return transactionTableModel; }
    CWallet* getWallet() const { return wallet; }

    // The wallet's confirmed (spendable), unconfirmed and immature balances.
    qint64 getBalance() const;
    qint64 getUnconfirmedBalance() const;
    qint64 getImmatureBalance() const;
    // Entries of the wallet's transaction map, counted under cs_wallet.
    int getNumTransactions() const;
    EncryptionStatus getEncryptionStatus() const;

    // A usable address of the current network: a checksummed Base58 text whose version byte
    // belongs to the network and whose data is 20 bytes.
    bool validateAddress(const QString& address) const;
    // Pays the recipients with one transaction built, approved and committed through the wallet,
    // then records their labels. Every failure is a status code; nothing is shown or thrown.
    SendCoinsReturn sendCoins(const QList<SendCoinsRecipient>& recipients);

    // With encrypted true, encrypts the wallet; false changes nothing and returns false (a wallet
    // is never decrypted).
    bool setWalletEncrypted(bool encrypted, const LockedString& passphrase);
    // Locks, or unlocks with the passphrase (used only to unlock). The wallet's bool result.
    bool setWalletLocked(bool locked, const LockedString& passPhrase = LockedString());
    // Locks the wallet, then changes the passphrase; the wallet is locked afterwards either way.
    bool changePassphrase(const LockedString& oldPass, const LockedString& newPass);
    // Copies the wallet file to the path (a directory gets the file's name).
    bool backupWallet(const QString& filename);

    // Signs the message (its UTF-8 bytes, in the signed-message format of the signmessage command)
    // with the wallet's private key of the key id. A locked wallet is unlocked through
    // requestUnlock first and locked again before this returns. Every failure is a status code;
    // nothing is shown. Takes cs_wallet for the key lookup.
    SignMessageReturn signMessage(const CKeyID& keyID, const QString& message);

    // Emits requireUnlock, delivered directly (the unlock dialog runs before this returns), when
    // the wallet is locked; the context is valid when the wallet is usable afterwards.
    UnlockContext requestUnlock();

signals:
    void balanceChanged(qint64 balance, qint64 unconfirmedBalance, qint64 immatureBalance);
    void numTransactionsChanged(int count);
    void encryptionStatusChanged(int status);
    // Asks the window to unlock the wallet; connect it directly.
    void requireUnlock();
    // Declared for the window's message display; the model itself never emits it.
    void error(const QString& title, const QString& message, bool modal);

public slots:
    // The key store's status changed: re-read the encryption status, emit it when it differs.
    void updateStatus();
    // A wallet transaction changed: the transaction table follows, then balances and count.
    void updateTransaction(const QString& hash, int status);
    // An address-book entry changed: the address table follows.
    void updateAddressBook(const QString& address, const QString& label, bool isMine, int status);
    // The 500 ms poll: the balances are re-read only when the best height has changed.
    void pollBalanceChanged();

private:
    // Re-reads the three balances; emits balanceChanged when one of them differs from the cache.
    void checkBalanceChanged();
    void subscribeToCoreSignals();
    void unsubscribeFromCoreSignals();

    CWallet* wallet;
    OptionsModel* optionsModel;
    AddressTableModel* addressTableModel;
    TransactionTableModel* transactionTableModel;

    qint64 cachedBalance;
    qint64 cachedUnconfirmedBalance;
    qint64 cachedImmatureBalance;
    qint64 cachedNumTransactions;
    EncryptionStatus cachedEncryptionStatus;
    int cachedNumBlocks;

    QTimer* pollTimer;

    // The three handlers bound to this model, for disconnecting exactly them.
    std::vector<boost::signals2::connection> vCoreConnections;
};

#endif // SOLVENAR_QT_WALLETMODEL_H
