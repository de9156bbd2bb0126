// kalvaro-sound: plays the notification sounds and the reminders' sounds
// through Qt Multimedia. A module beside the program that the program loads
// when the first sound plays (BellPlayer.cpp), so that a start loads neither
// Qt Multimedia nor the audio libraries it brings.
#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QHash>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

#include <utility>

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

namespace {

// The one sound that is followed to its end (a reminder's): its player, and
// whom to tell when it has played.
struct Followed {
    QMediaPlayer* player = nullptr;
    void (*ended)(void*) = nullptr;
    void* context = nullptr;
};

Followed& followed()
{
    static Followed f;
    return f;
}

}  // namespace

// Plays a sound file (a UTF-8 path) from its start without waiting, in the
// place of the followed sound playing (which stops, untold); when it has
// played to its end (or cannot be played after all) ended(context) is called
// on the main thread. False when there is no audio output.
extern "C" Q_DECL_EXPORT bool kv_play_followed_sound(const char* path, void (*ended)(void*), void* context)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    Followed& f = followed();
    if (!f.player) {
        f.player = new QMediaPlayer(qApp);
        f.player->setAudioOutput(new QAudioOutput(f.player));
        QObject::connect(f.player, &QMediaPlayer::mediaStatusChanged, f.player, [](QMediaPlayer::MediaStatus s) {
            Followed& now = followed();
            if ((s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia) && now.ended) {
                const auto ended = std::exchange(now.ended, nullptr);
                ended(std::exchange(now.context, nullptr));
            }
        });
    }
    f.ended = nullptr;
    f.context = nullptr;
    f.player->stop();
    f.ended = ended;
    f.context = context;
    f.player->setSource(QUrl::fromLocalFile(QString::fromUtf8(path)));
    f.player->play();
    return true;
}

// Stops the followed sound when it is still that of the context; nobody is
// told.
extern "C" Q_DECL_EXPORT void kv_stop_followed_sound(void* context)
{
    Followed& f = followed();
    if (!f.player || f.context != context)
        return;
    f.ended = nullptr;
    f.context = nullptr;
    f.player->stop();
}
