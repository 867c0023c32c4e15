#ifndef SOLVENAR_RPC_PARAMHELPERS_H
#define SOLVENAR_RPC_PARAMHELPERS_H

// Helpers that the command handlers share: type checks of parameters and of object members, and
// the conversions between amounts in base units and JSON numbers in coins.

#include "rpc/jsonvalue.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

// Checks the parameters against the expected types, position by position, as far as both lists
// go. Throws the error object -3 "Expected type <wanted>, got <actual>" at the first mismatch (a
// null parameter matches no type).
void CheckParamTypes(const CJsonArray& params, const std::list<JsonValueType>& typesExpected);

// Checks the named members of the object, in name order: an absent or null member throws -3
// "Missing <name>", a member of another type -3 "Expected type <wanted> for <name>, got <actual>".
// Members that the map does not name are not looked at.
void CheckObjectTypes(const CJsonValue& obj, const std::map<std::string, JsonValueType>& typesExpected);

// The amount in coins, as a real.
CJsonValue AmountToValue(int64_t nAmount);

// A number of coins (an int is accepted) in base units, rounded to the nearest unit with halves
// away from zero. Throws -3 "Invalid amount" unless the number is above 0 and at most 500,000,000;
// throws the accessor's type error for anything but a number.
int64_t ValueToAmount(const CJsonValue& value);

#endif // SOLVENAR_RPC_PARAMHELPERS_H
