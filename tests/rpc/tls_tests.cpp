/*
 * Checks the RPC server's TLS from three sides: a whole call by the real client, bare handshakes
 * at chosen protocol versions, and the error texts of ConfigureServerTls for bad files or ciphers.
 * The fixture writes a fresh certificate and key to a temporary directory and puts their paths in
 * the server options, which the tests then use or vary. The client takes its settings from the
 * global mapArgValues, so a test fills that in before calling and TearDown clears it.
 */
#include "rpc/client.h"
#include "rpc/server.h"
#include "rpc/tls.h"

#include "util/args.h"

#include "common/logcapture.h"
#include "common/tempdir.h"
#include "rpc/jsonprint.h"
#include "rpc/rpctestserver.h"
#include "rpc/testcertificate.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl.hpp>

#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <string>

using namespace rpctest;

namespace {

class TlsTest : public ::testing::Test
{
protected:
    CTempDirectory dir;
    CRPCServerOptions options = TestServerOptions();

    void SetUp() override
    {
        options.fUseTls = true;
        options.strCertificateChainFile = dir / "server.cert";
        options.strPrivateKeyFile = dir / "server.pem";
        options.strCiphers = "TLSv1+HIGH:!SSLv2:!aNULL:!eNULL:!AH:!3DES:@STRENGTH";
        WriteSelfSignedCertificate(options.strCertificateChainFile, options.strPrivateKeyFile);
    }

    void TearDown() override
    {
        // The arguments outlive the test, so they are erased even where a test never set them;
        // erasing an absent key does nothing.
        for (const char* psz : {"-rpcuser", "-rpcpassword", "-rpcport", "-rpcssl"})
            mapArgValues.erase(psz);
    }

    // A TLS handshake with the server by a client limited to the given highest version.
    static bool Handshake(uint16_t nPort, int nMaxVersion)
    {
        boost::asio::io_context io;
        boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
        // Zero lifts the lower bound to the lowest version the library supports, so this setting
        // does not keep the client from offering an old one.
        SSL_CTX_set_min_proto_version(context.native_handle(), 0);
        SSL_CTX_set_max_proto_version(context.native_handle(), nMaxVersion);
        // Old versions are only offered at the lowest security level.
        SSL_CTX_set_cipher_list(context.native_handle(), "DEFAULT:@SECLEVEL=0");
        boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(io, context);
        // This overload throws when the connection fails, so a server that is not listening cannot
        // pass for a refused handshake.
        stream.next_layer().connect(
            boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), nPort));
        boost::system::error_code ec;
        stream.handshake(boost::asio::ssl::stream_base::client, ec);
        // No verification is asked for, so the self-signed certificate does not fail the handshake
        // by itself.
        return !ec;
    }
};

} // namespace

TEST_F(TlsTest, RoundTripThroughTheClient)
{
    CTestServer server(options);
    mapArgValues["-rpcuser"] = TEST_USER;
    mapArgValues["-rpcpassword"] = TEST_PASSWORD;
    mapArgValues["-rpcport"] = std::to_string(server.Port());
    mapArgValues["-rpcssl"] = "1";
    CJsonValue reply = CallRPCServer("help", {CJsonValue("stop")});
    EXPECT_EQ(reply["result"], CJsonValue("stop\nStop Solvenar server."));
    EXPECT_TRUE(reply["error"].IsNull());
    EXPECT_EQ(reply["id"], CJsonValue(1));

    // Plain HTTP to a TLS server gets no answer.
    mapArgValues["-rpcssl"] = "0";
    EXPECT_THROW(CallRPCServer("help", {}), std::runtime_error);
}

TEST_F(TlsTest, VersionsBelowTls12AreRefused)
{
    CTestServer server(options);
    EXPECT_FALSE(Handshake(server.Port(), TLS1_1_VERSION));
    EXPECT_FALSE(Handshake(server.Port(), TLS1_VERSION));
    // The same helper succeeds from 1.2 upwards, which shows that the two refusals above come from
    // the version and not from a broken setup.
    EXPECT_TRUE(Handshake(server.Port(), TLS1_2_VERSION));
    EXPECT_TRUE(Handshake(server.Port(), TLS1_3_VERSION));
}

TEST_F(TlsTest, SetUpFailuresAreReported)
{
    // Each case departs from the working options in one value, so the expected error can only come
    // from that value.
    struct Case
    {
        std::string strCertificate;
        std::string strKey;
        std::string strCiphers;
        const char* pszErrorStart;
    } cases[] = {
        {dir / "absent.cert", options.strPrivateKeyFile, options.strCiphers,
         "missing server certificate file"},
        {options.strCertificateChainFile, dir / "absent.pem", options.strCiphers,
         "missing server private key file"},
        {dir / "garbage", options.strPrivateKeyFile, options.strCiphers,
         "cannot load server certificate file"},
        {options.strCertificateChainFile, dir / "garbage", options.strCiphers,
         "cannot load server private key file"},
        // A key of another certificate.
        {options.strCertificateChainFile, dir / "other.pem", options.strCiphers,
         "cannot load server private key file"},
        {options.strCertificateChainFile, options.strPrivateKeyFile, "NO-SUCH-CIPHER",
         "cannot use the cipher list"},
    };
    // The table above holds only paths; the files behind "garbage" and "other.pem" must exist
    // before the loop, while the "absent" ones must not.
    WriteWholeFile(dir / "garbage", "not a PEM file\n");
    WriteSelfSignedCertificate(dir / "other.cert", dir / "other.pem");
    for (const Case& c : cases) {
        // A new context for each case keeps a certificate or key loaded by one from affecting the
        // next.
        boost::asio::ssl::context context(boost::asio::ssl::context::tls_server);
        std::string strError;
        CaptureDebugLog([&] {
            EXPECT_FALSE(ConfigureServerTls(
                context, CTlsServerFiles{c.strCertificate, c.strKey, c.strCiphers}, strError));
        });
        // rfind with position 0 can match only at the start, so this is a prefix test: whatever
        // follows the fixed words, such as a path, is left open.
        EXPECT_EQ(strError.rfind(c.pszErrorStart, 0), 0u) << strError;
    }
}
