/*
 * Turns the in-memory block index, blocks read from disk and the memory pool into JSON values for
 * queries. Each RPC method first answers a help request or a wrong parameter count by throwing its
 * usage text, and only then looks at the state reached through ChainState(). getblock has the
 * longest path: the hash finds an index entry, the entry locates the block on disk, and
 * DescribeBlock combines the two, using GetDifficulty and BitsToHex for the target.
 */
#include "rpc/chaincommands.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/mempool.h"
#include "chain/merkletx.h"
#include "rpc/messages.h"
#include "serialize/serialize.h"
#include "util/strencodings.h"
#include "util/uint256.h"

#include <stdexcept>
#include <vector>

// The top byte of nBits is an exponent in bytes and the low three bytes are a mantissa. The
// mantissa ratio is taken first, then scaled by 256 for each exponent step away from 29. For
// 0x1e0ffff0 the ratio is 65535 / 1048560 = 0.0625, and exponent 30 divides once more, giving
// about 0.000244.
double GetDifficulty(const CBlockIndexEntry* pindex)
{
    if (!pindex) pindex = ChainState().pindexTip;
    if (!pindex) return 1.0;
    int nShift = static_cast<int>(pindex->nBits >> 24);
    double dDiff = 65535.0 / static_cast<double>(pindex->nBits & 0x00ffffff);
    while (nShift < 29) {
        dDiff *= 256.0;
        nShift++;
    }
    while (nShift > 29) {
        dDiff /= 256.0;
        nShift--;
    }
    return dDiff;
}

std::string BitsToHex(uint32_t nBits)
{
    // Shifting out the bytes by hand fixes their order whatever the byte order of the host.
    const unsigned char vch[4] = {static_cast<unsigned char>(nBits >> 24),
                                  static_cast<unsigned char>(nBits >> 16),
                                  static_cast<unsigned char>(nBits >> 8), static_cast<unsigned char>(nBits)};
    return BytesToHex(vch, vch + 4);
}

CJsonValue DescribeBlock(const CBlock& block, const CBlockIndexEntry* pindex)
{
    CJsonValue result = CJsonValue::EmptyObject();
    result.PushMember("hash", block.GetHash().ToHex());
    // The confirmations are obtained through the block's first transaction, linked to the block by
    // its merkle branch. at(0) throws on a block without transactions instead of reading past the
    // end.
    CMerkleBranchTx txGen(block.vtx.at(0));
    txGen.SetMerkleBranch(&block);
    CBlockIndexEntry* pindexDepth = nullptr;
    result.PushMember("confirmations", txGen.GetChainDepth(pindexDepth));
    result.PushMember("size", SerializedSize(block));
    result.PushMember("height", pindex->nHeight);
    result.PushMember("version", block.nVersion);
    result.PushMember("merkleroot", block.hashMerkleRoot.ToHex());
    CJsonValue txs = CJsonValue::EmptyArray();
    for (const CTransaction& tx : block.vtx)
        txs.PushBack(tx.GetHash().ToHex());
    result.PushMember("tx", std::move(txs));
    result.PushMember("time", block.nTime);
    result.PushMember("nonce", block.nNonce);
    result.PushMember("bits", BitsToHex(block.nBits));
    result.PushMember("difficulty", GetDifficulty(pindex));
    // A missing neighbour leaves its member out altogether; it is not sent as null.
    if (pindex->pprev) result.PushMember("previousblockhash", pindex->pprev->GetBlockHash().ToHex());
    if (pindex->pnext) result.PushMember("nextblockhash", pindex->pnext->GetBlockHash().ToHex());
    return result;
}

CJsonValue getblockcount(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getblockcount\n"
                                 "Returns the number of blocks in the longest block chain.");
    return ChainState().nBestHeight;
}

CJsonValue getdifficulty(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error(
            "getdifficulty\n"
            "Returns the proof-of-work difficulty as a multiple of the minimum difficulty.");
    return GetDifficulty();
}

CJsonValue getblockhash(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("getblockhash <index>\n"
                                 "Returns hash of block in best-block-chain at <index>.");
    // The whole integer is range-checked: 2^32 is out of range, not height 0.
    int64_t nHeight = params[0].GetInt64();
    // This check must precede the walk below, which would otherwise stop at the tip for a height
    // that is too large and at the first block for a negative one.
    if (nHeight < 0 || nHeight > ChainState().nBestHeight) throw std::runtime_error("Block number out of range.");
    // The walk goes back from the tip along pprev, so its cost grows with the distance from the
    // tip: with the tip at 1000, height 998 takes two steps.
    const CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(ChainState().hashBestChain);
    if (pindex == nullptr) throw std::runtime_error("Block number out of range.");
    while (pindex->pprev && nHeight < pindex->nHeight)
        pindex = pindex->pprev;
    return pindex->GetBlockHash().ToHex();
}

CJsonValue getblock(const CJsonArray& params, bool fHelp)
{
    if (fHelp || params.size() != 1)
        throw std::runtime_error("getblock <hash>\n"
                                 "Returns details of a block with given block-hash.");
    uint256 hash;
    hash.SetFromHex(params[0].GetStr());
    // The lookup goes by hash alone, with no test here that the block lies on the best chain.
    const CBlockIndexEntry* pindex = ChainState().mapBlockIndex.Find(hash);
    // Thrown as an error object so that the failure carries its own code, which a runtime_error
    // cannot.
    if (pindex == nullptr) throw MakeRPCError(RPC_INVALID_ADDRESS_OR_KEY, "Block not found");
    CBlock block;
    // A block whose data cannot be read back is reported, not described from an empty block.
    if (!ReadBlockFromDisk(block, pindex, true) || block.vtx.empty())
        throw std::runtime_error("Can't read block from disk");
    return DescribeBlock(block, pindex);
}

CJsonValue getrawmempool(const CJsonArray& params, bool fHelp)
{
    if (fHelp || !params.empty())
        throw std::runtime_error("getrawmempool\n"
                                 "Returns all transaction ids in memory pool.");
    // The hashes are gathered first and formatted afterwards; an empty pool gives an empty array,
    // not null.
    std::vector<uint256> vHashes;
    ChainState().mempool.ListTxHashes(vHashes);
    CJsonValue result = CJsonValue::EmptyArray();
    for (const uint256& hash : vHashes)
        result.PushBack(hash.ToHex());
    return result;
}
