// kalvaro-newdb: creates a new database for Kalvaro.
#include "platform/db/Database.h"
#include "startup/ConnectionSettings.h"
#include "startup/NewDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

void usage()
{
    err() << "Создание новой базы данных Kalvaro.\n\n"
             "  kalvaro-newdb [--file ПУТЬ] [--admin-login ЛОГИН]\n"
             "  kalvaro-newdb --server ХОСТ[:ПОРТ] --user ПОЛЬЗОВАТЕЛЬ --database БАЗА [--admin-login ЛОГИН]\n\n"
             "Без --server создается файл базы данных (по умолчанию DataBASE.KV рядом с программой).\n"
             "С --server заполняется пустая база данных на сервере MariaDB/MySQL.\n\n"
             "Пароль администратора берется из переменной KALVARO_ADMIN_PASSWORD или спрашивается;\n"
             "пароль пользователя сервера - из KALVARO_DB_PASSWORD или спрашивается.\n";
    err().flush();
}

// Prints the prompt and reads one line from the standard input with the terminal's echo off. When
// the input is not a terminal, such as a pipe, the settings are left alone and the line is read as
// it comes. At the end of the input the result is empty.
QString askHidden(const QString& prompt)
{
    err() << prompt;
    err().flush();
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        // Only the ECHO bit is cleared in a copy; the untouched settings in old are put back after
        // the read, or the shell would go on without echo.
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        // The user's Enter was not echoed either, so the line is ended here.
        err() << "\n";
    }
    return line;
}

// A non-empty environment variable wins and is taken without a prompt or a repeat, which lets the
// program run unattended; an empty variable counts as not set. An empty result means that nothing
// was typed or that the two entries differ.
QString secret(const char* env, const QString& prompt, bool confirm)
{
    const QString fromEnv = qEnvironmentVariable(env);
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString first = askHidden(prompt);
    if (confirm && askHidden(QStringLiteral("Повторите пароль: ")) != first) {
        err() << "Пароли не совпадают.\n";
        return {};
    }
    return first;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString file, server, user, database;
    kv::AdminAccount admin;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the option's value and moves i past it, so that the loop does not read the value
        // as an option of its own.
        auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == u"--file") file = next();
        else if (a == u"--server") server = next();
        else if (a == u"--user") user = next();
        else if (a == u"--database") database = next();
        else if (a == u"--admin-login") admin.login = next();
        else {
            usage();
            // Help that was asked for is a success; an unknown argument prints the same text but
            // exits with 2, as the other usage errors do.
            return a == u"--help" || a == u"-h" ? 0 : 2;
        }
    }

    kv::db::ConnectionParams params;
    if (server.isEmpty()) {
        if (file.isEmpty())
            file = QDir(QCoreApplication::applicationDirPath()).filePath(kv::kDatabaseFileName);
        // An existing file is never opened or filled. The clean-up after a failure relies on this
        // too: it removes the file by its name.
        if (QFileInfo::exists(file)) {
            err() << "Файл " << file << " уже существует: новая база не создана.\n";
            return 1;
        }
        params.backend = kv::db::Backend::SQLite;
        params.filePath = file;
        params.createIfMissing = true;
    } else {
        if (user.isEmpty() || database.isEmpty()) {
            usage();
            return 2;
        }
        params.backend = kv::db::Backend::MariaDB;
        // "host:3307" gives the host "host" and the port 3307; without a colon the port keeps the
        // default of ConnectionParams.
        const qsizetype colon = server.indexOf(u':');
        params.host = colon < 0 ? server : server.left(colon);
        if (colon >= 0) {
            bool ok = false;
            params.port = server.mid(colon + 1).toInt(&ok);
            if (!ok) {
                err() << "Неверный номер порта: " << server.mid(colon + 1) << "\n";
                return 2;
            }
        }
        params.user = user;
        params.database = database;
        params.password = secret("KALVARO_DB_PASSWORD",
                                 QStringLiteral("Пароль пользователя %1 на сервере: ").arg(user), false);
    }

    admin.password = secret("KALVARO_ADMIN_PASSWORD",
                            QStringLiteral("Пароль администратора (%1): ").arg(admin.login), true);
    // Also reached when the two entries differ, since secret() then returns an empty text. Nothing
    // has been opened or created yet.
    if (admin.password.isEmpty()) {
        err() << "Пароль администратора не задан: новая база не создана.\n";
        return 1;
    }

    kv::db::Database db;
    try {
        db.open(params);
        kv::CreateBaseDatabase(db, admin);
    } catch (const kv::db::DbError& e) {
        err() << "Ошибка: " << e.message() << "\n";
        db.close();
        // A half-made file would block the next run at the check for an existing file, so it is
        // removed once the connection is closed. A server database is not dropped.
        if (params.backend == kv::db::Backend::SQLite)
            QFile::remove(file);
        return 1;
    }
    db.close();
    err() << "База данных создана. Администратор: " << admin.login << "\n";
    return 0;
}
