#ifndef SOLVENAR_CHAIN_WALLETREGISTRY_H
#define SOLVENAR_CHAIN_WALLETREGISTRY_H

// The registered wallets and the chain events they are told about. The chain does not know the
// wallet library: a wallet takes part by implementing CWalletInterface and registering itself.

#include "util/sync.h"
#include "util/uint256.h"

#include <cstdint>
#include <set>

class CBlock;
class CChainLocator;
class CTransaction;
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

    // Logs the maturity of the block's coinbase when it is the wallet's, then ends the line that
    // the block-tree print began.
    virtual void PrintCoinbaseStatus(const CBlock& block) = 0;

    // Value of the wallet's output that the input spends; 0 when it is not the wallet's.
    virtual int64_t GetDebit(const CTxIn& txin) const = 0;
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
// PrintCoinbaseStatus(block) of every wallet.
void WalletsPrintBlock(const CBlock& block);

#endif // SOLVENAR_CHAIN_WALLETREGISTRY_H
