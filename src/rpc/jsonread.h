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

// The members of a request object that a call needs: the first member named "id", "method" and
// "params" each, null when there is none.
struct CJsonRequestMembers
{
    CJsonValue id;
    CJsonValue method;
    CJsonValue params;
};

enum class JsonRequestRead {
    Object,      // the first value is an object: its members are in membersOut
    NotAnObject, // the text does not start with an object: it is as it was, to be read whole
    Invalid,     // no complete value, or one nested too deep, as ParseJsonValue refuses
};

// Reads the first value of the text as ParseJsonValue does when it is an object, but straight into
// the members above: the object itself is never built, and its other members are read (and checked)
// but not kept. The reading takes place in the text itself, whose bytes it overwrites unless the
// text starts with no object (only JSON white space before it); membersOut is set only for Object.
JsonRequestRead ReadJsonRequest(std::string& strText, CJsonRequestMembers& membersOut);

#endif // SOLVENAR_RPC_JSONREAD_H
