/*
 * Holds one process-wide option set: reading builds a separate copy, and nothing changes for users
 * of ChainOptions until SetChainOptions stores it.
 */
#include "chain/chainoptions.h"

#include "util/args.h"

#include <utility>

namespace {

CChainOptions chainOptions;

} // namespace

CChainOptions ReadChainOptions()
{
    CChainOptions options;
    // The field's initial value doubles as the fallback, so the defaults live only in
    // CChainOptions.
    options.nCheckLevel = GetArgInt64("-checklevel", options.nCheckLevel);
    options.nCheckBlocks = GetArgInt64("-checkblocks", options.nCheckBlocks);
    options.fTestSafeMode = GetArgBool("-testsafemode", options.fTestSafeMode);
    options.nLimitFreeRelay = GetArgInt64("-limitfreerelay", options.nLimitFreeRelay);
    options.strBlockNotify = GetArgString("-blocknotify", options.strBlockNotify);
    return options;
}

void SetChainOptions(CChainOptions options)
{
    chainOptions = std::move(options);
}

const CChainOptions& ChainOptions()
{
    return chainOptions;
}
