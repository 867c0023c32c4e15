// The JSON reader on outside text (an RPC request body or a configuration value). A value that
// reads is written again; the written text must read, and write once more to the same text.
#include "fuzzenv.h"

#include "rpc/jsonread.h"
#include "rpc/jsonvalue.h"
#include "rpc/jsonwrite.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::DataDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strText(reinterpret_cast<const char*>(data), size);
    CJsonValue value;
    if (!ParseJsonValue(strText, value)) return 0;

    const std::string strWritten = WriteJson(value);
    WriteJson(value, true);
    CJsonValue valueAgain;
    if (!ParseJsonValue(strWritten, valueAgain)) abort();
    if (WriteJson(valueAgain) != strWritten) abort();
    return 0;
}
