#ifndef SOLVENAR_CHAIN_CHAINPARAMS_H
#define SOLVENAR_CHAIN_CHAINPARAMS_H

// The constants that make the block chain this network's own, with their test-network values.

#include "crypto/bignum.h"
#include "script/script.h"
#include "util/uint256.h"

#include <string>

// Hash of the genesis block, as hex text.
inline constexpr const char* MAIN_GENESIS_HASH_HEX =
    "0xed5af2b2ed78e98d04d186d93016066f79c8a0f0d507081c2ebc6166ff6bc4b1";
// The test network builds the same genesis block as the main network, so it starts from the same
// hash; any other value would leave a test node unable to start from an empty data directory.
inline constexpr const char* TEST_GENESIS_HASH_HEX = MAIN_GENESIS_HASH_HEX;

// The four bytes that open every peer message, block-file record and the peers file.
inline constexpr unsigned char MAIN_MESSAGE_MAGIC[4] = {0xc0, 0xc0, 0xc0, 0xc0};
inline constexpr unsigned char TEST_MESSAGE_MAGIC[4] = {0xfc, 0xc1, 0xb7, 0xdc};

// Main-network values at program start; SelectTestNetworkParams switches the first two.
extern unsigned char pchMessageMagic[4];
extern uint256 hashGenesisBlock;
// The easiest target a block may have: 2^236 - 1 (compact form 0x1e0fffff).
extern CBigNum bnPowLimit;
// The prefix of a message before it is hashed for signing.
extern const std::string strSignedMessageMagic;
// Appended by the miner to its coinbase input scripts; empty.
extern CScript scriptCoinbaseFlags;

// Sets the test network's message magic and genesis hash. Called once at start-up with -testnet,
// before any block or message is handled.
void SelectTestNetworkParams();

#endif // SOLVENAR_CHAIN_CHAINPARAMS_H
