/*
 * Fetches a URL into a temporary file and puts it in place only after all checks have passed. The
 * client hands each block of the body to a sink that hashes, writes and counts it, so nothing has
 * to be read again afterwards. The checks then run from the most direct cause of a failure to the
 * checksum, and the commit comes last.
 */
#include "platform/net/Download.h"

#include <QCryptographicHash>
#include <QSaveFile>

#include <cctype>

namespace kv::net {

DownloadResult DownloadFile(const HttpClient& client, const QString& url, const QString& path,
                            const DownloadCheck& check, const Progress& progress)
{
    DownloadResult d;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        d.error = file.errorString();
        return d;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool writeFailed = false;
    // A short write is remembered in writeFailed, because the client's own result cannot name the
    // disk error.
    const BodySink sink = [&](const char* data, qint64 size) {
        hash.addData(QByteArrayView(data, size));
        if (file.write(data, size) != size) {
            writeFailed = true;
            return false;
        }
        d.size += size;
        return true;
    };
    bool cancelled = false;
    const Progress watch = [&](qint64 received, qint64 total) {
        if (progress && !progress(received, total)) {
            cancelled = true;
            return false;
        }
        return true;
    };
    const HttpResult r = client.send(HttpRequest::Get(url), sink, watch);
    // Drops the temporary file, so whatever stood at the path before stays; d.size keeps the bytes
    // received so far.
    auto fail = [&](const QString& why) {
        file.cancelWriting();
        d.ok = false;
        d.error = why;
        return d;
    };
    // Cancelling or a failed write also stops the transfer, so both are tested before r.ok;
    // otherwise the user would read a connection error instead of the real cause.
    if (cancelled) {
        d.cancelled = true;
        return fail(QStringLiteral("Загрузка прервана"));
    }
    if (writeFailed)
        return fail(file.errorString());
    if (!r.ok)
        return fail(r.error);
    if (d.size == 0)
        return fail(QStringLiteral("Сервер прислал пустой файл"));
    // A negative length means that the server announced none. With 1000 announced and 900 received
    // the file is refused.
    if (r.contentLength >= 0 && r.contentLength != d.size)
        return fail(QStringLiteral("Файл получен не полностью: %1 байт из %2").arg(d.size).arg(r.contentLength));
    if (check.expectedSize >= 0 && check.expectedSize != d.size)
        return fail(QStringLiteral("Размер файла (%1 байт) не совпадает с объявленным (%2 байт)")
                        .arg(d.size)
                        .arg(check.expectedSize));
    // The comparison is between raw bytes, so check.sha256 has to be the 32 bytes that ParseSha256
    // returns, not hex text.
    if (!check.sha256.isEmpty() && hash.result() != check.sha256)
        return fail(QStringLiteral("Контрольная сумма файла не совпадает"));
    if (!file.commit()) {
        d.error = file.errorString();
        return d;
    }
    d.ok = true;
    return d;
}

// Takes the text up to the first blank or tab, which must be exactly 64 hex digits, and returns 32
// bytes. DownloadCheck reads an empty checksum as "do not compare", so a caller that requires one
// has to test the result first.
QByteArray ParseSha256(const QByteArray& text)
{
    const QByteArray first = text.trimmed().split(' ').value(0).split('\t').value(0).trimmed();
    if (first.size() != 64)
        return {};
    // fromHex skips characters that are not hex digits, so they have to be refused before it.
    for (const char c : first) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(first);
}

}  // namespace kv::net
