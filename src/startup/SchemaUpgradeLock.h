// Holds the upgrade of one database against every other workstation: a
// named lock on the server, a lock file in the folder of a database file.
#pragma once

#include "platform/db/Database.h"
#include "startup/SchemaUpgrade.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace kv::upgrade {

class UpgradeLock {
public:
    // Waits up to the options' timeout for the lock; throws
    // SchemaUpgradeError (step 0) when it cannot be had.
    UpgradeLock(db::Database& db, const SchemaUpgradeOptions& o);
    ~UpgradeLock();
    UpgradeLock(const UpgradeLock&) = delete;
    UpgradeLock& operator=(const UpgradeLock&) = delete;

private:
    db::Database& m_db;
    QString m_name;
    bool m_held = false;
    std::unique_ptr<QLockFile> m_file;
};

}  // namespace kv::upgrade
