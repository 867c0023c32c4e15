// The JSON reader on outside text (an RPC request body or a configuration value). A value that
// reads is written again; the written text must read, and write once more to the same text. A
// string's bytes that are not UTF-8 are written as \u00XX escapes, which read back as UTF-8: such
// text reaches its fixed point one round later, so the check is made on the second round. A request
// read straight into its members (ReadJsonRequest) must agree with the whole reading.
#include "fuzzchainstate.h"
#include "fuzznetstate.h"
#include "fuzzenv.h"

#include "rpc/jsonread.h"
#include "rpc/jsonvalue.h"
#include "rpc/jsonwrite.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InstallChainState();
    fuzz::InstallNetState();
    fuzz::DataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strText(reinterpret_cast<const char*>(data), size);
    CJsonValue value;
    const bool fRead = ParseJsonValue(strText, value);

    // A request read straight into its members agrees with the whole reading.
    std::string strInPlace = strText;
    CJsonRequestMembers members;
    switch (ReadJsonRequest(strInPlace, members)) {
    case JsonRequestRead::Object:
        if (!fRead || value.type() != JSON_OBJ) abort();
        if (members.id != value["id"] || members.method != value["method"] || members.params != value["params"])
            abort();
        break;
    case JsonRequestRead::Invalid:
        if (fRead) abort();
        break;
    case JsonRequestRead::NotAnObject:
        if (strInPlace != strText || (fRead && value.type() == JSON_OBJ)) abort();
        break;
    }

    if (!fRead) return 0;

    WriteJson(value, true);
    CJsonValue valueAgain;
    if (!ParseJsonValue(WriteJson(value), valueAgain)) abort();
    const std::string strWritten = WriteJson(valueAgain);
    CJsonValue valueThird;
    if (!ParseJsonValue(strWritten, valueThird)) abort();
    if (WriteJson(valueThird) != strWritten) abort();
    return 0;
}
