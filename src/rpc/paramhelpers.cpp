/*
 * Validates JSON parameters and converts amounts for the command handlers. Failures are thrown as
 * RPC error objects, so a handler that gets past a check can go on without testing a result.
 */
#include "rpc/paramhelpers.h"

#include "rpc/messages.h"
#include "util/strencodings.h"

#include <cmath>

void CheckParamTypes(const CJsonArray& params, const std::list<JsonValueType>& typesExpected)
{
    size_t i = 0;
    for (JsonValueType typeExpected : typesExpected) {
        // Missing trailing parameters are not an error here, which lets handlers have optional
        // ones; the handler checks the count itself.
        if (i >= params.size()) break;
        const CJsonValue& value = params[i];
        if (value.type() != typeExpected)
            throw MakeRPCError(RPC_TYPE_ERROR,
                               FormatString("Expected type %s, got %s", JsonTypeName(typeExpected),
                                            JsonTypeName(value.type())));
        i++;
    }
}

void CheckObjectTypes(const CJsonValue& obj, const std::map<std::string, JsonValueType>& typesExpected)
{
    for (const auto& item : typesExpected) {
        const CJsonValue* pvalue = obj.FindMember(item.first);
        // Null is treated as absent, so it gets the "Missing" message rather than a type mismatch.
        if (!pvalue || pvalue->IsNull())
            throw MakeRPCError(RPC_TYPE_ERROR, FormatString("Missing %s", item.first.c_str()));
        if (pvalue->type() != item.second)
            throw MakeRPCError(RPC_TYPE_ERROR,
                               FormatString("Expected type %s for %s, got %s", JsonTypeName(item.second),
                                            item.first.c_str(), JsonTypeName(pvalue->type())));
    }
}

CJsonValue AmountToValue(int64_t nAmount)
{
    return CJsonValue(static_cast<double>(nAmount) / static_cast<double>(COIN_UNITS));
}

int64_t ValueToAmount(const CJsonValue& value)
{
    double dAmount = value.GetReal();
    // The negated test also refuses NaN.
    if (!(dAmount > 0.0 && dAmount <= 500000000.0)) throw MakeRPCError(RPC_TYPE_ERROR, "Invalid amount");
    double dUnits = dAmount * static_cast<double>(COIN_UNITS);
    // Adding half and then truncating rounds to nearest: 12.4 becomes 12.9 and gives 12, 12.5
    // becomes 13.0 and gives 13. The range test above keeps the value positive here.
    dUnits += dUnits > 0 ? 0.5 : -0.5;
    int64_t nAmount = static_cast<int64_t>(std::trunc(dUnits));
    if (nAmount < 0 || nAmount > 1000000000000000000LL) throw MakeRPCError(RPC_TYPE_ERROR, "Invalid amount");
    return nAmount;
}
