#ifndef SOLVENAR_SCRIPT_STANDARD_H
#define SOLVENAR_SCRIPT_STANDARD_H

// The standard shapes of output scripts, the destinations they pay to, and the ownership test of
// a key store.

#include "key/key.h"
#include "script/script.h"
#include "util/uint256.h"

#include <variant>
#include <vector>

class CKeyStore;

// Kinds of output script.
enum ScriptOutputType {
    OUTPUT_NONSTANDARD = 0,
    OUTPUT_PUBKEY = 1,
    OUTPUT_PUBKEYHASH = 2,
    OUTPUT_SCRIPTHASH = 3,
    OUTPUT_MULTISIG = 4,
};

// The parameters a template match extracts from a script, in order:
//   pubkey:     [public key]
//   pubkeyhash: [20-byte key hash]
//   scripthash: [20-byte script hash]
//   multisig:   [m as one byte, key 1, ..., key n, n as one byte]
typedef std::vector<std::vector<unsigned char>> ScriptSolutions;

// Identifier of a script: the Hash160 of its bytes.
class CScriptID : public uint160
{
public:
    CScriptID() : uint160() {}
    CScriptID(const uint160& in) : uint160(in) {}
};

// The identifier of a script (Hash160 of its bytes).
CScriptID GetScriptID(const CScript& script);

// A 160-bit value from a 20-byte solution (a key or script hash) in its stored order; zero for any
// other length.
uint160 Uint160FromBytes(const std::vector<unsigned char>& vch);

// No destination: what a nonstandard or multisignature output pays to.
class CNoDestination
{
public:
    // All empty destinations are equivalent: none sorts before another.
    friend bool operator==(const CNoDestination&, const CNoDestination&) { return true; }
    friend bool operator<(const CNoDestination&, const CNoDestination&) { return false; }
};

// What an output pays to: nothing (index 0), a key id (index 1) or a script id (index 2). The
// order of destinations (std::variant's operator<) is by alternative index first, then by the
// 160-bit value.
typedef std::variant<CNoDestination, CKeyID, CScriptID> CDestination;

// Name of an output type: "nonstandard", "pubkey", "pubkeyhash", "scripthash", "multisig"; null
// for any other value.
const char* GetOutputTypeName(int type);

// Recognises the standard templates. Fills typeRet and vSolutionsRet (which callers pass empty);
// false for a nonstandard script, and also for a multisig shape whose counts do not agree (the
// type then stays multisig and the solutions stay as read).
bool MatchScriptTemplate(const CScript& scriptPubKey, ScriptOutputType& typeRet,
                         ScriptSolutions& vSolutionsRet);

// The shapes the relay policy accepts: a matching template, bare multisig at most 3 keys.
bool IsStandardScript(const CScript& scriptPubKey);

// Number of scriptSig pushes that spend an output of this type; -1 when unknown.
int ExpectedScriptSigArgs(ScriptOutputType type, const ScriptSolutions& vSolutions);

// The single destination of a pubkey, pubkeyhash or scripthash output. False (and destRet
// unchanged) for anything else, multisig included.
bool GetScriptDestination(const CScript& scriptPubKey, CDestination& destRet);

// All destinations of a standard output and the number of them needed to spend it: the n key ids
// and m of a multisig output, one destination and 1 otherwise.
bool GetScriptDestinations(const CScript& scriptPubKey, ScriptOutputType& typeRet,
                           std::vector<CDestination>& vDestinationsRet, int& nRequiredRet);

// Replaces the script's contents by the standard output for the destination (empty for none).
void PayToDestination(CScript& script, const CDestination& dest);

// Largest number of keys a bare multisignature output can name (the counts are small numbers).
static const int MAX_MULTISIG_KEYS = 16;

// Replaces the script's contents by a bare nRequired-of-keys.size() multisignature output.
// Refuses (false, script unchanged) more than MAX_MULTISIG_KEYS keys, or nRequired below 1 or
// above the number of keys. Passes on key_error from CKey::GetPubKey.
[[nodiscard]] bool PayToMultisig(CScript& script, int nRequired, const std::vector<CKey>& keys);

// Whether the store can spend to the destination / spend the output.
bool IsMine(const CKeyStore& keystore, const CDestination& dest);
bool IsMine(const CKeyStore& keystore, const CScript& scriptPubKey);

// Number of the serialized public keys whose key id the store holds.
unsigned int CountHeldKeys(const std::vector<std::vector<unsigned char>>& vPubKeys,
                           const CKeyStore& keystore);

#endif // SOLVENAR_SCRIPT_STANDARD_H
