/*
 * Opens a run's entries in the debug log, set off from the previous run by empty lines.
 */
#include "init/logbanner.h"

#include "util/datadir.h"
#include "util/log.h"
#include "util/strencodings.h"
#include "util/time.h"
#include "util/version.h"

#include <ctime>

void WriteStartupBanner()
{
    // Trimming comes before the banner's first write; in debug mode the whole log is kept.
    if (!fDebugMode) TrimDebugLog();
    WriteDebugLog("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
    WriteDebugLog("Solvenar version %s (%s)\n", GetBuildVersionString().c_str(), ClientBuildDateText.c_str());

    WriteDebugLog("Startup time: %s\n", FormatDateTime("%x %H:%M:%S", GetUnixTime()).c_str());

    WriteDebugLog("Default data directory %s\n", GetDefaultDataDirectory().string().c_str());
    WriteDebugLog("Used data directory %s\n", GetDataDirectory(true).string().c_str());
}
