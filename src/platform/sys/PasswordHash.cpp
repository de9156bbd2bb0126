/*
 * Hashes and checks passwords with libsodium, whose setup both functions run first and which
 * throws if it fails.
 */
#include "platform/sys/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace kv {

namespace {

void ensureSodium()
{
    // sodium_init gives 1 when the library was already set up, so only a negative result is a
    // failure.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing failed");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password)
{
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    // crypto_pwhash_STRBYTES counts the closing zero, so a stored hash must be shorter.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

}  // namespace kv
