#ifndef SOLVENAR_TESTS_RPC_JSONPRINT_H
#define SOLVENAR_TESTS_RPC_JSONPRINT_H

// Test failures show JSON values as their text.

#include "rpc/jsonvalue.h"
#include "rpc/jsonwrite.h"

#include <ostream>

inline void PrintTo(const CJsonValue& value, std::ostream* os)
{
    *os << WriteJson(value);
}

#endif // SOLVENAR_TESTS_RPC_JSONPRINT_H
