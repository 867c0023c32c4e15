#ifndef SOLVENAR_RPC_WALLETRELOCK_H
#define SOLVENAR_RPC_WALLETRELOCK_H

// The two short-lived threads that walletpassphrase starts: one tops the key pool up once the
// command has returned, the other locks the wallet again when the unlock deadline
// (nWalletUnlockTime) has passed.
//
// The first relock thread to find no deadline pending becomes the waiter: it sets the deadline
// and sleeps until it has passed, reading it again after every wake, so that a later unlock that
// raised it keeps the waiter asleep, and one that walletlock cleared (0) ends it without a lock.
// A thread that finds a deadline pending only raises it (never lowers it) and ends.

#include <cstdint>
#include <functional>

class CCryptoKeyStore;
class CRecursiveMutex;
class CWallet;

// The clock the waiter reads and sleeps on; tests replace it.
class CRelockClock
{
public:
    virtual ~CRelockClock() = default;
    // Milliseconds since 1970.
    virtual int64_t NowMillis() = 0;
    // Sleeps for about nMillis (at least 1) milliseconds.
    virtual void SleepMillis(int64_t nMillis) = 0;
};

// The wall clock (GetUnixTimeMillis) and a real sleep.
CRelockClock& SystemRelockClock();

// Longest single sleep of a waiter: between two sleeps it looks at the deadline and at shutdown.
inline constexpr int64_t RELOCK_MAX_SLEEP_MILLIS = 1000;

// The timeout in seconds, clamped to what the deadline can hold: 0 for a negative one (the wallet
// then locks again at once) and at most what keeps nNowMillis + seconds x 1000 within 64 bits.
int64_t ClampUnlockSeconds(int64_t nSeconds, int64_t nNowMillis);

// The relock rule for nSeconds (clamped) from now, run on the calling thread: takes
// cs_nWalletUnlockTime (and cs_KeyStore inside Lock), never cs_main; when pcsWallet is given
// (the wallet's cs_wallet) it is taken first for each look at the deadline, so that a command
// running under it never sees the wallet locked halfway. A waiter that wakes after shutdown has
// begun ends without touching the store, which shutdown is about to delete.
void RunWalletRelock(CCryptoKeyStore& keystore, int64_t nSeconds, CRelockClock& clock,
                     CRecursiveMutex* pcsWallet = nullptr);

// Thread entries, both run detached. ThreadWalletRelock owns its argument (a heap-allocated
// relock request) and frees it when it ends.
struct CRelockRequest
{
    CWallet* pwallet;
    int64_t nSeconds;
};
void ThreadKeyPoolTopUp(CWallet* pwallet);
void ThreadWalletRelock(CRelockRequest* prequest);

// Starts the function on a detached thread that is counted until it ends; false, with the
// system's error logged, when the thread cannot be created.
bool StartWalletHelperThread(std::function<void()> function);
// Waits until every thread that StartWalletHelperThread started has ended. Shutdown calls it
// before it deletes the wallet: once shutdown has begun they end within a second.
void WaitForWalletHelperThreads();

#endif // SOLVENAR_RPC_WALLETRELOCK_H
