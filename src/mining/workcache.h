#ifndef SOLVENAR_MINING_WORKCACHE_H
#define SOLVENAR_MINING_WORKCACHE_H

// The templates that the mining commands keep for outside miners. Each command has a cache of its
// own (work handed out by one cannot be submitted through another), with its own reserved key and
// extra nonce. The caches have no lock: every command runs under cs_main.

#include "chain/block.h"
#include "chain/chainstate.h"
#include "script/script.h"
#include "util/uint256.h"
#include "wallet/reservekey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CBlockIndexEntry;
class CWallet;

// When a cache builds a new template: at once when the tip changed since the last build, and for a
// change of the memory pool or the chain (nTxUpdateCount) only when more than nPoolSeconds have
// passed since it (a negative difference never rebuilds); and whenever it holds no template, as
// after a failed build. The caller holds cs_main (the getwork commands run under it).
bool TemplateIsStale(const CBlock* pblockHeld, const CBlockIndexEntry* pindexRecorded,
                     uint32_t nTxUpdateRecorded, int64_t nBuildTime, int64_t nPoolSeconds)
    EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

// The cache of getwork and getworkex: every template built since the tip last changed, and for
// every unit of work handed out its merkle root, its template and the coinbase input script that
// gave that root.
class CWorkCache
{
public:
    // How the time of a new unit of work is set: RefreshBlockTime (getwork, which also renews the
    // target bits on the test network) or only the earliest time (getworkex).
    enum class TimeRule {
        REFRESH_BLOCK_TIME,
        EARLIEST_TIME_ONLY,
    };

    explicit CWorkCache(TimeRule timeRuleIn) : timeRule(timeRuleIn) {}
    ~CWorkCache();
    CWorkCache(const CWorkCache&) = delete;
    CWorkCache& operator=(const CWorkCache&) = delete;

    // A new unit of work from the current template (built anew when stale; a new tip drops every
    // kept template first): fresh time, nonce 0, the next extra nonce. The kept template, or null
    // when a build failed (the new tip, counter and time are recorded all the same). The reserved
    // key is made on pwallet on first use.
    CBlock* NextWork(CWallet* pwallet) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

    // The template and saved coinbase input script of the work with this merkle root; false when
    // none was handed out since the tip changed.
    bool FindWork(const uint256& hashMerkleRoot, CBlock*& pblockRet, CScript& scriptSigRet) const;

    // The cache's reserved key; null before the first NextWork.
    CReserveKey* ReserveKey() { return preservekey.get(); }

    size_t KeptBlockCount() const { return vKeptBlocks.size(); }

private:
    const TimeRule timeRule;
    std::map<uint256, std::pair<CBlock*, CScript>> mapKeptWork;
    std::vector<std::unique_ptr<CBlock>> vKeptBlocks;
    std::unique_ptr<CReserveKey> preservekey;
    CBlock* pblockCurrent = nullptr;
    const CBlockIndexEntry* pindexRecorded = nullptr;
    uint32_t nTxUpdateRecorded = 0;
    int64_t nBuildTime = 0;
    uint32_t nExtraNonce = 0;
};

// The cache of getblocktemplate: the last template built, rebuilt for a pool change at most every
// 5 seconds.
class CTemplateCache
{
public:
    CTemplateCache();
    ~CTemplateCache();
    CTemplateCache(const CTemplateCache&) = delete;
    CTemplateCache& operator=(const CTemplateCache&) = delete;

    // The template with a refreshed time and nonce 0, built anew when stale; null when a build
    // failed (the old template is gone, the new tip, counter and time recorded).
    CBlock* CurrentTemplate(CWallet* pwallet) EXCLUSIVE_LOCKS_REQUIRED(ChainState().cs_main);

    // The tip the template was built on.
    const CBlockIndexEntry* TemplateTip() const { return pindexRecorded; }

private:
    std::unique_ptr<CBlock> pblockTemplate;
    std::unique_ptr<CReserveKey> preservekey;
    const CBlockIndexEntry* pindexRecorded = nullptr;
    uint32_t nTxUpdateRecorded = 0;
    int64_t nBuildTime = 0;
};

#endif // SOLVENAR_MINING_WORKCACHE_H
