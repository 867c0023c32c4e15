#ifndef SOLVENAR_CHAIN_STATUS_H
#define SOLVENAR_CHAIN_STATUS_H

// Questions about the node's state: is it still catching up with the chain, how high do its peers
// say the chain is, what should the user be warned about, and is there disk space left.

#include "util/runningmedian.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <string>

// Bytes that must stay free on the data directory's volume.
inline constexpr uint64_t MIN_FREE_DISK_SPACE = 52428800;

// True while there is no tip, while the tip is below the last checkpoint, and while new tips keep
// arriving (the last less than 10 seconds ago) that are more than a day old. Takes cs_main, so any
// thread may ask, but not one holding a lock that comes after cs_main (a wallet's, the pool's).
bool IsInitialSync();

// The larger of the peers' median height and the last checkpoint's height. Takes cs_main.
int32_t EstimatePeersBlockCount();

// The warning text for "statusbar" (the status bar and the "errors" replies) or for "rpc" (not
// empty puts the RPC server in safe mode). Takes cs_main.
std::string GetWarnings(const std::string& strFor);

// Sets the warning about the wallet file's content (empty: none), which the "statusbar" warnings
// carry after any other. Any thread.
void SetWalletFileWarning(const std::string& strText);

// The count of changes of the tip and of the best invalid work. The chain notes each change after
// making it, under cs_main; an answer cached from them (the RPC server's safe-mode test) is
// recomputed once the count has moved. Lock-free.
void NoteTipOrInvalidWorkChanged();
uint64_t TipOrInvalidWorkChangeCount();

// Whether the data directory's volume has MIN_FREE_DISK_SPACE bytes beyond nAdditionalBytes. When
// not, warns the user, starts the shutdown and returns false. False after a log line, with no
// shutdown, when there is no data directory. A failing space query throws.
bool CheckFreeDiskSpace(uint64_t nAdditionalBytes);

// While one is open, CheckFreeDiskSpace asks the volume again only once the bytes asked for since
// its last answer pass 1 MiB, that answer is 5 seconds old, or what it leaves would not keep the
// reserve free (a refusal always comes from the volume's own answer): an import of many small
// blocks does not query the file system for each one. Any thread.
class CFreeSpaceCheckBatch
{
public:
    CFreeSpaceCheckBatch();
    ~CFreeSpaceCheckBatch();
    CFreeSpaceCheckBatch(const CFreeSpaceCheckBatch&) = delete;
    CFreeSpaceCheckBatch& operator=(const CFreeSpaceCheckBatch&) = delete;
};

// CheckFreeDiskSpace once the volume's available bytes are known. The modal warning is shown
// before the shutdown is asked for; when the calling thread holds a lock, both happen on a thread
// of their own and this returns without waiting for the user.
bool CheckAvailableDiskSpace(uint64_t nAvailableBytes, uint64_t nAdditionalBytes);

// Replaces the free-space query of CheckFreeDiskSpace (the bytes available on the volume of the
// given directory); an empty one goes back to the file system's. For tests; any thread.
typedef std::function<uint64_t(const boost::filesystem::path&)> FreeDiskSpaceQuery;
void SetFreeDiskSpaceQuery(FreeDiskSpaceQuery fnQuery);

#endif // SOLVENAR_CHAIN_STATUS_H
