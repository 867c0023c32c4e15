#include "rpc/jsonwrite.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// The length of the well-formed UTF-8 sequence that starts at str[i], or 0 when the bytes there
// are not one (a stray continuation byte, an overlong form, a surrogate, a code point above
// U+10FFFF, or a sequence cut short).
size_t Utf8SequenceLength(const std::string& str, size_t i)
{
    const auto byte = [&](size_t n) { return static_cast<unsigned char>(str[n]); };
    const unsigned char c = byte(i);
    size_t nLength;
    unsigned char nSecondMin = 0x80, nSecondMax = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        if (c == 0xE0) nSecondMin = 0xA0;
        if (c == 0xED) nSecondMax = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        if (c == 0xF0) nSecondMin = 0x90;
        if (c == 0xF4) nSecondMax = 0x8F;
    } else {
        return 0;
    }
    if (str.size() - i < nLength) return 0;
    if (byte(i + 1) < nSecondMin || byte(i + 1) > nSecondMax) return 0;
    for (size_t n = 2; n < nLength; n++) {
        if (byte(i + n) < 0x80 || byte(i + n) > 0xBF) return 0;
    }
    return nLength;
}

void AppendQuoted(std::string& strOut, const std::string& str)
{
    static const char hexdigits[] = "0123456789ABCDEF";
    strOut.push_back('"');
    for (size_t i = 0; i < str.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(str[i]);
        if (c >= 0x80) {
            // UTF-8 text is copied; any other byte from 128 up stands for the character of its
            // number, so that a text from outside (a peer's sub-version, say) still gives a
            // reply that is valid UTF-8.
            const size_t nLength = Utf8SequenceLength(str, i);
            if (nLength > 0) {
                strOut.append(str, i, nLength);
                i += nLength - 1;
            } else {
                strOut += "\\u00";
                strOut.push_back(hexdigits[c >> 4]);
                strOut.push_back(hexdigits[c & 15]);
            }
            continue;
        }
        switch (c) {
        case '"':
            strOut += "\\\"";
            break;
        case '\\':
            strOut += "\\\\";
            break;
        case '\b':
            strOut += "\\b";
            break;
        case '\f':
            strOut += "\\f";
            break;
        case '\n':
            strOut += "\\n";
            break;
        case '\r':
            strOut += "\\r";
            break;
        case '\t':
            strOut += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                strOut += "\\u00";
                strOut.push_back(hexdigits[c >> 4]);
                strOut.push_back(hexdigits[c & 15]);
            } else {
                strOut.push_back(static_cast<char>(c));
            }
        }
    }
    strOut.push_back('"');
}

void AppendReal(std::string& strOut, double d)
{
    // JSON has no form for infinities and NaN; such a value is written as null.
    if (!std::isfinite(d)) {
        strOut += "null";
        return;
    }
    // Fixed-point with eight decimals and a point whatever the locale (a double's integer part has
    // at most 309 digits).
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof(buf), d, std::chars_format::fixed, 8);
    strOut.append(buf, result.ec == std::errc() ? result.ptr : buf);
}

void AppendNewLine(std::string& strOut, bool fIndent, int nLevel)
{
    if (!fIndent) return;
    strOut.push_back('\n');
    strOut.append(static_cast<size_t>(nLevel) * 4, ' ');
}

void AppendValue(std::string& strOut, const CJsonValue& value, bool fIndent, int nLevel)
{
    switch (value.type()) {
    case JSON_OBJ: {
        const CJsonObject& obj = value.GetObj();
        strOut.push_back('{');
        for (size_t i = 0; i < obj.size(); i++) {
            if (i > 0) strOut.push_back(',');
            AppendNewLine(strOut, fIndent, nLevel + 1);
            AppendQuoted(strOut, obj[i].first);
            strOut += fIndent ? " : " : ":";
            AppendValue(strOut, obj[i].second, fIndent, nLevel + 1);
        }
        if (!obj.empty()) AppendNewLine(strOut, fIndent, nLevel);
        strOut.push_back('}');
        break;
    }
    case JSON_ARRAY: {
        const CJsonArray& arr = value.GetArray();
        strOut.push_back('[');
        for (size_t i = 0; i < arr.size(); i++) {
            if (i > 0) strOut.push_back(',');
            AppendNewLine(strOut, fIndent, nLevel + 1);
            AppendValue(strOut, arr[i], fIndent, nLevel + 1);
        }
        if (!arr.empty()) AppendNewLine(strOut, fIndent, nLevel);
        strOut.push_back(']');
        break;
    }
    case JSON_STR:
        AppendQuoted(strOut, value.GetStr());
        break;
    case JSON_BOOL:
        strOut += value.GetBool() ? "true" : "false";
        break;
    case JSON_INT: {
        char buf[32];
        const auto result = std::to_chars(buf, buf + sizeof(buf), value.GetInt64());
        strOut.append(buf, result.ptr);
        break;
    }
    case JSON_REAL:
        AppendReal(strOut, value.GetReal());
        break;
    case JSON_NULL:
        strOut += "null";
        break;
    }
}

} // namespace

std::string WriteJson(const CJsonValue& value, bool fIndent)
{
    std::string strOut;
    AppendValue(strOut, value, fIndent, 0);
    return strOut;
}

void AppendJson(std::string& strOut, const CJsonValue& value)
{
    AppendValue(strOut, value, false, 0);
}

std::string QuoteJsonText(const std::string& str)
{
    std::string strOut;
    AppendQuoted(strOut, str);
    return strOut;
}
