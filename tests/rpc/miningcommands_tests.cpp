// The mining methods on the fixture chain: getwork's buffers and submissions, getblocktemplate's
// fields and its submit mode, getworkex's coinbase and merkle branch, and the status commands.

#include "common/chainread.h"
#include "mining/miningtestenv.h"

#include "common/testbytes.h"

#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/difficulty.h"
#include "chain/reward.h"
#include "crypto/bignum.h"
#include "crypto/hash.h"
#include "mining/blocktemplate.h"
#include "mining/miner.h"
#include "mining/workbuffers.h"
#include "rpc/chaincommands.h"
#include "rpc/miningcommands.h"
#include "serialize/streams.h"
#include "util/args.h"
#include "util/strencodings.h"
#include "util/version.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstring>
#include <functional>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

using namespace miningtest;

namespace {

// The code of the error object that the call throws; 0 when it throws none, 1 for a plain
// runtime error (the help text or a type error).
int ErrorCode(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const CJsonValue& error) {
        return error["code"].GetInt();
    } catch (const std::runtime_error&) {
        return 1;
    }
    return 0;
}

// The text of the runtime error that the call throws; empty when it throws none.
std::string RuntimeErrorText(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

std::vector<unsigned char> Bytes(const CJsonValue& value)
{
    return HexToBytes(value.GetStr());
}

// The 80-byte header of a "data" buffer.
std::vector<unsigned char> HeaderOfData(const CJsonValue& data)
{
    std::vector<unsigned char> vch = Bytes(data);
    EXPECT_EQ(vch.size(), 128u);
    ByteSwapWords(vch.data(), 32);
    vch.resize(80);
    return vch;
}

uint256 MerkleRootOfData(const CJsonValue& data)
{
    std::vector<unsigned char> vch = HeaderOfData(data);
    uint256 hash;
    std::memcpy(hash.begin(), &vch[36], 32);
    return hash;
}

// A block header in stored order (80 bytes) as a block without transactions.
CBlock BlockOfHeader(const std::vector<unsigned char>& vchHeader)
{
    CDataStream ss(vchHeader, SERIAL_NETWORK | SERIAL_HEADER_ONLY, PROTOCOL_VERSION_NUMBER);
    CBlock block;
    ss >> block;
    return block;
}

// Counts the nonce up from 0 until the block's proof of work meets the target of its bits.
void SolveBlock(CBlock& block)
{
    const uint256 hashTarget = CBigNum().SetCompactBits(block.nBits).GetUint256();
    for (block.nNonce = 0; block.GetPoWHash() > hashTarget; block.nNonce++) {
        ASSERT_LT(block.nNonce, 0xffff0000u) << "no solution";
    }
}

// The "data" buffer with the nonce put into its header.
std::string DataWithNonce(const CJsonValue& data, uint32_t nNonce)
{
    std::vector<unsigned char> vch = Bytes(data);
    ByteSwapWords(vch.data(), 32);
    std::memcpy(&vch[76], &nNonce, 4);
    ByteSwapWords(vch.data(), 32);
    return BytesToHex(vch);
}

class MiningCommandsTest : public MiningTest
{
protected:
    const CBigNum bnPowLimitBefore = bnPowLimit;

    void TearDown() override
    {
        // The caches hold a key reserved on this test's wallet: they go before the wallet does.
        {
            LOCK(ChainState().cs_main);
            ResetMiningWorkCaches();
        }
        bnPowLimit = bnPowLimitBefore;
        mapArgValues.erase("-gen");
        mapArgValues.erase("-genproclimit");
        MiningTest::TearDown();
    }
};

} // namespace

TEST_F(MiningCommandsTest, WorkCommandsRefuseWithoutPeers)
{
    EXPECT_EQ(ErrorCode([] { UNDER_CS_MAIN(getwork({}, false)); }), -9);
    EXPECT_EQ(ErrorCode([] { UNDER_CS_MAIN(getwork({std::string(256, '0')}, false)); }), -9);
    EXPECT_EQ(ErrorCode([] { UNDER_CS_MAIN(getworkex({}, false)); }), -9);
    EXPECT_EQ(ErrorCode([] { UNDER_CS_MAIN(getblocktemplate({CJsonValue::EmptyObject()}, false)); }), -9);
    // Help and wrong counts come before the checks.
    EXPECT_EQ(ErrorCode([] { UNDER_CS_MAIN(getwork({"a", "b"}, false)); }), 1);
    EXPECT_EQ(ErrorCode([] { UNDER_CS_MAIN(getworkex({"a", "b", "c"}, false)); }), 1);
    EXPECT_EQ(ErrorCode([] { UNDER_CS_MAIN(getblocktemplate({}, false)); }), 1);
}

TEST_F(MiningCommandsTest, GetworkBuffersAndSubmissions)
{
    ConnectPeer();
    const CJsonValue work = UNDER_CS_MAIN(getwork({}, false));
    const CJsonObject& members = work.GetObj();
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(members[0].first, "midstate");
    EXPECT_EQ(members[4].first, "algorithm");
    EXPECT_EQ(work["algorithm"].GetStr(), "scrypt:1024,1,1");

    // The midstate is SHA-256's own state after the first 64 bytes of the header, words little-endian.
    const std::vector<unsigned char> vchHeader = HeaderOfData(work["data"]);
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Transform(&ctx, vchHeader.data());
    std::vector<unsigned char> vchState(32);
    for (int k = 0; k < 8; k++)
        std::memcpy(&vchState[4 * k], &ctx.h[k], 4);
    EXPECT_EQ(Bytes(work["midstate"]), vchState);

    // The header builds on the tip; the target is the expanded bits, least significant byte first.
    uint256 hashPrev;
    std::memcpy(hashPrev.begin(), &vchHeader[4], 32);
    EXPECT_EQ(hashPrev, UNDER_CS_MAIN(ChainState().hashBestChain));
    uint32_t nBits;
    std::memcpy(&nBits, &vchHeader[72], 4);
    const uint256 hashTarget = CBigNum().SetCompactBits(nBits).GetUint256();
    EXPECT_EQ(Bytes(work["target"]), std::vector<unsigned char>(hashTarget.begin(), hashTarget.end()));

    // A second request is new work: another merkle root.
    const CJsonValue work2 = UNDER_CS_MAIN(getwork({}, false));
    EXPECT_NE(MerkleRootOfData(work["data"]), MerkleRootOfData(work2["data"]));

    // Unchanged data does not meet the target (a hash at 2^-20 odds); lengths other than 128 bytes
    // fail; data never handed out, such as a plain header, is not found.
    const CBlock header = [&] {
        CBlock b;
        CDataStream ss(vchHeader, SERIAL_NETWORK | SERIAL_HEADER_ONLY, PROTOCOL_VERSION_NUMBER);
        ss >> b;
        return b;
    }();
    if (header.GetPoWHash() > hashTarget) {
        EXPECT_EQ(UNDER_CS_MAIN(getwork({work["data"]}, false)), CJsonValue(false));
    }
    const std::string strData = work["data"].GetStr();
    EXPECT_EQ(ErrorCode([&] { UNDER_CS_MAIN(getwork({strData.substr(0, 254)}, false)); }), -8);
    EXPECT_EQ(ErrorCode([&] { UNDER_CS_MAIN(getwork({strData + "00"}, false)); }), -8);
    EXPECT_EQ(ErrorCode([&] { UNDER_CS_MAIN(getwork({CJsonValue(5)}, false)); }), 1);
    std::vector<unsigned char> vchPlain = vchHeader;
    vchPlain.resize(128, 0);
    EXPECT_EQ(UNDER_CS_MAIN(getwork({BytesToHex(vchPlain)}, false)), CJsonValue(false));
}

TEST_F(MiningCommandsTest, GetblocktemplateFieldsAndSubmit)
{
    ConnectPeer();
    const CJsonValue tmpl = UNDER_CS_MAIN(getblocktemplate({CJsonValue::EmptyObject()}, false));
    EXPECT_EQ(tmpl["version"], CJsonValue(1));
    EXPECT_EQ(tmpl["previousblockhash"].GetStr(), UNDER_CS_MAIN(ChainState().hashBestChain.ToHex()));
    EXPECT_EQ(tmpl["transactions"], CJsonValue::EmptyArray());
    EXPECT_EQ(tmpl["coinbaseaux"]["flags"].GetStr(), "062f503253482f");
    EXPECT_EQ(tmpl["coinbasevalue"].GetInt64(),
              ComputeBlockReward(91, 0, UNDER_CS_MAIN(ChainState().hashBestChain)));
    EXPECT_EQ(tmpl["height"].GetInt64(), 91);
    EXPECT_EQ(tmpl["mintime"].GetInt64(), MedianPastBlockTime(UNDER_CS_MAIN(ChainState().pindexTip)) + 1);
    EXPECT_GE(tmpl["curtime"].GetInt64(), tmpl["mintime"].GetInt64());
    EXPECT_EQ(tmpl["noncerange"].GetStr(), "00000000ffffffff");
    EXPECT_EQ(tmpl["sigoplimit"].GetInt64(), 20000);
    EXPECT_EQ(tmpl["sizelimit"].GetInt64(), 1000000);
    EXPECT_EQ(tmpl["mutable"], CJsonValue(CJsonArray{"time", "transactions", "prevblock"}));
    const uint32_t nBits = static_cast<uint32_t>(HexTextToInt(tmpl["bits"].GetStr().c_str()));
    EXPECT_EQ(tmpl["bits"].GetStr(), BitsToHex(nBits));
    EXPECT_EQ(tmpl["target"].GetStr(), CBigNum().SetCompactBits(nBits).GetUint256().ToHex());

    // Modes: a non-string mode counts as absent; an unknown one fails; submit needs its data.
    auto Obj = [](std::vector<CJsonMember> v) { return CJsonValue(CJsonObject(std::move(v))); };
    EXPECT_EQ(ErrorCode([&] { UNDER_CS_MAIN(getblocktemplate({Obj({{"mode", 5}})}, false)); }), 0);
    EXPECT_EQ(ErrorCode([&] {
                  UNDER_CS_MAIN(getblocktemplate({Obj({{"mode", "template"}, {"data", "00"}})}, false));
              }),
              0);
    EXPECT_EQ(ErrorCode([&] { UNDER_CS_MAIN(getblocktemplate({Obj({{"mode", ""}})}, false)); }), -8);
    EXPECT_EQ(ErrorCode([&] { UNDER_CS_MAIN(getblocktemplate({Obj({{"mode", "submit"}})}, false)); }), 1);
    EXPECT_EQ(ErrorCode([&] { UNDER_CS_MAIN(getblocktemplate({CJsonValue("x")}, false)); }), 1);

    // A fixture block that the node lacks (the side branch's first, on a known parent): accepted,
    // then refused as known. Submitting needs no peer.
    DisconnectPeer();
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << vSide[0].block;
    const std::string strBlock = HexOf(reinterpret_cast<const unsigned char*>(ss.data()), ss.size());
    EXPECT_EQ(UNDER_CS_MAIN(getblocktemplate({Obj({{"data", strBlock}})}, false)), CJsonValue());
    EXPECT_EQ(UNDER_CS_MAIN(getblocktemplate({Obj({{"data", strBlock}})}, false)), CJsonValue("rejected"));
    // A block cut short: the stream's own text, nothing appended.
    EXPECT_EQ(RuntimeErrorText([&] {
                  UNDER_CS_MAIN(getblocktemplate({Obj({{"data", strBlock.substr(0, 200)}})}, false));
              }),
              "CDataStream::read() : end of data");
}

TEST_F(MiningCommandsTest, GetblocktemplateListsPoolTransactionsWithTheirParents)
{
    const int64_t COIN = 100000000;
    CTransaction txParent = Spend({{Coinbase(3), 0}}, COIN);
    CTransaction txChild = Spend({{txParent, 0}}, COIN);
    AddToPool(txParent);
    AddToPool(txChild);
    ConnectPeer();
    const CJsonValue tmpl = UNDER_CS_MAIN(getblocktemplate({CJsonValue::EmptyObject()}, false));
    const CJsonArray vtx = tmpl["transactions"].GetArray();
    ASSERT_EQ(vtx.size(), 2u);
    EXPECT_EQ(vtx[0]["hash"].GetStr(), txParent.GetHash().ToHex());
    EXPECT_EQ(vtx[0]["fee"].GetInt64(), COIN);
    EXPECT_EQ(vtx[0]["depends"], CJsonValue::EmptyArray());
    EXPECT_EQ(vtx[1]["hash"].GetStr(), txChild.GetHash().ToHex());
    EXPECT_EQ(vtx[1]["depends"], CJsonValue(CJsonArray{CJsonValue(1)}));
    EXPECT_EQ(vtx[1]["sigops"].GetInt64(), static_cast<int64_t>(txChild.GetBasicSigOpCount()));
    EXPECT_EQ(tmpl["coinbasevalue"].GetInt64(),
              ComputeBlockReward(91, 2 * COIN, UNDER_CS_MAIN(ChainState().hashBestChain)));
}

// The coinbase and the branch of getworkex lead to the merkle root of the work; a replacement
// coinbase without inputs is refused before anything changes.
TEST_F(MiningCommandsTest, GetworkexBranchReproducesTheRoot)
{
    const int64_t COIN = 100000000;
    AddToPool(Spend({{Coinbase(3), 0}}, COIN));
    AddToPool(Spend({{Coinbase(4), 0}}, COIN));
    ConnectPeer();
    const CJsonValue work = UNDER_CS_MAIN(getworkex({}, false));
    const CJsonArray vMerkle = work["merkle"].GetArray();
    ASSERT_EQ(vMerkle.size(), 2u); // three transactions: two levels above the leaves

    const std::vector<unsigned char> vchCoinbase = Bytes(work["coinbase"]);
    uint256 hash = DoubleSha256(vchCoinbase.begin(), vchCoinbase.end());
    for (const CJsonValue& entry : vMerkle) {
        const std::vector<unsigned char> vchEntry = Bytes(entry);
        ASSERT_EQ(vchEntry.size(), 32u);
        hash = DoubleSha256Concat(hash.begin(), hash.end(), vchEntry.begin(), vchEntry.end());
    }
    EXPECT_EQ(hash, MerkleRootOfData(work["data"]));

    // Two calls: different data and coinbase, the same target.
    const CJsonValue work2 = UNDER_CS_MAIN(getworkex({}, false));
    EXPECT_NE(work2["data"], work["data"]);
    EXPECT_NE(work2["coinbase"], work["coinbase"]);
    EXPECT_EQ(work2["target"], work["target"]);

    // A coinbase of no inputs, and one cut short, are refused; the work stays as it was.
    CTransaction txEmpty;
    txEmpty.vout.emplace_back(COIN, CScript() << OP_CHECKSIG);
    CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ss << txEmpty;
    const std::string strEmpty = HexOf(reinterpret_cast<const unsigned char*>(ss.data()), ss.size());
    EXPECT_EQ(ErrorCode([&] { UNDER_CS_MAIN(getworkex({work["data"], strEmpty}, false)); }), -22);
    const std::string strShort = work["coinbase"].GetStr().substr(0, 40);
    EXPECT_EQ(RuntimeErrorText([&] {
                  UNDER_CS_MAIN(getworkex({work["data"], strShort}, false));
              }),
              "CDataStream::read() : end of data");
    const CJsonValue work3 = UNDER_CS_MAIN(getworkex({}, false));
    const std::vector<unsigned char> vchCoinbase3 = Bytes(work3["coinbase"]);
    CDataStream ss3(vchCoinbase3, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    CTransaction tx3;
    ss3 >> tx3;
    EXPECT_TRUE(tx3.IsCoinbase());
    EXPECT_EQ(ErrorCode([&] { UNDER_CS_MAIN(getworkex({work["data"]}, false)); }), 0);
    // Work of getworkex is unknown to getwork.
    EXPECT_EQ(UNDER_CS_MAIN(getwork({work3["data"]}, false)), CJsonValue(false));
}

// A unit of work of each submit form, solved with the limit eased to about a thousand hashes a
// block (the test network's minimum difficulty, which a block more than two minutes after its
// parent may claim): the block becomes the tip. The same solution again is refused; so is a
// solution of other work handed out on the tip that was replaced (getblocktemplate, which takes
// any well-formed block, stores that one beside the chain without moving the tip).
TEST_F(MiningCommandsTest, ASolvedUnitOfWorkJoinsTheChainAndIsNotTakenAgain)
{
    bnPowLimit = CBigNum(~uint256(0) >> 10);
    ConnectPeer();
    // A solved unit: the hash of its block and its submission.
    struct CSolvedUnit
    {
        uint256 hashBlock;
        std::function<CJsonValue()> submit;
    };
    // Solves a unit of getwork or getworkex work, handed out as data.
    auto SolveData = [](const CJsonValue& work) {
        CBlock header = BlockOfHeader(HeaderOfData(work["data"]));
        EXPECT_EQ(header.nBits, bnPowLimit.GetCompactBits());
        SolveBlock(header);
        return header;
    };
    auto Obj = [](std::vector<CJsonMember> v) { return CJsonValue(CJsonObject(std::move(v))); };
    auto BlockHex = [](const CBlock& block) {
        CDataStream ss(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        ss << block;
        return HexOf(reinterpret_cast<const unsigned char*>(ss.data()), ss.size());
    };
    // getblocktemplate's unit: a block built from the template by the miner, its coinbase's
    // script made unique by nExtra.
    auto SolveTemplate = [&](const CJsonValue& tmpl, unsigned char nExtra) {
        CTransaction txCoinbase;
        txCoinbase.vin.emplace_back(uint256(0), 0xffffffffu,
                                    CScript() << std::vector<unsigned char>{'u', 'n', 'i', 't', nExtra});
        txCoinbase.vout.emplace_back(tmpl["coinbasevalue"].GetInt64(), PayToK0());
        CBlock block;
        block.nVersion = static_cast<int32_t>(tmpl["version"].GetInt64());
        block.hashPrevBlock.SetFromHex(tmpl["previousblockhash"].GetStr());
        block.nTime = static_cast<uint32_t>(tmpl["curtime"].GetInt64());
        block.nBits = static_cast<uint32_t>(HexTextToInt(tmpl["bits"].GetStr().c_str()));
        block.vtx.push_back(txCoinbase);
        block.hashMerkleRoot = block.BuildMerkleTree();
        SolveBlock(block);
        return block;
    };

    const struct
    {
        const char* pszName;
        // Fetches and solves two units of work on the tip.
        std::function<std::pair<CSolvedUnit, CSolvedUnit>()> solve;
        CJsonValue accepted;
        CJsonValue refused;
        CJsonValue stale;
    } forms[] = {
        {"getwork",
         [&] {
             const CJsonValue work = UNDER_CS_MAIN(getwork({}, false)),
                              work2 = UNDER_CS_MAIN(getwork({}, false));
             const CBlock header = SolveData(work), header2 = SolveData(work2);
             return std::make_pair(
                 CSolvedUnit{header.GetHash(),
                             [=] {
                                 return UNDER_CS_MAIN(
                                     getwork({DataWithNonce(work["data"], header.nNonce)}, false));
                             }},
                 CSolvedUnit{header2.GetHash(), [=] {
                                 return UNDER_CS_MAIN(
                                     getwork({DataWithNonce(work2["data"], header2.nNonce)}, false));
                             }});
         },
         CJsonValue(true), CJsonValue(false), CJsonValue(false)},
        {"getworkex",
         [&] {
             const CJsonValue work = UNDER_CS_MAIN(getworkex({}, false)),
                              work2 = UNDER_CS_MAIN(getworkex({}, false));
             const CBlock header = SolveData(work), header2 = SolveData(work2);
             return std::make_pair(
                 CSolvedUnit{header.GetHash(),
                             [=] {
                                 return UNDER_CS_MAIN(
                                     getworkex({DataWithNonce(work["data"], header.nNonce)}, false));
                             }},
                 CSolvedUnit{header2.GetHash(), [=] {
                                 return UNDER_CS_MAIN(
                                     getworkex({DataWithNonce(work2["data"], header2.nNonce)}, false));
                             }});
         },
         CJsonValue(true), CJsonValue(false), CJsonValue(false)},
        // The miner pays its own coinbase: the header it solves carries the root of the new
        // coinbase, the data it submits the root of the work as handed out.
        {"getworkex with a coinbase of its own",
         [&] {
             auto Unit = [&](const CJsonValue& work) {
                 const std::vector<unsigned char> vchCoinbase = Bytes(work["coinbase"]);
                 CDataStream ss(vchCoinbase, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
                 CTransaction txCoinbase;
                 ss >> txCoinbase;
                 txCoinbase.vout[0].scriptPubKey = PayToK0();
                 uint256 hashRoot = txCoinbase.GetHash();
                 // A copy of its own: the member comes back by value, and a loop over the array of
                 // that temporary would read it after its end.
                 const CJsonValue merkle = work["merkle"];
                 for (const CJsonValue& entry : merkle.GetArray()) {
                     const std::vector<unsigned char> vchEntry = Bytes(entry);
                     hashRoot = DoubleSha256Concat(hashRoot.begin(), hashRoot.end(), vchEntry.begin(), vchEntry.end());
                 }
                 CBlock header = BlockOfHeader(HeaderOfData(work["data"]));
                 header.hashMerkleRoot = hashRoot;
                 SolveBlock(header);
                 CDataStream ssOut(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
                 ssOut << txCoinbase;
                 const std::string strCoinbase =
                     HexOf(reinterpret_cast<const unsigned char*>(ssOut.data()), ssOut.size());
                 const std::string strData = DataWithNonce(work["data"], header.nNonce);
                 return CSolvedUnit{header.GetHash(), [=] {
                                        return UNDER_CS_MAIN(getworkex({strData, strCoinbase}, false));
                                    }};
             };
             const CJsonValue work = UNDER_CS_MAIN(getworkex({}, false)),
                              work2 = UNDER_CS_MAIN(getworkex({}, false));
             return std::make_pair(Unit(work), Unit(work2));
         },
         CJsonValue(true), CJsonValue(false), CJsonValue(false)},
        {"getblocktemplate",
         [&] {
             const CJsonValue tmpl = UNDER_CS_MAIN(getblocktemplate({CJsonValue::EmptyObject()}, false));
             const CBlock block = SolveTemplate(tmpl, 1), block2 = SolveTemplate(tmpl, 2);
             const std::string strBlock = BlockHex(block), strBlock2 = BlockHex(block2);
             return std::make_pair(
                 CSolvedUnit{block.GetHash(),
                             [=] {
                                 return UNDER_CS_MAIN(getblocktemplate(
                                     {Obj({{"mode", "submit"}, {"data", strBlock}})}, false));
                             }},
                 CSolvedUnit{block2.GetHash(), [=] {
                                 return UNDER_CS_MAIN(getblocktemplate({Obj({{"data", strBlock2}})}, false));
                             }});
         },
         CJsonValue(), CJsonValue("rejected"), CJsonValue()},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.pszName);
        // Late enough after the tip for the minimum difficulty.
        SetTimeOverride(UNDER_CS_MAIN(ChainState().pindexTip->GetBlockTime()) + 200);
        const int nHeight = UNDER_CS_MAIN(ChainState().nBestHeight);
        const uint256 hashTipBefore = UNDER_CS_MAIN(ChainState().hashBestChain);
        const auto units = form.solve();
        if (HasFatalFailure()) return;

        EXPECT_EQ(units.first.submit(), form.accepted);
        ASSERT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), nHeight + 1);
        ASSERT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), units.first.hashBlock);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().pindexTip->pprev->GetBlockHash()), hashTipBefore);
        CBlock block;
        ASSERT_TRUE(ReadBlockFromDisk(block, UNDER_CS_MAIN(ChainState().pindexTip)));
        EXPECT_EQ(block.vtx[0].vout[0].nValue, ComputeBlockReward(nHeight + 1, 0, hashTipBefore));

        EXPECT_EQ(units.first.submit(), form.refused);
        EXPECT_EQ(units.second.submit(), form.stale);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), nHeight + 1);
        EXPECT_EQ(UNDER_CS_MAIN(ChainState().hashBestChain), units.first.hashBlock);
    }
    // getworkex's own coinbase is the one in the chain.
    CBlock block;
    ASSERT_TRUE(ReadBlockFromDisk(block, UNDER_CS_MAIN(ChainState().pindexTip->pprev)));
    EXPECT_EQ(block.vtx[0].vout[0].scriptPubKey, PayToK0());
}

TEST_F(MiningCommandsTest, StatusCommands)
{
    const CJsonValue info = UNDER_CS_MAIN(getmininginfo({}, false));
    EXPECT_EQ(info["blocks"].GetInt64(), 90);
    EXPECT_EQ(info["currentblocksize"].GetInt64(), 0);
    EXPECT_EQ(info["currentblocktx"].GetInt64(), 0);
    EXPECT_EQ(info["generate"], CJsonValue(false));
    EXPECT_EQ(info["genproclimit"].GetInt64(), -1);
    EXPECT_EQ(info["hashespersec"].GetInt64(), 0);
    EXPECT_EQ(info["testnet"], CJsonValue(true));
    EXPECT_EQ(info.GetObj().back().first, "testnet");

    EXPECT_EQ(gethashespersec({}, false).GetInt64(), 0);

    // Switching off with a limit of 0 stores both options; getgenerate reports the option.
    EXPECT_EQ(setgenerate({true, 0}, false), CJsonValue());
    EXPECT_EQ(mapArgValues["-genproclimit"], "0");
    EXPECT_EQ(mapArgValues["-gen"], "0");
    EXPECT_EQ(getgenerate({}, false), CJsonValue(false));
    EXPECT_EQ(GetMinerThreadCount(), 0);
    EXPECT_EQ(setgenerate({false}, false), CJsonValue());
    EXPECT_EQ(mapArgValues["-genproclimit"], "0");
    EXPECT_EQ(ErrorCode([] { setgenerate({}, false); }), 1);
    EXPECT_EQ(ErrorCode([] { setgenerate({CJsonValue(1)}, false); }), 1);

    // After an empty-pool template the counters show its size.
    ConnectPeer();
    UNDER_CS_MAIN(getblocktemplate({CJsonValue::EmptyObject()}, false));
    EXPECT_EQ(UNDER_CS_MAIN(getmininginfo({}, false))["currentblocksize"].GetInt64(), 1000);
}

TEST_F(MiningCommandsTest, NetworkHashRateWindows)
{
    // The fixture's blocks are 150 seconds apart at the minimum difficulty.
    const double dDifficulty = UNDER_CS_MAIN(GetDifficulty());
    EXPECT_EQ(UNDER_CS_MAIN(EstimateNetworkHashRate(120)),
              static_cast<int64_t>(dDifficulty * 4294967296.0 / 150));
    // 0 and -1 use the blocks since the last 2016 boundary (90 % 2016 + 1 = 91, capped at 90).
    EXPECT_EQ(UNDER_CS_MAIN(EstimateNetworkHashRate(0)), UNDER_CS_MAIN(EstimateNetworkHashRate(90)));
    EXPECT_EQ(UNDER_CS_MAIN(EstimateNetworkHashRate(-1)), UNDER_CS_MAIN(EstimateNetworkHashRate(90)));
    EXPECT_EQ(UNDER_CS_MAIN(getnetworkhashps({}, false)),
              CJsonValue(UNDER_CS_MAIN(EstimateNetworkHashRate(120))));
    EXPECT_EQ(ErrorCode([] { UNDER_CS_MAIN(getnetworkhashps({"x"}, false)); }), 1);
}
