// A desktop secret store of a test: the secrets in memory, every write
// counted; `answering` false makes it a workstation without a store.
#pragma once

#include "platform/sys/SecretStore.h"

#include <QHash>

namespace kv::test {

class MemorySecretStore : public SecretStore {
public:
    QHash<QString, QString> secrets;
    bool answering = true;
    int writes = 0;

    std::optional<QString> read(const QString& key) override
    {
        if (!answering || !secrets.contains(key))
            return std::nullopt;
        return secrets.value(key);
    }
    bool write(const QString& key, const QString& secret) override
    {
        if (!answering)
            return false;
        ++writes;
        secrets.insert(key, secret);
        return true;
    }
    void remove(const QString& key) override { secrets.remove(key); }
    // The secret kept under a key ending in "|service|" + key.
    std::optional<QString> service(const QString& key) const
    {
        for (auto it = secrets.cbegin(); it != secrets.cend(); ++it)
            if (it.key().endsWith(QStringLiteral("|service|") + key))
                return it.value();
        return std::nullopt;
    }
};

}  // namespace kv::test
