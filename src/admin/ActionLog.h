// The action log (Протокол) as its viewer reads it: the rows of one day, a
// period or all time, of every user or of the users of one name, narrowed to
// actions that contain a text, newest first; read a page at a time, so that
// a log of millions of rows is never read whole. Rows of users who are no
// longer active, and of users whose row is gone, are shown as well.
// Reading and exporting need the right ACCESS_CONTROL_ACTION.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

struct ActionLogFilter {
    bool allPeriod = false;
    QDate from, to;       // the days, both included
    QString userName;     // "" for every user
    QString search;       // "" for every action
    bool onlyOrderEdits = false;  // actions containing "Редактирование заказа"
};

struct ActionLogRow {
    qint64 ID = 0;
    QDateTime at;
    QString user;
    QString action;
    QString description;
};

// A stored description as the viewer's note shows it (HTML): the text is
// escaped; each line "name: value" shows its value in bold; the verbs
// "Заполнение", "Удаление", "Изменение", "Исключение", "Добавление" in bold.
QString FormatActionDescription(const QString& stored);

// "dd.MM.yyyy  hh:mm:ss" (two blanks).
QString ActionTimeText(const QDateTime& at);

class ActionLogReader {
public:
    explicit ActionLogReader(AppContext& ctx) : m_ctx(ctx) {}

    // The active users' names (the viewer's user list).
    QStringList UserNames();
    // Up to count rows older than the row beforeId (0: from the newest),
    // newest first. Nothing without the right.
    QList<ActionLogRow> Page(const ActionLogFilter& filter, qint64 beforeId, int count);

    // The log of the filter's period (the user and the search left aside),
    // oldest first: a title, a heading row, one row per line of a
    // description with the record's cells merged over its lines. Logs the
    // export.
    office::Workbook Export(const ActionLogFilter& filter);

private:
    AppContext& m_ctx;
};

}  // namespace kv
