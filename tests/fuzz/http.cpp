// The HTTP reader on the bytes a client sends the RPC server: status line, headers (bounded) and a
// body framed by its length, then the authorization check of the headers that were read.
#include "fuzzchainstate.h"
#include "fuzznetstate.h"
#include "fuzzenv.h"

#include "rpc/http.h"

#include <sstream>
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
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    // Keep-alive: a client may send several requests on one connection.
    for (int i = 0; i < 4 && stream.good(); i++) {
        CHttpHeaders mapHeaders;
        std::string strBody;
        ReadHttpMessage(stream, mapHeaders, strBody);
        CheckHttpAuthorization(mapHeaders, "user:password");
    }
    return 0;
}
