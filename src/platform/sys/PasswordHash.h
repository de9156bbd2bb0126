// Passwords are kept only as salted slow hashes (Argon2id through libsodium).
#pragma once

#include <QString>

namespace kv {

// Throws std::runtime_error when hashing is impossible (out of memory).
QString hashPassword(const QString& password);
// False for a wrong password and for anything that is not a hash.
bool verifyPassword(const QString& hash, const QString& password);

}  // namespace kv
