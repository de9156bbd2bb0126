// A file of electronic document flow checked against the tax service's
// published schema of its format (tests/edo/schemas) by xmllint.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace kv::test {

// The transfer-document format 5.01 the files of kinds 2, 3 and 4 claim.
inline QString TransferDocumentSchema()
{
    return QStringLiteral(KV_EDO_SCHEMAS "/ON_NSCHFDOPPR_1_997_01_05_01_03.xsd");
}

// "" when the file at path meets the schema, else what xmllint says.
inline QString SchemaErrorsOfFile(const QString& path, const QString& schema = TransferDocumentSchema())
{
    const QString lint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (lint.isEmpty())
        return QStringLiteral("xmllint is not installed (scripts/setup installs libxml2-utils)");
    QProcess p;
    p.start(lint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), schema, path});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    return QString::fromUtf8(p.readAllStandardError());
}

// The same for the bytes of a file, written into dir first.
inline QString SchemaErrors(const QByteArray& bytes, const QString& dir, const QString& schema = TransferDocumentSchema())
{
    QFile f(dir + QStringLiteral("/schema-check.xml"));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QStringLiteral("cannot write ") + f.fileName();
    f.close();
    return SchemaErrorsOfFile(f.fileName(), schema);
}

}  // namespace kv::test
