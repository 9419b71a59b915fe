#include "TestTls.h"

#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <QFile>
#include <atomic>

namespace tavik::test {

namespace {
// Shared by every LoopbackHttps in the process. It is atomic because the test's thread sets it
// while server threads poll it.
std::atomic<bool> g_released{false};

EVP_PKEY *makeKey() { return EVP_RSA_gen(2048); }

void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext) {
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
}

X509 *makeCert(EVP_PKEY *key, const char *cn, X509 *issuer, EVP_PKEY *issuerKey, bool ca, long serial)
{
    X509 *cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(cn), -1, -1, 0);
    // A null issuer makes the certificate its own issuer. The name is copied here, so the CN must
    // already be in it.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509 *issuerCert = issuer ? issuer : cert;
    if (ca) {
        addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        // Clients connect by address, so the address has to be an IP entry among the alternative
        // names; the CN alone does not serve for that.
        addExtension(cert, issuerCert, NID_subject_alt_name, "IP:127.0.0.1");
        addExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

QByteArray certPem(X509 *cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied before it is freed.
    QByteArray out(data, int(len));
    BIO_free(bio);
    return out;
}

QByteArray keyPem(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(len));
    BIO_free(bio);
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

TestCa::TestCa()
{
    static std::atomic<long> serial{1};
    EVP_PKEY *caKey = makeKey();
    X509 *ca = makeCert(caKey, "Tavik Test CA", nullptr, nullptr, true, serial++);
    EVP_PKEY *serverKey = makeKey();
    X509 *server = makeCert(serverKey, "127.0.0.1", ca, caKey, false, serial++);
    m_caPem = certPem(ca);
    m_ok = caKey && ca && serverKey && server && writeFile(serverCertFile(), certPem(server))
        && writeFile(serverKeyFile(), keyPem(serverKey));
    X509_free(server);
    EVP_PKEY_free(serverKey);
    X509_free(ca);
    EVP_PKEY_free(caKey);
}

TestCa::~TestCa() = default;

LoopbackHttps::LoopbackHttps(const TestCa &ca, const std::function<void(httplib::SSLServer &)> &setUp)
{
    g_released = false;
    m_server = std::make_unique<httplib::SSLServer>(ca.serverCertFile().toLocal8Bit().constData(),
                                                    ca.serverKeyFile().toLocal8Bit().constData());
    setUp(*m_server);
    // Binding here, before the thread starts, makes port() and base() valid once the constructor
    // returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

LoopbackHttps::~LoopbackHttps()
{
    // Stalled handlers must be let go first, or the join below would wait for them.
    release();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LoopbackHttps::release() { g_released = true; }
void LoopbackHttps::hold() { g_released = false; }
bool LoopbackHttps::released() { return g_released; }

} // namespace tavik::test
