/*
 * Keeps the interface's picture of the wallet current along two paths. Wallet and key store
 * signals become queued slot calls, and a timer looks for a new best height; both lead to a fresh
 * read of the wallet, a comparison with the cached values and a signal only when something
 * differs. Requests in the other direction go straight to the wallet, with UnlockContext pairing a
 * temporary unlock with its relock.
 */
#include "qt/walletmodel.h"

#include "qt/addresstablemodel.h"
#include "qt/transactiontablemodel.h"

#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "script/base58.h"
#include "util/log.h"
#include "util/sync.h"
#include "wallet/wallet.h"
#include "wallet/walletbackup.h"

#include <QMetaObject>
#include <QTimer>

#include <functional>

namespace {

// The core-side handlers. They run on the thread that changed the wallet and touch no field of
// the model: they log and queue a call to the model's slot on the GUI thread.

void NotifyKeyStoreStatusChanged(WalletModel* walletmodel, CCryptoKeyStore* /*wallet*/)
{
    WriteDebugLog("NotifyKeyStoreStatusChanged\n");
    // The slot is found by its name at run time, so renaming it still compiles but the call no
    // longer arrives.
    QMetaObject::invokeMethod(walletmodel, "updateStatus", Qt::QueuedConnection);
}

void NotifyAddressBookChanged(WalletModel* walletmodel, CWallet* /*wallet*/, const CDestination& address,
                              const std::string& label, bool isMine, ChangeType status)
{
    const std::string strAddress = CBase58Address(address).ToString();
    WriteDebugLog("NotifyAddressBookChanged %s %s isMine=%i status=%i\n", strAddress.c_str(), label.c_str(),
                  isMine, status);
    // Queued arguments are copied into an event and matched by type name, so the Q_ARG types must
    // stay the same as the slot's parameters: two texts, a bool and an int.
    QMetaObject::invokeMethod(walletmodel, "updateAddressBook", Qt::QueuedConnection,
                              Q_ARG(QString, QString::fromStdString(strAddress)),
                              Q_ARG(QString, QString::fromStdString(label)), Q_ARG(bool, isMine),
                              Q_ARG(int, status));
}

void NotifyTransactionChanged(WalletModel* walletmodel, CWallet* /*wallet*/, const uint256& hash,
                              ChangeType status)
{
    const std::string strHash = hash.ToHex();
    WriteDebugLog("NotifyTransactionChanged %s status=%i\n", strHash.c_str(), status);
    QMetaObject::invokeMethod(walletmodel, "updateTransaction", Qt::QueuedConnection,
                              Q_ARG(QString, QString::fromStdString(strHash)), Q_ARG(int, status));
}

} // namespace

WalletModel::WalletModel(CWallet* walletIn, OptionsModel* optionsModelIn, QObject* parent)
    : QObject(parent), wallet(walletIn), optionsModel(optionsModelIn), addressTableModel(nullptr),
      transactionTableModel(nullptr), cachedBalance(0), cachedUnconfirmedBalance(0), cachedImmatureBalance(0),
      cachedNumTransactions(0), cachedEncryptionStatus(Unencrypted), cachedNumBlocks(0)
{
    // The tables and the timer are children of the model: QObject's destructor deletes them, after
    // ~WalletModel has disconnected the handlers.
    addressTableModel = new AddressTableModel(wallet, this);
    transactionTableModel = new TransactionTableModel(wallet, this);

    pollTimer = new QTimer(this);
    connect(pollTimer, &QTimer::timeout, this, &WalletModel::pollBalanceChanged);
    pollTimer->start(500);

    // Comes last because a handler may fire on another thread as soon as it is connected; the
    // tables its queued call will use exist by then.
    subscribeToCoreSignals();
}

WalletModel::~WalletModel()
{
    unsubscribeFromCoreSignals();
}

qint64 WalletModel::getBalance() const
{
    // The balances walk the wallet's transactions and their depth in the chain.
    LOCK2(ChainState().cs_main, wallet->cs_wallet);
    return wallet->GetBalance();
}

qint64 WalletModel::getUnconfirmedBalance() const
{
    LOCK2(ChainState().cs_main, wallet->cs_wallet);
    return wallet->GetUnconfirmedBalance();
}

qint64 WalletModel::getImmatureBalance() const
{
    LOCK2(ChainState().cs_main, wallet->cs_wallet);
    return wallet->GetImmatureBalance();
}

// Needs no cs_main, unlike the balances: the size of the map does not depend on the chain.
int WalletModel::getNumTransactions() const
{
    LOCK(wallet->cs_wallet);
    return static_cast<int>(wallet->mapWallet.size());
}

WalletModel::EncryptionStatus WalletModel::getEncryptionStatus() const
{
    if (!wallet->IsEncrypted()) return Unencrypted;
    // IsLocked looks at the master key under cs_KeyStore.
    return wallet->IsLocked() ? Locked : Unlocked;
}

// Reads the state when the queued call runs, not when the signal fired. If a locked wallet is
// unlocked and locked again before the GUI thread gets here, both calls find Locked and nothing is
// emitted. The cache starts as Unencrypted, so the first call for an encrypted wallet does emit.
void WalletModel::updateStatus()
{
    EncryptionStatus newEncryptionStatus = getEncryptionStatus();
    if (cachedEncryptionStatus != newEncryptionStatus) {
        cachedEncryptionStatus = newEncryptionStatus;
        emit encryptionStatusChanged(newEncryptionStatus);
    }
}

void WalletModel::pollBalanceChanged()
{
    // The poll never waits for the chain or the wallet: a core thread may hold them for long; this
    // tick is skipped and the next one tries again. The balances are read under the locks taken.
    if (!TRY_LOCK(ChainState().cs_main)) return;
    ADOPT_LOCK(ChainState().cs_main, lockMain);
    // When this second try fails, lockMain gives cs_main back on return.
    if (!TRY_LOCK(wallet->cs_wallet)) return;
    ADOPT_LOCK(wallet->cs_wallet, lockWallet);
    // Tests for a difference, not for growth, so a chain that falls from height 100 to 98 also
    // causes a fresh read.
    if (ChainState().nBestHeight == cachedNumBlocks) return;
    // Stored only once both locks are held: a skipped tick leaves the old height in place and the
    // next tick still sees the change.
    cachedNumBlocks = ChainState().nBestHeight;
    // The getters called from here lock cs_main and cs_wallet again on the same thread, so both
    // must be recursive.
    checkBalanceChanged();
}

// Called from the poll, the three reads share one hold of the locks; called from
// updateTransaction, each getter takes the locks itself and waits for them.
void WalletModel::checkBalanceChanged()
{
    qint64 newBalance = getBalance();
    qint64 newUnconfirmedBalance = getUnconfirmedBalance();
    qint64 newImmatureBalance = getImmatureBalance();

    if (cachedBalance == newBalance && cachedUnconfirmedBalance == newUnconfirmedBalance &&
        cachedImmatureBalance == newImmatureBalance)
        return;
    // The caches are set before the signal goes out, so a receiver that leads back here finds
    // equal values and causes no second signal.
    cachedBalance = newBalance;
    cachedUnconfirmedBalance = newUnconfirmedBalance;
    cachedImmatureBalance = newImmatureBalance;
    emit balanceChanged(newBalance, newUnconfirmedBalance, newImmatureBalance);
}

void WalletModel::updateTransaction(const QString& hash, int status)
{
    // The table goes first, so receivers of the two signals below find it already up to date.
    if (transactionTableModel) transactionTableModel->updateTransaction(hash, status);

    checkBalanceChanged();

    int newNumTransactions = getNumTransactions();
    // A change to a transaction the wallet already holds leaves the count alone, and then only the
    // balances can cause a signal.
    if (cachedNumTransactions != newNumTransactions) {
        cachedNumTransactions = newNumTransactions;
        emit numTransactionsChanged(newNumTransactions);
    }
}

void WalletModel::updateAddressBook(const QString& address, const QString& label, bool isMine, int status)
{
    if (addressTableModel) addressTableModel->updateEntry(address, label, isMine, status);
}

bool WalletModel::setWalletEncrypted(bool encrypted, const LockedString& passphrase)
{
    if (!encrypted) return false; // an encrypted wallet is never decrypted
    return wallet->EncryptWithPassphrase(passphrase);
}

bool WalletModel::setWalletLocked(bool locked, const LockedString& passPhrase)
{
    if (locked) return wallet->Lock();
    return wallet->UnlockWithPassphrase(passPhrase);
}

bool WalletModel::changePassphrase(const LockedString& oldPass, const LockedString& newPass)
{
    // Held over both calls, so no code that takes cs_wallet can run between the locking and the
    // change.
    LOCK(wallet->cs_wallet);
    wallet->Lock(); // the change starts from a locked wallet whatever its result
    return wallet->ChangePassphrase(oldPass, newPass);
}

bool WalletModel::backupWallet(const QString& filename)
{
    // toLocal8Bit gives the path in the system's 8-bit encoding, where toStdString would give
    // UTF-8.
    return BackupWalletFile(*wallet, filename.toLocal8Bit().toStdString());
}

// Each bind puts the model in front of the signal's own arguments, so a handler has one parameter
// more than its signal: the address-book handler takes six for five placeholders. A change to a
// signal's arguments has to be made in both places.
void WalletModel::subscribeToCoreSignals()
{
    using namespace std::placeholders;
    vCoreConnections.push_back(
        wallet->NotifyKeyStoreStatusChanged.connect(std::bind(&NotifyKeyStoreStatusChanged, this, _1)));
    vCoreConnections.push_back(wallet->NotifyAddressBookChanged.connect(
        std::bind(&NotifyAddressBookChanged, this, _1, _2, _3, _4, _5)));
    vCoreConnections.push_back(
        wallet->NotifyTransactionChanged.connect(std::bind(&NotifyTransactionChanged, this, _1, _2, _3)));
}

void WalletModel::unsubscribeFromCoreSignals()
{
    // Destroying a boost connection object does not disconnect it; clearing the list alone would
    // leave handlers bound to a destroyed model.
    for (boost::signals2::connection& connection : vCoreConnections)
        connection.disconnect();
    vCoreConnections.clear();
}

// Three outcomes: a wallet that was not locked gives a valid context without relock; one the user
// unlocks gives a valid context with relock; one that stays locked gives an invalid context, whose
// relock flag has no effect because the destructor tests fValid too.
WalletModel::UnlockContext WalletModel::requestUnlock()
{
    bool fWasLocked = getEncryptionStatus() == Locked;
    if (fWasLocked) {
        // The window's handler shows the unlock dialog before returning.
        emit requireUnlock();
    }
    // The signal returns no answer, so the state is read again to learn whether the user unlocked
    // the wallet.
    bool fValid = getEncryptionStatus() != Locked;
    return UnlockContext(this, fValid, fWasLocked);
}

WalletModel::UnlockContext::UnlockContext(WalletModel* walletModelIn, bool fValidIn, bool fRelockIn)
    : walletModel(walletModelIn), fValid(fValidIn), fRelock(fRelockIn)
{
}

WalletModel::UnlockContext::~UnlockContext()
{
    if (fValid && fRelock) walletModel->setWalletLocked(true);
}

WalletModel::UnlockContext& WalletModel::UnlockContext::operator=(const UnlockContext& other)
{
    // Without this test a self-assignment would clear its own relock flag in CopyFrom and the
    // wallet would stay unlocked.
    if (this != &other) CopyFrom(other);
    return *this;
}

void WalletModel::UnlockContext::CopyFrom(const UnlockContext& other)
{
    walletModel = other.walletModel;
    fValid = other.fValid;
    fRelock = other.fRelock;
    other.fRelock = false;
}
