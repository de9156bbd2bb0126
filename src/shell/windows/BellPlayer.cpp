#include "shell/windows/BellPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace kv {

namespace {

QString& folder()
{
    static QString dir;
    return dir;
}

}  // namespace

void SetBellFolder(const QString& dir)
{
    folder() = dir;
}

QString BellFile(int t)
{
    QString name;
    if (t == 1)
        name = QStringLiteral("event.wav");
    else if (t == 2)
        name = QStringLiteral("question.wav");
    else
        return {};
    const QString dir = folder().isEmpty() ? QCoreApplication::applicationDirPath() : folder();
    const QString path = QDir(dir).filePath(name);
    return QFileInfo::exists(path) ? path : QString();
}

void PlayBell(int t)
{
    const QString path = BellFile(t);
    if (path.isEmpty())
        return;
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    // One player per file, kept for the run so that a sound plays to its end.
    static QHash<QString, QSoundEffect*> players;
    QSoundEffect*& player = players[path];
    if (!player) {
        player = new QSoundEffect(qApp);
        player->setSource(QUrl::fromLocalFile(path));
    }
    player->play();
}

}  // namespace kv
