#ifndef SOLVENAR_WALLET_WALLET_H
#define SOLVENAR_WALLET_WALLET_H

// The wallet: the one object that holds the user's keys (an encryptable key store), the wallet
// transactions, the key pool, the master keys of an encrypted wallet, the address book and the
// default key, and keeps all of it in step with its wallet file. Every change reaches the file at
// once through a short-lived wallet-database handle opened "r+"; a failed write makes the operation
// return false while the change in memory stays.
//
// Lock order: cs_main, then cs_wallet, then at most one of the memory pool's lock, cs_vNodes and
// cs_nWalletUnlockTime. The key store's own cs_KeyStore is taken inside cs_wallet: every path that
// adds a key takes cs_wallet first, so that the store's call back into AddCryptedKey (made while
// cs_KeyStore is held) never has to take cs_wallet after it.
//
// Lock duties: each member that cs_wallet guards says GUARDED_BY(cs_wallet), and each function
// whose callers must hold it says EXCLUSIVE_LOCKS_REQUIRED(cs_wallet) instead of taking it again;
// the operations that say "Takes cs_wallet" take it themselves (it is recursive, so a caller may
// hold it already). Code outside the wallet changes the wallet's state through its operations
// (TrackRequests, SetAddressBookEntry, the key pool's) rather than by writing the members, and
// reads the public maps under LOCK(pwallet->cs_wallet), or, in a command handler, under the
// dispatcher's lock (EXCLUSIVE_LOCKS_REQUIRED(pwalletMain->cs_wallet) at the handler). clang's
// -Wthread-safety checks these duties at compile time.

#include "chain/walletregistry.h"
#include "key/crypter.h"
#include "script/cryptokeystore.h"
#include "script/standard.h"
#include "util/lockedmemory.h"
#include "util/sync.h"
#include "wallet/changetype.h"
#include "wallet/coinselection.h"
#include "wallet/keypoolentry.h"
#include "wallet/wallettx.h"
#include "wallet/walletversion.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CBlock;
class CBlockIndexEntry;
class CChainLocator;
class CReserveKey;
class CScript;
class CTxDB;
class CWalletDB;

class CWallet : public CCryptoKeyStore, public CWalletInterface
{
public:
    // Guards every member below but the two fixed at construction and the signals; each of them
    // says GUARDED_BY(cs_wallet). It stays a public member: code outside the wallet takes it by
    // this name (LOCK(pwallet->cs_wallet)), and that text is what a lock-order report shows.
    mutable CRecursiveMutex cs_wallet;

    // The wallet is backed by a file; the record writes are skipped when it is false.
    // Fixed at construction, so read without a lock.
    const bool fHasWalletFile;
    // Name of the wallet file in the data directory; fixed at construction.
    const std::string strFileName;

    // The wallet-database handle that carries the encryption's transaction while an encryption
    // runs (AddCryptedKey then writes through it); not owned; null otherwise.
    CWalletDB* pEncryptionDB GUARDED_BY(cs_wallet) = nullptr;
    // The handle whose database transaction carries a change of several records that must reach
    // the file together or not at all (a send's commit, a batch of the key-pool refill); not
    // owned; null otherwise. While it is set, the transaction, key and version records go through
    // it. Set and cleared by CWalletBatchScope.
    CWalletDB* pBatchDB GUARDED_BY(cs_wallet) = nullptr;

    // The wallet version: the lowest client version that can read the file.
    int nCurrentVersion GUARDED_BY(cs_wallet) = VERSION_BASE;
    // The highest version the wallet may be raised to in this run (memory only).
    int nMaxAllowedVersion GUARDED_BY(cs_wallet) = VERSION_BASE;

    // Indexes of the keys waiting in the key pool.
    std::set<int64_t> setKeyPool GUARDED_BY(cs_wallet);
    // Indexes reserved in this run and neither kept nor returned yet (one whose record could not
    // be read stays here): a new pool key never takes one of them.
    std::set<int64_t> setReservedPoolIndexes GUARDED_BY(cs_wallet);

    // Master-key records of an encrypted wallet by id, and the highest id in use.
    std::map<uint32_t, CMasterKey> mapMasterKeyRecords GUARDED_BY(cs_wallet);
    uint32_t nHighestMasterKeyId GUARDED_BY(cs_wallet) = 0;

    // The wallet transactions by hash (indexing an absent hash creates an empty record). The
    // records stay where they are while cs_wallet is held and none is erased.
    std::map<uint256, CWalletTx> mapWallet GUARDED_BY(cs_wallet);
    // How many times peers asked for each of the wallet's own transactions.
    std::map<uint256, int> mapTimesRequested GUARDED_BY(cs_wallet);

    // Label of each known destination; the empty label is the default account.
    std::map<CDestination, std::string> mapAddressBook GUARDED_BY(cs_wallet);

    // The default public key ("defaultkey" record); empty until start-up or the loader sets it.
    CPublicKey vchDefaultPubKey GUARDED_BY(cs_wallet);

    // Records of the file that the last load found damaged (a transaction whose content does not
    // give its key's hash) and loaded as they are: what the wallet shows from them may be wrong.
    int nRecordsFailingCheck GUARDED_BY(cs_wallet) = 0;

    // Fired with cs_wallet held on the thread that changed the entry; receivers only queue the
    // change to their own thread.
    boost::signals2::signal<void(CWallet* wallet, const CDestination& address, const std::string& label,
                                 bool isMine, ChangeType status)>
        NotifyAddressBookChanged;
    boost::signals2::signal<void(CWallet* wallet, const uint256& hashTx, ChangeType status)>
        NotifyTransactionChanged;

    // A wallet on the named file, file-backed; nothing is read until LoadWalletFile.
    explicit CWallet(const std::string& strFileNameIn);
    // A wallet without file: nothing is ever written.
    CWallet();
    ~CWallet() override;

    CWallet(const CWallet&) = delete;
    CWallet& operator=(const CWallet&) = delete;

    //
    // Versions, loading and keys (wallet.cpp)
    //

    // False and no change for a version below nCurrentVersion; equal is accepted.
    bool SetMaxAllowedVersion(int nVersion);
    // Raises the wallet version (an explicit raise past the allowed maximum goes to 60000) and
    // records it in the file through pDB or a handle of its own: the "addrIncoming" setting from
    // 40000 on, "minversion" above 40000. Write failures are ignored; always true.
    bool RaiseMinVersion(int nVersion, CWalletDB* pDB = nullptr, bool fExplicit = false);
    // False without a file; else the file name.
    bool GetFileName(std::string& strFileNameOut) const;

    // Reads the wallet file into this wallet (see WalletLoadResult). On LOAD_OK sets fFirstRun when
    // the default key is not valid and starts the flush thread. LOAD_NEEDS_REWRITE rewrites the
    // file without its "pool" records (emptying setKeyPool when that succeeded) and is returned
    // either way. Without a file: LOAD_OK at once, fFirstRun untouched. A file whose encryption
    // did not get to its rewrite has it finished first (FinishEncryptionRewrite).
    int LoadWalletFile(bool& fFirstRun);

    // Makes a fresh key (compressed when the allowed maximum is at least 60000, which then also
    // raises the version), stores it, and returns its public key. Throws std::runtime_error
    // "CWallet::GenerateNewKey() : AddKey failed" when the store refuses it
    // (CWalletFileWriteError for a wallet with a file, whose record could not be written).
    CPublicKey GenerateNewKey();
    // Writes "defaultkey" (when file-backed) and then sets vchDefaultPubKey; false, nothing
    // changed in memory, when the write fails.
    bool ChangeDefaultKey(const CPublicKey& vchPubKey);

    // Key-store overrides: the base operation first (false at once when it refuses), then the
    // "key", "ckey" or "cscript" record, written without overwriting; false when that write fails
    // (the store keeps the entry). Each takes cs_wallet before the store's lock.
    bool AddKey(const CKey& key) override;
    bool AddCScript(const CScript& redeemScript) override;
    bool AddCryptedKey(const CPublicKey& vchPubKey,
                       const std::vector<unsigned char>& vchCryptedSecret) override;

    // The loader's three operations: into the key store only, no record written. LoadCryptedKey
    // raises the version to 40000 first.
    bool LoadKey(const CKey& key);
    // The same for a plain key by the parts of its record, left unchecked until it is used
    // (CBasicKeyStore::AddStoredKey).
    bool LoadKey(const CPublicKey& vchPubKey, const CKeySecret& vchSecret, bool fCompressed);
    bool LoadCryptedKey(const CPublicKey& vchPubKey, const std::vector<unsigned char>& vchCryptedSecret);
    bool LoadCScript(const CScript& redeemScript);

    //
    // The chain's wallet interface (walletregistry.h)
    //

    // Stores the transaction when it is new and concerns the wallet (an output of the wallet's of
    // at least nMinimumInput, or a debit above 0), or, with fUpdate, merges what pblock tells about
    // a known one (AddToWallet). A known transaction with fUpdate off gives false; an unconcerning
    // one still marks the wallet outputs it spends. fFindBlock is accepted and ignored.
    bool AddTransactionIfMine(const CTransaction& tx, const CBlock* pblock, bool fUpdate,
                              bool fFindBlock) override;
    // Fires NotifyTransactionChanged(CT_UPDATED) when the wallet holds the transaction.
    void ReportTransactionUpdated(const uint256& hashTx) override;
    // Writes the "bestblock" record with the locator (result not examined); nothing without a
    // file.
    void RecordBestBlock(const CChainLocator& locator) override;
    // Logs "    mine:  depth  blocks-to-maturity  credit" when the block's coinbase is the
    // wallet's, then ends the line in every case. Callers hold cs_main (asserted).
    void PrintCoinbaseStatus(const CBlock& block) override;
    // Value of the wallet output that the input spends when it is mine, else 0.
    int64_t GetDebit(const CTxIn& txin) const override;
    // At a random interval under 30 minutes, and only after a new best block, relays every record
    // that entered the wallet more than 300 seconds before that block arrived, oldest first (those
    // already in a block are left out by the relay). The first call only arms the timer. Runs on
    // the peer message thread, which holds cs_main (asserted); takes cs_main and cs_wallet for the
    // relay.
    void ResendWalletTransactions() override;
    // Whether the wallet holds the transaction, and whether this wallet created it.
    bool LookupTransactionFromMe(const uint256& hashTx, bool& fFromMe) const override;
    // Counts a peer's request for a transaction whose requests the wallet tracks.
    void CountRequest(const uint256& hash) override;
    // Tracks the peers' requests for the hash (a transaction this wallet sent or a block it
    // mined) from now on, its count set to 0 (also when it was tracked already). Takes cs_wallet.
    void TrackRequests(const uint256& hash);
    // The destination's label in the address book; nothing when the book has no entry for it (an
    // entry may hold the empty label).
    std::optional<std::string> FindAddressLabel(const CDestination& address) const
        EXCLUSIVE_LOCKS_REQUIRED(cs_wallet);

    // Copies the wallet's record of the transaction; false, out unchanged, when it has none.
    bool LookupTransaction(const uint256& hashTx, CWalletTx& wtxOut) const;

    //
    // Tracking transactions (wallettracking.cpp, walletrescan.cpp)
    //

    // Inserts the record (received time = network time) or merges a newer block link, merkle
    // branch, from-me flag and spent flags into the stored one; writes it when inserted or
    // changed, marks the wallet outputs it spends, then fires NotifyTransactionChanged (CT_NEW or
    // CT_UPDATED, also for a known record that did not change). False when the write failed: the
    // record stays in memory, the outputs it spends are still marked, and no notification is fired
    // for it. Takes cs_wallet.
    bool AddToWallet(const CWalletTx& wtxIn);
    // Marks, writes and notifies (CT_UPDATED) every wallet output of the wallet's that tx spends
    // and that was not marked yet. A failed write is not reported. Takes cs_wallet.
    void WalletUpdateSpent(const CTransaction& tx);
    // Offers every transaction of the main chain from pindexStart up to the tip; returns how many
    // were stored or updated. A block that cannot be read is logged and counted in
    // *pnReadFailures (when given), and the scan goes on with the next one. Null start: 0.
    // Takes cs_main, then cs_wallet.
    int ScanBlocksForTransactions(const CBlockIndexEntry* pindexStart, bool fUpdate = false,
                                  int* pnReadFailures = nullptr);
    // Checks every record against the transaction index: marks outputs that the index shows spent
    // (and then rescans from the genesis block until nothing new turns up), works out which
    // records are conflicted, and submits the other unconfirmed ones that the index lacks, with
    // their supporting transactions, to the memory pool with their inputs checked, each after the
    // ones it spends. With fRecomputeSpent (start-up with -rescan) every spent mark is then set
    // anew from the chain and the pool (RecomputeSpentMarks). Opens the transaction index first,
    // then takes cs_main and cs_wallet for each pass.
    void ReacceptWalletTransactions(bool fRecomputeSpent = false);
    // Sets the spent mark of every output of the wallet's exactly when the main chain or the
    // memory pool spends it (every mark of a conflicted record is clear); writes and notifies the
    // records that change. Callers hold cs_main; takes cs_wallet, then the pool's lock.
    void RecomputeSpentMarks(CTxDB& txdb);
    // Whether the record is conflicted: the main chain spends one of its inputs by another
    // transaction, or it spends an output of a conflicted record. Such a record counts in no
    // balance and offers no coin, and the spent marks it made are cleared, save where the chain,
    // the pool or another record that is not conflicted spends the coin too. Takes cs_wallet.
    bool IsConflicted(const uint256& hash) const;
    // Works out again which records are conflicted where the blocks just connected spend what a
    // record spends, or where a conflicted record may be no longer (after a reorganisation): marks
    // and clears spent marks to suit, and offers the records that are no longer conflicted to the
    // pool again. Callers hold cs_main; takes cs_wallet.
    void ChainTipChanged(CTxDB& txdb) override;
    // Notes the outpoints a new record spends (called as it enters mapWallet), and the records
    // that a transaction of a block being connected contradicts. Callers hold cs_wallet.
    void NoteRecordSpends(const CWalletTx& wtx) EXCLUSIVE_LOCKS_REQUIRED(cs_wallet);
    void NoteChainSpends(const CTransaction& tx) EXCLUSIVE_LOCKS_REQUIRED(cs_wallet);
    // Removes the record and its ("tx", hash) record; false without a wallet file.
    bool EraseWalletTx(const uint256& hash);
    // Reads the indexed transaction whose first output's hash is given and offers it
    // (AddTransactionIfMine with no block, update on).
    bool AddTransactionFromDisk(const uint256& hash);
    // Writes the ("tx", hash) record of the wallet's record through a short-lived handle. A seam
    // for tests that make the write fail.
    virtual bool WriteWalletTxRecord(const CWalletTx& wtx) const EXCLUSIVE_LOCKS_REQUIRED(cs_wallet);

    //
    // Coin selection (walletcoins.cpp)
    //

    // The spendable coins: outputs of final records that are not conflicted (confirmed ones only
    // when fOnlyConfirmed), not of immature coinbases, not spent, mine and worth at least
    // nMinimumInput, with the record's depth. The list is emptied first. Callers hold cs_main (the
    // depths; asserted); takes cs_wallet. The pointers stay valid while cs_wallet is held and
    // mapWallet is unchanged.
    void CollectAvailableCoins(std::vector<CWalletOutput>& vCoins, bool fOnlyConfirmed = true) const;
    // Chooses coins of vCoins at least nConfMine deep (the wallet's own records) or nConfTheirs
    // deep (others') that cover nTargetValue: a coin equal to the target alone; all small coins
    // when they sum to it exactly; else the better of the best random subset of small coins and
    // the smallest large coin (at least target + 0.01 coin). False when nothing covers it.
    bool SelectCoins(int64_t nTargetValue, int nConfMine, int nConfTheirs, std::vector<CWalletOutput> vCoins,
                     CoinSet& setCoinsRet, int64_t& nValueRet) const;
    // The confirmed coins, selected with depths (1, 6), then (1, 1), then (0, 1).
    bool SelectCoinsWithFallback(int64_t nTargetValue, CoinSet& setCoinsRet, int64_t& nValueRet) const;
    // The fewest coins of vCoins, at the depths of SelectCoins, that cover nTargetValue: the
    // largest ones in turn, until a single coin covers what is left, which is then the smallest
    // such coin. False (and nothing chosen) when all of them together fall short.
    bool SelectFewestCoins(int64_t nTargetValue, int nConfMine, int nConfTheirs, const std::vector<CWalletOutput>& vCoins,
                           CoinSet& setCoinsRet, int64_t& nValueRet) const;

    //
    // Creating, committing and sending (walletsend.cpp)
    //

    // Builds and signs a transaction paying each (script, amount) in order, with change (when
    // any) to a key reserved through reservekey inserted at a random position before the last
    // recipient, and raises the fee until it meets the wallet's fee rule. Fills wtxNew in place;
    // nFeeRet holds the fee of the last attempt. The size is checked before signing, from the
    // coins chosen: when their signed form would reach 100,000 bytes, the fewest coins that pay
    // are chosen instead. False for an empty list or a negative partial sum, when coin selection
    // or signing fails, or when no choice of coins keeps the transaction below 100,000 bytes
    // (then *pfTooLarge, when given, is set); wtxNew must not be used then. Takes cs_main, then
    // cs_wallet.
    bool BuildTransaction(const std::vector<std::pair<CScript, int64_t>>& vecSend, CWalletTx& wtxNew,
                          CReserveKey& reservekey, int64_t& nFeeRet, bool* pfTooLarge = nullptr);
    bool BuildTransaction(const CScript& scriptPubKey, int64_t nValue, CWalletTx& wtxNew,
                          CReserveKey& reservekey, int64_t& nFeeRet, bool* pfTooLarge = nullptr);
    // Records the built transaction and marks the coins it spends (in one database transaction of
    // the file), keeps the reserved key for good, submits the transaction to the memory pool and
    // relays it with its supporting transactions. False, nothing relayed, when the records cannot
    // be written (then nothing is recorded, in memory or on file, the key goes back to the pool,
    // and *pfNotWritten is set) or when the pool refuses the transaction (then the record and its
    // spent marks are undone and the key stays kept). Takes cs_main, then cs_wallet.
    bool CommitTransaction(CWalletTx& wtxNew, CReserveKey& reservekey, bool* pfNotWritten = nullptr);
    // Builds, (optionally) asks the user to approve the fee, and commits a payment of nValue to
    // the script. Returns "" on success, else the user-facing text of the failure ("ABORTED" when
    // the fee was declined).
    std::string SendMoney(const CScript& scriptPubKey, int64_t nValue, CWalletTx& wtxNew, bool fAskFee = false);
    // SendMoney to the destination after the "Invalid amount" and "Insufficient funds" checks.
    std::string SendToDestination(const CDestination& address, int64_t nValue, CWalletTx& wtxNew,
                                  bool fAskFee = false);

    //
    // Ownership, credit and balances (walletbalances.cpp)
    //

    // Whether the output pays to the wallet (no amount considered).
    bool IsMineOutput(const CTxOut& txout) const;
    // The input spends a wallet output that is mine.
    bool IsMineInput(const CTxIn& txin) const;
    // The output pays to a single destination of the wallet that has no address-book entry.
    bool IsChangeOutput(const CTxOut& txout) const;
    // Per output: the value when mine (credit) or change, else 0. Throw std::runtime_error
    // "CWallet::GetCredit() : value out of range" / "CWallet::GetChange() : value out of range".
    int64_t GetCredit(const CTxOut& txout) const;
    int64_t GetChange(const CTxOut& txout) const;
    // Per transaction, range-checked after every addition.
    int64_t GetCredit(const CTransaction& tx) const;
    int64_t GetDebit(const CTransaction& tx) const;
    int64_t GetChange(const CTransaction& tx) const;
    // Invalidates the cached amounts of every record.
    void ClearBalanceCaches();
    // The three balances read the records' depths: callers hold cs_main (asserted below them).
    // Conflicted records count in none of them.
    // Available credit of the final, confirmed records.
    int64_t GetBalance() const;
    // Available credit of the records that are not final or not confirmed.
    int64_t GetUnconfirmedBalance() const;
    // Credit of the immature coinbase records at least 2 blocks deep.
    int64_t GetImmatureBalance() const;

    //
    // Key pool (walletkeypool.cpp)
    //

    // Fills the pool to -keypool (default 100) + 1 keys, numbered from NextPoolIndex, writing
    // them in batches of one database transaction each; false, pool unchanged, when locked.
    // Throws CWalletFileWriteError "TopUpKeyPool() : writing generated key failed" when a batch
    // cannot be written (its indexes leave the pool again; the batches before it stay).
    bool TopUpKeyPool();
    // One above the largest index waiting or reserved; 1 when there is none. Callers hold
    // cs_wallet.
    int64_t NextPoolIndex() const EXCLUSIVE_LOCKS_REQUIRED(cs_wallet);
    // Reserves the lowest index (topping up first when unlocked; a refill the file refuses is
    // logged and the pool used as it is); index -1 when the pool is empty.
    // Throws "ReserveKeyFromKeyPool() : read failed" / "... : unknown key in key pool".
    void ReserveKeyFromKeyPool(int64_t& nIndex, CKeyPoolEntry& keypool);
    // Erases the index's "pool" record (the key stays in the wallet for good). Takes cs_wallet.
    void KeepPoolKey(int64_t nIndex);
    // Puts the index back into setKeyPool. Takes cs_wallet.
    void ReturnPoolKey(int64_t nIndex);
    // Takes a key for good: from the pool, else the default key when reuse is allowed, else a new
    // key unless locked. False when no key can be given.
    bool TakeKeyFromPool(CPublicKey& vchPubKeyOut, bool fAllowReuse) override;
    // Creation time of the oldest pool key; the current time when the pool is empty.
    int64_t GetKeyPoolOldestTime();
    // Erases the whole pool and, unless locked, makes -keypool new keys with indexes 1 to n (from
    // NextPoolIndex when a reservation still holds an index). False (pool empty) when locked.
    // Throws CWalletFileWriteError when a key or its record cannot be written; the keys made before
    // it stay in the pool.
    bool NewKeyPool();
    // Key ids of every pool key. Takes cs_main, then cs_wallet.
    void GetAllReserveKeyHashes(std::set<CKeyID>& setAddress);
    // Writes the entry under the next index and returns it. Takes cs_main, then cs_wallet.
    int64_t AddReserveKey(const CKeyPoolEntry& keypool);

    //
    // Address book (walletaddressbook.cpp); callers hold cs_wallet
    //

    // Sets the label and fires CT_NEW or CT_UPDATED; true when the "name" record was written.
    bool SetAddressBookEntry(const CDestination& address, const std::string& strLabel)
        EXCLUSIVE_LOCKS_REQUIRED(cs_wallet);
    // Removes the entry (absent or not) and fires CT_DELETED; true when the record was erased.
    bool DeleteAddressBookEntry(const CDestination& address) EXCLUSIVE_LOCKS_REQUIRED(cs_wallet);

    //
    // Encryption (walletencryption.cpp)
    //

    // Encrypts a plain wallet under a fresh master key (rounds tuned to about 100 ms, at least
    // 25000), gives it a new key pool and leaves it locked. False, nothing changed, when already
    // encrypted, when the shutdown has begun (CloseEncryptionGate) or when a step before the file
    // transaction fails; a failure after the keys started to be encrypted ends the process (the
    // transaction is not committed). When the encrypted keys are in the file but the new key pool
    // or the rewrite could not be written (a full disk), the result is still true, the wallet
    // locked, and *pstrFileError (when given) says in words what failed; else it is left empty.
    bool EncryptWithPassphrase(const LockedString& strWalletPassphrase, std::string* pstrFileError = nullptr);
    // False when not encrypted, already unlocked, or no master key opens with the passphrase.
    bool UnlockWithPassphrase(const LockedString& strWalletPassphrase);
    // Re-encrypts the master key under the new passphrase with re-tuned rounds. False when the old
    // passphrase opens no master key, or when the new record cannot be written (the old record
    // then stays in memory and on file). Ends locked on failure, as it started on success.
    bool ChangePassphrase(const LockedString& strOldWalletPassphrase,
                          const LockedString& strNewWalletPassphrase);
    // The end of an encryption that leaves no plain key on disk: moves the database log past the
    // erased plain keys, rewrites the file and lets the old log files go, then erases the
    // "pendingrewrite" record that the encryption's transaction wrote. False, the record kept (so
    // that the next start tries again), when the rewrite fails or the shutdown has begun. Called
    // by the encryption and, for one cut short by the end of the process, by LoadWalletFile.
    bool FinishEncryptionRewrite();

protected:
    // Writes the ("mkey", id) record through pDB or a handle of its own. A seam for tests that
    // make the write fail.
    virtual bool WriteMasterKeyRecord(CWalletDB* pDB, uint32_t nId, const CMasterKey& kMasterKey);
    // Measures one derivation in milliseconds (at least 1). A seam for tests that fake slow or
    // fast machines.
    virtual int64_t TimeDerivation(const LockedString& strPassphrase,
                                   const std::vector<unsigned char>& vchSalt, unsigned int nRounds,
                                   unsigned int nMethod);

private:
    // The records that spend each outpoint that some record spends (memory only; built from
    // mapWallet on first use, then kept up by NoteRecordSpends). Two records for one outpoint
    // are a double spend.
    std::map<COutPoint, std::set<uint256>> mapRecordSpends GUARDED_BY(cs_wallet);
    bool fRecordSpendsIndexed GUARDED_BY(cs_wallet) = false;
    // The conflicted records (memory only) and the records to look at again at the next change of
    // the best chain.
    std::set<uint256> setConflicted GUARDED_BY(cs_wallet);
    std::set<uint256> setConflictCandidates GUARDED_BY(cs_wallet);
    // The tip at the last ChainTipChanged (zero before the first: the first call looks at every
    // conflicted record again).
    uint256 hashConflictsTip GUARDED_BY(cs_wallet);

    void IndexRecordSpends() EXCLUSIVE_LOCKS_REQUIRED(cs_wallet);
    // Decides the records of setExamine and the conflicted ones anew (see ChainTipChanged).
    // Without fRecheckConflicted (no block left the main chain) the conflicted records stay so.
    void UpdateConflicts(CTxDB& txdb, std::set<uint256> setExamine, bool fRecheckConflicted)
        EXCLUSIVE_LOCKS_REQUIRED(cs_wallet);

    // Stops the program when the calling thread holds cs_KeyStore without cs_wallet.
    void AssertKeyLockOrder() const;
};

// Routes the wallet's record writes through the handle (and its open transaction) for the life of
// the scope. The caller holds cs_wallet for that whole time.
class CWalletBatchScope
{
public:
    CWalletBatchScope(CWallet& walletIn, CWalletDB* pdb) EXCLUSIVE_LOCKS_REQUIRED(walletIn.cs_wallet)
        : wallet(walletIn), pSaved(walletIn.pBatchDB)
    {
        wallet.pBatchDB = pdb;
    }
    ~CWalletBatchScope()
    {
        AssertLockHeld(wallet.cs_wallet);
        wallet.pBatchDB = pSaved;
    }
    CWalletBatchScope(const CWalletBatchScope&) = delete;
    CWalletBatchScope& operator=(const CWalletBatchScope&) = delete;

private:
    CWallet& wallet;
    CWalletDB* pSaved;
};

// Puts the rebroadcast timer back to that of a process that has just started: the next call of
// ResendWalletTransactions only arms it (tests).
void ResetWalletResendTimer();

#endif // SOLVENAR_WALLET_WALLET_H
