/*
 * Reading the settings changes nothing by itself: the result takes effect once passed to the
 * setter, which overwrites one shared, unlocked object.
 */
#include "script/scriptoptions.h"

#include "util/args.h"

namespace {

CScriptOptions scriptOptions;

} // namespace

CScriptOptions ReadScriptOptions()
{
    CScriptOptions options;
    // The fallback is the member's own initializer, 50000, so the default is stated only in the
    // struct.
    options.nMaxSigCacheSize = GetArgInt64("-maxsigcachesize", options.nMaxSigCacheSize);
    return options;
}

void SetScriptOptions(CScriptOptions options)
{
    scriptOptions = options;
}

const CScriptOptions& ScriptOptions()
{
    return scriptOptions;
}
