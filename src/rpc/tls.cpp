/*
 * Prepares OpenSSL contexts for the two ends of an RPC connection, with the same protocol floor
 * and options on both. The server side goes on to load its certificate, key and ciphers, stopping
 * at the first failed step and returning its reason as text, while the client side throws. Both
 * take the library's part of the message from one helper, which also empties the thread's error
 * queue.
 */
#include "rpc/tls.h"

#include "util/log.h"
#include "util/strencodings.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace {

// The text of the newest OpenSSL error, emptying the queue.
std::string LastTlsError()
{
    // Peek leaves the queue as it is, so the clear that follows is what keeps this error out of a
    // later message.
    unsigned long nError = ERR_peek_last_error();
    ERR_clear_error();
    if (nError == 0) return "unknown error";
    char buf[256];
    ERR_error_string_n(nError, buf, sizeof(buf));
    return buf;
}

} // namespace

bool ConfigureServerTls(boost::asio::ssl::context& context, const CTlsServerFiles& files,
                        std::string& strError)
{
    SSL_CTX* ctx = context.native_handle();
    // Errors left on this thread by earlier OpenSSL work would otherwise be reported as the reason
    // for a failure here.
    ERR_clear_error();
    if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1) {
        strError = "cannot require TLS 1.2: " + LastTlsError();
        return false;
    }
    SSL_CTX_set_options(ctx, SSL_OP_NO_SSLv2 | SSL_OP_NO_SSLv3 | SSL_OP_NO_COMPRESSION);

    if (!boost::filesystem::exists(files.strCertificateChainFile)) {
        WriteDebugLog("ThreadRPCServer ERROR: missing server certificate file %s\n",
                      files.strCertificateChainFile.c_str());
        strError = "missing server certificate file " + files.strCertificateChainFile;
        return false;
    }
    if (SSL_CTX_use_certificate_chain_file(ctx, files.strCertificateChainFile.c_str()) != 1) {
        strError =
            "cannot load server certificate file " + files.strCertificateChainFile + ": " + LastTlsError();
        return false;
    }
    if (!boost::filesystem::exists(files.strPrivateKeyFile)) {
        WriteDebugLog("ThreadRPCServer ERROR: missing server private key file %s\n",
                      files.strPrivateKeyFile.c_str());
        strError = "missing server private key file " + files.strPrivateKeyFile;
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx, files.strPrivateKeyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        strError = "cannot load server private key file " + files.strPrivateKeyFile + ": " + LastTlsError();
        return false;
    }
    // Needs both the certificate and the key in the context, so it comes after the two loads.
    if (SSL_CTX_check_private_key(ctx) != 1) {
        strError = "the server private key does not match the certificate: " + LastTlsError();
        return false;
    }
    // This list governs suites up to TLS 1.2; OpenSSL configures the TLS 1.3 suites separately.
    if (SSL_CTX_set_cipher_list(ctx, files.strCiphers.c_str()) != 1) {
        strError = "cannot use the cipher list " + files.strCiphers + ": " + LastTlsError();
        return false;
    }
    return true;
}

void ConfigureClientTls(boost::asio::ssl::context& context)
{
    SSL_CTX* ctx = context.native_handle();
    if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1)
        throw std::runtime_error("cannot require TLS 1.2: " + LastTlsError());
    SSL_CTX_set_options(ctx, SSL_OP_NO_SSLv2 | SSL_OP_NO_SSLv3 | SSL_OP_NO_COMPRESSION);
}
