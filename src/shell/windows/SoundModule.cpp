// kalvaro-sound: plays the notification sounds through Qt Multimedia. A
// module beside the program that the program loads when the first sound plays
// (BellPlayer.cpp), so that a start loads neither Qt Multimedia nor the audio
// libraries it brings.
#include <QAudioDevice>
#include <QCoreApplication>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

// Plays a sound file (a UTF-8 path) without waiting; false when there is no
// audio output to play it on.
extern "C" Q_DECL_EXPORT bool kv_play_sound(const char* path)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    const QString file = QString::fromUtf8(path);
    // One player per file, kept for the run so that a sound plays to its end.
    static QHash<QString, QSoundEffect*> players;
    QSoundEffect*& player = players[file];
    if (!player) {
        player = new QSoundEffect(qApp);
        player->setSource(QUrl::fromLocalFile(file));
    }
    player->play();
    return true;
}
