#ifndef SOLVENAR_RPC_TLS_H
#define SOLVENAR_RPC_TLS_H

// TLS settings of the RPC server and client: TLS 1.2 at least on both sides, and every set-up step
// checked.

#include <boost/asio/ssl/context.hpp>

#include <string>

// The server's certificate chain and private key (PEM files) and its cipher list.
struct CTlsServerFiles
{
    std::string strCertificateChainFile;
    std::string strPrivateKeyFile;
    std::string strCiphers;
};

// Readies a server context. False with the reason in strError when a file is missing or cannot be
// loaded, the key does not fit the certificate, or the cipher list is refused; a missing file also
// logs "ThreadRPCServer ERROR: missing server certificate file %s" (or "... private key file ...").
bool ConfigureServerTls(boost::asio::ssl::context& context, const CTlsServerFiles& files,
                        std::string& strError);

// Readies a client context: TLS 1.2 at least, any cipher the library allows.
void ConfigureClientTls(boost::asio::ssl::context& context);

#endif // SOLVENAR_RPC_TLS_H
