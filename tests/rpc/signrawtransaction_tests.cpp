#include "rpc/signrawtransaction.h"

#include "chain/mempool.h"
#include "rpc/jsonwrite.h"
#include "rpc/walletview.h"
#include "script/interpreter.h"
#include "wallet/mainwallet.h"
#include "wallet/wallet.h"

#include "rpc/rawtxtestenv.h"
#include "rpc/walletrpctest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using rawtxtest::Call;
using rawtxtest::ErrorOf;
using rawtxtest::SignedSpend;
using rawtxtest::UnsignedSpend;

namespace {

// The partly signed copies of tests/data/rawtx/multisig-partials.txt by key name.
std::map<std::string, std::string> FixturePartials()
{
    std::ifstream file(std::string(SOLVENAR_TEST_DATA_DIR) + "/rawtx/multisig-partials.txt");
    if (!file) throw std::runtime_error("cannot open multisig-partials.txt");
    std::map<std::string, std::string> mapParts;
    std::string strLine;
    while (std::getline(file, strLine)) {
        if (strLine.empty() || strLine[0] == '#') continue;
        size_t nSpace = strLine.find(' ');
        mapParts[strLine.substr(0, nSpace)] = strLine.substr(nSpace + 1);
    }
    return mapParts;
}

std::string SecretText(const CKey& key)
{
    bool fCompressed = false;
    CKeySecret vchSecret = key.GetSecret(fCompressed);
    return CBase58Secret(vchSecret, fCompressed).ToString();
}

CJsonValue PrevOut(const uint256& hash, const CJsonValue& vout, const CScript& script)
{
    return CJsonValue(CJsonObject{{"txid", hash.ToHex()}, {"vout", vout}, {"scriptPubKey", BytesToHex(script.begin(), script.end())}});
}

CJsonValue Keys(const std::vector<std::string>& vTexts)
{
    CJsonArray v;
    for (const std::string& str : vTexts)
        v.push_back(CJsonValue(str));
    return CJsonValue(v);
}

CTransaction DecodeResult(const CJsonValue& result)
{
    CTransaction tx;
    EXPECT_TRUE(DecodeTransactionHex(result["hex"].GetStr(), tx));
    return tx;
}

// The main wallet, empty, on the fixture chain up to height 90.
class SignRawTransactionTest : public walletrpctest::WalletRPCTest
{
protected:
    void SetUp() override
    {
        WalletRPCTest::SetUp();
        StartWithMainTo(90);
    }

    const CTransaction& FixtureTx(int nHeight, size_t nTx) const { return vMain[nHeight].block.vtx.at(nTx); }
    const CKey& Key(int n) const { return vKeys.at(n); }

    CJsonValue Sign(const CJsonArray& params) { return Call("signrawtransaction", params); }

    // The 2-of-3 multisig of K2, K3 and K4 behind the pay-to-script-hash output 0 of the spend at
    // height 31.
    CScript RedeemScript() const
    {
        CScript script;
        EXPECT_TRUE(PayToMultisig(script, 2, {Key(2), Key(3), Key(4)}));
        return script;
    }
};

} // namespace

TEST_F(SignRawTransactionTest, HashTypeNames)
{
    struct Case
    {
        const char* pszName;
        int nHashType;
    } cases[] = {
        {"ALL", 1}, {"ALL|ANYONECANPAY", 129}, {"NONE", 2}, {"NONE|ANYONECANPAY", 130}, {"SINGLE", 3},
        {"SINGLE|ANYONECANPAY", 131},
    };
    for (const Case& c : cases) {
        int nHashType = 0;
        EXPECT_TRUE(LookupSigHashType(c.pszName, nHashType)) << c.pszName;
        EXPECT_EQ(nHashType, c.nHashType) << c.pszName;
    }
    int nHashType = 0;
    for (const char* psz : {"all", "ALL ", "", "ANYONECANPAY", "ALL|NONE"})
        EXPECT_FALSE(LookupSigHashType(psz, nHashType)) << psz;
}

TEST_F(SignRawTransactionTest, SignsWithTheWalletOrOnlyWithTheGivenKeys)
{
    const CTransaction& txFrom = FixtureTx(25, 0);
    const std::string strUnsigned = TransactionToHex(UnsignedSpend(txFrom, 0, Key(4)));

    // The wallet does not hold K0: nothing is signed.
    CJsonValue result = Sign({CJsonValue(strUnsigned)});
    EXPECT_EQ(rawtxtest::MemberNames(result), (std::vector<std::string>{"hex", "complete"}));
    EXPECT_EQ(result["complete"], CJsonValue(false));
    EXPECT_TRUE(DecodeResult(result).vin[0].scriptSig.empty());

    // A key list of K0 signs it, and so does the wallet once it holds K0.
    result = Sign({CJsonValue(strUnsigned), CJsonValue(CJsonArray()), Keys({SecretText(Key(0))})});
    EXPECT_EQ(result["complete"], CJsonValue(true));
    const std::string strSigned = result["hex"].GetStr();
    EXPECT_TRUE(VerifySignature(txFrom, DecodeResult(result), 0, true, 0));

    ASSERT_TRUE(pwallet->AddKey(Key(0)));
    EXPECT_EQ(Sign({CJsonValue(strUnsigned)})["complete"], CJsonValue(true));
    EXPECT_EQ(Sign({CJsonValue(strUnsigned), CJsonValue(CJsonArray())})["complete"], CJsonValue(true));

    // A key list, even an empty one, is all that signs: the wallet's K0 is not used, but the
    // signature the text already carries is kept by the merge.
    EXPECT_EQ(Sign({CJsonValue(strUnsigned), CJsonValue(CJsonArray()), Keys({})})["complete"], CJsonValue(false));
    EXPECT_EQ(Sign({CJsonValue(strUnsigned), CJsonValue(CJsonArray()), Keys({SecretText(Key(1))})})["complete"],
              CJsonValue(false));
    result = Sign({CJsonValue(strSigned), CJsonValue(CJsonArray()), Keys({})});
    EXPECT_EQ(result["complete"], CJsonValue(true));

    // The signed transaction is what the pool takes.
    EXPECT_EQ(Call("sendrawtransaction", {result["hex"]}), CJsonValue(DecodeResult(result).GetHash().ToHex()));

    // The hash type of the signature is the one asked for.
    result = Sign({CJsonValue(strUnsigned), CJsonValue(CJsonArray()), Keys({SecretText(Key(0))}),
                   CJsonValue("ALL|ANYONECANPAY")});
    EXPECT_EQ(result["complete"], CJsonValue(true));
    const CScript scriptSig = DecodeResult(result).vin[0].scriptSig;
    std::vector<unsigned char> vchScriptSig(scriptSig.begin(), scriptSig.end());
    ASSERT_GT(vchScriptSig.size(), 2u);
    // The first push is the signature; its last byte is the hash type.
    EXPECT_EQ(vchScriptSig[vchScriptSig[0]], 0x81);
}

TEST_F(SignRawTransactionTest, PartialSignaturesOfAMultisigSpendMerge)
{
    // The spend at height 32 of the 2-of-3 pay-to-script-hash output, unsigned, to K0.
    const CTransaction& txFrom = FixtureTx(31, 1);
    const CScript scriptRedeem = RedeemScript();
    CScript scriptHash;
    PayToDestination(scriptHash, CDestination(GetScriptID(scriptRedeem)));
    ASSERT_EQ(txFrom.vout[0].scriptPubKey, scriptHash);
    const CTransaction txUnsigned = UnsignedSpend(txFrom, 0, Key(0));

    // Each holder signs with its own key and the redeem script: one signature each.
    auto PartlySigned = [&](const CKey& key) {
        CBasicKeyStore keystore;
        keystore.AddKey(key);
        keystore.AddCScript(scriptRedeem);
        CTransaction tx = txUnsigned;
        EXPECT_FALSE(SignTxInput(keystore, txFrom.vout[0].scriptPubKey, tx, 0));
        EXPECT_FALSE(tx.vin[0].scriptSig.empty());
        return tx;
    };
    const std::string strPart2 = TransactionToHex(PartlySigned(Key(2)));
    const std::string strPart4 = TransactionToHex(PartlySigned(Key(4)));

    // One part alone is not complete; the two together are, whichever comes first. The previous
    // output comes from the chain here; the same script given in parameter 2 changes nothing.
    EXPECT_EQ(Sign({CJsonValue(strPart2), CJsonValue(CJsonArray()), Keys({})})["complete"], CJsonValue(false));
    const CJsonValue prevOut = PrevOut(txFrom.GetHash(), CJsonValue(0), txFrom.vout[0].scriptPubKey);
    for (const std::string& strBoth : {strPart2 + strPart4, strPart4 + strPart2}) {
        CJsonValue result = Sign({CJsonValue(strBoth), CJsonValue(CJsonArray{prevOut}), Keys({})});
        EXPECT_EQ(result["complete"], CJsonValue(true));
        EXPECT_TRUE(VerifySignature(txFrom, DecodeResult(result), 0, true, 0));
    }

    // The fixture's two copies (K2 and K3, the ones the process tests merge) are of this very
    // spend and merge the same way.
    const std::map<std::string, std::string> mapParts = FixturePartials();
    ASSERT_EQ(mapParts.size(), 2u);
    for (const auto& item : mapParts) {
        CTransaction txPart;
        ASSERT_TRUE(DecodeTransactionHex(item.second, txPart));
        txPart.vin[0].scriptSig.clear();
        EXPECT_EQ(txPart, txUnsigned) << item.first;
        EXPECT_EQ(Sign({CJsonValue(item.second), CJsonValue(CJsonArray()), Keys({})})["complete"], CJsonValue(false));
    }
    EXPECT_EQ(Sign({CJsonValue(mapParts.at("K2") + mapParts.at("K3")), CJsonValue(CJsonArray()), Keys({})})["complete"],
              CJsonValue(true));

    // Keys given in parameter 3 cannot sign it: the call's own store has no redeem script.
    EXPECT_EQ(Sign({CJsonValue(strPart2), CJsonValue(CJsonArray()), Keys({SecretText(Key(3))})})["complete"],
              CJsonValue(false));
    // The wallet can, once it knows the script and a second key.
    ASSERT_TRUE(pwallet->AddCScript(scriptRedeem));
    ASSERT_TRUE(pwallet->AddKey(Key(3)));
    EXPECT_EQ(Sign({CJsonValue(strPart2)})["complete"], CJsonValue(true));
}

TEST_F(SignRawTransactionTest, PreviousOutputsFromTheChainThePoolAndTheCaller)
{
    const CTransaction& txFrom = FixtureTx(25, 0);
    const CScript& scriptFrom = txFrom.vout[0].scriptPubKey;
    const std::string strKey0 = SecretText(Key(0));

    // An input that spends nothing known keeps its script and makes the result incomplete.
    CTransaction tx;
    tx.vin.push_back(CTxIn(COutPoint(uint256(999), 0), CScript() << OP_1));
    tx.vin.push_back(CTxIn(COutPoint(txFrom.GetHash(), 0)));
    tx.vout.push_back(CTxOut(1000, rawtxtest::PayToKey(Key(1))));
    const std::string strHex = TransactionToHex(tx);
    CJsonValue result = Sign({CJsonValue(strHex), CJsonValue(CJsonArray()), Keys({strKey0})});
    EXPECT_EQ(result["complete"], CJsonValue(false));
    CTransaction txResult = DecodeResult(result);
    EXPECT_EQ(txResult.vin[0].scriptSig, CScript() << OP_1);
    // The look-up stopped at the unknown first input, so the second, though in the chain, stayed
    // unknown and unsigned.
    EXPECT_TRUE(txResult.vin[1].scriptSig.empty());

    // Given by the caller, it is signed.
    result = Sign({CJsonValue(strHex), CJsonValue(CJsonArray{PrevOut(txFrom.GetHash(), CJsonValue(0), scriptFrom)}),
                   Keys({strKey0})});
    EXPECT_EQ(result["complete"], CJsonValue(false));
    txResult = DecodeResult(result);
    EXPECT_TRUE(VerifyInputScripts(txResult.vin[1].scriptSig, scriptFrom, txResult, 1, true, 0));

    // With the unknown input given too (a script that any push satisfies), all is complete.
    const CScript scriptAnyone = CScript() << OP_1;
    result = Sign({CJsonValue(strHex),
                   CJsonValue(CJsonArray{PrevOut(uint256(999), CJsonValue(0), scriptAnyone),
                                         PrevOut(txFrom.GetHash(), CJsonValue(0), scriptFrom)}),
                   Keys({strKey0})});
    EXPECT_EQ(result["complete"], CJsonValue(true));

    // A transaction of the pool is a known parent too.
    CTransaction txPool = SignedSpend(txFrom, 0, Key(0), Key(2));
    ASSERT_EQ(Call("sendrawtransaction", {CJsonValue(TransactionToHex(txPool))}), CJsonValue(txPool.GetHash().ToHex()));
    result = Sign({CJsonValue(TransactionToHex(UnsignedSpend(txPool, 0, Key(3)))), CJsonValue(CJsonArray()),
                   Keys({SecretText(Key(2))})});
    EXPECT_EQ(result["complete"], CJsonValue(true));

    // The same output twice with the same script is accepted; with another script the second is
    // refused, and so is a script that differs from the chain's.
    const CJsonValue prevAnyone = PrevOut(uint256(999), CJsonValue(0), scriptAnyone);
    EXPECT_EQ(Sign({CJsonValue(strHex), CJsonValue(CJsonArray{prevAnyone, prevAnyone}), Keys({})})["complete"],
              CJsonValue(false));
    const CScript scriptOther = CScript() << OP_2;
    EXPECT_EQ(ErrorOf("signrawtransaction",
                      {CJsonValue(strHex),
                       CJsonValue(CJsonArray{prevAnyone, PrevOut(uint256(999), CJsonValue(0), scriptOther)})}),
              MakeRPCError(-22, "Previous output scriptPubKey mismatch:\n1\nvs:\n2"));
    CTransaction txChainOnly = UnsignedSpend(txFrom, 0, Key(1));
    EXPECT_EQ(ErrorOf("signrawtransaction",
                      {CJsonValue(TransactionToHex(txChainOnly)),
                       CJsonValue(CJsonArray{PrevOut(txFrom.GetHash(), CJsonValue(0), scriptOther)})}),
              MakeRPCError(-22, "Previous output scriptPubKey mismatch:\n" + scriptFrom.ToString() + "\nvs:\n2"));
}

TEST_F(SignRawTransactionTest, VariantsWithFewerInputsGiveNothingThere)
{
    const CTransaction& txFrom1 = FixtureTx(25, 0);
    const CTransaction& txFrom2 = FixtureTx(15, 0);
    CTransaction tx;
    tx.vin.push_back(CTxIn(COutPoint(txFrom1.GetHash(), 0)));
    tx.vin.push_back(CTxIn(COutPoint(txFrom2.GetHash(), 0)));
    tx.vout.push_back(CTxOut(1000, rawtxtest::PayToKey(Key(1))));

    // Variant 1 has one input only, variant 2 none: signing and merging still cover both inputs
    // of variant 0.
    CTransaction txShort = tx;
    txShort.vin.resize(1);
    const std::string strHex = TransactionToHex(tx) + TransactionToHex(txShort) + TransactionToHex(CTransaction());
    CJsonValue result = Sign({CJsonValue(strHex), CJsonValue(CJsonArray()), Keys({SecretText(Key(0))})});
    EXPECT_EQ(result["complete"], CJsonValue(true));
    CTransaction txResult = DecodeResult(result);
    EXPECT_TRUE(VerifySignature(txFrom1, txResult, 0, true, 0));
    EXPECT_TRUE(VerifySignature(txFrom2, txResult, 1, true, 0));
}

TEST_F(SignRawTransactionTest, RefusalsInTheOrderOfTheSteps)
{
    const std::string strHex = TransactionToHex(UnsignedSpend(FixtureTx(25, 0), 0, Key(4)));
    const CJsonValue hex(strHex);
    const CJsonValue none = CJsonValue(CJsonArray());
    CBase58Payload mainKey;
    bool fCompressed = false;
    CKeySecret vchSecret = Key(0).GetSecret(fCompressed);
    std::vector<unsigned char> vchMain(vchSecret.begin(), vchSecret.end());
    vchMain.push_back(1);
    mainKey.SetData(CBase58Secret::SECRET_KEY, vchMain);
    CBase58Payload zeroKey, orderKey;
    zeroKey.SetData(CBase58Secret::SECRET_KEY_TEST, std::vector<unsigned char>(32, 0));
    orderKey.SetData(CBase58Secret::SECRET_KEY_TEST,
                     HexToBytes("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd036414101"));

    struct Case
    {
        CJsonArray params;
        CJsonValue error;
    } cases[] = {
        {{CJsonValue(strHex + "00")}, MakeRPCError(-22, "TX decode failed")},
        {{CJsonValue(strHex.substr(0, 20))}, MakeRPCError(-22, "TX decode failed")},
        {{CJsonValue("")}, MakeRPCError(-22, "Missing transaction")},
        {{CJsonValue("zz")}, MakeRPCError(-22, "Missing transaction")},
        {{CJsonValue(1)}, MakeRPCError(-3, "Expected type str, got int")},
        {{hex, CJsonValue()}, MakeRPCError(-3, "Expected type array, got null")},
        {{hex, none, CJsonValue("key")}, MakeRPCError(-3, "Expected type array, got str")},
        {{hex, CJsonValue(CJsonArray{CJsonValue("x")})},
         MakeRPCError(-22, "expected object with {\"txid'\",\"vout\",\"scriptPubKey\"}")},
        {{hex, CJsonValue(CJsonArray{CJsonValue::EmptyObject()})}, MakeRPCError(-3, "Missing scriptPubKey")},
        {{hex, CJsonValue(CJsonArray{PrevOut(uint256(1), CJsonValue(1.0), CScript())})},
         MakeRPCError(-3, "Expected type int for vout, got real")},
        {{hex, CJsonValue(CJsonArray{PrevOut(uint256(1), CJsonValue(-1), CScript() << OP_1)})},
         MakeRPCError(-22, "vout must be positive")},
        {{hex, CJsonValue(CJsonArray{PrevOut(uint256(1), CJsonValue(4294967296LL), CScript() << OP_1)})},
         MakeRPCError(-22, "vout out of range")},
        {{hex, CJsonValue(CJsonArray{CJsonValue(CJsonObject{{"txid", "0x01"}, {"vout", 0}, {"scriptPubKey", "51"}})})},
         MakeRPCError(-22, "txid must be hexadecimal")},
        {{hex, CJsonValue(CJsonArray{CJsonValue(CJsonObject{{"txid", "01"}, {"vout", 0}, {"scriptPubKey", ""}})})},
         MakeRPCError(-22, "scriptPubKey must be hexadecimal")},
        {{hex, none, Keys({"notakey"})}, MakeRPCError(-5, "Invalid private key")},
        {{hex, none, Keys({mainKey.ToString()})}, MakeRPCError(-5, "Invalid private key")},
        {{hex, none, Keys({zeroKey.ToString()})}, MakeRPCError(-5, "Invalid private key")},
        {{hex, none, Keys({orderKey.ToString()})}, MakeRPCError(-5, "Invalid private key")},
        {{hex, none, CJsonValue(CJsonArray{CJsonValue(5)})}, MakeRPCError(-1, "value is type int, expected str")},
        {{hex, none, Keys({}), CJsonValue("all")}, MakeRPCError(-8, "Invalid sighash param")},
        {{hex, none, Keys({}), CJsonValue(1)}, MakeRPCError(-1, "value is type int, expected str")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf("signrawtransaction", c.params), c.error) << WriteJson(CJsonValue(c.params)).substr(0, 200);

    // The count, and the help text.
    CJsonValue error = ErrorOf("signrawtransaction", {});
    EXPECT_EQ(error["code"], CJsonValue(-1));
    EXPECT_EQ(error["message"].GetStr().substr(0, 32), "signrawtransaction <hex string> ");
    EXPECT_EQ(ErrorOf("signrawtransaction", {hex, none, none, CJsonValue("ALL"), CJsonValue(0)}), error);
}

TEST_F(SignRawTransactionTest, ALockedWalletRefusesUnlessKeysAreGiven)
{
    ASSERT_TRUE(pwallet->EncryptWithPassphrase(LockedString("pass")));
    ASSERT_TRUE(pwallet->IsLocked());
    const CJsonValue hex(TransactionToHex(UnsignedSpend(FixtureTx(25, 0), 0, Key(4))));
    const CJsonValue error = MakeRPCError(-13, "Error: Please enter the wallet passphrase with walletpassphrase first.");
    // Before any parameter is looked at.
    EXPECT_EQ(ErrorOf("signrawtransaction", {CJsonValue(5)}), error);
    EXPECT_EQ(ErrorOf("signrawtransaction", {hex, CJsonValue(CJsonArray())}), error);
    EXPECT_EQ(Call("signrawtransaction", {hex, CJsonValue(CJsonArray()), Keys({SecretText(Key(0))})})["complete"],
              CJsonValue(true));
    // The help text says that the passphrase is needed.
    EXPECT_NE(rpcMethodTable.Help("signrawtransaction").find("\nrequires wallet passphrase to be set with walletpassphrase first"),
              std::string::npos);
}
