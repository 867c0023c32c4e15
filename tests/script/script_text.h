#ifndef SOLVENAR_TESTS_SCRIPT_SCRIPT_TEXT_H
#define SOLVENAR_TESTS_SCRIPT_SCRIPT_TEXT_H

// Scripts for tests written as text. Tokens, separated by spaces:
//   DUP, OP_DUP         an opcode by its name (with or without OP_); also OP_0, OP_1..OP_16, OP_MINUS1
//   -1, 0, 17           a number appended with CScript::operator<< (1-16 become OP_1-OP_16)
//   [0a0b]              a push of the bytes in the shortest push form ([] is the empty push)
//   0x4c05              raw bytes appended as they are (for malformed or unusual encodings)
// Stacks are written as the hex of each element, top last, "_" for an empty element.

#include "script/script.h"
#include "util/strencodings.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace script_text {

inline const std::map<std::string, ScriptOpcode>& OpcodesByName()
{
    static const std::map<std::string, ScriptOpcode> mapNames = [] {
        std::map<std::string, ScriptOpcode> m;
        for (int op = 0; op <= 0xff; op++) {
            std::string strName = GetOpcodeName(op);
            if (strName.compare(0, 3, "OP_") == 0 && strName != "OP_UNKNOWN") {
                m[strName] = static_cast<ScriptOpcode>(op);
                m[strName.substr(3)] = static_cast<ScriptOpcode>(op);
            }
        }
        m["OP_0"] = OP_0;
        m["OP_MINUS1"] = OP_MINUS1;
        for (int n = 1; n <= 16; n++)
            m["OP_" + std::to_string(n)] = static_cast<ScriptOpcode>(OP_1 + n - 1);
        return m;
    }();
    return mapNames;
}

inline std::vector<unsigned char> Bytes(const std::string& strHex)
{
    if (strHex.size() % 2 != 0 || (!strHex.empty() && !IsHexString(strHex)))
        throw std::invalid_argument("bad hex: " + strHex);
    return HexToBytes(strHex);
}

inline CScript ParseScript(const std::string& strText)
{
    CScript script;
    std::istringstream in(strText);
    std::string tok;
    while (in >> tok) {
        const auto& names = OpcodesByName();
        auto it = names.find(tok);
        if (it != names.end()) {
            script << it->second;
        } else if (tok.size() >= 2 && tok.front() == '[' && tok.back() == ']') {
            script << Bytes(tok.substr(1, tok.size() - 2));
        } else if (tok.size() > 2 && tok.compare(0, 2, "0x") == 0) {
            std::vector<unsigned char> vch = Bytes(tok.substr(2));
            script.insert(script.end(), vch.begin(), vch.end());
        } else {
            char* pend = nullptr;
            long long n = strtoll(tok.c_str(), &pend, 10);
            if (pend == tok.c_str() || *pend != '\0') throw std::invalid_argument("bad script token: " + tok);
            script << static_cast<int64_t>(n);
        }
    }
    return script;
}

inline std::string StackText(const std::vector<std::vector<unsigned char>>& stack)
{
    std::string str;
    for (const auto& vch : stack) {
        if (!str.empty()) str += " ";
        str += vch.empty() ? "_" : BytesToHex(vch);
    }
    return str;
}

} // namespace script_text

#endif // SOLVENAR_TESTS_SCRIPT_SCRIPT_TEXT_H
