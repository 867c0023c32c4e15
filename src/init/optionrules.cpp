/*
 * Settles the options at the beginning of start-up. ApplyOptionRules first fills in options that
 * were not given, then copies settings into globals, and parses the amounts last, so a bad amount
 * returns false with the earlier steps already in effect. Call it once, since each call appends
 * another push to scriptCoinbaseFlags.
 */
#include "init/optionrules.h"

#include "chain/chainparams.h"
#include "db/dbenv.h"
#include "init/initerror.h"
#include "net/netstate.h"
#include "wallet/walletsettings.h"
#include "net/proxy.h"
#include "util/args.h"
#include "util/log.h"
#include "util/network.h"
#include "util/strencodings.h"
#include "util/uisignals.h"

#include <cstdint>

std::atomic<bool> fRunRPCServer{false};

namespace {

// Above this fee (25 coins) the user is warned; exactly 25 coins is not above.
const int64_t HIGH_FEE_WARNING = 2500000000LL;

bool IsPresent(const char* pszName)
{
    return mapArgValues.count(pszName) != 0;
}

// The order decides, because a value filled in by one rule counts as set for the next. With -bind
// and -proxy, the first rule turns -listen on and the -proxy rule leaves it so. With -connect
// alone, -listen goes off, and the check that follows then turns -upnp and -discover off too.
void ApplySoftSetRules()
{
    SetBoolArgIfUnset("-irc", true);
    if (IsPresent("-bind")) SetBoolArgIfUnset("-listen", true);
    if (IsPresent("-connect")) {
        SetBoolArgIfUnset("-dnsseed", false);
        SetBoolArgIfUnset("-listen", false);
    }
    if (IsPresent("-proxy")) SetBoolArgIfUnset("-listen", false);
    if (!GetArgBool("-listen", true)) {
        SetBoolArgIfUnset("-upnp", false);
        SetBoolArgIfUnset("-discover", false);
    }
    if (IsPresent("-externalip")) SetBoolArgIfUnset("-discover", false);
}

void CopyPlainSettings()
{
    fDebugMode = GetArgBool("-debug", false);
    bitdb.fDetachDB = GetArgBool("-detachdb", false);
    fRunRPCServer = GetArgBool("-server", false);
    fLogToConsole = GetArgBool("-printtoconsole", false);
    fLogToDebugger = GetArgBool("-printtodebugger", false);
    fLogWithTimestamps = GetArgBool("-logtimestamps", false);
    if (IsPresent("-timeout")) {
        int nTimeout = static_cast<int>(GetArgInt64("-timeout", DEFAULT_CONNECT_TIMEOUT_MILLIS));
        // A value outside the range is ignored and the timeout in force stays: 0 and 600000 both
        // change nothing. NetState() needs an installed state here, but only when -timeout is
        // given.
        if (nTimeout > 0 && nTimeout < 600000) NetState().nConnectTimeoutMillis = nTimeout;
    }
}

void AppendCoinbaseFlags()
{
    // Six separate characters with no terminating zero, so sizeof gives exactly the bytes to push.
    static const unsigned char pchP2SH[] = {'/', 'P', '2', 'S', 'H', '/'};
    scriptCoinbaseFlags << std::vector<unsigned char>(pchP2SH, pchP2SH + sizeof(pchP2SH));
}

bool ParseAmountOptions()
{
    if (IsPresent("-paytxfee")) {
        int64_t nFee = 0;
        if (!ParseAmount(mapArgValues["-paytxfee"], nFee))
            return ReportInitErrorWith("Invalid amount for -paytxfee=<amount>: '%s'", mapArgValues["-paytxfee"]);
        nTransactionFee = nFee;
        // The fee is already in force here; the warning does not stop start-up.
        if (nFee > HIGH_FEE_WARNING)
            coreUISignals.ShowMessageBox(TranslateText("Warning: -paytxfee is set very high. This is the "
                                                       "transaction fee you will pay if you send a transaction."),
                                         TranslateText("Solvenar"), INIT_WARNING_STYLE);
    }
    if (IsPresent("-mininput")) {
        int64_t nValue = 0;
        if (!ParseAmount(mapArgValues["-mininput"], nValue))
            return ReportInitErrorWith("Invalid amount for -mininput=<amount>: '%s'", mapArgValues["-mininput"]);
        nMinimumInput = nValue;
    }
    return true;
}

} // namespace

bool ApplyOptionRules()
{
    fTestNetwork = GetArgBool("-testnet", false);
    ApplySoftSetRules();
    CopyPlainSettings();
    AppendCoinbaseFlags();
    return ParseAmountOptions();
}
