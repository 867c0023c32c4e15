// The script layer's settings, read once from the node's options and then only looked at.
#ifndef SOLVENAR_SCRIPT_SCRIPTOPTIONS_H
#define SOLVENAR_SCRIPT_SCRIPTOPTIONS_H

#include <cstdint>

// Every option the script layer acts on, with the value it takes when the option is not given.
struct CScriptOptions
{
    // -maxsigcachesize: the verified-signature cache holds at most this many entries before an
    // insertion (0 or less: it stores none). A value that is no number reads 0.
    int64_t nMaxSigCacheSize = 50000;
};

// The script options from the node's settings: the one place in the script layer that reads them.
// Start-up calls it after its option rules are applied.
CScriptOptions ReadScriptOptions();

// The options the script layer works with. Start-up sets them before any thread that verifies
// scripts starts, and tests while no such thread runs; otherwise they are only read.
void SetScriptOptions(CScriptOptions options);
const CScriptOptions& ScriptOptions();

#endif // SOLVENAR_SCRIPT_SCRIPTOPTIONS_H
