/*
 * Turns the text of a driver failure into a DbError whose message tells the user what to do.
 * DriverError asks ExplainDriverError, which searches the text for the marks of a fixed table and
 * returns the explanation of the first entry that fits. A text that fits none gets a general
 * message. In both cases the driver's own text is put on the line below and is also kept apart in
 * the error.
 */
#include "platform/db/DbError.h"

#include <QList>

namespace kv::db {

namespace {

// One kind of failure. The marks must be written in lower case, because they are compared with a
// message already turned to lower case; a mark with a capital letter would not match.
struct Explained {
    QStringList marks;  // the driver's words (any of them, case ignored)
    const char* text;   // what failed and what to do
};

// The driver messages of SQLite and MariaDB the user may meet, by what they
// mean.
const QList<Explained>& explanations()
{
    // Built at the first call and kept until the program ends. The order counts: when a message
    // holds marks of two entries, the earlier one decides, so a new entry with a broad mark
    // belongs below the narrower ones.
    static const QList<Explained> list = {
        {{QStringLiteral("readonly database"), QStringLiteral("read-only"), QStringLiteral("read only")},
         "Изменения не сохранены: база данных открыта только для чтения. Проверьте, что у пользователя компьютера "
         "есть право записи в файл базы данных и в его папку, или обратитесь к администратору."},
        {{QStringLiteral("database is locked"), QStringLiteral("database table is locked"),
          QStringLiteral("lock wait timeout"), QStringLiteral("deadlock found")},
         "База данных занята: эти данные сейчас изменяет другое рабочее место. Повторите действие через несколько "
         "секунд."},
        {{QStringLiteral("unable to open database"), QStringLiteral("cannot open")},
         "Не удалось открыть файл базы данных. Проверьте, что файл и его папка (или сетевая папка) доступны."},
        {{QStringLiteral("database or disk is full"), QStringLiteral("disk full"), QStringLiteral("no space left")},
         "Изменения не сохранены: на диске базы данных нет свободного места. Освободите место на диске и повторите "
         "действие."},
        {{QStringLiteral("disk i/o error")},
         "Ошибка чтения или записи файла базы данных. Проверьте диск (или сетевую папку) и повторите действие."},
        {{QStringLiteral("malformed"), QStringLiteral("file is not a database"), QStringLiteral("not a database")},
         "Файл базы данных поврежден. Восстановите базу данных из резервной копии или обратитесь к администратору."},
        {{QStringLiteral("unique constraint failed"), QStringLiteral("duplicate entry")},
         "Изменения не сохранены: такая запись уже есть в базе данных."},
        {{QStringLiteral("data too long"), QStringLiteral("string or blob too big")},
         "Изменения не сохранены: значение длиннее, чем вмещает поле базы данных. Сократите текст."},
        {{QStringLiteral("can't connect"), QStringLiteral("cannot connect"), QStringLiteral("unknown mysql server host"),
          QStringLiteral("unknown server host"), QStringLiteral("connection refused")},
         "Нет связи с сервером базы данных. Проверьте, что сервер запущен и сеть доступна, и повторите действие; "
         "адрес сервера задан в настройках подключения."},
        {{QStringLiteral("server has gone away"), QStringLiteral("lost connection")},
         "Связь с сервером базы данных прервалась. Повторите действие; если ошибка повторяется, проверьте сеть и "
         "перезапустите программу."},
        {{QStringLiteral("access denied")},
         "Сервер базы данных отказал в доступе: неверное имя пользователя или пароль сервера в настройках "
         "подключения, или у пользователя сервера нет прав на эту базу данных."},
        {{QStringLiteral("unknown database")},
         "На сервере нет базы данных с таким именем. Проверьте имя базы данных в настройках подключения."},
        {{QStringLiteral("too many connections")},
         "Сервер базы данных принимает слишком много подключений. Повторите действие позже или обратитесь к "
         "администратору."},
    };
    return list;
}

}  // namespace

// A plain substring search, so the marks may stand anywhere among the table names, codes and host
// names a driver adds. "UNIQUE constraint failed: T.A" becomes "unique constraint failed: t.a" and
// finds the entry for a record that already exists.
QString ExplainDriverError(const QString& technical)
{
    const QString words = technical.toLower();
    for (const Explained& e : explanations())
        for (const QString& mark : e.marks)
            if (words.contains(mark))
                return QString::fromUtf8(e.text);
    // Empty means that no mark was found; DriverError takes it as the sign to use its general
    // message.
    return {};
}

// The busy-file text is compared first and as a whole: it is already written for the user, so it
// goes out without an explanation or a second line. DbError then uses the message as its technical
// text too.
DbError DriverError(const QString& technical, const QString& sql)
{
    // A file held by another workstation is told in the program's own words.
    if (technical == busyFileText())
        return DbError(technical, sql);
    // For "database is locked" this is the explanation of a busy database, and the message shown
    // becomes that explanation, a line break and "database is locked".
    const QString explained = ExplainDriverError(technical);
    const QString shown = explained.isEmpty()
        ? QStringLiteral("Ошибка базы данных. Повторите действие; если ошибка повторяется, обратитесь к "
                         "администратору.\n%1")
              .arg(technical)
        : explained + u'\n' + technical;
    // The driver's text is passed separately, so technical() returns it without the explanation.
    // If it is empty, DbError falls back to the whole message.
    return DbError(shown, sql, technical);
}

}  // namespace kv::db
