// A process killed (SIGKILL) in the middle of a stream of wallet writes leaves a wallet file that
// loads, after recovery from the environment's log, with every write that had returned.
#include "wallet/wallettestenv.h"
#include "common/walletreads.h"

#include "crypto/hash.h"
#include "key/key.h"
#include "script/base58.h"
#include "script/standard.h"
#include "wallet/wallet.h"
#include "wallet/walletdb.h"
#include "wallet/wallettx.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace dbtest;
using namespace wallettest;

namespace {

using WalletCrashTest = DbEnvTest;

void SendInt(int fd, int32_t n)
{
    if (write(fd, &n, sizeof(n)) != sizeof(n)) _exit(3);
}

// False at the end of the pipe (the child has died).
bool ReceiveInt(int fd, int32_t& n)
{
    size_t nGot = 0;
    while (nGot < sizeof(n)) {
        ssize_t r = read(fd, reinterpret_cast<char*>(&n) + nGot, sizeof(n) - nGot);
        if (r <= 0) return false;
        nGot += r;
    }
    return true;
}

// The i-th key of the stream: its secret is a hash of i, so parent and child agree on it.
CKey StreamKey(int32_t i)
{
    std::string str = std::to_string(i);
    uint256 hash = DoubleSha256(str.begin(), str.end());
    CKeySecret vchSecret(hash.begin(), hash.end());
    CKey key;
    key.SetSecret(vchSecret, (i % 2) == 0);
    return key;
}

std::string StreamAddress(int32_t i)
{
    return CBase58Address(CDestination(GetKeyID(StreamKey(i).GetPubKey()))).ToString();
}

std::string StreamLabel(int32_t i)
{
    return "label " + std::to_string(i) + std::string(100, 'x');
}

// Child: for each i writes a key, its pool entry and an address-book label, each through a handle
// of its own as the wallet does, and reports i once the three writes have returned.
[[noreturn]] void RunWalletWriter(int fd)
{
    try {
        for (int32_t i = 0;; i++) {
            CKey key = StreamKey(i);
            {
                CWalletDB walletdb("wallet.dat", "cr+");
                if (!walletdb.WriteKeyRecord(key.GetPubKey(), key.GetPrivKey())) _exit(4);
            }
            {
                CWalletDB walletdb("wallet.dat");
                if (!walletdb.WritePoolRecord(i, CKeyPoolEntry(key.GetPubKey()))) _exit(5);
            }
            {
                CWalletDB walletdb("wallet.dat");
                if (!walletdb.WriteNameRecord(StreamAddress(i), StreamLabel(i))) _exit(6);
            }
            SendInt(fd, i);
        }
    } catch (...) {
        _exit(7);
    }
}

// The i-th transaction of the stream of transactions: it pays the key StreamKey(0) and spends the
// output 0 of the one before, which the wallet then marks spent.
std::vector<CTransaction> StreamTransactions(int32_t nCount)
{
    std::vector<CTransaction> vtx;
    CScript scriptMine;
    PayToDestination(scriptMine, GetKeyID(StreamKey(0).GetPubKey()));
    for (int32_t i = 0; i < nCount; i++) {
        CTransaction tx;
        tx.vin.resize(1);
        tx.vin[0].prevout = COutPoint(i == 0 ? uint256(1) : vtx.back().GetHash(), 0);
        tx.vout.push_back(CTxOut(1000000 - i, scriptMine));
        vtx.push_back(tx);
    }
    return vtx;
}

// Child: a wallet with a file that holds StreamKey(0) takes the transactions of the stream in as
// transactions that concern it enter it (each written, and the one it spends rewritten with its
// spent mark), and reports i once AddToWallet has returned for the i-th.
[[noreturn]] void RunTransactionWriter(int fd)
{
    try {
        CWallet wallet("wallet.dat");
        {
            CWalletDB walletdb("wallet.dat", "cr+");
            if (walletdb.LoadWallet(&wallet) != LOAD_OK) _exit(4);
        }
        if (!wallet.AddKey(StreamKey(0))) _exit(5);
        for (int32_t i = 0;; i++) {
            // Rebuilt from the start each time: a few dozen hashes.
            const std::vector<CTransaction> vtx = StreamTransactions(i + 1);
            if (!wallet.AddToWallet(CWalletTx(&wallet, vtx.back()))) _exit(6);
            SendInt(fd, i);
        }
    } catch (...) {
        _exit(7);
    }
}

// Runs the writer in a child and kills it once it has reported nKillAfter rounds; returns the
// highest round reported.
int32_t KillWriterMidway(int nKillAfter, void (*pfnWriter)(int) = RunWalletWriter)
{
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        pfnWriter(fds[1]);
    }
    close(fds[1]);
    int32_t nLast = -1;
    int32_t n;
    while (nLast + 1 < nKillAfter && ReceiveInt(fds[0], n))
        nLast = n;
    kill(pid, SIGKILL);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL)
        << "the writer ended on its own with status " << nStatus;
    return nLast;
}

TEST_F(WalletCrashTest, KilledWriterLosesNoWriteThatReturned)
{
    for (int nRound = 0; nRound < 3; nRound++) {
        SCOPED_TRACE(nRound);
        ResetEnvironment();
        EmptyDirectory(pathData, true);

        int32_t nLast = KillWriterMidway(40 + 25 * nRound);
        ASSERT_GE(nLast, 0);

        // This open finds the environment of a killed process and recovers it.
        CWallet wallet("wallet.dat");
        {
            CWalletDB walletdb("wallet.dat", "cr+");
            ASSERT_EQ(walletdb.LoadWallet(&wallet), LOAD_OK);
        }
        for (int32_t i = 0; i <= nLast; i++) {
            SCOPED_TRACE(i);
            const CKeyID keyId = GetKeyID(StreamKey(i).GetPubKey());
            CKey key;
            ASSERT_TRUE(wallet.LookupKey(keyId, key));
            EXPECT_EQ(key.GetPubKey(), StreamKey(i).GetPubKey());
            EXPECT_EQ(WalletPoolIndexes(wallet).count(i), 1u);
            {
                LOCK(wallet.cs_wallet);
                EXPECT_EQ(wallet.mapAddressBook[CDestination(keyId)], StreamLabel(i));
            }
        }
    }
}

// A transaction that has entered the wallet, and the spent mark it gave the one it spends, are
// in the file after a kill once AddToWallet has returned.
TEST_F(WalletCrashTest, KilledWalletLosesNoTransactionThatEnteredIt)
{
    for (int nRound = 0; nRound < 2; nRound++) {
        SCOPED_TRACE(nRound);
        ResetEnvironment();
        EmptyDirectory(pathData, true);

        int32_t nLast = KillWriterMidway(15 + 10 * nRound, RunTransactionWriter);
        ASSERT_GE(nLast, 0);

        CWallet wallet("wallet.dat");
        {
            CWalletDB walletdb("wallet.dat", "cr+");
            ASSERT_EQ(walletdb.LoadWallet(&wallet), LOAD_OK);
        }
        const std::vector<CTransaction> vtx = StreamTransactions(nLast + 1);
        LOCK(wallet.cs_wallet);
        for (int32_t i = 0; i <= nLast; i++) {
            SCOPED_TRACE(i);
            auto mi = wallet.mapWallet.find(vtx[i].GetHash());
            ASSERT_NE(mi, wallet.mapWallet.end());
            if (i < nLast) EXPECT_TRUE(mi->second.IsSpent(0));
        }
    }
}

} // namespace
