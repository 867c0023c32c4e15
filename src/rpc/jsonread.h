#ifndef SOLVENAR_RPC_JSONREAD_H
#define SOLVENAR_RPC_JSONREAD_H

// Reading JSON text into a CJsonValue.

#include "rpc/jsonvalue.h"

#include <cstddef>
#include <string>

// Arrays and objects nested deeper than this are refused, so that no text can exhaust the stack of
// the code that later walks the value.
inline constexpr size_t MAX_JSON_NESTING = 512;

// Reads the first complete JSON value of the text, white space around it allowed and anything
// after it ignored. Repeated member names are all kept, in order; integers that fit 64 signed bits
// become ints, other numbers reals; \u escapes become UTF-8 and other bytes are kept as they are.
// False (valueOut untouched) when the text holds no complete value or nests too deep.
bool ParseJsonValue(const std::string& strText, CJsonValue& valueOut);

// Reads the text as exactly one JSON value, as ParseJsonValue does, but false when anything other
// than JSON white space (blank, tab, line feed, carriage return) follows the value.
bool ParseJsonText(const std::string& strText, CJsonValue& valueOut);

#endif // SOLVENAR_RPC_JSONREAD_H
