#ifndef SOLVENAR_RPC_JSONWRITE_H
#define SOLVENAR_RPC_JSONWRITE_H

// The JSON text that the node writes.
//
// The compact form is one line without any space: members in their stored order, integers in
// decimal, reals in fixed point with exactly eight decimals (never an exponent), and texts as byte
// strings in which the double quote, the backslash, backspace, form feed, line feed, carriage
// return and tab are written \" \\ \b \f \n \r \t, every other byte below 32 and the byte 127 as
// \u with four upper-case hex digits, well-formed UTF-8 sequences as they are, every other byte
// from 128 up as \u00 and its two hex digits (the character of the byte's number, so the text is
// valid UTF-8 whatever bytes it held), and all other bytes as they are. The slash is not escaped.

#include "rpc/jsonvalue.h"

#include <string>

// The value as JSON text, compact, or with fIndent on several lines indented by four spaces.
std::string WriteJson(const CJsonValue& value, bool fIndent = false);

// The same compact text, appended to strOut.
void AppendJson(std::string& strOut, const CJsonValue& value);

// The text as a JSON string literal, quotes included.
std::string QuoteJsonText(const std::string& str);

#endif // SOLVENAR_RPC_JSONWRITE_H
