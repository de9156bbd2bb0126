// The journal of sent e-mails: the rows of Отправленные with their senders,
// for a period of days or for all time, newest first, with a text search
// over the recipient, the sender's name, the text and the file names.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class AppContext;

struct SentLogRow {
    int ID = 0;
    QDateTime SendDate;
    QString EMail;
    QString Subject;
    QString MesText;
    QString AttachedFiles;
    QString Sender;

    // "Тема / сообщение": the subject, or the text's first line.
    QString Topic() const;
    // "Файлы": one file a line.
    QString Files() const;
};

QList<SentLogRow> LoadSentLog(AppContext& ctx, const QDate& from, const QDate& to, bool all, const QString& search);

// The days of the first and the last mail; today for both when there is none.
std::pair<QDate, QDate> SentLogPeriod(AppContext& ctx);

}  // namespace kv
