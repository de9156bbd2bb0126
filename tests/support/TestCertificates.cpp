/*
 * Makes X.509 certificates in memory with OpenSSL and hands them out as PEM text. The constructor
 * makes the authority's key and a certificate signed with it; issueServer() makes a fresh key and
 * signs its certificate with the authority's, while selfSigned() needs no authority. Each goes
 * through makeCertificate(), with a serial from nextSerial(). Keys and certificates are held by
 * unique_ptr, so a step that throws still frees them.
 */
#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace kv::test {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Key newKey()
{
    Key k(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!k)
        throw std::runtime_error("EVP_EC_gen failed");
    return k;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The "hash" and "keyid" values are worked out from the subject and the issuer given here; a
    // self-signed certificate is passed as both.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("X509V3_EXT_conf_nid failed");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext() has put a copy into the certificate, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

Cert makeCertificate(EVP_PKEY* key, const QString& commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                     long serial)
{
    Cert cert(X509_new(), &X509_free);
    // Versions count from zero: 2 means X.509 v3, the one that may carry extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // A start 24 hours back keeps a new certificate valid for a clock that runs behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
    // Must come before the extensions, as the subject key identifier is a hash of this key.
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1,
                               -1, 0);
    // Without an issuer the certificate names itself as its issuer and, below, is signed with its
    // own key.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (ca) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        // A client that connects by address looks for an IP entry; a DNS entry does not cover
        // 127.0.0.1.
        addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
        if (issuer)
            addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    // The signature covers everything set above, so a field changed after it would make the
    // certificate invalid.
    if (!X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()))
        throw std::runtime_error("X509_sign failed");
    return cert;
}

QByteArray pemOf(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // Copied before BIO_free(), which releases the memory that data points into.
    QByteArray out(data, n);
    BIO_free(bio);
    return out;
}

QByteArray pemOf(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase are given, so the key is written unencrypted and a server can
    // load it without a prompt.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    QByteArray out(data, n);
    BIO_free(bio);
    return out;
}

long nextSerial()
{
    static long serial = 1000;
    return ++serial;
}

}  // namespace

struct TestCertificateAuthority::Impl {
    Key key{nullptr, &EVP_PKEY_free};
    Cert cert{nullptr, &X509_free};
};

TestCertificateAuthority::TestCertificateAuthority(const QString& name) : d(std::make_unique<Impl>())
{
    d->key = newKey();
    d->cert = makeCertificate(d->key.get(), name, nullptr, nullptr, true, nextSerial());
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

QByteArray TestCertificateAuthority::certificatePem() const
{
    return pemOf(d->cert.get());
}

ServerCertificate TestCertificateAuthority::issueServer() const
{
    Key key = newKey();
    Cert cert = makeCertificate(key.get(), QStringLiteral("127.0.0.1"), d->cert.get(), d->key.get(), false,
                                nextSerial());
    return {pemOf(cert.get()), pemOf(key.get())};
}

QString TestCertificateAuthority::writeCertificate(const QString& folder) const
{
    // The serial counter also numbers the files, so two writes into one folder by the same program
    // get different names.
    const QString path = QDir(folder).filePath(QStringLiteral("test-ca-%1.pem").arg(nextSerial()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(certificatePem()) < 0)
        throw std::runtime_error("cannot write the test CA");
    return path;
}

ServerCertificate TestCertificateAuthority::selfSigned()
{
    Key key = newKey();
    Cert cert = makeCertificate(key.get(), QStringLiteral("127.0.0.1"), nullptr, nullptr, false, nextSerial());
    return {pemOf(cert.get()), pemOf(key.get())};
}

}  // namespace kv::test
