/*
 * Drives the raw-transaction commands through the command table on a node whose fixture chain ends
 * at height 90, and compares whole results or whole error objects. A command reports failure by
 * throwing a JSON value, so a test uses one helper where it expects a result and another where it
 * expects a refusal. Hex made by one command is decoded with the node's own reader, or fed to
 * another command, to check what it means. The tests of sending and fetching also look at the
 * state the commands share: the pool, the registered wallet and the relay map.
 */
#include "rpc/rawtransaction.h"

#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/walletregistry.h"
#include "net/protocol.h"
#include "net/netstate.h"
#include "net/relay.h"
#include "rpc/jsonwrite.h"

#include "common/recordingwallet.h"
#include "rpc/rawtxtestenv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rawtxtest::Call;
using rawtxtest::ErrorOf;
using rawtxtest::MemberNames;
using rawtxtest::RawTxTest;

namespace {

// Takes JSON values instead of a string and a number so that the refusal cases can pass a wrong
// kind, such as 1 for the txid or "0" for the vout.
CJsonValue Input(const CJsonValue& txid, const CJsonValue& vout)
{
    return CJsonValue(CJsonObject{{"txid", txid}, {"vout", vout}});
}

// Does not catch what the command throws, so an unexpected refusal ends the test as an exception.
CJsonValue Create(const CJsonArray& vInputs, const CJsonObject& vOutputs)
{
    return Call("createrawtransaction", {CJsonValue(vInputs), CJsonValue(vOutputs)});
}

// Gives null when the command accepts the input, which equals none of the expected error objects;
// a wrong acceptance therefore shows up as a mismatch.
CJsonValue CreateError(const CJsonArray& vInputs, const CJsonObject& vOutputs)
{
    return ErrorOf("createrawtransaction", {CJsonValue(vInputs), CJsonValue(vOutputs)});
}

// EXPECT is needed here because googletest's ASSERT macros work only in functions that return
// void. After a failed decode the caller still gets a transaction, so callers assert the sizes
// before they index into it.
CTransaction Decode(const std::string& strHex)
{
    CTransaction tx;
    EXPECT_TRUE(DecodeTransactionHex(strHex, tx)) << strHex;
    return tx;
}

// Adds nothing to the base fixture but a local suite name. Googletest makes a new object and runs
// SetUp for each TEST_F, which starts the node again up to height 90.
class RawTransactionTest : public RawTxTest
{
};

} // namespace

TEST_F(RawTransactionTest, CreateBuildsInputsAndOutputsInOrder)
{
    // Nothing in, nothing out: version 1, two empty counts, lock time 0.
    EXPECT_EQ(Create({}, {}), CJsonValue("01000000000000000000"));

    const std::string strAddr0 = rawtxtest::AddressOf(Key(0));
    const std::string strAddr3 = rawtxtest::AddressOf(Key(3));
    const std::string strTxid = FixtureTx(25, 0).GetHash().ToHex();
    // An input with a member the command has no use for must give the same outpoint as one without
    // it.
    CJsonValue withExtra = Input(CJsonValue(strTxid), CJsonValue(0));
    withExtra.PushMember("scriptPubKey", "ignored");
    // Key 3 is listed before key 0, so the outputs must follow the order of the object's members.
    // One amount is a real and the other an integer: 1.5 coins become 150000000 units and 2 coins
    // become 200000000.
    CJsonValue hex = Create({Input(CJsonValue("ab"), CJsonValue(3)), withExtra},
                            {{strAddr3, CJsonValue(1.5)}, {strAddr0, CJsonValue(2)}});
    CTransaction tx = Decode(hex.GetStr());
    ASSERT_EQ(tx.vin.size(), 2u);
    // A short txid is the number it spells: 62 zeros and "ab".
    EXPECT_EQ(tx.vin[0].prevout.hash.ToHex(), std::string(62, '0') + "ab");
    EXPECT_EQ(tx.vin[0].prevout.n, 3u);
    EXPECT_EQ(tx.vin[1].prevout, COutPoint(FixtureTx(25, 0).GetHash(), 0));
    for (const CTxIn& txin : tx.vin) {
        EXPECT_TRUE(txin.scriptSig.empty());
        // This is the highest 32-bit value, the sequence number of an input that puts no lock on
        // the transaction.
        EXPECT_EQ(txin.nSequence, 4294967295u);
    }
    ASSERT_EQ(tx.vout.size(), 2u);
    EXPECT_EQ(tx.vout[0], CTxOut(150000000, rawtxtest::PayToKey(Key(3))));
    EXPECT_EQ(tx.vout[1], CTxOut(200000000, rawtxtest::PayToKey(Key(0))));
    EXPECT_EQ(tx.nLockTime, 0u);

    // A script address gets the script-hash form.
    CScript scriptRedeem = CScript() << OP_1;
    // The address is made from the hash of the one-opcode script, so the command can tell from the
    // address alone which output form to write.
    const std::string strScriptAddr = CBase58Address(CDestination(GetScriptID(scriptRedeem))).ToString();
    // The smallest amount there is. It must come out as exactly 1 unit, which a conversion that
    // cut off a slightly low floating-point product would turn into 0.
    tx = Decode(Create({}, {{strScriptAddr, CJsonValue(0.00000001)}}).GetStr());
    ASSERT_EQ(tx.vout.size(), 1u);
    EXPECT_TRUE(tx.vout[0].scriptPubKey.IsP2SH());
    EXPECT_EQ(tx.vout[0].nValue, 1);
}

// Each table row breaks one rule and leaves the other list empty, so the expected error can have
// one cause. Comparing whole error objects fixes both the code and the wording that callers may
// depend on.
TEST_F(RawTransactionTest, CreateRefusesBadInputsAndOutputs)
{
    const std::string strAddr = rawtxtest::AddressOf(Key(1));
    // A txid of 64 digits is full length and passes the txid check, so the rows that use it reach
    // the vout check. The row with 65 digits is one over.
    const std::string strTxid = std::string(64, '1');
    // A main-network address on this test-network node.
    CBase58Payload mainAddr;
    // The hash is that of the key behind strAddr. The two addresses differ in their version byte,
    // so the network is the reason for the refusal.
    const CKeyID keyid = GetKeyID(Key(1).GetPubKey());
    mainAddr.SetData(CBase58Address::PUBKEY_ADDRESS, keyid.begin(), keyid.end());
    const std::string strMain = mainAddr.ToString();

    // A member of the wrong kind is reported as missing: txid 1, vout "0" and vout 1.0, which is a
    // real although it is a whole number. The vout 4294967296 is 2 to the power 32 and would
    // become 0 if cut to 32 bits. An amount must be above 0, and 500000001 coins are too many.
    struct Case
    {
        CJsonArray vInputs;
        CJsonObject vOutputs;
        CJsonValue error;
    } cases[] = {
        {{CJsonValue("notanobject")}, {}, MakeRPCError(-1, "value is type str, expected obj")},
        {{CJsonValue(CJsonObject{{"vout", 0}})}, {}, MakeRPCError(-8, "Invalid parameter, missing txid key")},
        {{Input(CJsonValue(1), CJsonValue(0))}, {}, MakeRPCError(-8, "Invalid parameter, missing txid key")},
        {{Input(CJsonValue(std::string(65, '1')), CJsonValue(0))}, {},
         MakeRPCError(-8, "Invalid parameter, expected hex txid")},
        {{Input(CJsonValue("0x" + strTxid), CJsonValue(0))}, {}, MakeRPCError(-8, "Invalid parameter, expected hex txid")},
        {{Input(CJsonValue(""), CJsonValue(0))}, {}, MakeRPCError(-8, "Invalid parameter, expected hex txid")},
        {{CJsonValue(CJsonObject{{"txid", strTxid}})}, {}, MakeRPCError(-8, "Invalid parameter, missing vout key")},
        {{Input(CJsonValue(strTxid), CJsonValue("0"))}, {}, MakeRPCError(-8, "Invalid parameter, missing vout key")},
        {{Input(CJsonValue(strTxid), CJsonValue(1.0))}, {}, MakeRPCError(-8, "Invalid parameter, missing vout key")},
        {{Input(CJsonValue(strTxid), CJsonValue(-1))}, {}, MakeRPCError(-8, "Invalid parameter, vout must be positive")},
        // An index that does not fit 32 bits is refused, not wrapped to a small one.
        {{Input(CJsonValue(strTxid), CJsonValue(4294967296LL))}, {},
         MakeRPCError(-8, "Invalid parameter, vout out of range")},
        {{}, {{strMain, CJsonValue(1)}}, MakeRPCError(-5, "Invalid Talvern address:" + strMain)},
        {{}, {{"", CJsonValue(1)}}, MakeRPCError(-5, "Invalid Talvern address:")},
        {{}, {{strAddr, CJsonValue(1)}, {strAddr, CJsonValue(2)}},
         MakeRPCError(-8, "Invalid parameter, duplicated address: " + strAddr)},
        {{}, {{strAddr, CJsonValue(0)}}, MakeRPCError(-3, "Invalid amount")},
        {{}, {{strAddr, CJsonValue(500000001)}}, MakeRPCError(-3, "Invalid amount")},
        {{}, {{strAddr, CJsonValue("1")}}, MakeRPCError(-1, "value is type str, expected real")},
    };
    // The text printed on a failure holds the inputs alone, so for a row about outputs it is the
    // expected error that tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(CreateError(c.vInputs, c.vOutputs), c.error) << WriteJson(CJsonValue(c.vInputs));

    // The inputs are read before the outputs, and the first failure decides.
    EXPECT_EQ(CreateError({Input(CJsonValue(strTxid), CJsonValue(-1))}, {{strMain, CJsonValue(1)}}),
              MakeRPCError(-8, "Invalid parameter, vout must be positive"));

    // The parameters' kinds, and their count.
    EXPECT_EQ(ErrorOf("createrawtransaction", {CJsonValue(CJsonObject()), CJsonValue(CJsonObject())}),
              MakeRPCError(-3, "Expected type array, got obj"));
    // A parameter of the wrong kind gives -3, while a wrong kind inside the lists gave -1 in the
    // table above.
    EXPECT_EQ(ErrorOf("createrawtransaction", {CJsonValue(CJsonArray()), CJsonValue(CJsonArray())}),
              MakeRPCError(-3, "Expected type obj, got array"));
    CJsonValue error = ErrorOf("createrawtransaction", {CJsonValue(CJsonArray())});
    EXPECT_EQ(error["code"], CJsonValue(-1));
    // The first 21 characters are the command's name, 20 letters, and a space. That is enough to
    // recognise the help text, which the last test compares in full.
    EXPECT_EQ(error["message"].GetStr().substr(0, 21), "createrawtransaction ");
}

// The command reads one transaction from the front of the text and drops the rest, but it needs
// that one to be whole. In the oversized case the bytes are version 1, then ff, which announces an
// eight-byte count, then the count 0x7fffffffffffffff. It must be refused as a decoding failure
// and not as some other exception.
TEST_F(RawTransactionTest, DecodeIsLenientAboutWhatFollows)
{
    const CTransaction& tx = FixtureTx(51, 1);
    const std::string strHex = TransactionToHex(tx);
    // The plain hex gives the reference that the variants are compared with, so its txid and
    // member order are checked first. There is no "hex" member, unlike in the verbose answer of
    // getrawtransaction.
    CJsonValue expected = Call("decoderawtransaction", {CJsonValue(strHex)});
    EXPECT_EQ(expected["txid"], CJsonValue(tx.GetHash().ToHex()));
    EXPECT_EQ(MemberNames(expected), (std::vector<std::string>{"txid", "version", "locktime", "vin", "vout"}));

    // Trailing bytes, trailing text, white space between pairs and upper-case digits all decode
    // as the transaction alone.
    std::string strSpaced;
    // White space goes before each pair and not inside one: "0100" becomes a space, a line break,
    // "01", a space, a line break, "00".
    for (size_t i = 0; i < strHex.size(); i += 2)
        strSpaced += " \n" + strHex.substr(i, 2);
    std::string strUpper = strHex;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : strUpper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (const std::string& strVariant : {strHex + "00ff", strHex + "zz", strHex + "0", strHex + strHex, strSpaced, strUpper})
        EXPECT_EQ(Call("decoderawtransaction", {CJsonValue(strVariant)}), expected) << strVariant.substr(strHex.size());

    // Empty text, text that starts with a non-hex character, and a cut transaction.
    for (const std::string& strBad : {std::string(), "x" + strHex, strHex.substr(0, strHex.size() - 2),
                                      std::string("fd")})
        EXPECT_EQ(ErrorOf("decoderawtransaction", {CJsonValue(strBad)}), MakeRPCError(-22, "TX decode failed"))
            << strBad;
    // A count beyond the serializer's limit fails the same way.
    EXPECT_EQ(ErrorOf("decoderawtransaction", {CJsonValue("01000000ffffffffffffffff7f")}),
              MakeRPCError(-22, "TX decode failed"));

    // The kind is checked before any decoding, so a number gives -3 and not the -22 of bad hex.
    EXPECT_EQ(ErrorOf("decoderawtransaction", {CJsonValue(1)}), MakeRPCError(-3, "Expected type str, got int"));
    EXPECT_EQ(ErrorOf("decoderawtransaction", {})["code"], CJsonValue(-1));
    EXPECT_EQ(ErrorOf("decoderawtransaction", {CJsonValue(strHex), CJsonValue(strHex)})["code"], CJsonValue(-1));
}

// These are plain functions that need no node, hence TEST without the fixture.
TEST(RawTxHexTest, ConversionStopsAtItsBound)
{
    EXPECT_EQ(HexToBytesBounded("0102 03", 10), (std::vector<unsigned char>{1, 2, 3}));
    // Reaching the bound is not reported: the result looks the same as for text that held just two
    // bytes.
    EXPECT_EQ(HexToBytesBounded("010203", 2), (std::vector<unsigned char>{1, 2}));
    // Reading ends at the first pair that is not hex, and what was read before it is kept.
    EXPECT_EQ(HexToBytesBounded("01g2", 10), (std::vector<unsigned char>{1}));

    // The signing reader refuses more bytes than its limit, and trailing bytes.
    std::vector<CTransaction> vTx;
    std::string strEmpty = TransactionToHex(CTransaction());
    // Transactions written one after the other with no separator are read as a list.
    EXPECT_TRUE(DecodeTransactionVariantsHex(strEmpty + strEmpty, vTx));
    EXPECT_EQ(vTx.size(), 2u);
    // Here a leftover byte is an error, while decoderawtransaction ignores it.
    EXPECT_FALSE(DecodeTransactionVariantsHex(strEmpty + "00", vTx));
    // Empty text is a valid list of no transactions, and the output vector must not keep results
    // of an earlier call.
    EXPECT_TRUE(DecodeTransactionVariantsHex("", vTx));
    EXPECT_TRUE(vTx.empty());
    // Two digits make a byte, so this text is one byte over the limit.
    std::string strHuge(2 * (MAX_RAW_TX_VARIANT_BYTES + 1), '0');
    EXPECT_FALSE(DecodeTransactionVariantsHex(strHuge, vTx));
}

// Looks up a transaction by hash in both places it can be. Text that is not a hash gets the same
// -5 as an unknown hash, so callers see one error for anything that is not found.
TEST_F(RawTransactionTest, GetFindsTransactionsInBlocksAndInThePool)
{
    // In a block: the hex, or "hex" and the whole description with the block's members.
    const CTransaction& txInBlock = FixtureTx(88, 1);
    const std::string strTxid = txInBlock.GetHash().ToHex();
    EXPECT_EQ(Call("getrawtransaction", {CJsonValue(strTxid)}), CJsonValue(TransactionToHex(txInBlock)));
    // An explicit 0 must answer just as a missing flag does.
    EXPECT_EQ(Call("getrawtransaction", {CJsonValue(strTxid), CJsonValue(0)}), CJsonValue(TransactionToHex(txInBlock)));
    CJsonValue obj = Call("getrawtransaction", {CJsonValue(strTxid), CJsonValue(1)});
    EXPECT_EQ(MemberNames(obj), (std::vector<std::string>{"hex", "txid", "version", "locktime", "vin", "vout",
                                                         "blockhash", "confirmations", "time"}));
    EXPECT_EQ(obj["hex"], CJsonValue(TransactionToHex(txInBlock)));
    EXPECT_EQ(obj["blockhash"], CJsonValue(vMain[88].block.GetHash().ToHex()));
    // The block itself counts as one: with the tip at 90 and the block at 88, 90 - 88 + 1 = 3.
    EXPECT_EQ(obj["confirmations"], CJsonValue(3));
    EXPECT_EQ(obj["time"], CJsonValue(vMain[88].block.nTime));
    // Any integer but 0 asks for the description, also one beyond 32 bits.
    EXPECT_EQ(Call("getrawtransaction", {CJsonValue(strTxid), CJsonValue(4294967296LL)}), obj);

    // In the pool: no block members.
    CTransaction txPool = rawtxtest::SignedSpend(FixtureTx(25, 0), 0, Key(0), Key(4));
    // An ASSERT, because the lookup that follows has no meaning unless the pool took the
    // transaction.
    ASSERT_EQ(Call("sendrawtransaction", {CJsonValue(TransactionToHex(txPool))}),
              CJsonValue(txPool.GetHash().ToHex()));
    obj = Call("getrawtransaction", {CJsonValue(txPool.GetHash().ToHex()), CJsonValue(1)});
    EXPECT_EQ(MemberNames(obj), (std::vector<std::string>{"hex", "txid", "version", "locktime", "vin", "vout"}));

    // Unknown hashes, text that is no hash, and a verbose flag of another kind.
    for (const std::string& strHash : {std::string(64, 'e'), std::string("nothex"), std::string()})
        EXPECT_EQ(ErrorOf("getrawtransaction", {CJsonValue(strHash)}),
                  MakeRPCError(-5, "No information available about transaction"))
            << strHash;
    // A bool is not taken as a number here. The wrong kind gives -1, where decoderawtransaction
    // gives -3.
    EXPECT_EQ(ErrorOf("getrawtransaction", {CJsonValue(strTxid), CJsonValue(true)}),
              MakeRPCError(-1, "value is type bool, expected int"));
    EXPECT_EQ(ErrorOf("getrawtransaction", {CJsonValue(1)}), MakeRPCError(-1, "value is type int, expected str"));
    EXPECT_EQ(ErrorOf("getrawtransaction", {})["code"], CJsonValue(-1));
    EXPECT_EQ(ErrorOf("getrawtransaction", {CJsonValue(strTxid), CJsonValue(0), CJsonValue(0)})["code"],
              CJsonValue(-1));
}

TEST_F(RawTransactionTest, SendAdmitsOffersAndRelays)
{
    chaintest::CRecordingWallet wallet;
    // Registered before the first send so that the wallet records the offer made when the pool
    // admits the transaction.
    RegisterWallet(&wallet);

    // The coinbase at height 25 is mature at tip 90 and belongs to key 0, so this spend meets the
    // pool's rules.
    CTransaction tx = rawtxtest::SignedSpend(FixtureTx(25, 0), 0, Key(0), Key(4));
    const std::string strHex = TransactionToHex(tx);
    const std::string strHash = tx.GetHash().ToHex();
    EXPECT_EQ(Call("sendrawtransaction", {CJsonValue(strHex)}), CJsonValue(strHash));
    {
        LOCK(ChainState().mempool.cs);
        EXPECT_TRUE(ChainState().mempool.HasTx(tx.GetHash()));
    }
    ASSERT_EQ(wallet.vOffers.size(), 1u);
    EXPECT_EQ(wallet.vOffers[0].tx, tx);
    // There is no block to name, since the transaction has just entered the pool.
    EXPECT_EQ(wallet.vOffers[0].pblock, nullptr);
    EXPECT_TRUE(wallet.vOffers[0].fUpdate);
    CDataStream payload(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    EXPECT_TRUE(FindRelayedMessage(CInv(INV_TYPE_TX, tx.GetHash()), payload));

    // Sent again while it waits in the pool: announced again, not submitted again.
    {
        // With the relay map and its expiry queue emptied under their lock, a message found later
        // can come only from the second send.
        LOCK(NetState().cs_mapRelay);
        NetState().mapRelay.clear();
        NetState().queueRelayExpiry.clear();
    }
    // The extra byte is dropped in decoding, so the hash is the same and the transaction counts as
    // the one already waiting.
    EXPECT_EQ(Call("sendrawtransaction", {CJsonValue(strHex + "ff")}), CJsonValue(strHash));
    EXPECT_EQ(wallet.vOffers.size(), 1u);
    EXPECT_TRUE(FindRelayedMessage(CInv(INV_TYPE_TX, tx.GetHash()), payload));

    // Already in a block.
    const CTransaction& txInBlock = FixtureTx(90, 1);
    EXPECT_EQ(ErrorOf("sendrawtransaction", {CJsonValue(TransactionToHex(txInBlock))}),
              MakeRPCError(-5, "transaction already in block " + vMain[90].block.GetHash().ToHex()));

    // Refused by the pool: outputs the node does not know, a spend that is not signed, and a
    // double spend of the pool's transaction.
    CTransaction txUnknown = rawtxtest::UnsignedSpend(FixtureTx(25, 0), 0, Key(1));
    // No transaction has this hash, so the output it names cannot be found.
    txUnknown.vin[0].prevout.hash = uint256(777);
    // The coinbase at height 30 is mature and exists, which leaves the missing signature as the
    // reason for the refusal.
    CTransaction txUnsigned = rawtxtest::UnsignedSpend(FixtureTx(30, 0), 0, Key(1));
    // Signed with the right key, but it spends the output that the waiting transaction spends
    // already.
    CTransaction txDouble = rawtxtest::SignedSpend(FixtureTx(25, 0), 0, Key(0), Key(3));
    for (const CTransaction& txBad : {txUnknown, txUnsigned, txDouble})
        EXPECT_EQ(ErrorOf("sendrawtransaction", {CJsonValue(TransactionToHex(txBad))}),
                  MakeRPCError(-22, "TX rejected"));
    // The wallet must hear nothing of transactions the pool refused, nor of the one already in a
    // block.
    EXPECT_EQ(wallet.vOffers.size(), 1u);

    EXPECT_EQ(ErrorOf("sendrawtransaction", {CJsonValue("")}), MakeRPCError(-22, "TX decode failed"));
    EXPECT_EQ(ErrorOf("sendrawtransaction", {CJsonValue(CJsonArray())}), MakeRPCError(-3, "Expected type str, got array"));
    EXPECT_EQ(ErrorOf("sendrawtransaction", {})["code"], CJsonValue(-1));
}

// Help is text that users read, so it is compared in full, including its line breaks and the form
// of the parameters.
TEST_F(RawTransactionTest, HelpTextsAreWhole)
{
    EXPECT_EQ(rpcMethodTable.Help("decoderawtransaction"),
              "decoderawtransaction <hex string>\n"
              "Return a JSON object representing the serialized, hex-encoded transaction.");
    EXPECT_EQ(rpcMethodTable.Help("sendrawtransaction"),
              "sendrawtransaction <hex string>\n"
              "Submits raw transaction (serialized, hex-encoded) to local node and network.");
    EXPECT_EQ(rpcMethodTable.Help("getrawtransaction"),
              "getrawtransaction <txid> [verbose=0]\n"
              "If verbose=0, returns a string that is\n"
              "serialized, hex-encoded data for <txid>.\n"
              "If verbose is non-zero, returns an Object\n"
              "with information about <txid>.");
    EXPECT_EQ(rpcMethodTable.Help("createrawtransaction"),
              "createrawtransaction [{\"txid\":txid,\"vout\":n},...] {address:amount,...}\n"
              "Create a transaction spending given inputs\n"
              "(array of objects containing transaction id and output number),\n"
              "sending to given address(es).\n"
              "Returns hex-encoded raw transaction.\n"
              "Note that the transaction's inputs are not signed, and\n"
              "it is not stored in the wallet or transmitted to the network.");
    // A wrong count gets the same text as error -1.
    EXPECT_EQ(ErrorOf("decoderawtransaction", {}), MakeRPCError(-1, rpcMethodTable.Help("decoderawtransaction")));
}
