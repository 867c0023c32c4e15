#ifndef SOLVENAR_TESTS_RPC_RPCCALLS_H
#define SOLVENAR_TESTS_RPC_RPCCALLS_H

// Calls through the command table, as the server makes them, and what the tests read back.

#include "rpc/jsonvalue.h"
#include "rpc/methodtable.h"

#include <string>
#include <vector>

namespace rpctest {

inline CJsonValue Call(const std::string& strMethod, const CJsonArray& params = {})
{
    return rpcMethodTable.Execute(strMethod, params);
}

// The error object the call throws; null when it returns.
inline CJsonValue ErrorOf(const std::string& strMethod, const CJsonArray& params = {})
{
    try {
        Call(strMethod, params);
    } catch (const CJsonValue& error) {
        return error;
    }
    return CJsonValue();
}

// The names of an object's members, in order.
inline std::vector<std::string> MemberNames(const CJsonValue& obj)
{
    std::vector<std::string> v;
    for (const CJsonMember& member : obj.GetObj())
        v.push_back(member.first);
    return v;
}

} // namespace rpctest

#endif // SOLVENAR_TESTS_RPC_RPCCALLS_H
