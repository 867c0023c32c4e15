#ifndef SOLVENAR_WALLET_WALLETFLUSH_H
#define SOLVENAR_WALLET_WALLETFLUSH_H

#include <string>

// Thread entry that keeps the wallet file self-contained: once nWalletFileUpdates has not changed
// for 2 seconds and no database handle of the environment is open, it closes the file's database
// and resets its log sequence numbers, so that the file no longer depends on the log files. Runs
// until shutdown begins; returns at once when a flush thread was started before in this process or
// when -flushwallet is off. strWalletFile (relative to the data directory) must stay valid while
// the thread runs. Never waits for bitdb.cs_db: a pass that cannot take it at once is skipped.
void ThreadFlushWalletFile(const std::string& strWalletFile);

// Runs ThreadFlushWalletFile on a detached thread of its own, counted as running from this call on
// (WaitForWalletFlushThread waits for it even before it has started). A thread that cannot be
// created is logged as "Error: CreateThread() returned <code>".
void StartWalletFlushThread(const std::string& strWalletFile);

// Whether a flush thread runs and has taken its first look at nWalletFileUpdates: a change counted
// from now on is flushed once it is quiet.
bool IsWalletFlushWatching();

// Waits, at most nMillis, until no ThreadFlushWalletFile call runs any more (it has written its last
// log line); true when none runs. Once shutdown has begun a thread ends within its pass of half a
// second: the shutdown waits for it before it deletes the wallet, whose file name the thread reads,
// and before its own last log line.
bool WaitForWalletFlushThread(int nMillis);

// Lets the next ThreadFlushWalletFile run although one ran before in this process: for tests, each
// of which starts a thread of its own once the last one has ended.
void AllowAnotherWalletFlushThread();

#endif // SOLVENAR_WALLET_WALLETFLUSH_H
