/*
 * Checks the helpers that convert amounts between JSON and base units and that verify parameter
 * types. Failures are compared as text: the local ErrorOf runs a call and turns what it throws
 * into a string, with "rpc: " marking an RPC error object and no prefix marking a runtime error.
 * An empty string therefore means the call succeeded. An exception of another type passes through
 * and fails the test.
 */
#include "rpc/paramhelpers.h"

#include "rpc/messages.h"

#include "rpc/jsonprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// The message of the error object (code -3) or of the runtime error that f throws; empty when it
// throws nothing.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CJsonValue& error) {
        // A wrong code is recorded as a failure without stopping, so the message is still returned
        // and compared.
        EXPECT_EQ(error["code"], CJsonValue(RPC_TYPE_ERROR));
        return "rpc: " + error["message"].GetStr();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(ParamHelpersTest, ValueToAmountRoundsAndBounds)
{
    // Rounding is to the nearest base unit: 0.000000005 coins is 0.5 units and gives 1, while
    // 0.000000004 is 0.4 and gives 0. That 0 is accepted although a plain 0 is refused, so the
    // lower bound applies to the value before rounding. The upper bound of 500000000 coins is
    // itself allowed.
    struct Case
    {
        CJsonValue value;
        int64_t nAmount;
        const char* pszError;
    } cases[] = {
        {CJsonValue(5), 500000000, ""},
        {CJsonValue(0.00000001), 1, ""},
        {CJsonValue(0.000000005), 1, ""},
        {CJsonValue(0.000000004), 0, ""},
        {CJsonValue(500000000), 50000000000000000LL, ""},
        {CJsonValue(0.1), 10000000, ""},
        {CJsonValue(21000000.12345678), 2100000012345678LL, ""},
        {CJsonValue(0), 0, "rpc: Invalid amount"},
        {CJsonValue(-1), 0, "rpc: Invalid amount"},
        {CJsonValue(500000000.5), 0, "rpc: Invalid amount"},
        {CJsonValue("1"), 0, "value is type str, expected real"},
        {CJsonValue(), 0, "value is type null, expected real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WriteJson(c.value));
        // Stays 0 when the conversion throws, since the assignment is never reached; the failing
        // rows expect that 0.
        int64_t nAmount = 0;
        EXPECT_EQ(ErrorOf([&] { nAmount = ValueToAmount(c.value); }), c.pszError);
        EXPECT_EQ(nAmount, c.nAmount);
    }
}

TEST(ParamHelpersTest, AmountToValueIsCoins)
{
    EXPECT_EQ(AmountToValue(0), CJsonValue(0.0));
    EXPECT_EQ(AmountToValue(123456789), CJsonValue(1.23456789));
    // Unlike ValueToAmount, this direction accepts zero and negative amounts.
    EXPECT_EQ(AmountToValue(-150000000), CJsonValue(-1.5));
    // The smallest unit must print in plain decimals, not with an exponent.
    EXPECT_EQ(WriteJson(AmountToValue(1)), "0.00000001");
}

TEST(ParamHelpersTest, CheckParamTypesStopsAtTheShorterList)
{
    const CJsonArray oneText{CJsonValue("x")};
    // A missing trailing parameter is no error here, so a command must check the count itself.
    EXPECT_EQ(ErrorOf([&] { CheckParamTypes(oneText, {JSON_STR, JSON_OBJ}); }), "");
    // The surplus 5 has no expected type and is not looked at.
    EXPECT_EQ(ErrorOf([&] { CheckParamTypes(CJsonArray{CJsonValue("x"), CJsonValue(5)}, {JSON_STR}); }), "");
    EXPECT_EQ(ErrorOf([&] { CheckParamTypes(CJsonArray{CJsonValue(5)}, {JSON_STR}); }),
              "rpc: Expected type str, got int");
    // Null passes only where null is the expected type; the next check refuses it for an integer.
    EXPECT_EQ(ErrorOf([&] {
                  CheckParamTypes(CJsonArray{CJsonValue("x"), CJsonValue()}, {JSON_STR, JSON_NULL});
              }),
              "");
    EXPECT_EQ(ErrorOf([&] {
                  CheckParamTypes(CJsonArray{CJsonValue("x"), CJsonValue()}, {JSON_STR, JSON_INT});
              }),
              "rpc: Expected type int, got null");
}

TEST(ParamHelpersTest, CheckObjectTypesReportsTheFirstNameInOrder)
{
    // A std::map iterates in key order, so txid is checked before vout however the object is
    // written. With both wrong, the error names txid.
    const std::map<std::string, JsonValueType> types{{"txid", JSON_STR}, {"vout", JSON_INT}};
    auto Obj = [](std::initializer_list<CJsonMember> members) { return CJsonValue(CJsonObject(members)); };
    struct Case
    {
        // Members outside the type list are ignored, and a null member counts as missing. For a
        // repeated name the first one decides: vout 1 followed by vout "x" passes.
        CJsonValue obj;
        const char* pszError;
    } cases[] = {
        {Obj({{"txid", "ab"}, {"vout", 1}, {"other", true}}), ""},
        {Obj({{"txid", "ab"}}), "rpc: Missing vout"},
        {Obj({{"txid", "ab"}, {"vout", CJsonValue()}}), "rpc: Missing vout"},
        {Obj({{"txid", 5}, {"vout", 1}}), "rpc: Expected type str for txid, got int"},
        {Obj({{"vout", "x"}, {"txid", 5}}), "rpc: Expected type str for txid, got int"},
        {Obj({{"txid", "ab"}, {"vout", 1}, {"vout", "x"}}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { CheckObjectTypes(c.obj, types); }), c.pszError) << WriteJson(c.obj);
}
