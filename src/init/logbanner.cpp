#include "init/logbanner.h"

#include "util/datadir.h"
#include "util/log.h"
#include "util/time.h"
#include "util/version.h"

#include <ctime>

void WriteStartupBanner()
{
    if (!fDebugMode) TrimDebugLog();
    WriteDebugLog("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
    WriteDebugLog("Solvenar version %s (%s)\n", GetBuildVersionString().c_str(), ClientBuildDateText.c_str());

    time_t nNow = static_cast<time_t>(GetUnixTime());
    struct tm tmNow;
    char pszTime[200] = "";
    if (gmtime_r(&nNow, &tmNow)) strftime(pszTime, sizeof(pszTime), "%x %H:%M:%S", &tmNow);
    WriteDebugLog("Startup time: %s\n", pszTime);

    WriteDebugLog("Default data directory %s\n", GetDefaultDataDirectory().string().c_str());
    WriteDebugLog("Used data directory %s\n", GetDataDirectory(true).string().c_str());
}
