/*
 * Keeps secrets in the desktop keyring through QtKeychain. Each operation builds a job on the
 * stack under one service name and hands it to run, which turns the asynchronous job into a
 * blocking call.
 */
#include "platform/sys/SecretStore.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace kv {

namespace {

const QString kService = QStringLiteral("Kalvaro");

// Runs a keychain job to its end.
bool run(QKeychain::Job& job)
{
    // The job lives on the caller's stack, so it must not delete itself when finished.
    job.setAutoDelete(false);
    QEventLoop loop;
    // Connected before the start so that the end of the job is not missed.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

class KeychainStore : public SecretStore {
public:
    std::optional<QString> read(const QString& key) override
    {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        if (!run(job))
            return std::nullopt;
        return job.textData();
    }

    bool write(const QString& key, const QString& secret) override
    {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(secret);
        return run(job);
    }

    void remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        run(job);
    }
};

}  // namespace

std::unique_ptr<SecretStore> makeDesktopSecretStore()
{
    return std::make_unique<KeychainStore>();
}

}  // namespace kv
