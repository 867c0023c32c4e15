// Backups of the wallet file: where the copy goes, that it never replaces a file, that it waits for
// the file to be free, that it is complete on its own, and the owner-only modes of the wallet
// file, its rewrite copy and its backups.
#include "wallet/wallettestenv.h"

#include "common/logcapture.h"
#include "wallet/wallet.h"
#include "wallet/walletbackup.h"
#include "wallet/walletdb.h"

#include <gtest/gtest.h>

#include <db_cxx.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace dbtest;
using namespace wallettest;

namespace {

class WalletBackupTest : public DbEnvTest
{
protected:
    mode_t nUmaskSaved = 0;

    void SetUp() override
    {
        DbEnvTest::SetUp();
        nUmaskSaved = umask(022);
        umask(nUmaskSaved);
    }
    void TearDown() override
    {
        umask(nUmaskSaved);
        DbEnvTest::TearDown();
    }

    static void WriteName(const std::string& strAddress, const std::string& strName)
    {
        CWalletDB walletdb("wallet.dat", "cr+");
        ASSERT_TRUE(walletdb.WriteNameRecord(strAddress, strName));
    }

    // Backs the wallet up and returns the result with the log lines it caused.
    static std::pair<bool, std::string> Backup(const CWallet& wallet, const std::string& strDest)
    {
        bool fResult = false;
        std::string strLog = CaptureDebugLog([&] { fResult = BackupWalletFile(wallet, strDest); });
        return {fResult, strLog};
    }
};

mode_t ModeOf(const fs::path& path)
{
    struct stat st;
    if (stat(path.string().c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST_F(WalletBackupTest, CopiesIntoADirectoryOrToANewFileAndTheCopyIsComplete)
{
    CWallet wallet("wallet.dat");
    WriteName("addr", "label");

    fs::path pathDir = SideDirectory() / "backups";
    fs::create_directory(pathDir);
    auto result = Backup(wallet, pathDir.string());
    EXPECT_TRUE(result.first);
    EXPECT_EQ(result.second, "copied wallet.dat to " + (pathDir / "wallet.dat").string() + "\n");
    EXPECT_TRUE(fs::exists(pathDir / "wallet.dat"));
    // The file's database was closed and its use count forgotten for the copy.
    EXPECT_EQ(bitdb.mapFileRefCount.count("wallet.dat"), 0u);

    fs::path pathFile = SideDirectory() / "my-backup.dat";
    result = Backup(wallet, pathFile.string());
    EXPECT_TRUE(result.first);
    EXPECT_EQ(result.second, "copied wallet.dat to " + pathFile.string() + "\n");

    // Each copy alone, without the environment's log files, holds the wallet's records.
    for (const fs::path& pathCopy : {pathDir / "wallet.dat", pathFile}) {
        SCOPED_TRACE(pathCopy.string());
        fs::copy_file(pathCopy, SideDirectory() / "wallet.dat", fs::copy_option::overwrite_if_exists);
        StartFreshWith({"wallet.dat"});
        CWalletDB walletdb("wallet.dat", "r");
        std::string strName;
        EXPECT_TRUE(walletdb.Read(std::make_pair(std::string("name"), std::string("addr")), strName));
        EXPECT_EQ(strName, "label");
    }
}

TEST_F(WalletBackupTest, NeverReplacesAFileAndReportsAFailedCopy)
{
    CWallet wallet("wallet.dat");
    WriteName("addr", "label");

    fs::path pathExisting = SideDirectory() / "existing.dat";
    WriteWholeFile(pathExisting.string(), "keep me");
    fs::path pathDirWithWallet = SideDirectory() / "dir";
    fs::create_directory(pathDirWithWallet);
    WriteWholeFile((pathDirWithWallet / "wallet.dat").string(), "keep me too");
    fs::path pathLink = SideDirectory() / "link.dat";
    fs::path pathLinkTarget = SideDirectory() / "target-of-link.dat";
    fs::create_symlink(pathLinkTarget, pathLink);

    struct Case
    {
        const char* pszName;
        fs::path pathDest;
        fs::path pathReported;
    };
    const std::vector<Case> vCases = {
        {"existing file", pathExisting, pathExisting},
        {"directory holding a wallet.dat", pathDirWithWallet, pathDirWithWallet / "wallet.dat"},
        {"link to a missing file", pathLink, pathLink},
        {"missing folder", SideDirectory() / "missing" / "wallet.dat",
         SideDirectory() / "missing" / "wallet.dat"},
        // The system would read the path up to the NUL only.
        {"NUL inside the name", fs::path(SideDirectory().string() + std::string("/a\0b", 4)), SideDirectory() / "a"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pszName);
        auto result = Backup(wallet, c.pathDest.string());
        EXPECT_FALSE(result.first);
        EXPECT_EQ(result.second.rfind("error copying wallet.dat to " + c.pathReported.string() + " - ", 0),
                  0u)
            << result.second;
    }
    EXPECT_EQ(ReadWholeFile(pathExisting), "keep me");
    EXPECT_EQ(ReadWholeFile(pathDirWithWallet / "wallet.dat"), "keep me too");
    EXPECT_FALSE(fs::exists(pathLinkTarget));
    EXPECT_FALSE(fs::exists(SideDirectory() / "missing"));
    EXPECT_FALSE(fs::exists(SideDirectory() / "a"));
    // No partial copy stays beside any of them.
    for (fs::directory_iterator it(SideDirectory()), end; it != end; ++it)
        EXPECT_EQ(it->path().filename().string().find(".part-"), std::string::npos) << it->path();
}

TEST_F(WalletBackupTest, AWalletWithoutFileIsNotBackedUp)
{
    CWallet wallet;
    auto result = Backup(wallet, (SideDirectory() / "copy.dat").string());
    EXPECT_FALSE(result.first);
    EXPECT_EQ(result.second, "");
    EXPECT_FALSE(fs::exists(SideDirectory() / "copy.dat"));
}

TEST_F(WalletBackupTest, WaitsUntilTheLastHandleIsReleased)
{
    CWallet wallet("wallet.dat");
    WriteName("addr", "label");

    std::atomic<bool> fReleased{false};
    CWalletDB* pwalletdb = new CWalletDB("wallet.dat", "r+");
    std::thread threadRelease([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        fReleased = true;
        delete pwalletdb;
    });
    fs::path pathCopy = SideDirectory() / "copy.dat";
    bool fResult = BackupWalletFile(wallet, pathCopy.string());
    // Not copied while the handle was open.
    EXPECT_TRUE(fReleased);
    threadRelease.join();
    EXPECT_TRUE(fResult);
    EXPECT_TRUE(fs::exists(pathCopy));
}

TEST_F(WalletBackupTest, ShutdownEndsTheWait)
{
    CWallet wallet("wallet.dat");
    CWalletDB walletdb("wallet.dat", "cr+");
    std::thread threadShutdown([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        fShuttingDown = true;
    });
    fs::path pathCopy = SideDirectory() / "copy.dat";
    auto result = Backup(wallet, pathCopy.string());
    threadShutdown.join();
    EXPECT_FALSE(result.first);
    EXPECT_EQ(result.second, "");
    EXPECT_FALSE(fs::exists(pathCopy));
    walletdb.Release();
}

// The wallet file holds private keys in the clear unless encrypted: the file, the copy a rewrite
// puts in its place and every backup are the owner's alone, also under a permissive umask.
TEST_F(WalletBackupTest, WalletFileRewriteAndBackupsAreOwnerOnly)
{
    for (mode_t nUmask : {0000, 0002, 0022, 0077}) {
        SCOPED_TRACE(nUmask);
        ResetEnvironment();
        EmptyDirectory(pathData, true);
        EmptyDirectory(SideDirectory(), false);
        umask(nUmask);

        CWallet wallet("wallet.dat");
        WriteName("addr", "label");
        EXPECT_EQ(ModeOf(pathData / "wallet.dat"), 0600u);

        ASSERT_TRUE(bitdb.Open(GetDataDirectory(true)));
        ASSERT_TRUE(CDB::Rewrite("wallet.dat"));
        EXPECT_EQ(ModeOf(pathData / "wallet.dat"), 0600u);

        fs::path pathCopy = SideDirectory() / "copy.dat";
        ASSERT_TRUE(BackupWalletFile(wallet, pathCopy.string()));
        EXPECT_EQ(ModeOf(pathCopy), 0600u);
    }
    // A umask that takes the owner's write right away does not change what a backup gets.
    umask(0277);
    CWallet wallet("wallet.dat");
    fs::path pathCopy = SideDirectory() / "copy-2.dat";
    ASSERT_TRUE(BackupWalletFile(wallet, pathCopy.string()));
    EXPECT_EQ(ModeOf(pathCopy), 0600u);
}

// A copy cut short by the file system (here a file-size limit) is reported and leaves nothing at
// the destination that could pass for a backup; the wallet file stays usable.
TEST_F(WalletBackupTest, ACopyCutShortLeavesNoPartialFile)
{
    // Errors by return codes: the environment's own writes past the limit fail quietly.
    ResetEnvironment();
    bitdb.dbenv.reset(new DbEnv(DB_CXX_NO_EXCEPTIONS));
    CWallet wallet("wallet.dat");
    {
        CWalletDB walletdb("wallet.dat", "cr+");
        for (int i = 0; i < 400; i++)
            ASSERT_TRUE(walletdb.WriteNameRecord("addr" + std::to_string(i), std::string(200, 'x')));
    }
    bitdb.Flush(false);
    const uintmax_t nWalletSize = fs::file_size(pathData / "wallet.dat");
    ASSERT_GT(nWalletSize, 32768u);

    fs::path pathCopy = SideDirectory() / "copy.dat";
    struct rlimit limitSaved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limitSaved), 0);
    void (*pfnSaved)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limitLow = limitSaved;
    limitLow.rlim_cur = 16384;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limitLow), 0);
    std::pair<bool, std::string> result = Backup(wallet, pathCopy.string());
    setrlimit(RLIMIT_FSIZE, &limitSaved);
    signal(SIGXFSZ, pfnSaved);

    EXPECT_FALSE(result.first);
    EXPECT_NE(result.second.find("error copying wallet.dat to " + pathCopy.string() + " - "),
              std::string::npos)
        << result.second;
    EXPECT_FALSE(fs::exists(pathCopy));

    CWalletDB walletdb("wallet.dat", "r");
    std::string strName;
    EXPECT_TRUE(walletdb.Read(std::make_pair(std::string("name"), std::string("addr399")), strName));
    walletdb.Release();
    // Without the limit the same backup is made.
    EXPECT_TRUE(BackupWalletFile(wallet, pathCopy.string()));
    EXPECT_EQ(fs::file_size(pathCopy), fs::file_size(pathData / "wallet.dat"));
}

// A process killed while it copies leaves no file under the backup's name: what stays is a
// partial copy under a name of its own. The child kills itself as soon as the first bytes of
// any copy reach the destination's folder.
TEST_F(WalletBackupTest, AKilledCopyLeavesNothingUnderTheBackupName)
{
    {
        CWalletDB walletdb("wallet.dat", "cr+");
        ASSERT_TRUE(walletdb.TxnBegin());
        for (int i = 0; i < 8000; i++)
            ASSERT_TRUE(walletdb.WriteNameRecord("addr" + std::to_string(i), std::string(200, 'x')));
        ASSERT_TRUE(walletdb.TxnCommit());
    }
    // The child opens an environment of its own.
    ResetEnvironment();
    ASSERT_GT(fs::file_size(pathData / "wallet.dat"), 1000000u);
    const fs::path pathCopy = SideDirectory() / "copy.dat";

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fdWatch = inotify_init1(IN_CLOEXEC);
        if (fdWatch < 0 || inotify_add_watch(fdWatch, SideDirectory().string().c_str(), IN_MODIFY) < 0) _exit(3);
        std::thread([fdWatch] {
            char buf[4096];
            if (read(fdWatch, buf, sizeof(buf)) > 0) raise(SIGKILL);
            _exit(4);
        }).detach();
        if (!bitdb.Open(GetDataDirectory(true))) _exit(6);
        CWallet wallet("wallet.dat");
        // Returns only when the whole copy was made before the watcher woke up.
        _exit(BackupWalletFile(wallet, pathCopy.string()) ? 0 : 5);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    const bool fKilled = WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL;
    ASSERT_TRUE(fKilled || (WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0)) << "status " << nStatus;
    if (fs::exists(pathCopy)) {
        EXPECT_TRUE(ReadWholeFile(pathCopy) == ReadWholeFile(pathData / "wallet.dat"))
            << "a cut-short copy under the backup's name: " << fs::file_size(pathCopy) << " of "
            << fs::file_size(pathData / "wallet.dat") << " bytes";
    }

    // A later backup to the same name is made in full beside the leftover.
    ASSERT_TRUE(bitdb.Open(GetDataDirectory(true)));
    CWallet wallet("wallet.dat");
    if (!fs::exists(pathCopy)) {
        EXPECT_TRUE(BackupWalletFile(wallet, pathCopy.string()));
        EXPECT_TRUE(ReadWholeFile(pathCopy) == ReadWholeFile(pathData / "wallet.dat"));
    }
}

} // namespace
