// The passphrase commands on a file-backed main wallet through the command table: the state each
// one needs, unlocking with its relock thread, changing the passphrase, locking, the key pool and
// the backup copy.

#include "rpc/walletencryptioncommands.h"

#include "rpc/passphraseparam.h"
#include "rpc/walletrpctest.h"
#include "rpc/walletunlocktime.h"

#include "common/tempdir.h"
#include "common/walletreads.h"
#include "db/db.h"
#include "util/uisignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace walletrpctest;

namespace {

const char* const PASS = "correct horse";

class WalletEncryptionCommandsTest : public WalletRPCTest
{
protected:
    void SetUp() override
    {
        WalletRPCTest::SetUp();
        LOCK(cs_nWalletUnlockTime);
        nWalletUnlockTime = 0;
    }

    void TearDown() override
    {
        // The top-up thread that an unlock starts must be done with the wallet before it goes.
        WaitFor([&] {
            LOCK(pwallet->cs_wallet);
            return pwallet->IsLocked() || wallettest::WalletPoolSize(*pwallet) >= 3;
        });
        WalletRPCTest::TearDown();
    }

    void Encrypt()
    {
        LOCK(pwallet->cs_wallet);
        ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString(PASS)));
        ASSERT_TRUE(pwallet->IsLocked());
    }

    static bool WaitFor(const std::function<bool()>& fnDone)
    {
        for (int i = 0; i < 300; i++) {
            if (fnDone()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return fnDone();
    }

    static int64_t Deadline()
    {
        LOCK(cs_nWalletUnlockTime);
        return nWalletUnlockTime;
    }
};

} // namespace

TEST_F(WalletEncryptionCommandsTest, EachCommandRefusesTheOtherEncryptionState)
{
    struct
    {
        const char* pszMethod;
        CJsonArray params;
        const char* pszMessage;
    } const vUnencrypted[] = {
        {"walletpassphrase",
         {CJsonValue(PASS), CJsonValue(60)},
         "Error: running with an unencrypted wallet, but walletpassphrase was called."},
        {"walletpassphrasechange",
         {CJsonValue("a"), CJsonValue("b")},
         "Error: running with an unencrypted wallet, but walletpassphrasechange was called."},
        {"walletlock",
         {CJsonValue(1), CJsonValue(2), CJsonValue(3)},
         "Error: running with an unencrypted wallet, but walletlock was called."},
    };
    for (const auto& c : vUnencrypted) {
        EXPECT_EQ(ErrorOf(c.pszMethod, c.params), MakeRPCError(-15, c.pszMessage)) << c.pszMethod;
        EXPECT_EQ(rpcMethodTable.Help(c.pszMethod), std::string("help: unknown command: ") + c.pszMethod);
    }
    EXPECT_EQ(rpcMethodTable.Help("encryptwallet"),
              "encryptwallet <passphrase>\nEncrypts the wallet with <passphrase>.");

    // An empty passphrase is the help text, and the wallet stays as it was.
    EXPECT_EQ(ErrorOf("encryptwallet", {CJsonValue("")}),
              MakeRPCError(-1, "encryptwallet <passphrase>\nEncrypts the wallet with <passphrase>."));
    EXPECT_FALSE(pwallet->IsEncrypted());

    Encrypt();
    EXPECT_EQ(ErrorOf("encryptwallet", {CJsonValue(PASS)}),
              MakeRPCError(-15, "Error: running with an encrypted wallet, but encryptwallet was called."));
    EXPECT_EQ(rpcMethodTable.Help("encryptwallet"), "help: unknown command: encryptwallet");
    EXPECT_EQ(rpcMethodTable.Help("walletlock").substr(0, 11), "walletlock\n");
}

TEST_F(WalletEncryptionCommandsTest, EncryptwalletEncryptsLocksAndAsksForShutdown)
{
    int nQuitRequests = 0;
    boost::signals2::scoped_connection conn = coreUISignals.RequestQuit.connect([&] { nQuitRequests++; });
    EXPECT_EQ(Call("encryptwallet", {CJsonValue(PASS)}),
              CJsonValue("wallet encrypted; Solvenar server stopping, restart to run with encrypted wallet"));
    EXPECT_TRUE(pwallet->IsEncrypted());
    EXPECT_TRUE(pwallet->IsLocked());
    EXPECT_EQ(nQuitRequests, 1);
}

// The wallet whose file takes no more writes once its encrypted keys are committed.
CWallet* pwalletFilling = nullptr;
bool FullOnceEncrypted(const std::string& strFile)
{
    if (strFile != "wallet.dat" || !pwalletFilling->IsEncrypted()) return false;
    // Every write of the wallet file is made with cs_wallet held: this takes it again.
    LOCK(pwalletFilling->cs_wallet);
    return pwalletFilling->pEncryptionDB == nullptr;
}

// The keys are encrypted in the file, but the disk takes neither the new key pool nor the end of
// the rewrite: the caller hears of it in words, the wallet is encrypted and locked, and the node
// stays up.
TEST_F(WalletEncryptionCommandsTest, EncryptwalletOnADiskThatFillsUpAnswersAWalletError)
{
    int nQuitRequests = 0;
    boost::signals2::scoped_connection conn = coreUISignals.RequestQuit.connect([&] { nQuitRequests++; });
    pwalletFilling = pwallet.get();
    pfnDiskFullTest = &FullOnceEncrypted;
    const CJsonValue error = ErrorOf("encryptwallet", {CJsonValue(PASS)});
    pfnDiskFullTest = nullptr;
    EXPECT_EQ(error, MakeRPCError(-4, "Error: the wallet was encrypted, but the wallet file could not be "
                                      "written: no space left on device"));
    EXPECT_TRUE(pwallet->IsEncrypted());
    EXPECT_TRUE(pwallet->IsLocked());
    EXPECT_EQ(nQuitRequests, 0);
}

TEST_F(WalletEncryptionCommandsTest, WalletpassphraseTestsEverythingBeforeItUnlocks)
{
    Encrypt();
    const char* pszHelp = "walletpassphrase <passphrase> <timeout>\n"
                          "Stores the wallet decryption key in memory for <timeout> seconds.";
    struct
    {
        CJsonArray params;
        CJsonValue error;
    } const vCases[] = {
        {{CJsonValue("wrong"), CJsonValue(60)},
         MakeRPCError(-14, "Error: The wallet passphrase entered was incorrect.")},
        {{CJsonValue(""), CJsonValue(60)}, MakeRPCError(-1, pszHelp)},
        {{CJsonValue(PASS), CJsonValue(60.0)}, MakeRPCError(-1, "value is type real, expected int")},
        {{CJsonValue(PASS), CJsonValue("60")}, MakeRPCError(-1, "value is type str, expected int")},
        {{CJsonValue(PASS)}, MakeRPCError(-1, pszHelp)},
        // Cut at the NUL it would be the right passphrase: refused instead.
        {{CJsonValue(std::string(PASS) + std::string(1, '\0') + "tail"), CJsonValue(60)},
         MakeRPCError(-8, "Error: the passphrase contains a NUL character.")},
        {{CJsonValue(5), CJsonValue(60)}, MakeRPCError(-1, "value is type int, expected str")},
    };
    for (const auto& c : vCases) {
        EXPECT_EQ(ErrorOf("walletpassphrase", c.params), c.error);
        EXPECT_TRUE(pwallet->IsLocked()) << WriteJson(c.error);
        EXPECT_EQ(Deadline(), 0);
    }

    EXPECT_EQ(Call("walletpassphrase", {CJsonValue(PASS), CJsonValue(600)}), CJsonValue());
    EXPECT_FALSE(pwallet->IsLocked());
    // Already open: -17 whatever the passphrase.
    for (const char* psz : {PASS, "wrong", ""})
        EXPECT_EQ(ErrorOf("walletpassphrase", {CJsonValue(psz), CJsonValue(60)}),
                  MakeRPCError(-17, "Error: Wallet is already unlocked."));
    // The relock thread sets the deadline, about ten minutes out.
    ASSERT_TRUE(WaitFor([] { return Deadline() != 0; }));
    const int64_t nNow = GetUnixTimeMillis();
    EXPECT_GT(Deadline(), nNow + 590000);
    EXPECT_LE(Deadline(), nNow + 600000);
    EXPECT_EQ(Call("getinfo")["unlocked_until"], CJsonValue(Deadline() / 1000));

    EXPECT_EQ(Call("walletlock"), CJsonValue());
    EXPECT_TRUE(pwallet->IsLocked());
    EXPECT_EQ(Deadline(), 0);
    EXPECT_EQ(Call("getinfo")["unlocked_until"], CJsonValue(int64_t(0)));
}

TEST_F(WalletEncryptionCommandsTest, AOneSecondUnlockLocksAgainOnItsOwn)
{
    Encrypt();
    ASSERT_EQ(Call("walletpassphrase", {CJsonValue(PASS), CJsonValue(1)}), CJsonValue());
    EXPECT_FALSE(pwallet->IsLocked());
    EXPECT_TRUE(WaitFor([&] { return pwallet->IsLocked(); }));
    EXPECT_TRUE(WaitFor([] { return Deadline() == 0; }));
    // The top-up that the unlock started found the pool filled or the wallet locked again.
    EXPECT_EQ(ErrorOf("walletpassphrase", {CJsonValue(PASS), CJsonValue(0)}), CJsonValue());
    EXPECT_TRUE(WaitFor([&] { return pwallet->IsLocked(); }));
}

TEST_F(WalletEncryptionCommandsTest, WalletpassphrasechangeNeedsTheOldPassphrase)
{
    Encrypt();
    const char* pszHelp = "walletpassphrasechange <oldpassphrase> <newpassphrase>\n"
                          "Changes the wallet passphrase from <oldpassphrase> to <newpassphrase>.";
    EXPECT_EQ(ErrorOf("walletpassphrasechange", {CJsonValue(PASS), CJsonValue("")}),
              MakeRPCError(-1, pszHelp));
    EXPECT_EQ(ErrorOf("walletpassphrasechange", {CJsonValue("wrong"), CJsonValue("new one")}),
              MakeRPCError(-14, "Error: The wallet passphrase entered was incorrect."));
    EXPECT_EQ(ErrorOf("walletpassphrasechange", {CJsonValue(PASS), CJsonValue(std::string("new\0one", 7))}),
              MakeRPCError(-8, "Error: the passphrase contains a NUL character."));
    EXPECT_EQ(Call("walletpassphrasechange", {CJsonValue(PASS), CJsonValue("new one")}), CJsonValue());
    EXPECT_TRUE(pwallet->IsLocked());

    LOCK(pwallet->cs_wallet);
    EXPECT_FALSE(pwallet->UnlockWithPassphrase(LockedString(PASS)));
    EXPECT_TRUE(pwallet->UnlockWithPassphrase(LockedString("new one")));
    pwallet->Lock();
}

TEST_F(WalletEncryptionCommandsTest, KeypoolrefillFillsBeyondTheTargetOnlyWhenOpen)
{
    mapArgValues["-keypool"] = "5";
    EXPECT_EQ(Call("keypoolrefill"), CJsonValue());
    EXPECT_GE(wallettest::WalletPoolSize(*pwallet), 6u);
    EXPECT_EQ(ErrorOf("keypoolrefill", {CJsonValue(1)}),
              MakeRPCError(-1, "keypoolrefill\nFills the keypool."));

    Encrypt();
    mapArgValues["-keypool"] = "9";
    EXPECT_EQ(ErrorOf("keypoolrefill"),
              MakeRPCError(-13, "Error: Please enter the wallet passphrase with walletpassphrase first."));
    EXPECT_EQ(rpcMethodTable.Help("keypoolrefill"), "keypoolrefill\nFills the keypool.\nrequires wallet "
                                                    "passphrase to be set with walletpassphrase first");
    mapArgValues["-keypool"] = "2";
}

bool WalletFileFull(const std::string& strFile)
{
    return strFile == "wallet.dat";
}

// The commands that make keys say in words that the wallet file could not be written, and the
// full disk shows in the warnings.
TEST_F(WalletEncryptionCommandsTest, KeyCommandsOnAFullDiskSayTheWalletFileCouldNotBeWritten)
{
    mapArgValues["-keypool"] = "20";
    ASSERT_LT(wallettest::WalletPoolSize(*pwallet), 21u);
    const CJsonValue notWritten =
        MakeRPCError(-4, "Error: the wallet file could not be written: no space left on device");
    for (const char* pszCommand : {"keypoolrefill", "getnewaddress"}) {
        SCOPED_TRACE(pszCommand);
        pfnDiskFullTest = &WalletFileFull;
        const CJsonValue error = ErrorOf(pszCommand);
        pfnDiskFullTest = nullptr;
        EXPECT_EQ(error, notWritten);
    }
    EXPECT_EQ(Call("getinfo")["errors"], CJsonValue("Warning: Disk space is low"));
    mapArgValues["-keypool"] = "2";
}

TEST_F(WalletEncryptionCommandsTest, BackupwalletReportsACopyThatDidNotHappen)
{
    CTempDirectory dir("solvenar-backup");
    const std::string strFile = dir / "copy.dat";
    EXPECT_EQ(Call("backupwallet", {CJsonValue(strFile)}), CJsonValue());
    struct stat st;
    ASSERT_EQ(stat(strFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the copy holds keys: owner only";

    // Into a directory: under the wallet's own name.
    EXPECT_EQ(Call("backupwallet", {CJsonValue(dir.Path())}), CJsonValue());
    EXPECT_EQ(stat((dir / "wallet.dat").c_str(), &st), 0);

    // An existing file is left as it is, and the caller hears of it.
    const std::string strOther = dir / "other.dat";
    std::ofstream(strOther) << "keep me";
    const CJsonValue failed = MakeRPCError(-4, "Error: Wallet backup failed!");
    EXPECT_EQ(ErrorOf("backupwallet", {CJsonValue(strOther)}), failed);
    std::ifstream in(strOther);
    std::string strContent((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(strContent, "keep me");

    // A place that cannot be written.
    EXPECT_EQ(ErrorOf("backupwallet", {CJsonValue(dir / "no-such-dir/copy.dat")}), failed);

    // A NUL in the text would end the path early: nothing is written under the shorter name.
    const std::string strWithNul = dir / std::string("a\0b", 3);
    EXPECT_EQ(ErrorOf("backupwallet", {CJsonValue(strWithNul)}), failed);
    EXPECT_NE(stat((dir / "a").c_str(), &st), 0);
}

TEST(PassphraseParamTest, RequestTextsAreWipedThroughEveryLevel)
{
    CJsonValue request = CJsonValue::EmptyObject();
    request.PushMember("method", "walletpassphrase");
    CJsonValue params = CJsonValue::EmptyArray();
    params.PushBack("secret words");
    params.PushBack(60);
    CJsonValue nested = CJsonValue::EmptyObject();
    nested.PushMember("inner", "more secret");
    params.PushBack(nested);
    request.PushMember("params", params);

    WipeJsonTexts(request);
    EXPECT_EQ(request.GetObj()[0].second.GetStr(), std::string(16, '\0'));
    const CJsonArray& wiped = request.GetObj()[1].second.GetArray();
    EXPECT_EQ(wiped[0].GetStr(), std::string(12, '\0'));
    EXPECT_EQ(wiped[1], CJsonValue(60));
    EXPECT_EQ(wiped[2].GetObj()[0].first, std::string(5, '\0'));
    EXPECT_EQ(wiped[2].GetObj()[0].second.GetStr(), std::string(11, '\0'));

    LockedString str = ReadPassphraseParam(CJsonValue("abc"));
    EXPECT_EQ(str, "abc");
    EXPECT_GE(str.capacity(), 100u);
}
