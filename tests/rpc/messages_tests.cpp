/*
 * Checks the text of replies and the reading of requests, from JSON to a filled CRPCRequest or a
 * thrown error object. Requests go through three forms of Parse, which must agree on method, id,
 * parameters and error. Parse also writes a debug log line, so the calls run inside
 * CaptureDebugLog, which keeps that line out of the way or hands it back for comparison.
 */
#include "rpc/jsonread.h"
#include "rpc/messages.h"

#include "common/logcapture.h"
#include "rpc/jsonprint.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A text that does not parse fails the test, naming the text, but the helper still returns, so the
// caller carries on with whatever value was left.
CJsonValue Parse(const std::string& str)
{
    CJsonValue value;
    EXPECT_TRUE(ParseJsonValue(str, value)) << str;
    return value;
}

} // namespace

TEST(MessagesTest, ReplyAndErrorObjectsKeepTheirMemberOrder)
{
    EXPECT_EQ(FormatRPCReply(5, CJsonValue(), 7), "{\"result\":5,\"error\":null,\"id\":7}\n");
    // With an error the result is null whatever was given.
    EXPECT_EQ(FormatRPCReply(5, MakeRPCError(RPC_METHOD_NOT_FOUND, "Method not found"), 1),
              "{\"result\":null,\"error\":{\"code\":-32601,\"message\":\"Method not found\"},\"id\":1}\n");
    // A fractional result is printed with eight decimals, so 0.1 becomes 0.10000000, and a string
    // id comes back in quotes.
    EXPECT_EQ(FormatRPCReply(0.1, CJsonValue(), "a"),
              "{\"result\":0.10000000,\"error\":null,\"id\":\"a\"}\n");
}

TEST(MessagesTest, ParseReadsTheIdBeforeAnyCheck)
{
    struct Case
    {
        const char* pszRequest;
        const char* pszError; // empty when the request is good
        const char* pszId;
    } cases[] = {
        {"{\"method\":\"getblockcount\",\"params\":[],\"id\":7}", "", "7"},
        {"{\"method\":\"getblockcount\"}", "", "null"},
        {"{\"method\":\"getblockcount\",\"params\":null,\"id\":[1]}", "", "[1]"},
        {"{\"method\":\"getblockcount\",\"params\":{},\"id\":\"a\"}", "Params must be an array", "\"a\""},
        {"{\"method\":\"getblockcount\",\"params\":\"x\",\"id\":1}", "Params must be an array", "1"},
        {"{\"params\":[],\"id\":3}", "Missing method", "3"},
        {"{\"method\":5,\"id\":3}", "Method must be a string", "3"},
        {"{\"method\":null}", "Missing method", "null"},
        {"5", "Invalid Request object", "null"},
        {"[]", "Invalid Request object", "null"},
        // The first of repeated members counts.
        {"{\"method\":\"a\",\"method\":5,\"id\":1,\"id\":2}", "", "1"},
    };
    // A request read from a batch is copied from; a parsed one has its fields taken out; a single
    // one, as the server has it, comes straight from its text.
    enum class Form { Copied, Taken, FromText };
    // The overload decides what happens to the source: std::as_const picks the one that copies,
    // std::move the one that may empty the value. The text form ignores valRequest and needs
    // members filled by ReadJsonRequest beforehand.
    const auto parseIn = [](Form form, CRPCRequest& request, CJsonValue& valRequest, CJsonRequestMembers& members) {
        if (form == Form::FromText)
            request.Parse(std::move(members));
        else if (form == Form::Taken)
            request.Parse(std::move(valRequest));
        else
            request.Parse(std::as_const(valRequest));
    };
    for (const Form form : {Form::Copied, Form::Taken, Form::FromText}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pszRequest) + " (form " + std::to_string(static_cast<int>(form)) + ")");
            CRPCRequest request;
            std::string strError;
            CJsonValue valRequest = Parse(c.pszRequest);
            std::string strText = c.pszRequest;
            CJsonRequestMembers members;
            // Texts such as 5 and [] end here in the text form, since there are no members to hand
            // to Parse. The check confirms that the reader turned away something that really is
            // not an object.
            if (form == Form::FromText && ReadJsonRequest(strText, members) != JsonRequestRead::Object) {
                EXPECT_NE(valRequest.type(), JSON_OBJ);
                continue;
            }
            CaptureDebugLog([&] {
                try {
                    parseIn(form, request, valRequest, members);
                } catch (const CJsonValue& error) {
                    EXPECT_EQ(error["code"], CJsonValue(RPC_INVALID_REQUEST));
                    // Stays empty when Parse returns normally, which is what the good cases have
                    // as their expected error.
                    strError = error["message"].GetStr();
                }
            });
            EXPECT_EQ(strError, c.pszError);
            // Compared after failures too: {"method":5,"id":3} throws, yet the id must already be
            // 3 so that the error reply can carry it.
            EXPECT_EQ(request.id, Parse(c.pszId));
            // The const overload must leave its source as it was; the taken form gives no such
            // promise and is not compared.
            if (form == Form::Copied) {
                EXPECT_EQ(valRequest, Parse(c.pszRequest));
            }
        }
        // The table above never looks at the method or the parameters, so one good request per
        // form checks that both arrive whole.
        CRPCRequest request;
        std::string strText = "{\"method\":\"m\",\"params\":[1,\"x\"]}";
        CJsonValue valRequest = Parse(strText);
        CJsonRequestMembers members;
        ASSERT_EQ(ReadJsonRequest(strText, members), JsonRequestRead::Object);
        CaptureDebugLog([&] { parseIn(form, request, valRequest, members); });
        EXPECT_EQ(request.method, "m");
        EXPECT_EQ(CJsonValue(request.params), Parse("[1,\"x\"]"));
    }
}

TEST(MessagesTest, LogsEveryMethodButTheTwoMiningOnesEscaped)
{
    struct Case
    {
        std::string strMethod;
        std::string strLine; // empty when nothing is logged
    };
    std::vector<Case> vCases = {
        {"getwork", ""},
        {"getblocktemplate", ""},
        {"getworkex", "ThreadRPCServer method=getworkex\n"},
        {"getinfo", "ThreadRPCServer method=getinfo\n"},
        {"nosuchmethod", "ThreadRPCServer method=nosuchmethod\n"},
        {"a\nERROR: forged", "ThreadRPCServer method=a\\nERROR: forged\n"},
        {"a%sb%n", "ThreadRPCServer method=a%sb%n\n"},
        {"", "ThreadRPCServer method=\n"},
        {"a\"b\\c\x7f", "ThreadRPCServer method=a\\\"b\\\\c\\u007F\n"},
        {"caf\xc3\xa9\xff", "ThreadRPCServer method=caf\xc3\xa9\\u00FF\n"},
    };
    // Names about as long as the short-name buffer, on both sides of its bound, plain and not.
    for (size_t nLength : {103, 104, 105, 200}) {
        // One more character follows, so the names are 104, 105, 106 and 201 long; a tab is
        // escaped to two characters, which makes the logged text one longer again.
        const std::string strName(nLength, 'm');
        vCases.push_back({strName + "x", "ThreadRPCServer method=" + strName + "x\n"});
        vCases.push_back({strName + "\t", "ThreadRPCServer method=" + strName + "\\t\n"});
    }
    for (const Case& c : vCases) {
        // Built as a value and not parsed from text, so raw bytes such as ff reach Parse exactly
        // as listed.
        CJsonValue obj = CJsonValue::EmptyObject();
        obj.PushMember("method", c.strMethod);
        std::string strLog = CaptureDebugLog([&] {
            CRPCRequest request;
            request.Parse(obj);
        });
        EXPECT_EQ(strLog, c.strLine);
    }
}
