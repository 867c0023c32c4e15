/*
 * Builds the chain's first block from fixed constants. The coinbase transaction is completed
 * first, the merkle root is computed from it, and the remaining header fields are then filled in.
 * The expected root is also kept as text, apart from the builder, so that a computed root can be
 * compared with it.
 */
#include "chain/genesis.h"

#include "crypto/bignum.h"
#include "script/script.h"
#include "script/transaction.h"
#include "util/strencodings.h"

#include <string>
#include <vector>

namespace {

const int32_t GENESIS_VERSION = 1;
const uint32_t GENESIS_TIME = 1388322142; // 2013-12-29 13:02:22 UTC
const uint32_t GENESIS_BITS = 0x1e0ffff0;
// The smallest nonce whose scrypt hash meets GENESIS_BITS.
const uint32_t GENESIS_NONCE = 736546;

const char* const GENESIS_COINBASE_TEXT = "Tolemar Kolt";
// One coin is 100000000 units: 88 * 100000000 = 8800000000.
const int64_t GENESIS_COINBASE_VALUE = 8800000000LL; // 88 coins
const char* const GENESIS_OUTPUT_PUBKEY =
    "040184710fa689ad5023690c80f3a49c8f13f8d45b8c857fbcbc8bc4a8e4d3eb4b10f4d4604fa08dce601aaf0f470216fe1b518"
    "50b4acf21b179c45070ac7b03a9";

const char* const GENESIS_MERKLE_ROOT = "df18dcac84416c0640118bd3943dba3aceb627331cb8aaf7b8c477a4ab4807ec";

} // namespace

CBlock BuildGenesisBlock()
{
    CTransaction txNew;
    txNew.nVersion = 1;
    txNew.nLockTime = 0;
    txNew.vin.resize(1);
    txNew.vout.resize(1);
    const std::string strText = GENESIS_COINBASE_TEXT;
    // The pushed values and their order are part of the transaction's hash, so changing any of
    // them changes the merkle root and with it the block hash.
    txNew.vin[0].scriptSig = CScript() << CBigNum(486604799) << CBigNum(4)
                                       << std::vector<unsigned char>(strText.begin(), strText.end());
    txNew.vout[0].nValue = GENESIS_COINBASE_VALUE;
    txNew.vout[0].scriptPubKey = CScript() << HexToBytes(GENESIS_OUTPUT_PUBKEY) << OP_CHECKSIG;

    CBlock block;
    block.vtx.push_back(txNew);
    block.hashPrevBlock.SetNull();
    // Must follow the push_back, since the root is computed from the transactions in the block.
    block.hashMerkleRoot = block.BuildMerkleTree();
    block.nVersion = GENESIS_VERSION;
    block.nTime = GENESIS_TIME;
    block.nBits = GENESIS_BITS;
    block.nNonce = GENESIS_NONCE;
    return block;
}

uint256 GetGenesisMerkleRoot()
{
    uint256 hash;
    hash.SetFromHex(GENESIS_MERKLE_ROOT);
    return hash;
}
