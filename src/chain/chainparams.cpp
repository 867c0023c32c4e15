/*
 * Defines the chain parameters with main-network values; SelectTestNetworkParams overwrites the
 * magic and genesis hash in place, leaving the proof-of-work limit shared.
 */
#include "chain/chainparams.h"

#include <cstring>

namespace {

uint256 HashFromHex(const char* psz)
{
    uint256 hash;
    hash.SetFromHex(psz);
    return hash;
}

} // namespace

unsigned char pchMessageMagic[4] = {MAIN_MESSAGE_MAGIC[0], MAIN_MESSAGE_MAGIC[1], MAIN_MESSAGE_MAGIC[2],
                                    MAIN_MESSAGE_MAGIC[3]};
uint256 hashGenesisBlock = HashFromHex(MAIN_GENESIS_HASH_HEX);
// 256 one bits shifted right by 20 leave the low 236 set.
CBigNum bnPowLimit(~uint256(0) >> 20);
const std::string strSignedMessageMagic = "Solvenar Signed Message:\n";
CScript scriptCoinbaseFlags;

void SelectTestNetworkParams()
{
    std::memcpy(pchMessageMagic, TEST_MESSAGE_MAGIC, sizeof(pchMessageMagic));
    hashGenesisBlock = HashFromHex(TEST_GENESIS_HASH_HEX);
}
