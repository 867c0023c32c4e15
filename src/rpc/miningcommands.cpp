/*
 * Serves miners over JSON-RPC: hands out work, takes solved blocks back, switches the built-in
 * miner and reports hash rates. getwork and getworkex each keep a cache of blocks that pay the
 * main wallet; a solution is matched to its block by the merkle root in the returned data, then
 * completed with its time, nonce and coinbase before it is checked. getblocktemplate either
 * describes a cached template or passes a whole submitted block to ProcessBlock. The cache
 * pointers are filled on first use without a lock of their own, so the commands rely on the
 * dispatcher holding cs_main.
 */
#include "rpc/miningcommands.h"

#include "chain/block.h"
#include "chain/blockindex.h"
#include "chain/chainparams.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/processblock.h"
#include "chain/status.h"
#include "chain/txdb.h"
#include "chain/txinputs.h"
#include "chain/walletregistry.h"
#include "crypto/bignum.h"
#include "mining/blocktemplate.h"
#include "mining/hashmeter.h"
#include "mining/minedblock.h"
#include "mining/miner.h"
#include "mining/workbuffers.h"
#include "mining/workcache.h"
#include "net/netstate.h"
#include "net/peernode.h"
#include "rpc/chaincommands.h"
#include "rpc/messages.h"
#include "serialize/streams.h"
#include "util/args.h"
#include "util/endian.h"
#include "util/log.h"
#include "util/network.h"
#include "util/strencodings.h"
#include "util/version.h"
#include "wallet/wallet.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A snapshot only: the lock is released on return, so the last peer may be gone by the time the
// caller acts on the answer.
bool HasConnectedPeer()
{
    LOCK(NetState().cs_vNodes);
    return !NetState().vNodes.empty();
}

// The connection and download checks of the work commands.
void CheckReadyForWork(const char* pszNotConnected)
{
    // The peer check comes first, so a node with no peers answers -9 even while it is also behind
    // on blocks.
    if (!HasConnectedPeer()) throw MakeRPCError(RPC_CLIENT_NOT_CONNECTED, pszNotConnected);
    if (IsInitialSync())
        throw MakeRPCError(RPC_CLIENT_IN_INITIAL_DOWNLOAD, "Solvenar is downloading blocks...");
}

// The main wallet, which pays the coinbases of the work handed out and keeps the keys.
CWallet* MiningWallet()
{
    // dynamic_cast turns a null pointer into null, so the one test below covers both a missing
    // wallet and a registered one that is not a CWallet.
    CWallet* pwallet = dynamic_cast<CWallet*>(GetMainWallet());
    if (!pwallet) throw MakeRPCError(RPC_WALLET_ERROR, "No wallet is loaded");
    return pwallet;
}

// Writes the bytes in memory order, without the reversal that showing a hash as a number would
// need.
std::string HexOf(const unsigned char* p, size_t n)
{
    return BytesToHex(p, p + n);
}

// The target of the compact bits in stored order (least significant byte first).
std::string StoredTargetHex(uint32_t nBits)
{
    // For example, bits 0x1d00ffff stand for a target with 0xffff just below its top four zero
    // bytes. In stored order the text is 52 zeros, then "ffff", then 8 zeros.
    const uint256 hashTarget = CBigNum().SetCompactBits(nBits).GetUint256();
    return HexOf(hashTarget.begin(), hashTarget.size());
}

// The merkle root, time and nonce of a solved "data" buffer (128 bytes, words byte-swapped).
struct CSubmittedHeader
{
    // Identifies the work: FindWork looks up the kept block by this root.
    uint256 hashMerkleRoot;
    uint32_t nTime;
    uint32_t nNonce;
};

// Undoes the word swap of the "data" text and picks out the fields a miner sends back. The vector
// is taken by value because the swap is done in place. Version, previous hash and bits are not
// read: the kept block's own values stand.
CSubmittedHeader ReadSubmittedData(std::vector<unsigned char> vchData)
{
    // The fixed offsets below reach up to byte 79, so the length must be checked before anything
    // is read.
    if (vchData.size() != WORK_DATA_SIZE) throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid parameter");
    // Reverses the bytes within each 4-byte word: 01 02 03 04 becomes 04 03 02 01. The 128 bytes
    // make 32 words.
    ByteSwapWords(vchData.data(), WORK_DATA_SIZE / 4);
    CSubmittedHeader header;
    // Header layout: version at 0, previous hash at 4, merkle root at 36, time at 68, bits at 72,
    // nonce at 76.
    std::memcpy(header.hashMerkleRoot.begin(), &vchData[36], 32);
    header.nTime = ReadLittleEndian32(&vchData[68]);
    header.nNonce = ReadLittleEndian32(&vchData[76]);
    return header;
}

// The caches live as long as the process (made on first use, under cs_main like every call); never
// destroyed at exit, so that no reserved key is handed back to a wallet that is already gone.
CWorkCache* pGetworkCache = nullptr;
// Kept apart from getwork's cache: the two follow different time rules, and work handed out by one
// command is looked up only in that command's cache.
CWorkCache* pGetworkexCache = nullptr;
CTemplateCache* pBlockTemplateCache = nullptr;

CWorkCache& GetworkCache()
{
    if (!pGetworkCache) pGetworkCache = new CWorkCache(CWorkCache::TimeRule::REFRESH_BLOCK_TIME);
    return *pGetworkCache;
}

CWorkCache& GetworkexCache()
{
    if (!pGetworkexCache) pGetworkexCache = new CWorkCache(CWorkCache::TimeRule::EARLIEST_TIME_ONLY);
    return *pGetworkexCache;
}

CTemplateCache& BlockTemplateCache()
{
    if (!pBlockTemplateCache) pBlockTemplateCache = new CTemplateCache();
    return *pBlockTemplateCache;
}

} // namespace

// Drops the caches so that the next call makes new ones. Call it while the wallet still exists,
// since destroying a cache can hand a reserved key back to it, and with no mining command running,
// since the blocks those commands work on belong to the caches.
void ResetMiningWorkCaches()
{
    delete pGetworkCache;
    // Cleared at once, because the accessors make a new cache only when the pointer is null.
    pGetworkCache = nullptr;
    delete pGetworkexCache;
    pGetworkexCache = nullptr;
    delete pBlockTemplateCache;
    pBlockTemplateCache = nullptr;
}

// Estimates hashes per second from the time the last nBlocks blocks took and the current
// difficulty. Gives 0 whenever there is nothing to measure: no tip, only the genesis block, or a
// time span that is not positive.
int64_t EstimateNetworkHashRate(int nBlocks)
{
    const CBlockIndexEntry* pindexBest = ChainState().pindexTip;
    if (!pindexBest) return 0;
    // Zero or a negative count means the blocks since the last multiple of 2016, plus one. At
    // height 4035 the remainder is 3, so 4 blocks are used.
    if (nBlocks <= 0) nBlocks = pindexBest->nHeight % 2016 + 1;
    // A tip at height 50 has only 50 blocks behind it, so a request for 120 is cut to 50.
    if (nBlocks > pindexBest->nHeight) nBlocks = pindexBest->nHeight;
    // At height 0 the cut leaves 0 blocks, which would otherwise be a divisor below.
    if (nBlocks <= 0) return 0;

    const CBlockIndexEntry* pindexFirst = pindexBest;
    // Walks back nBlocks steps, so the span covers nBlocks intervals between blocks, not nBlocks -
    // 1.
    for (int i = 0; i < nBlocks && pindexFirst->pprev; i++)
        pindexFirst = pindexFirst->pprev;
    // Widened to signed before subtracting: block times need not ascend, and a negative difference
    // must show as negative for the test below.
    const int64_t nSpan = static_cast<int64_t>(pindexBest->nTime) - static_cast<int64_t>(pindexFirst->nTime);
    if (nSpan <= 0) return 0;
    const double dTimePerBlock = static_cast<double>(nSpan) / nBlocks;
    // Difficulty times 2^32 is taken as the hashes one block needs. With difficulty 1 and 120
    // blocks in 72000 seconds, a block takes 600 seconds, and 4294967296 / 600 gives 7158278 after
    // the fraction is dropped.
    return static_cast<int64_t>(GetDifficulty() * 4294967296.0 / dTimePerBlock);
}

// Without a parameter it hands out work from the cache; with one it treats the parameter as solved
// data. The readiness and wallet checks apply to both, so a solution is refused too while the node
// has no peers or is still downloading.
CJsonValue getwork(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error(
            "getwork [data]\n"
            "If [data] is not specified, returns formatted hash data to work on:\n"
            "  \"midstate\" : precomputed hash state after hashing the first half of the data (DEPRECATED)\n"
            "  \"data\" : block data\n"
            "  \"hash1\" : formatted hash buffer for second hash (DEPRECATED)\n"
            "  \"target\" : little endian hash target\n"
            "If [data] is specified, tries to solve the block and returns true if it was successful.");

    CheckReadyForWork("Solvenar is not connected!");
    CWallet* pwallet = MiningWallet();
    CWorkCache& cache = GetworkCache();

    if (params.empty()) {
        // The block stays in the cache's hands: it is not freed here, and a later submission finds
        // it again by its merkle root.
        CBlock* pblock = cache.NextWork(pwallet);
        if (!pblock) throw MakeRPCError(RPC_OUT_OF_MEMORY, "Out of memory");
        unsigned char midstate[WORK_MIDSTATE_SIZE], data[WORK_DATA_SIZE], hash1[WORK_HASH1_SIZE];
        BuildHashBuffers(*pblock, midstate, data, hash1);
        CJsonValue result = CJsonValue::EmptyObject();
        result.PushMember("midstate", HexOf(midstate, sizeof(midstate)));
        result.PushMember("data", HexOf(data, sizeof(data)));
        result.PushMember("hash1", HexOf(hash1, sizeof(hash1)));
        result.PushMember("target", StoredTargetHex(pblock->nBits));
        result.PushMember("algorithm", "scrypt:1024,1,1");
        return result;
    }

    // Throws -8 unless the text decodes to exactly the size that was handed out.
    const CSubmittedHeader header = ReadSubmittedData(HexToBytes(params[0].GetStr()));
    CBlock* pblock;
    CScript scriptSig;
    // Work the cache does not know gives false, not an error, so a miner returning old work is
    // simply told that it did not succeed.
    if (!cache.FindWork(header.hashMerkleRoot, pblock, scriptSig)) return false;
    pblock->nTime = header.nTime;
    pblock->nNonce = header.nNonce;
    // The kept block may have served other work since, with another coinbase script. The script
    // that belongs to this root is put back before the tree is built, because the coinbase's hash
    // feeds the merkle root; the other way round, the header would not be the one the miner
    // solved.
    pblock->vtx[0].vin[0].scriptSig = scriptSig;
    pblock->hashMerkleRoot = pblock->BuildMerkleTree();
    // The cache's reserve key goes along with the block, since the coinbase was made to pay the
    // wallet with it.
    return CheckMinedBlock(*pblock, pwallet, *cache.ReserveKey());
}

// Like getwork, but the miner also gets the coinbase and its merkle branch, so that it can change
// the coinbase and work out new roots without asking again. A submission may carry the changed
// coinbase as second parameter.
CJsonValue getworkex(const CJsonArray& params, bool fHelp)
{
    WriteDebugLog(">>> In getworkex ....\n");
    if (fHelp || params.size() > 2)
        throw std::runtime_error("getworkex [data, coinbase]\n"
                                 "If [data, coinbase] is not specified, returns extended work data.\n");

    CheckReadyForWork("Solvenar is not connected!!!");
    CWallet* pwallet = MiningWallet();
    CWorkCache& cache = GetworkexCache();

    if (params.empty()) {
        CBlock* pblock = cache.NextWork(pwallet);
        if (!pblock) throw MakeRPCError(RPC_OUT_OF_MEMORY, "Out of memory");
        // The builder fills three buffers, but only "data" goes into this reply.
        unsigned char midstate[WORK_MIDSTATE_SIZE], data[WORK_DATA_SIZE], hash1[WORK_HASH1_SIZE];
        BuildHashBuffers(*pblock, midstate, data, hash1);

        CDataStream ssCoinbase(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        ssCoinbase << pblock->vtx[0];
        // The branch for position 0, the coinbase: the hashes to combine with the coinbase's own,
        // from the bottom up, to reach the root. A block of 5 transactions shrinks to 3, 2 and 1
        // nodes, so the branch has 3 hashes; a block with only the coinbase has none.
        const std::vector<uint256> vMerkle = pblock->ExtractMerkleBranch(0);

        CJsonValue result = CJsonValue::EmptyObject();
        result.PushMember("data", HexOf(data, sizeof(data)));
        result.PushMember("target", StoredTargetHex(pblock->nBits));
        result.PushMember(
            "coinbase", HexOf(reinterpret_cast<const unsigned char*>(ssCoinbase.data()), ssCoinbase.size()));
        WriteDebugLog("DEBUG: merkle size %i\n", static_cast<int>(vMerkle.size()));
        CJsonValue merkle = CJsonValue::EmptyArray();
        for (const uint256& hash : vMerkle) {
            WriteDebugLog("%s\n", hash.ToHex().c_str());
            // Sent in stored byte order, ready for hashing, while the log line above uses ToHex.
            merkle.PushBack(HexOf(hash.begin(), hash.size()));
        }
        result.PushMember("merkle", merkle);
        return result;
    }

    std::vector<unsigned char> vchCoinbase;
    // A missing or empty second parameter leaves the vector empty, which below means that the kept
    // coinbase is used.
    if (params.size() > 1) vchCoinbase = HexToBytes(params[1].GetStr());
    const CSubmittedHeader header = ReadSubmittedData(HexToBytes(params[0].GetStr()));

    // A replacement coinbase is read whole before anything changes: the kept block goes on serving
    // work, which rewrites the script of the coinbase's first input.
    CTransaction txCoinbase;
    if (!vchCoinbase.empty()) {
        CDataStream ssCoinbase(vchCoinbase, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
        ssCoinbase >> txCoinbase;
        // Later work writes to vin[0] of the kept block's coinbase, so one without inputs must not
        // get in.
        if (txCoinbase.vin.empty())
            throw MakeRPCError(RPC_DESERIALIZATION_ERROR, "Coinbase transaction has no inputs");
    }

    CBlock* pblock;
    CScript scriptSig;
    // The lookup goes by the root in "data", so that must be a root this cache handed out even
    // when a changed coinbase is sent; the root for the changed coinbase is worked out below.
    if (!cache.FindWork(header.hashMerkleRoot, pblock, scriptSig)) return false;
    pblock->nTime = header.nTime;
    pblock->nNonce = header.nNonce;
    // A replacement coinbase is taken whole, with its own script; otherwise the script that went
    // with this root is restored, as in getwork.
    if (vchCoinbase.empty())
        pblock->vtx[0].vin[0].scriptSig = scriptSig;
    else
        pblock->vtx[0] = txCoinbase;
    // Must follow the coinbase change, since the root is computed from the transactions as they
    // now stand.
    pblock->hashMerkleRoot = pblock->BuildMerkleTree();
    return CheckMinedBlock(*pblock, pwallet, *cache.ReserveKey());
}

namespace {

// One entry of "transactions": data and hash, and with its inputs found its fee, the positions of
// the template's transactions it spends from, and its signature operations.
CJsonValue DescribeTemplateTransaction(const CTransaction& tx, const uint256& hashTx, CTxDB& txdb,
                                       const std::map<uint256, int64_t>& mapTxPos)
{
    CDataStream ssTx(SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    ssTx << tx;
    CJsonValue entry = CJsonValue::EmptyObject();
    entry.PushMember("data", HexOf(reinterpret_cast<const unsigned char*>(ssTx.data()), ssTx.size()));
    entry.PushMember("hash", hashTx.ToHex());

    FetchedInputMap mapInputs;
    PendingTxIndexMap mapUnused;
    bool fInvalid = false;
    // When the inputs cannot be found the entry goes out with data and hash only, since fee,
    // depends and sigops are all worked out from the spent outputs.
    if (!FetchInputs(tx, txdb, mapUnused, false, false, mapInputs, fInvalid)) return entry;

    // What the inputs bring in beyond what the outputs pay: 500 in and 480 out gives a fee of 20.
    entry.PushMember("fee", tx.GetValueIn(mapInputs) - tx.GetValueOut());
    CJsonValue depends = CJsonValue::EmptyArray();
    // Parents already in the chain are not in mapTxPos and are left out. The map holds the block's
    // transactions up to this one, so a parent is found only if it stands earlier in the block.
    for (const auto& input : mapInputs) {
        auto mi = mapTxPos.find(input.first);
        if (mi != mapTxPos.end()) depends.PushBack(mi->second);
    }
    entry.PushMember("depends", depends);
    // Script-hash operations can be counted only with the spent outputs at hand, which is why this
    // waits for the fetch.
    entry.PushMember("sigops", static_cast<int64_t>(tx.GetBasicSigOpCount() + tx.CountP2SHSigOps(mapInputs)));
    return entry;
}

// Builds the "template" answer from the cached block. The block is only read here, so the same
// template can serve further calls.
CJsonValue BlockTemplateReply() EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    CheckReadyForWork("Solvenar is not connected!");
    CWallet* pwallet = MiningWallet();
    CTemplateCache& cache = BlockTemplateCache();
    CBlock* pblock = cache.CurrentTemplate(pwallet);
    if (!pblock) throw MakeRPCError(RPC_OUT_OF_MEMORY, "Out of memory");
    // The mintime and height below are worked out from this entry, so it has to be the block the
    // template builds on, not just whatever the tip is.
    const CBlockIndexEntry* pindexPrev = cache.TemplateTip();

    CJsonValue transactions = CJsonValue::EmptyArray();
    {
        // One database handle serves the lookups of the whole loop and is closed by the end of
        // this scope, before the reply is put together.
        CTxDB txdb("r");
        std::map<uint256, int64_t> mapTxPos;
        int64_t nPos = 0;
        for (const CTransaction& tx : pblock->vtx) {
            const uint256 hashTx = tx.GetHash();
            // Entered before the coinbase is skipped, so the coinbase takes position 0 and the
            // first listed transaction position 1. If the second listed one spends the first, its
            // "depends" is [1].
            mapTxPos[hashTx] = nPos++;
            if (tx.IsCoinbase()) continue;
            transactions.PushBack(DescribeTemplateTransaction(tx, hashTx, txdb, mapTxPos));
        }
    }

    CJsonValue aux = CJsonValue::EmptyObject();
    aux.PushMember("flags", BytesToHex(scriptCoinbaseFlags.begin(), scriptCoinbaseFlags.end()));

    // The same for each reply, so it is built once, on the first call.
    static const CJsonValue mutableList(CJsonArray{"time", "transactions", "prevblock"});

    CJsonValue result = CJsonValue::EmptyObject();
    result.PushMember("version", pblock->nVersion);
    result.PushMember("previousblockhash", pblock->hashPrevBlock.ToHex());
    result.PushMember("transactions", transactions);
    result.PushMember("coinbaseaux", aux);
    result.PushMember("coinbasevalue", pblock->vtx[0].vout[0].nValue);
    // Written with ToHex, not in the stored byte order that getwork and getworkex use for their
    // "target".
    result.PushMember("target", CBigNum().SetCompactBits(pblock->nBits).GetUint256().ToHex());
    // A block's time must be later than the median time of the blocks before it, so the smallest
    // allowed value is one second more: a median of 1000 gives 1001.
    result.PushMember("mintime", MedianPastBlockTime(pindexPrev) + 1);
    result.PushMember("mutable", mutableList);
    result.PushMember("noncerange", "00000000ffffffff");
    result.PushMember("sigoplimit", static_cast<int64_t>(MAX_BLOCK_SIGOPS));
    result.PushMember("sizelimit", static_cast<int64_t>(MAX_BLOCK_SIZE));
    result.PushMember("curtime", static_cast<int64_t>(pblock->nTime));
    result.PushMember("bits", BitsToHex(pblock->nBits));
    result.PushMember("height", static_cast<int64_t>(pindexPrev->nHeight) + 1);
    return result;
}

// Takes a complete serialized block and hands it to ProcessBlock. It uses neither the template
// cache nor the wallet, so the block need not come from a template given out here, and the peer
// and download checks are not made. Null means accepted.
CJsonValue SubmitBlock(const CJsonValue& oparam) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main)
{
    const CJsonValue* pdata = oparam.FindMember("data");
    // A missing "data" becomes a null value, so that mode "submit" without data fails in GetStr's
    // type check instead of following a null pointer.
    const CJsonValue data = pdata ? *pdata : CJsonValue();
    const std::vector<unsigned char> vchBlock = HexToBytes(data.GetStr());
    CDataStream ssBlock(vchBlock, SERIAL_NETWORK, PROTOCOL_VERSION_NUMBER);
    CBlock block;
    ssBlock >> block;
    // The null first argument says that no peer sent this block.
    if (ProcessBlock(nullptr, &block)) return CJsonValue();
    return "rejected";
}

} // namespace

CJsonValue getblocktemplate(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error(
            "getblocktemplate [params]\n"
            "If [params] does not contain a \"data\" key, returns data needed to construct a block to work "
            "on:\n"
            "  \"version\" : block version\n"
            "  \"previousblockhash\" : hash of current highest block\n"
            "  \"transactions\" : contents of non-coinbase transactions that should be included in the next "
            "block\n"
            "  \"coinbaseaux\" : data that should be included in coinbase\n"
            "  \"coinbasevalue\" : maximum allowable input to coinbase transaction, including the generation "
            "award "
            "and transaction fees\n"
            "  \"target\" : hash target\n"
            "  \"mintime\" : minimum timestamp appropriate for next block\n"
            "  \"curtime\" : current timestamp\n"
            "  \"mutable\" : list of ways the block template may be changed\n"
            "  \"noncerange\" : range of valid nonces\n"
            "  \"sigoplimit\" : limit of sigops in blocks\n"
            "  \"sizelimit\" : limit of block size\n"
            "  \"bits\" : compressed target of next block\n"
            "  \"height\" : height of the next block\n"
            "If [params] does contain a \"data\" key, tries to solve the block and returns null if it was "
            "successful (and \"rejected\" if not)\n"
            "See https://solvenar.example/doc/getblocktemplate for full specification.");

    const CJsonValue& oparam = params[0];
    oparam.GetObj(); // the type check

    std::string strMode;
    const CJsonValue* pmode = oparam.FindMember("mode");
    const CJsonValue* pdata = oparam.FindMember("data");
    // A "mode" given as a string wins over the presence of "data"; one of another type is ignored.
    // So {} asks for a template, {"data": "..."} submits, and {"mode": "template", "data": "..."}
    // still asks for a template.
    if (pmode && pmode->type() == JSON_STR)
        strMode = pmode->GetStr();
    else
        strMode = (!pdata || pdata->IsNull()) ? "template" : "submit";

    if (strMode == "template") return BlockTemplateReply();
    if (strMode == "submit") return SubmitBlock(oparam);
    throw MakeRPCError(RPC_INVALID_PARAMETER, "Invalid mode");
}

CJsonValue getnetworkhashps(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() > 1)
        throw std::runtime_error(
            "getnetworkhashps [blocks]\n"
            "Returns the estimated network hashes per second based on the last 120 blocks.\n"
            "Pass in [blocks] to override # of blocks, -1 specifies since last difficulty change.");
    // With no parameter the last 120 blocks are used; zero and negative values pass through to the
    // rule for the current 2016-block stretch.
    return EstimateNetworkHashRate(params.empty() ? 120 : params[0].GetInt());
}

CJsonValue getgenerate(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty()) throw std::runtime_error("getgenerate\nReturns true or false.");
    // Reports the -gen setting, which setgenerate rewrites, and not whether a mining thread is
    // running at this moment.
    return GetArgBool("-gen", false);
}

CJsonValue setgenerate(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.empty() || params.size() > 2)
        throw std::runtime_error("setgenerate <generate> [genproclimit]\n"
                                 "<generate> is true or false to turn generation on or off.\n"
                                 "Generation is limited to [genproclimit] processors, -1 is unlimited.");

    bool fGenerate = params[0].GetBool();
    if (params.size() > 1) {
        const int nLimit = params[1].GetInt();
        SetArg("-genproclimit", FormatString("%d", nLimit));
        // A limit of zero processors counts as switching off, whatever the first parameter says:
        // "setgenerate true 0" stores -gen as "0", and getgenerate then answers false.
        if (nLimit == 0) fGenerate = false;
    }
    // The choice is kept as text in the arguments, because getgenerate and getmininginfo read
    // their answers from there.
    SetArg("-gen", fGenerate ? "1" : "0");
    SetGenerateState(fGenerate, MiningWallet());
    return CJsonValue();
}

CJsonValue gethashespersec(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error(
            "gethashespersec\nReturns a recent hashes per second performance measurement while generating.");
    return GetRecentHashesPerSec();
}

CJsonValue getmininginfo(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getmininginfo\nReturns an object containing mining-related information.");

    CJsonValue result = CJsonValue::EmptyObject();
    result.PushMember("blocks", static_cast<int64_t>(ChainState().nBestHeight));
    result.PushMember("currentblocksize", nTemplateBlockSize.load());
    result.PushMember("currentblocktx", nTemplateBlockTx.load());
    result.PushMember("difficulty", GetDifficulty());
    result.PushMember("errors", GetWarnings("statusbar"));
    result.PushMember("generate", GetArgBool("-gen", false));
    // Cut to 32 bits and then widened for JSON, so a setting of 4294967297 would show as 1.
    // Without a setting it shows -1, which means unlimited.
    result.PushMember("genproclimit",
                      static_cast<int64_t>(static_cast<int32_t>(GetArgInt64("-genproclimit", -1))));
    // Called directly and not through Execute, as the locks are already held. The parameters are
    // known to be empty here, so neither handler throws its help text and getnetworkhashps uses
    // its 120 blocks.
    result.PushMember("hashespersec", gethashespersec(params, false));
    result.PushMember("networkhashps", getnetworkhashps(params, false));
    result.PushMember("pooledtx", static_cast<int64_t>(ChainState().mempool.size()));
    result.PushMember("testnet", fTestNetwork);
    return result;
}
