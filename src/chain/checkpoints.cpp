/*
 * Pins chosen main-network heights to fixed block hashes and answers queries about them. The
 * built-in table is filled once during static initialization, and the queries read it through one
 * pointer, which a test object can redirect to its own table for as long as it lives. On the test
 * network the queries return before touching the table, so an override has no effect there.
 */
#include "chain/checkpoints.h"

#include "chain/chainparams.h"
#include "util/check.h"
#include "util/network.h"

#include <utility>

namespace {

std::map<int32_t, uint256> BuildCheckpointMap()
{
    static const struct
    {
        int32_t nHeight;
        const char* pszHash;
    } checkpoints[] = {
        // The genesis hash comes from its text rather than from hashGenesisBlock, whose own
        // initialization may run after this one.
        {0, MAIN_GENESIS_HASH_HEX},
        {1008, "0x684878ea46ceadb53f36d588cd4caab514dd653082b4cc67e00974b5d95e9e73"},
        {53782, "0xa6a6b11921b4a2ad69b74d0947ea3cecbde7d90c7c0e408654391a63f0d5b240"},
        {112621, "0x2b5f0412e5e2c3261bc80d8863ad55921ccbd5ff23565a58a0c985ddc884ae11"},
        {156041, "0x067579d9f7d514109f4c1e26ff95f900829f993a4839feb9d2c54b76b46f1b0d"},
        {156059, "0xbee2b355889312057c3aec0ba3ac3e25e1f8df61e9015deca1a9e8e26f42bc21"},
        {300000, "0x6492589f8991d80a02e85afaf53a54fa2015fdb3a607317e940d1c7957aa07f7"},
        {800001, "0xd22b8e894abb9c0e1db8017539171153c9b59a4f4d96aef95a059b416edde09c"},
        {1000078, "0xcf79ae4b4d1bfcdcbf5ebc8981c7b790f5efa3bb5fee2dc9740f4d8668f1cb36"},
        {1300781, "0xa112823b6b8cec2ef49d7868aa4cb63e845921e7c29e5a994adc1715f08ddc16"},
        {1670000, "0x7186cb37333fc80c1493a50f4d60c4846460525af93031a06ec674ac7eeb272e"},
    };
    std::map<int32_t, uint256> map;
    for (const auto& checkpoint : checkpoints) {
        uint256 hash;
        hash.SetFromHex(checkpoint.pszHash);
        map[checkpoint.nHeight] = hash;
    }
    return map;
}

} // namespace

// Filled by a function call at start-up, so a static initializer in another source file cannot
// rely on finding it filled.
const std::map<int32_t, uint256> mapCheckpointHash = BuildCheckpointMap();

namespace {

// The table in force: the built-in one unless a test replaced it.
const std::map<int32_t, uint256>* pCheckpointTable = &mapCheckpointHash;

} // namespace

CCheckpointTableOverride::CCheckpointTableOverride(std::map<int32_t, uint256> mapTableIn)
    : mapTable(std::move(mapTableIn))
{
    // Overrides cannot nest: the destructor goes back to the built-in table, not to whichever
    // table was in force before.
    ALWAYS_ASSERT(pCheckpointTable == &mapCheckpointHash);
    pCheckpointTable = &mapTable;
}

CCheckpointTableOverride::~CCheckpointTableOverride()
{
    pCheckpointTable = &mapCheckpointHash;
}

bool CheckAgainstCheckpoint(int32_t nHeight, const uint256& hash)
{
    if (fTestNetwork) return true;
    auto it = pCheckpointTable->find(nHeight);
    // A height without an entry passes with any hash: with the built-in table 1009 is free, 1008
    // is not.
    if (it == pCheckpointTable->end()) return true;
    return hash == it->second;
}

int32_t LastCheckpointHeight()
{
    // The empty test must come first, since rbegin() of an empty map cannot be dereferenced.
    if (fTestNetwork || pCheckpointTable->empty()) return 0;
    return pCheckpointTable->rbegin()->first;
}

CBlockIndexEntry* FindLastKnownCheckpoint(const CBlockIndexMap& mapIndex)
{
    if (fTestNetwork) return nullptr;
    // Walks from the greatest height down and looks up by hash alone: with 1008 and 53782 indexed
    // but nothing higher, the entry for 53782 is returned.
    for (auto it = pCheckpointTable->rbegin(); it != pCheckpointTable->rend(); ++it) {
        if (CBlockIndexEntry* pindex = mapIndex.Find(it->second)) return pindex;
    }
    return nullptr;
}
