/*
 * These tests check three policy decisions: whether a transaction has a standard form, whether its
 * inputs supply what the spent outputs call for, and what minimum fee it owes. IsStandardTx is
 * given the transaction alone, HasStandardInputs also needs a map of the transactions being spent,
 * and ComputeMinimumFee weighs size and output values against a block size. Most cases sit in
 * tables whose rows differ in a single property, and small builders turn a row into a transaction.
 * No chain state is involved, so hashes such as uint256(1) need not refer to anything real.
 */
#include "chain/policy.h"

#include "crypto/hash.h"

#include "key/key.h"
#include "script/script.h"
#include "script/standard.h"
#include "script/transaction.h"
#include "serialize/serialize.h"
#include "util/strencodings.h"
#include "util/version.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Streaming a vector of this type into a CScript appends it as one data push, with its push opcode
// and length in front.
typedef std::vector<unsigned char> valtype;

// A fetched-inputs map of the shape the chain layer passes: hash -> (index record, transaction).
typedef std::map<uint256, std::pair<int, CTransaction>> CInputs;

// The bytes are taken as they stand, without adding a push opcode, so malformed scripts can be
// built too.
CScript ScriptOf(const std::string& strHex)
{
    valtype vch = HexToBytes(strHex);
    return CScript(vch.begin(), vch.end());
}

// The argument only makes one output differ from another; no key stands behind the hash.
CScript KeyHashScript(unsigned char c)
{
    CScript script;
    PayToDestination(script, CDestination(CKeyID(uint160(c))));
    return script;
}

CTransaction OneInOneOut(const CScript& scriptSig, const CScript& scriptPubKey, int64_t nValue = COIN_UNITS)
{
    CTransaction tx;
    tx.vin.push_back(CTxIn(uint256(1), 0, scriptSig));
    tx.vout.push_back(CTxOut(nValue, scriptPubKey));
    return tx;
}

TEST(IsStandardTxTest, VersionScriptSigAndOutputs)
{
    const CScript scriptOut = KeyHashScript(1);
    struct Case
    {
        const char* pszWhat;
        int32_t nVersion;
        CScript scriptSig;
        CScript scriptPubKey;
        bool fStandard;
    };
    CScript script500 = CScript() << valtype(497, 0x11); // OP_PUSHDATA2, 2 length bytes, 497 bytes
    CScript script501 = CScript() << valtype(498, 0x11);
    // The 500 and 501 byte rows test the limit only if the push overhead is three bytes, so the
    // sizes are confirmed first.
    ASSERT_EQ(script500.size(), 500u);
    ASSERT_EQ(script501.size(), 501u);
    std::vector<CKey> keys(4);
    for (CKey& key : keys)
        key.MakeNewKey(true);
    CScript multisig3of3, multisig1of4;
    ASSERT_TRUE(PayToMultisig(multisig3of3, 3, {keys[0], keys[1], keys[2]}));
    ASSERT_TRUE(PayToMultisig(multisig1of4, 1, keys));

    // A scriptSig passes when it consists of pushes, and opcodes up to OP_16 count as such, which
    // is why OP_RESERVED is accepted while OP_NOP is not. In 4c05aabb, OP_PUSHDATA1 announces five
    // bytes but two follow, so the script cannot be parsed to its end. The forty digits make the
    // 20 byte hash of a pay-to-script-hash output. Bare multisig is accepted with three keys and
    // refused with four.
    const Case cases[] = {
        {"version 1", 1, CScript() << valtype(72, 1), scriptOut, true},
        {"version 0", 0, CScript() << valtype(72, 1), scriptOut, true},
        {"negative version", -1, CScript() << valtype(72, 1), scriptOut, true},
        {"version 2", 2, CScript() << valtype(72, 1), scriptOut, false},
        {"empty scriptSig", 1, CScript(), scriptOut, true},
        {"scriptSig of 500 bytes", 1, script500, scriptOut, true},
        {"scriptSig of 501 bytes", 1, script501, scriptOut, false},
        {"OP_DUP in scriptSig", 1, CScript() << valtype(72, 1) << OP_DUP, scriptOut, false},
        {"OP_NOP in scriptSig", 1, CScript() << OP_NOP, scriptOut, false},
        {"OP_MINUS1 in scriptSig", 1, CScript() << OP_MINUS1, scriptOut, true},
        {"OP_16 in scriptSig", 1, CScript() << OP_16, scriptOut, true},
        {"OP_RESERVED in scriptSig", 1, CScript() << OP_RESERVED, scriptOut, true},
        {"push running past the end", 1, ScriptOf("4c05aabb"), scriptOut, false},
        {"pay-to-script-hash output", 1, CScript(), ScriptOf("a914" + std::string(40, '1') + "87"), true},
        {"3-of-3 bare multisig output", 1, CScript(), multisig3of3, true},
        {"1-of-4 bare multisig output", 1, CScript(), multisig1of4, false},
        {"nonstandard output", 1, CScript(), CScript() << OP_RETURN, false},
        {"empty output script", 1, CScript(), CScript(), false},
    };
    for (const Case& c : cases) {
        CTransaction tx = OneInOneOut(c.scriptSig, c.scriptPubKey);
        tx.nVersion = c.nVersion;
        EXPECT_EQ(IsStandardTx(tx), c.fStandard) << c.pszWhat;
    }
}

// The first input and output stay standard throughout, so a check that stopped after them would
// miss the faults placed in the second ones.
TEST(IsStandardTxTest, EveryInputAndOutputCounts)
{
    CTransaction tx = OneInOneOut(CScript() << OP_1, KeyHashScript(1));
    tx.vin.push_back(CTxIn(uint256(2), 0, CScript() << OP_1));
    tx.vout.push_back(CTxOut(COIN_UNITS, KeyHashScript(2)));
    EXPECT_TRUE(IsStandardTx(tx));
    tx.vin[1].scriptSig << OP_CHECKSIG;
    EXPECT_FALSE(IsStandardTx(tx)) << "a non-push in the last input";
    // The input is repaired before the output is broken, so that the next refusal can only come
    // from the output.
    tx.vin[1].scriptSig = CScript() << OP_1;
    tx.vout[1].scriptPubKey = CScript() << OP_1;
    EXPECT_FALSE(IsStandardTx(tx)) << "a nonstandard last output";
    // No size, value or fee limit belongs to this test.
    tx.vout[1] = CTxOut(0, KeyHashScript(2));
    // An output of value zero passes because its script is standard.
    EXPECT_TRUE(IsStandardTx(tx));
}

// Holds fresh keys and a 2-of-3 redeem script for each test, and wraps a pair of scripts into a
// spending and a spent transaction so that a table row needs only the scripts.
class HasStandardInputsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (CKey& key : keys)
            key.MakeNewKey(true);
        // If this fails in SetUp, the test body is not run.
        ASSERT_TRUE(PayToMultisig(redeem2of3, 2, {keys[0], keys[1], keys[2]}));
    }

    // Whether a transaction with one input of scriptSig, spending an output with scriptPubKey, has
    // standard inputs.
    bool Spends(const CScript& scriptPubKey, const CScript& scriptSig)
    {
        CTransaction txFrom;
        txFrom.vin.push_back(CTxIn(uint256(7), 0));
        txFrom.vout.push_back(CTxOut(COIN_UNITS, scriptPubKey));
        CTransaction tx;
        // The hash covers the outputs, so txFrom must be complete before it is taken here and as
        // the map key below.
        tx.vin.push_back(CTxIn(txFrom.GetHash(), 0, scriptSig));
        tx.vout.push_back(CTxOut(COIN_UNITS, KeyHashScript(9)));
        CInputs inputs;
        // The index record's place holds a mere zero; the answer has to come from the transaction.
        inputs[txFrom.GetHash()] = std::make_pair(0, txFrom);
        return HasStandardInputs(tx, inputs);
    }

    // The output commits only to the hash of the redeem script, so the spender has to supply the
    // script itself as the last item.
    static CScript P2SH(const CScript& redeem)
    {
        CScript script;
        PayToDestination(script, CDestination(GetScriptID(redeem)));
        return script;
    }

    CKey keys[3];
    CScript redeem2of3;
    // This is filler of a plausible length, not a real signature. It serves because the number of
    // items is checked and no signature is verified.
    const valtype sig = valtype(71, 0x30);
};

TEST_F(HasStandardInputsTest, ItemCountsPerTemplate)
{
    const CPublicKey pubkey = keys[0].GetPubKey();
    CScript scriptP2PK = CScript() << pubkey << OP_CHECKSIG;
    CScript scriptP2PKH;
    PayToDestination(scriptP2PKH, CDestination(CKeyID(Hash160(pubkey))));
    CScript bare1of2;
    ASSERT_TRUE(PayToMultisig(bare1of2, 1, {keys[0], keys[1]}));
    // As a byte vector the redeem script goes into the scriptSig as a single item.
    const valtype vchRedeem(redeem2of3.begin(), redeem2of3.end());
    // Used as a redeem script below, this makes one script hash lead to another, which is refused.
    CScript redeemP2SH = P2SH(redeem2of3);
    CScript redeemNonstandard = CScript() << OP_1;

    struct Case
    {
        const char* pszWhat;
        CScript scriptPubKey;
        CScript scriptSig;
        bool fStandard;
    };
    // A public key wants one item, a key hash two, and m-of-n multisig m + 1 because of the dummy.
    // A script hash wants one more than its redeem script does: for 2-of-3 that is dummy, two
    // signatures and script, so 4 passes while 3 and 5 fail. The items are those left on the stack
    // after running the scriptSig, so OP_1 OP_DUP counts as two, and a scriptSig that fails to run
    // is refused.
    const Case cases[] = {
        {"pubkey, one item", scriptP2PK, CScript() << sig, true},
        {"pubkey, two items", scriptP2PK, CScript() << sig << sig, false},
        {"pubkey, no item", scriptP2PK, CScript(), false},
        {"pubkeyhash, two items", scriptP2PKH, CScript() << sig << pubkey, true},
        {"pubkeyhash, one item", scriptP2PKH, CScript() << sig, false},
        {"pubkeyhash, three items", scriptP2PKH, CScript() << sig << sig << pubkey, false},
        // Only the count is looked at here; push-only is the business of IsStandardTx.
        {"pubkeyhash, two items made by an operation", scriptP2PKH, CScript() << OP_1 << OP_DUP, true},
        {"bare 1-of-2, dummy and one signature", bare1of2, CScript() << OP_0 << sig, true},
        {"bare 1-of-2, dummy and two signatures", bare1of2, CScript() << OP_0 << sig << sig, false},
        {"scripthash 2-of-3, dummy, two signatures, redeem script", P2SH(redeem2of3),
         CScript() << OP_0 << sig << sig << vchRedeem, true},
        {"scripthash 2-of-3, one signature short", P2SH(redeem2of3), CScript() << OP_0 << sig << vchRedeem,
         false},
        {"scripthash 2-of-3, one signature too many", P2SH(redeem2of3),
         CScript() << OP_0 << sig << sig << sig << vchRedeem, false},
        {"scripthash, empty scriptSig", P2SH(redeem2of3), CScript(), false},
        {"scripthash behind scripthash", P2SH(redeemP2SH),
         CScript() << valtype(redeemP2SH.begin(), redeemP2SH.end()), false},
        {"scripthash with a nonstandard redeem script", P2SH(redeemNonstandard),
         CScript() << valtype(redeemNonstandard.begin(), redeemNonstandard.end()), false},
        {"scriptSig that fails to run", scriptP2PKH, CScript() << sig << OP_RETURN, false},
        {"nonstandard output", CScript() << OP_1, CScript(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Spends(c.scriptPubKey, c.scriptSig), c.fStandard) << c.pszWhat;
}

TEST_F(HasStandardInputsTest, CoinbaseAndNoInputsPass)
{
    CTransaction coinbase;
    // A single default input refers to no previous output, which is what makes this a coinbase.
    coinbase.vin.resize(1);
    // OP_DUP on an empty stack fails, so the check passes only if a coinbase is accepted before
    // its script is run.
    coinbase.vin[0].scriptSig = CScript() << OP_DUP << OP_DUP;
    coinbase.vout.push_back(CTxOut(COIN_UNITS, KeyHashScript(1)));
    ASSERT_TRUE(coinbase.IsCoinbase());
    EXPECT_TRUE(HasStandardInputs(coinbase, CInputs()));

    CTransaction empty;
    // With no inputs there is nothing to look up, so the empty map does no harm.
    EXPECT_TRUE(HasStandardInputs(empty, CInputs()));
}

TEST_F(HasStandardInputsTest, EveryInputIsChecked)
{
    CTransaction txFrom;
    txFrom.vin.push_back(CTxIn(uint256(7), 0));
    CScript scriptP2PK = CScript() << keys[0].GetPubKey() << OP_CHECKSIG;
    txFrom.vout.push_back(CTxOut(COIN_UNITS, scriptP2PK));
    txFrom.vout.push_back(CTxOut(COIN_UNITS, scriptP2PK));
    CInputs inputs;
    // One entry serves both inputs, which spend outputs 0 and 1 of the same transaction.
    inputs[txFrom.GetHash()] = std::make_pair(0, txFrom);

    CTransaction tx;
    tx.vin.push_back(CTxIn(txFrom.GetHash(), 0, CScript() << sig));
    tx.vin.push_back(CTxIn(txFrom.GetHash(), 1, CScript() << sig));
    tx.vout.push_back(CTxOut(COIN_UNITS, KeyHashScript(9)));
    EXPECT_TRUE(HasStandardInputs(tx, inputs));
    // The second input now leaves two items where a public key output wants one, while the first
    // is still in order.
    tx.vin[1].scriptSig << sig;
    EXPECT_FALSE(HasStandardInputs(tx, inputs));
}

// A transaction of exactly nBytes serialized bytes whose outputs have the given values.
CTransaction TxOfSize(unsigned int nBytes, const std::vector<int64_t>& vValues = {COIN_UNITS})
{
    CTransaction tx;
    tx.vin.push_back(CTxIn(uint256(1), 0));
    for (int64_t nValue : vValues)
        tx.vout.push_back(CTxOut(nValue, KeyHashScript(1)));
    // Measured with an empty scriptSig, whose length prefix is one byte. The prefix grows to three
    // or five bytes at the sizes used here, so starting eight bytes short leaves room for it: 9999
    // bytes are met at the seventh try.
    unsigned int nBase = SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    // The scriptSig's length prefix grows with it: try the lengths near the target.
    for (unsigned int nPad = nBytes > nBase + 8 ? nBytes - nBase - 8 : 0; nPad <= nBytes; nPad++) {
        tx.vin[0].scriptSig = CScript();
        tx.vin[0].scriptSig.resize(nPad, 0x51);
        unsigned int nSize = SerializedSize(tx, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        if (nSize == nBytes) return tx;
        // Each step makes the transaction longer, so once past the target no later length can
        // match.
        if (nSize > nBytes) break;
    }
    // Reached when the target is smaller than the unpadded transaction or falls in a gap where the
    // prefix grows.
    throw std::runtime_error("no transaction of that size");
}

TEST(ComputeMinimumFeeTest, Table)
{
    const int64_t COIN = COIN_UNITS;
    struct Case
    {
        const char* pszWhat;
        unsigned int nTxBytes;
        std::vector<int64_t> vValues;
        // The size of the block before this transaction is added. The value 1 means that the
        // transaction is judged alone.
        unsigned int nBlockSize;
        bool fAllowFree;
        int64_t nFee;
    };
    // The base fee is one coin plus one per full 1000 bytes: 9999 bytes cost 10, 10000 cost 11. It
    // drops to zero where free transactions are allowed and the size is low enough, and each
    // output below one coin then adds a coin. From a resulting block of 250,000 bytes the fee is
    // multiplied by 500000 / (500000 - size), rounded down: 400000 bytes in a block of 1000 give
    // 401 * 5 = 2005 coins. At 500,000 the answer is MAX_MONEY, however small the transaction.
    const Case cases[] = {
        // Alone (block size 1, as the wallet asks): free below 10,000 bytes.
        {"alone, 9999 bytes, free", 9999, {COIN}, 1, true, 0},
        {"alone, 10000 bytes, free", 10000, {COIN}, 1, true, 11 * COIN},
        {"alone, 9999 bytes, not free", 9999, {COIN}, 1, false, 10 * COIN},
        {"alone, 999 bytes, not free", 999, {COIN}, 1, false, 1 * COIN},
        {"alone, 1000 bytes, not free", 1000, {COIN}, 1, false, 2 * COIN},
        {"alone, small output, free", 300, {COIN - 1}, 1, true, 1 * COIN},
        {"alone, two small outputs, not free", 300, {0, COIN - 1}, 1, false, 3 * COIN},
        {"alone, negative output", 300, {-1}, 1, true, 1 * COIN},
        {"alone, one coin is not small", 300, {COIN}, 1, true, 0},
        // Alone, the size of a block is never charged for.
        {"alone, 400000 bytes", 400000, {COIN}, 1, true, 401 * COIN},
        {"alone, 499000 bytes", 499000, {COIN}, 1, true, 500 * COIN},
        // In a block of 1000 bytes (as the memory pool asks): free while the block stays below 27,000.
        {"pool, 25000 bytes", 25000, {COIN}, 1000, true, 0},
        {"pool, 25999 bytes", 25999, {COIN}, 1000, true, 0},
        {"pool, 26000 bytes", 26000, {COIN}, 1000, true, 27 * COIN},
        {"pool, 25000 bytes, small output", 25000, {COIN / 2}, 1000, true, 1 * COIN},
        {"pool, 26000 bytes, small output", 26000, {COIN / 2}, 1000, true, 28 * COIN},
        {"pool, 200 bytes, not free", 200, {COIN}, 1000, false, 1 * COIN},
        // Near a full block the fee is multiplied, then refused outright.
        {"pool, block of 249999 bytes", 248999, {COIN}, 1000, true, 249 * COIN},
        {"pool, block of 250000 bytes", 249000, {COIN}, 1000, true, 250 * COIN * 2},
        {"pool, 400000 bytes", 400000, {COIN}, 1000, true, 2005 * COIN},
        {"pool, block of 499999 bytes", 498999, {COIN}, 1000, true, 499 * COIN * 500000},
        {"pool, block of 500000 bytes", 499000, {COIN}, 1000, true, MAX_MONEY},
        {"miner, block of 500000 bytes", 1000, {COIN}, 499000, false, MAX_MONEY},
    };
    for (const Case& c : cases) {
        CTransaction tx = TxOfSize(c.nTxBytes, c.vValues);
        EXPECT_EQ(ComputeMinimumFee(tx, c.nBlockSize, c.fAllowFree), c.nFee) << c.pszWhat;
    }
}

TEST(ComputeMinimumFeeTest, DefaultsAreAloneAndFree)
{
    CTransaction tx = TxOfSize(9999);
    // Zero shows that free transactions are allowed by default, since 9999 bytes would otherwise
    // cost 10 coins.
    EXPECT_EQ(ComputeMinimumFee(tx), 0);
    EXPECT_EQ(ComputeMinimumFee(tx), ComputeMinimumFee(tx, 1, true));
    tx = TxOfSize(10000);
    // The charge shows that the default block size is 1: in a block of 1000 bytes, a transaction
    // of this size would still be free.
    EXPECT_EQ(ComputeMinimumFee(tx), 11 * COIN_UNITS);
}

} // namespace
