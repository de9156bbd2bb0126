// A file fetched over HTTP and saved only when it is whole: it is written
// beside its place under a temporary name and takes the place only when the
// bytes received match the size the server announced, the size expected and
// the checksum expected (when those are given); otherwise nothing changes
// on disk.
#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>

namespace kv::net {

struct DownloadCheck {
    qint64 expectedSize = -1;  // -1: not known
    QByteArray sha256;         // the 32 bytes of the SHA-256, or empty
};

struct DownloadResult {
    bool ok = false;
    bool cancelled = false;
    qint64 size = 0;  // bytes received
    QString error;
};

DownloadResult DownloadFile(const HttpClient& client, const QString& url, const QString& path,
                            const DownloadCheck& check, const Progress& progress = {});

// The checksum in a text as sha256sum writes it ("hex  name"), or the hex
// alone; empty when the text holds none.
QByteArray ParseSha256(const QByteArray& text);

}  // namespace kv::net
