/*
 * Copies a text byte by byte into escaped form, going through unsigned char so that byte 0xff
 * prints as \xff without sign extension.
 */
#include "net/logtext.h"

#include "util/strencodings.h"

std::string EscapeForLog(const std::string& str)
{
    std::string strOut;
    strOut.reserve(str.size());
    for (char c : str) {
        unsigned char ch = static_cast<unsigned char>(c);
        if (ch == '\\')
            strOut += "\\\\";
        else if (ch >= 0x20 && ch <= 0x7e)
            strOut += c;
        else
            strOut += FormatString("\\x%02x", ch);
    }
    return strOut;
}
