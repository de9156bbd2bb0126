// A certificate authority made for the tests, and server certificates it
// signs for 127.0.0.1 and localhost, so that the program's checks of
// certificates are really exercised: a client that trusts this authority
// accepts its servers, and refuses a server whose certificate comes from
// another one (or from none).
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace kv::test {

struct ServerCertificate {
    QByteArray certificatePem;
    QByteArray keyPem;
};

class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const QString& name = QStringLiteral("Kalvaro Test CA"));
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    QByteArray certificatePem() const;
    // A certificate for 127.0.0.1 and localhost, valid from yesterday for a
    // year.
    ServerCertificate issueServer() const;
    // The authority's certificate written into a file of the folder (for a
    // client's list of trusted authorities); returns its path.
    QString writeCertificate(const QString& folder) const;

    // A certificate for 127.0.0.1 signed by itself.
    static ServerCertificate selfSigned();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kv::test
