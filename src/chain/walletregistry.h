#ifndef SOLVENAR_CHAIN_WALLETREGISTRY_H
#define SOLVENAR_CHAIN_WALLETREGISTRY_H

// The registered wallets and the chain events they are told about. The chain does not know the
// wallet library: a wallet takes part by implementing CWalletInterface and registering itself.

#include "util/sync.h"
#include "util/uint256.h"

#include <cstdint>
#include <set>
#include <vector>

class CBlock;
class CChainLocator;
class CTransaction;
class CTxDB;
class CTxIn;

// What the chain code and the memory pool ask of a registered wallet. Each member takes the
// wallet's own lock as it needs; callers hold cs_main, which comes first in the lock order.
class CWalletInterface
{
public:
    virtual ~CWalletInterface() = default;

    // Adds or updates the transaction when it is the wallet's own or pays to or spends from it;
    // pblock is the containing block (or null), fUpdate lets known fields be overwritten, and
    // fFindBlock asks the wallet to look for the block itself. The chain ignores the result.
    virtual bool AddTransactionIfMine(const CTransaction& tx, const CBlock* pblock, bool fUpdate,
                                      bool fFindBlock) = 0;

    // Notifies the wallet's listeners that one of its transactions changed (when it is one).
    virtual void ReportTransactionUpdated(const uint256& hashTx) = 0;

    // Stores the locator of the new best block with the wallet.
    virtual void RecordBestBlock(const CChainLocator& locator) = 0;

    // The best chain changed and the database holds the change: the wallet may read the
    // transaction index through txdb. Called during the initial sync too.
    virtual void ChainTipChanged(CTxDB& txdb) { (void)txdb; }

    // Logs the maturity of the block's coinbase when it is the wallet's, then ends the line that
    // the block-tree print began.
    virtual void PrintCoinbaseStatus(const CBlock& block) = 0;

    // Value of the wallet's output that the input spends; 0 when it is not the wallet's.
    virtual int64_t GetDebit(const CTxIn& txin) const = 0;

    // What the peer layer asks of a wallet.
    // Rebroadcasts the wallet's unconfirmed transactions when that is due (the wallet decides).
    virtual void ResendWalletTransactions() = 0;
    // Whether the wallet holds the transaction; when it does, fFromMe tells whether this node
    // created it.
    virtual bool LookupTransactionFromMe(const uint256& hashTx, bool& fFromMe) const = 0;
    // Counts one more peer request for the hash when the wallet tracks requests for it.
    virtual void CountRequest(const uint256& hash) = 0;
    // Takes a key from the key pool for good (the default key may be reused when fAllowReuse and
    // the pool is empty); false when no key could be given.
    virtual bool TakeKeyFromPool(std::vector<unsigned char>& vchPubKey, bool fAllowReuse) = 0;
};

// The registered wallets, ordered by pointer value; not owned. Changed only during start-up and
// shutdown, under cs_setpwalletRegistered; the notifications read it without that lock.
extern std::set<CWalletInterface*> setpwalletRegistered;
extern CRecursiveMutex cs_setpwalletRegistered;

// Adds the wallet (a second registration changes nothing).
void RegisterWallet(CWalletInterface* pwallet);
// Removes the wallet (one that is not registered changes nothing).
void UnregisterWallet(CWalletInterface* pwallet);

// Each notification walks the set in order; a wallet member that throws ends the walk and the
// exception reaches the caller.

// AddTransactionIfMine(tx, pblock, fUpdate, false) of every wallet.
void OfferTxToWallets(const CTransaction& tx, const CBlock* pblock, bool fUpdate);
// ReportTransactionUpdated(hashTx) of every wallet.
void WalletsTxUpdated(const uint256& hashTx);
// RecordBestBlock(locator) of every wallet.
void WalletsSetBestChain(const CChainLocator& locator);
// ChainTipChanged(txdb) of every wallet.
void WalletsChainTipChanged(CTxDB& txdb);
// PrintCoinbaseStatus(block) of every wallet.
void WalletsPrintBlock(const CBlock& block);
// ResendWalletTransactions() of every wallet.
void WalletsResendTransactions();
// Whether a wallet that holds the transaction created it: the first wallet that holds it decides;
// false when none does.
bool WalletsSentTransaction(const uint256& hashTx);
// CountRequest(hash) of every wallet.
void CountRequestInWallets(const uint256& hash);

// The main wallet (the one start-up loads, which receives mined coins and order keys); null when
// there is none. Set during start-up and shutdown only.
void SetMainWallet(CWalletInterface* pwallet);
CWalletInterface* GetMainWallet();

#endif // SOLVENAR_CHAIN_WALLETREGISTRY_H
