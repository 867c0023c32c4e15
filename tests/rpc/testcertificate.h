/*
 * Makes a P-256 key pair, signs a certificate for its public half with its private half, and
 * writes the two to separate PEM files; a step that is tested and fails ends in
 * std::runtime_error.
 */
#ifndef SOLVENAR_TESTS_RPC_TESTCERTIFICATE_H
#define SOLVENAR_TESTS_RPC_TESTCERTIFICATE_H

// A self-signed certificate and its private key, made afresh for a test and written as PEM files.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace rpctest {

inline void WriteSelfSignedCertificate(const std::string& strCertificateFile, const std::string& strKeyFile)
{
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!pkey || !cert) throw std::runtime_error("cannot make a test key");
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from 3600 seconds ago to 3600 seconds ahead, so the certificate already counts as
    // current when a handshake follows at once.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, pkey);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs. Both must be set
    // before signing, because the signature covers them.
    X509_set_issuer_name(cert, name);
    if (X509_sign(cert, pkey, EVP_sha256()) <= 0)
        throw std::runtime_error("cannot sign the test certificate");

    FILE* file = fopen(strCertificateFile.c_str(), "wb");
    if (!file || PEM_write_X509(file, cert) != 1)
        throw std::runtime_error("cannot write " + strCertificateFile);
    fclose(file);
    file = fopen(strKeyFile.c_str(), "wb");
    // With no cipher and no passphrase the key is written unencrypted, so loading it asks for no
    // password.
    if (!file || PEM_write_PrivateKey(file, pkey, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("cannot write " + strKeyFile);
    fclose(file);
    X509_free(cert);
    EVP_PKEY_free(pkey);
}

} // namespace rpctest

#endif // SOLVENAR_TESTS_RPC_TESTCERTIFICATE_H
