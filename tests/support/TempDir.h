/*
 * Gives a test a unique folder under the system's temporary one, with reads and writes of whole
 * files by name; QTemporaryDir deletes it with its contents when the object goes.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

namespace kv::test {

// A scratch folder removed with the test.
class TempDir {
public:
    TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/kv-test-XXXXXX")) {}
    // Ends with a slash, so a file name can be appended as it is.
    QString path() const { return m_dir.path() + u'/'; }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& data) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(data);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace kv::test
