// The desktop's secret store (the keyring), for the one secret the program
// may remember for a user: the sign-in password, when asked to.
#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace kv {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret under key; nothing when there is none or no store answers.
    virtual std::optional<QString> read(const QString& key) = 0;
    // False when no store answers: then nothing is remembered.
    virtual bool write(const QString& key, const QString& secret) = 0;
    virtual void remove(const QString& key) = 0;
};

// The store of the user's desktop session (Secret Service or KWallet).
std::unique_ptr<SecretStore> makeDesktopSecretStore();

}  // namespace kv
