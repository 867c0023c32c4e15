/*
 * Recognises output scripts by comparing them, operation by operation, with a small table of
 * templates, and builds such scripts from destinations or keys. MatchScriptTemplate is the centre:
 * it yields a type and the values pulled out of the script, and the standardness test, the
 * destination getters and IsMine for scripts read those values by position. Its return value has
 * to be tested before that, because a failed match may leave values that do not have the layout of
 * the reported type. PayToDestination and PayToMultisig go the other way and produce shapes that
 * the matcher accepts.
 */
#include "script/standard.h"

#include "crypto/hash.h"
#include "script/keystore.h"

#include <cstring>
#include <utility>

namespace {
// The templates, tried in this order. The placeholders match classes of operations:
// OP_PUBKEY a push of 33-120 bytes, OP_PUBKEYHASH a push of 20 bytes, OP_SMALLNUM OP_0 or
// OP_1-OP_16, OP_PUBKEYLIST a run of OP_PUBKEY pushes.
typedef std::vector<std::pair<ScriptOutputType, CScript>> ScriptTemplateTable;

// Pay-to-script-hash has no entry here, since MatchScriptTemplate settles it before it walks the
// table.
const ScriptTemplateTable& GetScriptTemplateTable()
{
    // Function-local statics are initialised once, also under concurrent first calls.
    static const ScriptTemplateTable table = [] {
        ScriptTemplateTable t;
        CScript pubkey;
        // Placeholders are appended like real opcodes, so that the same ReadOp can step through a
        // template and a script side by side.
        pubkey << OP_PUBKEY << OP_CHECKSIG;
        t.emplace_back(OUTPUT_PUBKEY, pubkey);
        CScript pubkeyhash;
        pubkeyhash << OP_DUP << OP_HASH160 << OP_PUBKEYHASH << OP_EQUALVERIFY << OP_CHECKSIG;
        t.emplace_back(OUTPUT_PUBKEYHASH, pubkeyhash);
        CScript multisig;
        multisig << OP_SMALLNUM << OP_PUBKEYLIST << OP_SMALLNUM << OP_CHECKMULTISIG;
        t.emplace_back(OUTPUT_MULTISIG, multisig);
        return t;
    }();
    return table;
}

// Both ends are included. A compressed key has 33 bytes and an uncompressed one 65, so both pass;
// only the length is judged, not whether the bytes form a valid key.
bool IsPubKeySize(size_t n)
{
    return n >= 33 && n <= 120;
}

bool IsSmallNumberOpcode(ScriptOpcode opcode)
{
    // OP_0 lies apart from the consecutive run OP_1 to OP_16, so it needs a test of its own.
    return opcode == OP_0 || (opcode >= OP_1 && opcode <= OP_16);
}

// Outcome of matching one template.
enum class TemplateMatch {
    NoMatch,   // try the next template
    Matched,   // the script has this template's shape
    BadCounts, // a multisig shape whose counts disagree: the whole match fails
};

TemplateMatch MatchOneTemplate(const CScript& script, const CScript& templ, ScriptOutputType type,
                               ScriptSolutions& vSolutions)
{
    // Each attempt starts empty, so values collected for a template that failed half way cannot
    // mix with those of the next one.
    vSolutions.clear();
    CScript::const_iterator pc1 = script.begin();
    CScript::const_iterator pc2 = templ.begin();
    ScriptOpcode opcode1, opcode2;
    std::vector<unsigned char> vch1, vch2;
    while (true) {
        // A match needs both iterators to reach their ends in the same round. A failed read on
        // either side, such as a script with fewer operations than the template, is no match.
        if (pc1 == script.end() && pc2 == templ.end()) {
            if (type == OUTPUT_MULTISIG) {
                int m = vSolutions.front()[0];
                int n = vSolutions.back()[0];
                // The entries are m, the keys, then n, so the key count is the size less two. A
                // 2-of-3 script gives 5 entries and 5 - 2 = 3 agrees with n. The lower bounds
                // matter because OP_SMALLNUM also accepts OP_0.
                if (m < 1 || n < 1 || m > n || (int)vSolutions.size() - 2 != n)
                    return TemplateMatch::BadCounts;
            }
            return TemplateMatch::Matched;
        }
        if (!script.ReadOp(pc1, opcode1, vch1)) return TemplateMatch::NoMatch;
        if (!templ.ReadOp(pc2, opcode2, vch2)) return TemplateMatch::NoMatch;

        if (opcode2 == OP_PUBKEYLIST) {
            // Takes as many keys as follow and stops at the first operation of another size, which
            // stays in opcode1 and vch1. An empty run is let through here and caught by the count
            // check: OP_1 OP_1 OP_CHECKMULTISIG gives 2 entries, and 2 - 2 = 0 differs from n = 1.
            while (IsPubKeySize(vch1.size())) {
                vSolutions.push_back(vch1);
                if (!script.ReadOp(pc1, opcode1, vch1)) break;
            }
            if (!templ.ReadOp(pc2, opcode2, vch2)) return TemplateMatch::NoMatch;
            // The current script operation is tested against the next template operation below.
        }

        if (opcode2 == OP_PUBKEY) {
            if (!IsPubKeySize(vch1.size())) return TemplateMatch::NoMatch;
            vSolutions.push_back(vch1);
        } else if (opcode2 == OP_PUBKEYHASH) {
            if (vch1.size() != 20) return TemplateMatch::NoMatch;
            vSolutions.push_back(vch1);
        } else if (opcode2 == OP_SMALLNUM) {
            if (!IsSmallNumberOpcode(opcode1)) return TemplateMatch::NoMatch;
            // The number is kept as one byte, OP_2 as the byte 2, so that m and n can be read with
            // front()[0] and back()[0].
            vSolutions.push_back(
                std::vector<unsigned char>(1, (unsigned char)CScript::DecodeSmallNumber(opcode1)));
        } else if (opcode1 != opcode2 || vch1 != vch2) {
            return TemplateMatch::NoMatch;
        }
    }
}
} // namespace

CScriptID GetScriptID(const CScript& script)
{
    return CScriptID(Hash160(script.begin(), script.end()));
}

uint160 Uint160FromBytes(const std::vector<unsigned char>& vch)
{
    uint160 result;
    // The length test keeps the copy within both buffers. The hashes that MatchScriptTemplate
    // extracts are 20 bytes long, so for them the copy takes place.
    if (vch.size() == result.size()) std::memcpy(result.begin(), vch.data(), result.size());
    return result;
}

const char* GetOutputTypeName(int type)
{
    switch (type) {
    case OUTPUT_NONSTANDARD:
        return "nonstandard";
    case OUTPUT_PUBKEY:
        return "pubkey";
    case OUTPUT_PUBKEYHASH:
        return "pubkeyhash";
    case OUTPUT_SCRIPTHASH:
        return "scripthash";
    case OUTPUT_MULTISIG:
        return "multisig";
    }
    // The parameter is a plain int, so values outside the enum can arrive here; a caller has to
    // test for null before using the result as text.
    return nullptr;
}

bool MatchScriptTemplate(const CScript& scriptPubKey, ScriptOutputType& typeRet,
                         ScriptSolutions& vSolutionsRet)
{
    const ScriptTemplateTable& table = GetScriptTemplateTable();

    // Pay-to-script-hash is the exact 23-byte form only, never a parse of its operations.
    if (scriptPubKey.IsP2SH()) {
        typeRet = OUTPUT_SCRIPTHASH;
        // The 23 bytes are OP_HASH160, a length byte, the 20-byte hash and OP_EQUAL, so the hash
        // occupies offsets 2 to 21. It is appended without clearing first, which is why the
        // caller's vector must be empty for entry 0 to be the hash.
        vSolutionsRet.push_back(
            std::vector<unsigned char>(scriptPubKey.begin() + 2, scriptPubKey.begin() + 22));
        return true;
    }

    for (const auto& entry : table) {
        TemplateMatch result = MatchOneTemplate(scriptPubKey, entry.second, entry.first, vSolutionsRet);
        if (result == TemplateMatch::Matched) {
            typeRet = entry.first;
            return true;
        }
        if (result == TemplateMatch::BadCounts) {
            // The type names multisig although the match failed, so typeRet alone does not tell a
            // caller that the script was accepted.
            typeRet = entry.first;
            return false;
        }
    }
    // Drops what the last attempted template had collected before it failed.
    vSolutionsRet.clear();
    typeRet = OUTPUT_NONSTANDARD;
    return false;
}

bool IsStandardScript(const CScript& scriptPubKey)
{
    ScriptSolutions vSolutions;
    ScriptOutputType type;
    if (!MatchScriptTemplate(scriptPubKey, type, vSolutions)) return false;
    if (type == OUTPUT_MULTISIG) {
        int m = vSolutions.front()[0];
        int n = vSolutions.back()[0];
        // The limit of 3 keys is narrower than the matcher's. A 2-of-4 script matches with n = 4
        // but is refused here, while IsMine can still recognise it.
        if (n < 1 || n > 3 || m < 1 || m > n) return false;
    }
    return type != OUTPUT_NONSTANDARD;
}

int ExpectedScriptSigArgs(ScriptOutputType type, const ScriptSolutions& vSolutions)
{
    switch (type) {
    case OUTPUT_PUBKEY:
        return 1;
    case OUTPUT_PUBKEYHASH:
        return 2;
    case OUTPUT_SCRIPTHASH:
        // Counts only the push of the redeem script; the arguments which that script itself needs
        // are not included.
        return 1;
    case OUTPUT_MULTISIG:
        if (vSolutions.empty() || vSolutions.front().empty()) return -1;
        // OP_CHECKMULTISIG pops one element more than the signatures, hence the extra one: a
        // 2-of-3 output needs 2 + 1 = 3 pushes.
        return vSolutions.front()[0] + 1;
    case OUTPUT_NONSTANDARD:
        break;
    }
    return -1;
}

bool GetScriptDestination(const CScript& scriptPubKey, CDestination& destRet)
{
    ScriptSolutions vSolutions;
    ScriptOutputType type;
    if (!MatchScriptTemplate(scriptPubKey, type, vSolutions)) return false;
    switch (type) {
    case OUTPUT_PUBKEY:
        // The full key is reduced to its id, so a pubkey output and a pubkeyhash output for the
        // same key give equal destinations.
        destRet = GetKeyID(vSolutions[0]);
        return true;
    case OUTPUT_PUBKEYHASH:
        destRet = CKeyID(Uint160FromBytes(vSolutions[0]));
        return true;
    case OUTPUT_SCRIPTHASH:
        destRet = CScriptID(Uint160FromBytes(vSolutions[0]));
        return true;
    default:
        return false;
    }
}

bool GetScriptDestinations(const CScript& scriptPubKey, ScriptOutputType& typeRet,
                           std::vector<CDestination>& vDestinationsRet, int& nRequiredRet)
{
    vDestinationsRet.clear();
    typeRet = OUTPUT_NONSTANDARD;
    ScriptSolutions vSolutions;
    if (!MatchScriptTemplate(scriptPubKey, typeRet, vSolutions)) return false;
    if (typeRet == OUTPUT_MULTISIG) {
        nRequiredRet = vSolutions.front()[0];
        // Skips the first and last entries, which hold m and n. With 2-of-3 there are 5 entries
        // and i runs from 1 to 3.
        for (size_t i = 1; i + 1 < vSolutions.size(); i++)
            vDestinationsRet.push_back(GetKeyID(vSolutions[i]));
        return true;
    }
    nRequiredRet = 1;
    CDestination dest;
    // Matches the script a second time. The types that get this far are pubkey, pubkeyhash and
    // scripthash, and each of them has a single destination.
    if (!GetScriptDestination(scriptPubKey, dest)) return false;
    vDestinationsRet.push_back(dest);
    return true;
}

void PayToDestination(CScript& script, const CDestination& dest)
{
    // Clearing comes first, so a CNoDestination, which neither branch below handles, leaves an
    // empty script.
    script.clear();
    if (const CKeyID* pKeyID = std::get_if<CKeyID>(&dest))
        script << OP_DUP << OP_HASH160 << *pKeyID << OP_EQUALVERIFY << OP_CHECKSIG;
    else if (const CScriptID* pScriptID = std::get_if<CScriptID>(&dest))
        script << OP_HASH160 << *pScriptID << OP_EQUAL;
}

bool PayToMultisig(CScript& script, int nRequired, const std::vector<CKey>& keys)
{
    // An empty key list is refused too, as nRequired must be at least 1 and cannot then be within
    // the number of keys.
    if (keys.size() > (size_t)MAX_MULTISIG_KEYS || nRequired < 1 || (size_t)nRequired > keys.size())
        return false;
    // Build aside, so that a key_error from GetPubKey leaves the script as it was too.
    CScript result;
    result << CScript::EncodeSmallNumber(nRequired);
    for (const CKey& key : keys)
        result << key.GetPubKey();
    result << CScript::EncodeSmallNumber((int)keys.size()) << OP_CHECKMULTISIG;
    script = std::move(result);
    return true;
}

unsigned int CountHeldKeys(const std::vector<std::vector<unsigned char>>& vPubKeys, const CKeyStore& keystore)
{
    unsigned int nResult = 0;
    // A key listed twice is counted twice, which keeps the result comparable with vPubKeys.size().
    for (const auto& vchPubKey : vPubKeys)
        if (keystore.HasKey(GetKeyID(vchPubKey))) nResult++;
    return nResult;
}

bool IsMine(const CKeyStore& keystore, const CDestination& dest)
{
    if (const CKeyID* pKeyID = std::get_if<CKeyID>(&dest)) return keystore.HasKey(*pKeyID);
    // Holding the script is enough for this overload; the one that takes an output script goes on
    // to test the redeem script as well.
    if (const CScriptID* pScriptID = std::get_if<CScriptID>(&dest)) return keystore.HasCScript(*pScriptID);
    return false;
}

bool IsMine(const CKeyStore& keystore, const CScript& scriptPubKey)
{
    ScriptSolutions vSolutions;
    ScriptOutputType type;
    if (!MatchScriptTemplate(scriptPubKey, type, vSolutions)) return false;
    switch (type) {
    case OUTPUT_PUBKEY:
        return keystore.HasKey(GetKeyID(vSolutions[0]));
    case OUTPUT_PUBKEYHASH:
        return keystore.HasKey(CKeyID(Uint160FromBytes(vSolutions[0])));
    case OUTPUT_SCRIPTHASH: {
        CScript subscript;
        if (!keystore.LookupCScript(CScriptID(Uint160FromBytes(vSolutions[0])), subscript)) return false;
        // The redeem script is judged by the same rules as an output script, so holding it is not
        // sufficient: the keys it names must be held too.
        return IsMine(keystore, subscript);
    }
    case OUTPUT_MULTISIG: {
        // Only an output whose every key is held counts as owned.
        std::vector<std::vector<unsigned char>> vKeys(vSolutions.begin() + 1, vSolutions.end() - 1);
        return CountHeldKeys(vKeys, keystore) == vKeys.size();
    }
    default:
        return false;
    }
}
