/*
 * Asks the chain commands about a small fixture chain and compares replies and errors with values
 * worked out from the fixture's own blocks. StartWithMainTo(n) leaves main-chain blocks 0 to n in
 * place, so vMain[h] is the block at height h and supplies the expected hash, while vSide holds a
 * branch off that chain. Commands are called directly through Call, for a result, or ErrorOf, for
 * an error; the last two tests send them to a running server instead.
 */
#include "common/chainread.h"
#include "rpc/chaincommands.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "rpc/jsonread.h"
#include "rpc/messages.h"
#include "rpc/methodtable.h"

#include "common/nodetestenv.h"
#include "common/tempdir.h"
#include "rpc/jsonprint.h"
#include "rpc/rpccalls.h"
#include "rpc/rpctestserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using rpctest::Call;
using rpctest::ErrorOf;
using rpctest::MemberNames;

using nodetest::NodeTest;

namespace {

class ChainCommandsTest : public NodeTest
{
};

} // namespace

// The top byte of nBits is the exponent and the low three bytes are the mantissa; the difficulty
// is 0xffff / mantissa * 256^(0x1d - exponent). For 0x1b0404cb that is 65535 / 263371 * 256^2,
// about 16307.42, and for 0x1e0ffff0 it is 1/16 / 256 = 0.000244140625. The last row has exponent
// 0 and mantissa 1, which gives 65535 * 256^29.
TEST(DifficultyTest, CompactTargetsAsMultiplesOfTheMinimum)
{
    CBlockIndexEntry entry;
    struct Case
    {
        uint32_t nBits;
        double dDifficulty;
        const char* pszBits;
    } cases[] = {
        {0x1d00ffff, 1.0, "1d00ffff"},
        {0x1e0ffff0, 0.000244140625, "1e0ffff0"},
        {0x1b0404cb, 16307.420938523983, "1b0404cb"},
        {0x00000001,
         65535.0 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 *
             256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256 * 256,
         "00000001"},
    };
    for (const Case& c : cases) {
        entry.nBits = c.nBits;
        EXPECT_DOUBLE_EQ(UNDER_CS_MAIN(GetDifficulty(&entry)), c.dDifficulty) << c.pszBits;
        EXPECT_EQ(BitsToHex(c.nBits), c.pszBits);
    }
}

TEST_F(ChainCommandsTest, WithoutAChain)
{
    // StartNode is not called, so there is no tip: the difficulty falls back to 1.0 and the count
    // is -1, which puts even height 0 out of range.
    ASSERT_EQ(UNDER_CS_MAIN(ChainState().pindexTip), nullptr);
    EXPECT_EQ(Call("getdifficulty"), CJsonValue(1.0));
    EXPECT_EQ(Call("getblockcount"), CJsonValue(-1));
    EXPECT_EQ(ErrorOf("getblockhash", {CJsonValue(0)}), MakeRPCError(-1, "Block number out of range."));
    EXPECT_EQ(Call("getrawmempool"), CJsonValue::EmptyArray());
}

TEST_F(ChainCommandsTest, GenesisOnly)
{
    ASSERT_TRUE(StartNode());
    EXPECT_EQ(Call("getblockcount"), CJsonValue(0));
    EXPECT_EQ(Call("getdifficulty"), CJsonValue(0.000244140625));
    CJsonValue genesis = Call("getblock", {CJsonValue(vMain[0].block.GetHash().ToHex())});
    EXPECT_EQ(genesis["confirmations"], CJsonValue(1));
    EXPECT_EQ(genesis["bits"], CJsonValue("1e0ffff0"));
    // Printing keeps eight decimals, while getdifficulty above returned the exact 1/4096.
    EXPECT_EQ(WriteJson(genesis["difficulty"]), "0.00024414");
    // The order of the names is compared too. The genesis block is both first and last in this
    // chain, so neither previousblockhash nor nextblockhash appears.
    EXPECT_EQ(MemberNames(genesis),
              (std::vector<std::string>{"hash", "confirmations", "size", "height", "version", "merkleroot",
                                        "tx", "time", "nonce", "bits", "difficulty"}));
}

TEST_F(ChainCommandsTest, BlockHashesByHeight)
{
    StartWithMainTo(40);
    EXPECT_EQ(Call("getblockcount"), CJsonValue(40));
    for (int nHeight : {0, 1, 17, 39, 40})
        EXPECT_EQ(Call("getblockhash", {CJsonValue(nHeight)}),
                  CJsonValue(vMain[nHeight].block.GetHash().ToHex()));
    // The whole integer is checked: 2^32 is not height 0, 2^32 + 1 not height 1.
    for (int64_t nHeight : {-1LL, 41LL, 4294967296LL, 4294967297LL, -4294967295LL})
        EXPECT_EQ(ErrorOf("getblockhash", {CJsonValue(nHeight)}),
                  MakeRPCError(-1, "Block number out of range."))
            << nHeight;
    EXPECT_EQ(ErrorOf("getblockhash", {CJsonValue("1")}),
              MakeRPCError(-1, "value is type str, expected int"));
    EXPECT_EQ(ErrorOf("getblockhash", {CJsonValue(1.0)}),
              MakeRPCError(-1, "value is type real, expected int"));
}

TEST_F(ChainCommandsTest, BlocksOnAndOffTheBestChain)
{
    StartWithMainTo(90);
    // The side blocks take heights 87 to 89, below the tip at 90, so the main chain stays the best
    // one; the assertion makes sure of that before block 88 is examined.
    ASSERT_TRUE(ImportBlocks(Blocks(vSide, 0, 3), "side.dat"));
    ASSERT_EQ(UNDER_CS_MAIN(ChainState().nBestHeight), 90);

    // A block with two transactions inside the chain.
    const CBlock& block88 = vMain[88].block;
    CJsonValue obj = Call("getblock", {CJsonValue(block88.GetHash().ToHex())});
    CJsonArray txs;
    for (const CTransaction& tx : block88.vtx)
        txs.push_back(tx.GetHash().ToHex());
    ASSERT_EQ(txs.size(), 2u);
    // Block 88 has 90 - 88 + 1 = 3 confirmations. BlockRecord puts 8 bytes in front of the block
    // that are not part of its size, hence the subtraction. The difficulty comes from
    // GetDifficulty itself, whose numbers DifficultyTest checks.
    CJsonObject expected = {
        {"hash", block88.GetHash().ToHex()},
        {"confirmations", 3},
        {"size", static_cast<int>(BlockRecord(block88, pchMessageMagic).size() - 8)},
        {"height", 88},
        {"version", block88.nVersion},
        {"merkleroot", block88.hashMerkleRoot.ToHex()},
        {"tx", txs},
        {"time", block88.nTime},
        {"nonce", block88.nNonce},
        {"bits", "1e0fffff"},
        {"difficulty", UNDER_CS_MAIN(GetDifficulty(Entry(vMain[88])))},
        {"previousblockhash", vMain[87].block.GetHash().ToHex()},
        {"nextblockhash", vMain[89].block.GetHash().ToHex()},
    };
    EXPECT_EQ(obj, CJsonValue(expected));

    CJsonValue tip = Call("getblock", {CJsonValue(vMain[90].block.GetHash().ToHex())});
    EXPECT_EQ(tip["confirmations"], CJsonValue(1));
    EXPECT_EQ(tip.FindMember("nextblockhash"), nullptr);

    // A block off the best chain is still found by its hash and keeps its height and previous
    // link, but it has 0 confirmations and no nextblockhash, although vSide[2] was imported as
    // well.
    CJsonValue side = Call("getblock", {CJsonValue(vSide[1].block.GetHash().ToHex())});
    EXPECT_EQ(side["confirmations"], CJsonValue(0));
    EXPECT_EQ(side["height"], CJsonValue(88));
    EXPECT_EQ(side.FindMember("nextblockhash"), nullptr);
    EXPECT_EQ(side["previousblockhash"], CJsonValue(vSide[0].block.GetHash().ToHex()));
}

TEST_F(ChainCommandsTest, BlockHashTextForms)
{
    StartWithMainTo(3);
    const std::string strHex = vMain[2].block.GetHash().ToHex();
    std::string strUpper = strHex;
    std::transform(strUpper.begin(), strUpper.end(), strUpper.begin(), ::toupper);
    // Leading spaces, a 0x prefix and capitals are accepted, and characters after the complete
    // hash are ignored, as with the trailing zz.
    for (const std::string& strForm : {strHex, "  " + strHex, "0x" + strHex, "0X" + strUpper, strHex + "zz"})
        EXPECT_EQ(Call("getblock", {CJsonValue(strForm)})["hash"], CJsonValue(strHex)) << strForm;

    // Text that is no full hash gets no error of its own: it ends as a lookup that finds no block.
    for (const char* psz : {"", "xyz", "00", "0x"})
        EXPECT_EQ(ErrorOf("getblock", {CJsonValue(psz)}), MakeRPCError(-5, "Block not found")) << psz;
    EXPECT_EQ(ErrorOf("getblock", {CJsonValue(5)}), MakeRPCError(-1, "value is type int, expected str"));
}

TEST_F(ChainCommandsTest, ParameterCountsGiveTheHelpText)
{
    StartWithMainTo(1);
    const std::string strHash = vMain[1].block.GetHash().ToHex();
    struct Case
    {
        const char* pszMethod;
        CJsonArray params;
        const char* pszHelp;
    } cases[] = {
        {"getblock", {}, "getblock <hash>\nReturns details of a block with given block-hash."},
        {"getblock",
         {CJsonValue(strHash), CJsonValue(strHash)},
         "getblock <hash>\nReturns details of a block with given block-hash."},
        {"getblockhash", {}, "getblockhash <index>\nReturns hash of block in best-block-chain at <index>."},
        {"getblockcount",
         {CJsonValue(1)},
         "getblockcount\nReturns the number of blocks in the longest block chain."},
        {"getdifficulty",
         {CJsonValue(1)},
         "getdifficulty\nReturns the proof-of-work difficulty as a multiple of the minimum difficulty."},
        {"getrawmempool", {CJsonValue()}, "getrawmempool\nReturns all transaction ids in memory pool."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.pszMethod, c.params), MakeRPCError(-1, c.pszHelp)) << c.pszMethod;
}

TEST_F(ChainCommandsTest, AnUnreadableBlockIsAnErrorReply)
{
    StartWithMainTo(5);
    // nBlockPos is where the block's header begins in the file, and 4 + 32 + 32 + 4 + 4 = 76 bytes
    // of version, previous hash, merkle root, time and bits come before the nonce.
    const CBlockIndexEntry* pindex = Entry(vMain[4]);
    ASSERT_NE(pindex, nullptr);
    // Wreck the header's nonce in the block file: the stored block no longer matches its entry.
    nodetest::PatchFile(BlockFilePath(), pindex->nBlockPos + 76, {0xde, 0xad, 0xbe, 0xef});
    CJsonValue error;
    CaptureDebugLog([&] { error = ErrorOf("getblock", {CJsonValue(pindex->GetBlockHash().ToHex())}); });
    // The index still knows the hash, so this is a failure to read, with code -1, and not the -5
    // given for an unknown block.
    EXPECT_EQ(error, MakeRPCError(-1, "Can't read block from disk"));
}

TEST_F(ChainCommandsTest, MemoryPoolHashesInAscendingOrder)
{
    StartWithMainTo(30);
    std::vector<std::string> vExpected;
    {
        // The lock covers the inserts and is released at the end of this scope, before the command
        // is called.
        LOCK(ChainState().mempool.cs);
        for (int nHeight : {31, 32, 88, 89}) {
            const CTransaction& tx = vMain[nHeight].block.vtx[1];
            ChainState().mempool.InsertTx(tx.GetHash(), tx);
            vExpected.push_back(tx.GetHash().ToHex());
        }
    }
    // The hashes are hex text of equal length, so sorting them as text gives their numeric order,
    // which the reply must follow whatever the order of insertion.
    std::sort(vExpected.begin(), vExpected.end());
    CJsonArray expected(vExpected.begin(), vExpected.end());
    EXPECT_EQ(Call("getrawmempool"), CJsonValue(expected));
}

TEST_F(ChainCommandsTest, AnsweredOverTheServer)
{
    StartWithMainTo(12);
    rpctest::CTestServer server;
    rpctest::CRawClient client(server.Port());
    // A batch gets one array back with the replies in request order. Height 13 is past the tip at
    // 12, and its error leaves the calls after it unaffected.
    client.Send(
        rpctest::Post("[{\"method\":\"getblockcount\",\"id\":1},"
                      "{\"method\":\"getblockhash\",\"params\":[12],\"id\":2},"
                      "{\"method\":\"getblockhash\",\"params\":[13],\"id\":3},"
                      "{\"method\":\"getconnectioncount\",\"id\":4},{\"method\":\"getpeerinfo\",\"id\":5}]"));
    EXPECT_EQ(
        client.ReadReply().strBody,
        "[{\"result\":12,\"error\":null,\"id\":1},{\"result\":\"" + vMain[12].block.GetHash().ToHex() +
            "\",\"error\":null,\"id\":2},{\"result\":null,\"error\":{\"code\":-1,\"message\":\"Block number "
            "out of range.\"},\"id\":3},{\"result\":0,\"error\":null,\"id\":4},"
            "{\"result\":[],\"error\":null,\"id\":5}]\n");
    client.Send(rpctest::Post("{\"method\":\"getinfo\",\"id\":6}"));
    CJsonValue info;
    ASSERT_TRUE(ParseJsonValue(client.ReadReply().strBody, info));
    EXPECT_EQ(info["result"]["blocks"], CJsonValue(12));
    EXPECT_EQ(info["result"]["testnet"], CJsonValue(true));
    // Compared as printed text, because the reply carries the difficulty rounded to eight decimals
    // and need not equal the full double.
    EXPECT_EQ(WriteJson(info["result"]["difficulty"]),
              WriteJson(CJsonValue(UNDER_CS_MAIN(GetDifficulty(ChainState().pindexTip)))));
    client.Send(rpctest::Post("{\"method\":\"getblock\",\"params\":[\"" + vMain[12].block.GetHash().ToHex() +
                              "\"],\"id\":4}"));
    CJsonValue reply;
    ASSERT_TRUE(ParseJsonValue(client.ReadReply().strBody, reply));
    EXPECT_EQ(reply["result"]["height"], CJsonValue(12));
    EXPECT_EQ(reply["result"]["confirmations"], CJsonValue(1));
    client.Send(rpctest::Post("{\"method\":\"getblock\",\"params\":[\"00\"],\"id\":5}"));
    rpctest::CRawReply replyError = client.ReadReply();
    // For a single call the command's error also sets the HTTP status, while the body still
    // carries result, error and id.
    EXPECT_EQ(replyError.StatusLine(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(replyError.strBody,
              "{\"result\":null,\"error\":{\"code\":-5,\"message\":\"Block not found\"},\"id\":5}\n");
}

TEST_F(ChainCommandsTest, AnsweredToPythonsHttpClient)
{
    StartWithMainTo(7);
    rpctest::CTestServer server;
    CTempDirectory dir;
    const std::string strScript = dir / "call.py";
    // One HTTPConnection serves all three calls. Python's client would reconnect by itself after a
    // close, so the script prints the Connection header to show that the server offers to keep it
    // open. For getblock only the height is printed, and a JSON null error appears as None.
    WriteWholeFile(
        strScript,
        "import base64, http.client, json, sys\n"
        "conn = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=10)\n"
        "auth = 'Basic ' + base64.b64encode(b'tester:pw123456').decode()\n"
        "calls = [('getblockcount', []), ('getblockhash', [7]), ('getblock', [sys.argv[2]])]\n"
        "for i, (method, params) in enumerate(calls):\n"
        "    conn.request('POST', '/', json.dumps({'method': method, 'params': params, 'id': i}),\n"
        "                 {'Authorization': auth, 'Content-Type': 'application/json'})\n"
        "    r = conn.getresponse()\n"
        "    body = json.loads(r.read())\n"
        "    result = body['result']['height'] if method == 'getblock' else body['result']\n"
        "    print(r.status, r.getheader('Connection'), result, body['error'], body['id'])\n");
    // The port becomes sys.argv[1] and the hash of block 5 sys.argv[2], so the getblock line shows
    // 5 as its result.
    FILE* pipe = popen(("python3 " + strScript + " " + std::to_string(server.Port()) + " " +
                        vMain[5].block.GetHash().ToHex())
                           .c_str(),
                       "r");
    ASSERT_NE(pipe, nullptr);
    std::string strOut;
    char buf[256];
    while (fgets(buf, sizeof(buf), pipe))
        strOut += buf;
    // A Python exception or a missing interpreter gives a nonzero exit status, so it is caught
    // here as well as in the text comparison.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(strOut, "200 keep-alive 7 None 0\n200 keep-alive " + vMain[7].block.GetHash().ToHex() +
                          " None 1\n200 keep-alive 5 None 2\n");
}
