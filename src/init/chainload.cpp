/*
 * Loads the block index during start-up and serves the options that only inspect it. The self-test
 * option returns before the normal load; the printing options need the loaded index and so come
 * after it and after the shutdown check. A false return ends start-up, while a failed load is
 * merely added to the caller's error list and the step goes on. Matching blocks are picked from
 * the index in memory, then read from disk one by one.
 */
#include "init/chainload.h"

#include "chain/block.h"
#include "chain/blockfile.h"
#include "chain/blockindex.h"
#include "chain/chainstate.h"
#include "chain/loadindex.h"
#include "chain/txdb.h"
#include "init/initerror.h"
#include "util/args.h"
#include "util/log.h"
#include "util/shutdown.h"
#include "util/time.h"
#include "util/uisignals.h"

#include <algorithm>
#include <cinttypes>
#include <string>
#include <vector>

namespace {

void ShowProgress(const char* pszText)
{
    coreUISignals.ShowInitMessage(TranslateText(pszText));
    WriteDebugLog("%s\n", pszText);
}

} // namespace

int PrintMatchingBlocks(const std::string& strPrefix)
{
    // In the order of their hashes.
    std::vector<const CBlockIndexEntry*> vMatching;
    for (const CBlockIndexEntry* pindex : ChainState().mapBlockIndex) {
        // Only the first strPrefix.size() digits are compared, so "00ab" matches a hash text that
        // starts with 00ab. An empty prefix matches every entry, one longer than the hash text
        // matches none.
        if (pindex->GetBlockHash().ToHex().compare(0, strPrefix.size(), strPrefix) == 0) vMatching.push_back(pindex);
    }
    std::sort(vMatching.begin(), vMatching.end(), [](const CBlockIndexEntry* a, const CBlockIndexEntry* b) {
        return a->GetBlockHash() < b->GetBlockHash();
    });
    int nFound = 0;
    for (const CBlockIndexEntry* pindex : vMatching) {
        CBlock block;
        if (!ReadBlockFromDisk(block, pindex, true)) continue;
        block.BuildMerkleTree();
        block.Print();
        WriteDebugLog("\n");
        nFound++;
    }
    // This is also logged when entries matched but none of their blocks could be read, as only
    // printed blocks are counted.
    if (nFound == 0) WriteDebugLog("No blocks matching %s were found\n", strPrefix.c_str());
    return nFound;
}

// Start-up, before the node's threads: no lock is taken, and the analysis is off.
bool LoadChainStep(CStartupErrors& errors) NO_THREAD_SAFETY_ANALYSIS
{
    if (GetArgBool("-loadblockindextest", false)) {
        CTxDB txdb("r");
        txdb.LoadBlockIndex();
        PrintBlockTree();
        txdb.Release();
        return false;
    }

    ShowProgress("Loading block index...");
    int64_t nStart = GetUnixTimeMillis();
    const bool fLoaded = LoadBlockIndex(true);
    // A damaged best chain is told about at once, with the heights and the reason, and stays in the
    // warnings that the status bar and "getinfo" show.
    const std::string strNotice = GetChainLoadNotice();
    if (!strNotice.empty()) {
        SetWarningText(strNotice);
        coreUISignals.ShowMessageBox(strNotice, TranslateText("Solvenar"), INIT_WARNING_STYLE);
    }
    if (!fLoaded) errors.Add("Error loading blkindex.dat");

    // InitApplication returns at once on this false, so an error just added for the load is not
    // shown.
    if (fShutdownRequested) {
        WriteDebugLog("Shutdown requested. Exiting.\n");
        return false;
    }
    WriteDebugLog(" block index %15" PRId64 "ms\n", GetUnixTimeMillis() - nStart);

    if (GetArgBool("-printblockindex", false) || GetArgBool("-printblocktree", false)) {
        PrintBlockTree();
        return false;
    }
    if (mapArgValues.count("-printblock")) {
        PrintMatchingBlocks(mapArgValues["-printblock"]);
        return false;
    }
    return true;
}
