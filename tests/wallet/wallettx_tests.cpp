// The wallet transaction's stored form byte for byte, the packing of the account and the spent
// flags into the named values, and the spent-flag operations.

#include "common/testbytes.h"
#include "serialize/streams.h"
#include "util/version.h"
#include "wallet/wallettx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

uint256 FilledHash(unsigned char b)
{
    uint256 hash;
    std::fill(hash.begin(), hash.end(), b);
    return hash;
}

CScript OneByteScript()
{
    CScript script;
    script.push_back(0x51);
    return script;
}

// One input, three outputs of 1, 2 and 3 units, in block 0x22.. at index 5 with one branch hash.
CWalletTx ThreeOutputRecord()
{
    CTransaction tx;
    tx.vin.resize(1);
    tx.vin[0].prevout.hash = FilledHash(0x11);
    tx.vin[0].prevout.n = 2;
    tx.vin[0].scriptSig = OneByteScript();
    for (int64_t n = 1; n <= 3; n++)
        tx.vout.push_back(CTxOut(n, OneByteScript()));
    CWalletTx wtx(nullptr, tx);
    wtx.hashBlock = FilledHash(0x22);
    wtx.vMerkleBranch.push_back(FilledHash(0x33));
    wtx.nPosInBlock = 5;
    return wtx;
}

std::string Repeat(const std::string& hexByte, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += hexByte;
    return s;
}

// The bytes of ThreeOutputRecord up to and including the merkle fields.
// clang-format off
std::string MerkleTxHex()
{
    return "01000000"                                                     // version
           "01" + Repeat("11", 32) + "02000000" "0151" "ffffffff"         // one input
           "03" "0100000000000000" "0151" "0200000000000000" "0151"       // three outputs
           "0300000000000000" "0151"
           "00000000"                                                     // lock time
           + Repeat("22", 32) +                                           // block hash
           "01" + Repeat("33", 32) +                                      // branch
           "05000000";                                                    // index in block
}
// clang-format on

std::vector<unsigned char> Serialized(const CWalletTx& wtx)
{
    CDataStream ss(SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss << wtx;
    return std::vector<unsigned char>(ss.begin(), ss.end());
}

CWalletTx Deserialized(const std::vector<unsigned char>& vch)
{
    CDataStream ss(vch, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    CWalletTx wtx;
    ss >> wtx;
    EXPECT_TRUE(ss.empty());
    return wtx;
}

TEST(WalletTxTest, StoredFormIsExactAndRoundTrips)
{
    CWalletTx wtx = ThreeOutputRecord();
    wtx.mapTxInfo["comment"] = "hi";
    wtx.vOrderEntries.push_back(std::make_pair(std::string("a"), std::string("b")));
    wtx.fTimeFromCreation = 1;
    wtx.nReceivedTime = 0x80000001u;
    wtx.fFromThisWallet = 1;
    wtx.strSendingAccount = "acct";
    wtx.vfOutputSpent = {0, 1, 0};

    // clang-format off
    const std::string strExpected = MerkleTxHex() +
        "00"                                              // no supporting transactions
        "03"                                              // named values, keys in byte order
        "07636f6d6d656e74" "026869"                       // "comment" = "hi"
        "0b66726f6d6163636f756e74" "0461636374"           // "fromaccount" = "acct"
        "057370656e74" "03303130"                         // "spent" = "010"
        "01" "0161" "0162"                                // order form ("a", "b")
        "01000000"                                        // time from creation
        "01000080"                                        // time received
        "01"                                              // from this wallet
        "01";                                             // any output spent
    // clang-format on
    std::vector<unsigned char> vch = Serialized(wtx);
    EXPECT_EQ(HexOf(vch), strExpected);
    EXPECT_EQ(wtx.GetSerializeSize(SERIAL_DISK, CLIENT_VERSION_NUMBER), vch.size());
    // Writing leaves the named values as they were.
    EXPECT_EQ(wtx.mapTxInfo.size(), 1u);
    EXPECT_EQ(wtx.mapTxInfo.count("fromaccount") + wtx.mapTxInfo.count("spent"), 0u);

    CWalletTx wtxRead = Deserialized(HexBytes(strExpected));
    EXPECT_EQ(wtxRead.GetHash(), wtx.GetHash());
    EXPECT_EQ(wtxRead.hashBlock, wtx.hashBlock);
    EXPECT_EQ(wtxRead.vMerkleBranch, wtx.vMerkleBranch);
    EXPECT_EQ(wtxRead.nPosInBlock, 5);
    EXPECT_EQ(wtxRead.mapTxInfo, wtx.mapTxInfo);
    EXPECT_EQ(wtxRead.vOrderEntries, wtx.vOrderEntries);
    EXPECT_EQ(wtxRead.fTimeFromCreation, 1u);
    EXPECT_EQ(wtxRead.nReceivedTime, 0x80000001u);
    EXPECT_EQ(wtxRead.GetTimeReceived(), 0x80000001LL);
    EXPECT_EQ(wtxRead.fFromThisWallet, 1);
    EXPECT_EQ(wtxRead.strSendingAccount, "acct");
    EXPECT_EQ(wtxRead.vfOutputSpent, std::vector<char>({0, 1, 0}));
    EXPECT_EQ(HexOf(Serialized(wtxRead)), strExpected);
}

TEST(WalletTxTest, SupportingTransactionsUseTheMerkleForm)
{
    CWalletTx wtx = ThreeOutputRecord();
    wtx.vtxSupporting.push_back(ThreeOutputRecord());
    // clang-format off
    const std::string strExpected = MerkleTxHex() + "01" + MerkleTxHex() +
        "02" "0b66726f6d6163636f756e74" "00" "057370656e74" "00"   // empty account, no flags
        "00" "00000000" "00000000" "00" "00";
    // clang-format on
    EXPECT_EQ(HexOf(Serialized(wtx)), strExpected);

    CWalletTx wtxRead = Deserialized(HexBytes(strExpected));
    ASSERT_EQ(wtxRead.vtxSupporting.size(), 1u);
    EXPECT_EQ(wtxRead.vtxSupporting[0].GetHash(), wtx.GetHash());
    EXPECT_EQ(wtxRead.vtxSupporting[0].nPosInBlock, 5);
    // No flags stay no flags, not one per output.
    EXPECT_TRUE(wtxRead.vfOutputSpent.empty());
    EXPECT_TRUE(wtxRead.mapTxInfo.empty());
}

// Stored values as an older program or another peer may have written them.
TEST(WalletTxTest, ReadingUnpacksTheSpentFlags)
{
    struct Case
    {
        const char* name;
        std::string strInfo; // the named-values field
        const char* anySpent;
        std::vector<char> vfExpected;
    };
    const std::string strVersion = "0776657273696f6e"
                                   "053730313030"; // "version" = "70100"
    // clang-format off
    const std::vector<Case> cases = {
        {"no spent entry, any-spent set", "00", "01", {1, 1, 1}},
        {"no spent entry, any-spent clear", "00", "00", {0, 0, 0}},
        {"version entry dropped", "01" + strVersion, "01", {1, 1, 1}},
        {"any character but zero is set", "01" "057370656e74" "03306131", "00", {0, 1, 1}},
        {"longer than the outputs", "01" "057370656e74" "053030303031", "00", {0, 0, 0, 0, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWalletTx wtx = Deserialized(HexBytes(MerkleTxHex() + "00" + c.strInfo +
                                              "00"
                                              "00000000"
                                              "00000000"
                                              "00" +
                                              c.anySpent));
        EXPECT_EQ(wtx.vfOutputSpent, c.vfExpected);
        EXPECT_TRUE(wtx.mapTxInfo.empty());
        EXPECT_TRUE(wtx.strSendingAccount.empty());
    }
}

TEST(WalletTxTest, ReadingResetsTheWalletPart)
{
    CWalletTx wtx = ThreeOutputRecord();
    std::vector<unsigned char> vch = Serialized(wtx);
    CWalletTx wtxReused = ThreeOutputRecord();
    wtxReused.strSendingAccount = "old";
    wtxReused.vfOutputSpent = {1};
    wtxReused.mapTxInfo["stale"] = "x";
    wtxReused.fDebitValid = true;
    CDataStream ss(vch, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ss >> wtxReused;
    EXPECT_TRUE(wtxReused.strSendingAccount.empty());
    EXPECT_TRUE(wtxReused.vfOutputSpent.empty());
    EXPECT_TRUE(wtxReused.mapTxInfo.empty());
    EXPECT_FALSE(wtxReused.fDebitValid);
}

TEST(WalletTxTest, TruncatedValueThrows)
{
    std::vector<unsigned char> vch = Serialized(ThreeOutputRecord());
    vch.pop_back();
    CDataStream ss(vch, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    CWalletTx wtx;
    EXPECT_THROW(ss >> wtx, std::ios_base::failure);
}

TEST(WalletTxTest, SpentFlags)
{
    CWalletTx wtx = ThreeOutputRecord();
    EXPECT_FALSE(wtx.IsSpent(2));
    EXPECT_THROW(wtx.IsSpent(3), std::runtime_error);
    EXPECT_THROW(wtx.MarkSpent(3), std::runtime_error);
    EXPECT_TRUE(wtx.vfOutputSpent.empty());

    wtx.fAvailableCreditValid = true;
    wtx.MarkSpent(1);
    EXPECT_EQ(wtx.vfOutputSpent, std::vector<char>({0, 1, 0}));
    EXPECT_TRUE(wtx.IsSpent(1));
    EXPECT_FALSE(wtx.fAvailableCreditValid);

    // Marking a spent output again leaves the cache valid.
    wtx.fAvailableCreditValid = true;
    wtx.MarkSpent(1);
    EXPECT_TRUE(wtx.fAvailableCreditValid);

    // Flags beyond the outputs are dropped by a mark, and never answer IsSpent.
    wtx.vfOutputSpent = {0, 0, 0, 1, 1};
    EXPECT_THROW(wtx.IsSpent(4), std::runtime_error);
    wtx.MarkSpent(0);
    EXPECT_EQ(wtx.vfOutputSpent, std::vector<char>({1, 0, 0}));
}

TEST(WalletTxTest, MergeSpentFlags)
{
    CWalletTx wtx = ThreeOutputRecord();
    EXPECT_FALSE(wtx.MergeSpentFlags({1, 1, 1})); // no flags here: nothing merged
    EXPECT_TRUE(wtx.vfOutputSpent.empty());

    wtx.vfOutputSpent = {0, 1};
    EXPECT_FALSE(wtx.MergeSpentFlags({}));
    wtx.fAvailableCreditValid = true;
    EXPECT_FALSE(wtx.MergeSpentFlags({0, 1, 1})); // the common part holds nothing new
    EXPECT_TRUE(wtx.fAvailableCreditValid);
    EXPECT_TRUE(wtx.MergeSpentFlags({1, 0, 1}));
    EXPECT_EQ(wtx.vfOutputSpent, std::vector<char>({1, 1}));
    EXPECT_FALSE(wtx.fAvailableCreditValid);
}

} // namespace
