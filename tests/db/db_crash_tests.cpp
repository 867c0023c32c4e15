// A process that writes to the environment is killed (SIGKILL) in the middle of its work; the next
// open of the environment recovers from the log.
#include "common/dbtestenv.h"

#include "db/db.h"
#include "db/dbenv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <set>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace dbtest;

namespace {

using DbCrashTest = DbEnvTest;

const int RECORDS_PER_TXN = 10;
const int32_t MARK_HOLDING_UNCOMMITTED = -1;

std::pair<std::string, std::pair<int32_t, int32_t>> TxnKey(int32_t nTxn, int32_t nRecord)
{
    return std::make_pair(std::string("txn"), std::make_pair(nTxn, nRecord));
}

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

// Child: commits transactions of RECORDS_PER_TXN records and reports each one after its commit.
// With nHoldAfter >= 0 it then writes one more transaction, reports the mark and waits, uncommitted.
[[noreturn]] void RunTransactionWriter(int fd, int nHoldAfter)
{
    try {
        CDB db("crash.dat", "cr+");
        for (int32_t nTxn = 0;; nTxn++) {
            if (!db.TxnBegin()) _exit(4);
            for (int32_t j = 0; j < RECORDS_PER_TXN; j++)
                if (!db.Write(TxnKey(nTxn, j), std::string(200, 'a' + j))) _exit(5);
            if (nTxn == nHoldAfter) {
                SendInt(fd, MARK_HOLDING_UNCOMMITTED);
                while (true)
                    pause();
            }
            if (!db.TxnCommit()) _exit(6);
            SendInt(fd, nTxn);
        }
    } catch (...) {
        _exit(7);
    }
}

// Runs the writer in a child, kills it once it has reported nKillAfter commits (or the mark), and
// returns the transactions it reported as committed.
std::set<int32_t> KillWriterMidway(int nKillAfter, int nHoldAfter)
{
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        RunTransactionWriter(fds[1], nHoldAfter);
    }
    close(fds[1]);
    std::set<int32_t> setCommitted;
    int32_t n;
    while (ReceiveInt(fds[0], n)) {
        if (n == MARK_HOLDING_UNCOMMITTED) break;
        setCommitted.insert(n);
        if ((int)setCommitted.size() >= nKillAfter) break;
    }
    kill(pid, SIGKILL);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL)
        << "the writer ended on its own with status " << nStatus;
    return setCommitted;
}

// Counts, per transaction, how many of its records the recovered file holds.
std::vector<int> CountRecordsPerTxn(int nTxns)
{
    std::vector<int> vCount(nTxns, 0);
    CDB db("crash.dat", "r");
    for (int32_t nTxn = 0; nTxn < nTxns; nTxn++)
        for (int32_t j = 0; j < RECORDS_PER_TXN; j++) {
            std::string str;
            if (db.Read(TxnKey(nTxn, j), str)) {
                EXPECT_EQ(str, std::string(200, 'a' + j));
                vCount[nTxn]++;
            }
        }
    return vCount;
}

TEST_F(DbCrashTest, RecoveryKeepsCommittedAndDropsUncommittedTransactions)
{
    const int nHoldAfter = 40;
    std::set<int32_t> setCommitted = KillWriterMidway(nHoldAfter + 1, nHoldAfter);
    ASSERT_EQ((int)setCommitted.size(), nHoldAfter);

    // The environment was left behind by a killed process: this open recovers it.
    std::vector<int> vCount = CountRecordsPerTxn(nHoldAfter + 1);
    for (int nTxn = 0; nTxn < nHoldAfter; nTxn++)
        EXPECT_EQ(vCount[nTxn], RECORDS_PER_TXN) << "committed transaction " << nTxn;
    EXPECT_EQ(vCount[nHoldAfter], 0) << "the transaction open at the kill";
}

TEST_F(DbCrashTest, KillAtAnArbitraryPointLosesNoCommittedTransactionAndSplitsNone)
{
    for (int nRound = 0; nRound < 4; nRound++) {
        SCOPED_TRACE(nRound);
        ResetEnvironment();
        EmptyDirectory(pathData, true);

        // Killed right after a report: the writer is somewhere inside its next transaction.
        std::set<int32_t> setCommitted = KillWriterMidway(25 + 7 * nRound, -1);
        ASSERT_FALSE(setCommitted.empty());
        int nTxns = *setCommitted.rbegin() + 3;
        std::vector<int> vCount = CountRecordsPerTxn(nTxns);
        for (int nTxn = 0; nTxn < nTxns; nTxn++) {
            if (setCommitted.count(nTxn))
                EXPECT_EQ(vCount[nTxn], RECORDS_PER_TXN) << "committed transaction " << nTxn;
            else
                EXPECT_TRUE(vCount[nTxn] == 0 || vCount[nTxn] == RECORDS_PER_TXN)
                    << "transaction " << nTxn << " recovered in part: " << vCount[nTxn];
        }
    }
}

// Child: rewrites the file over and over, reporting each rewrite done.
[[noreturn]] void RunRewriter(int fd)
{
    try {
        // A rewrite runs in an open environment (the wallet has been loaded by then).
        if (!bitdb.Open(GetDataDirectory(true))) _exit(8);
        for (int32_t n = 0;; n++) {
            if (!CDB::Rewrite("wallet.dat")) _exit(4);
            SendInt(fd, n);
        }
    } catch (...) {
        _exit(7);
    }
}

// Whatever moment a rewrite is killed at, the file is there after recovery with all its records.
TEST_F(DbCrashTest, RewriteKilledMidwayLeavesTheOldFileOrTheNew)
{
    std::vector<std::pair<std::string, std::string>> vExpected;
    {
        CDB db("wallet.dat", "cr+");
        for (int i = 0; i < 300; i++)
            ASSERT_TRUE(db.Write(std::make_pair(std::string("key"), i), std::string(64, 'a' + i % 26)));
        vExpected = DumpRecords(db);
    }

    for (int nRound = 0; nRound < 8; nRound++) {
        SCOPED_TRACE(nRound);
        ResetEnvironment();

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunRewriter(fds[1]);
        }
        close(fds[1]);
        int32_t n = 0;
        bool fReported = true;
        for (int i = 0; i <= nRound % 3 && fReported; i++)
            fReported = ReceiveInt(fds[0], n);
        kill(pid, SIGKILL);
        int nStatus = 0;
        waitpid(pid, &nStatus, 0);
        close(fds[0]);
        ASSERT_TRUE(fReported) << "the rewriter failed with status " << nStatus;

        // Opening without create fails when recovery finds no file under the name.
        CDB db("wallet.dat", "r");
        EXPECT_EQ(DumpRecords(db), vExpected);
    }
}

} // namespace
