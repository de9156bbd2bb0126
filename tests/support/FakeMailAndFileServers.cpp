/*
 * Runs Python server scripts as child processes and exchanges data with them through files. Each
 * fake server writes any certificate files first, then starts its script with the folder paths as
 * arguments, and the constructor returns only once the script has printed its port. After that the
 * accessors reread the files in the shared folders on each call, so a result is a snapshot of that
 * moment.
 */
#include "support/FakeMailAndFileServers.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <stdexcept>

#ifndef KV_TEST_SUPPORT_DIR
#error "KV_TEST_SUPPORT_DIR names the folder of the server scripts"
#endif

namespace kv::test {

namespace {

QStringList certificateFiles(const TempDir& dir, const ServerCertificate* tls)
{
    // Without a certificate the list is empty, so the script simply gets two arguments fewer.
    if (!tls)
        return {};
    dir.write(QStringLiteral("server.pem"), tls->certificatePem);
    dir.write(QStringLiteral("server.key"), tls->keyPem);
    return {dir.file(QStringLiteral("server.pem")), dir.file(QStringLiteral("server.key"))};
}

}  // namespace

ScriptServer::ScriptServer(const QString& script, const QStringList& arguments)
    : m_process(std::make_unique<QProcess>())
{
    // Errors of the script go to the test's own stderr, which leaves stdout to the port line.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Python buffers stdout when it is a pipe; -u makes the port line arrive at once instead of
    // staying in the buffer while the server runs.
    m_process->start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QStringLiteral("-u"), QDir(QStringLiteral(KV_TEST_SUPPORT_DIR)).filePath(script)}
                         + arguments);
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error("cannot start /usr/bin/python3");
    QByteArray out;
    // Output may come in pieces, so it is gathered until a line is complete; the 20 seconds apply
    // to each wait, not to the whole start.
    while (!out.contains('\n')) {
        if (!m_process->waitForReadyRead(20000))
            throw std::runtime_error(QString("the test server did not start: " + script).toStdString());
        out += m_process->readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("PORT "))
        throw std::runtime_error(QByteArray("unexpected output of the test server: " + line).toStdString());
    // "PORT 2121" gives 2121: the prefix with its blank is 5 characters.
    m_port = quint16(line.mid(5).toUInt());
}

ScriptServer::~ScriptServer()
{
    // The wait lets the process end before the owner's temporary folders, declared ahead of
    // m_server and so destroyed after it, go away.
    m_process->kill();
    m_process->waitForFinished(5000);
}

FakeFtpServer::FakeFtpServer(const ServerCertificate* tls)
{
    m_server = std::make_unique<ScriptServer>(
        QStringLiteral("fake_ftp_server.py"),
        QStringList{m_root.path(), user(), password(), m_files.file(QStringLiteral("commands.log"))}
            + certificateFiles(m_files, tls));
}

QStringList FakeFtpServer::commands() const
{
    QFile f(m_files.file(QStringLiteral("commands.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

FakeSmtpServer::FakeSmtpServer(Mode mode, const ServerCertificate* tls, const QString& user, const QString& password)
{
    const QString m = mode == Mode::Plain ? QStringLiteral("plain")
                      : mode == Mode::StartTls ? QStringLiteral("starttls")
                                               : QStringLiteral("ssl");
    QStringList args{m_folder.path(), m};
    // The dashes hold the places of user and password, so that certificate paths stay the fifth
    // and sixth arguments.
    if (user.isEmpty())
        args << QStringLiteral("-") << QStringLiteral("-");
    else
        args << user << password;
    m_server = std::make_unique<ScriptServer>(QStringLiteral("fake_smtp_server.py"),
                                              args + certificateFiles(m_files, tls));
}

QList<ReceivedMail> FakeSmtpServer::messages() const
{
    QList<ReceivedMail> out;
    // Messages are numbered from 1 without gaps; the first missing number ends the list.
    for (int n = 1;; ++n) {
        const QString eml = m_folder.file(QStringLiteral("%1.eml").arg(n));
        if (!QFile::exists(eml))
            break;
        ReceivedMail m;
        m.data = m_folder.read(QStringLiteral("%1.eml").arg(n));
        const QStringList env = QString::fromUtf8(m_folder.read(QStringLiteral("%1.env").arg(n)))
                                    .split(u'\n', Qt::SkipEmptyParts);
        m.from = env.value(0);
        m.to = env.mid(1);
        out << m;
    }
    return out;
}

int FakeSmtpServer::connections() const
{
    if (!QFile::exists(m_folder.file(QStringLiteral("connections"))))
        return 0;
    // One line stands for one connection.
    return int(m_folder.read(QStringLiteral("connections")).count('\n'));
}

void FakeSmtpServer::dropAtMail(const QList<int>& mails)
{
    // {2, 5} becomes "2\n5\n".
    QByteArray lines;
    for (const int n : mails)
        lines += QByteArray::number(n) + '\n';
    m_folder.write(QStringLiteral("drops"), lines);
}

}  // namespace kv::test
