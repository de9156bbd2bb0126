// The player of the reminders' sounds: one sound at a time, played without
// waiting; the end of the sound is told, so that the alert and the play
// button can follow it. Tests put a player of their own in its place.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace kv {

class ReminderSoundPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Plays the file from its start (a sound playing stops); false when it
    // cannot be played (no file, no audio output).
    virtual bool play(const QString& path) = 0;
    virtual void stop() = 0;
    virtual bool playing() const = 0;

Q_SIGNALS:
    // The sound has played to its end (not after stop()).
    void finished();
};

// The player of the desktop: Qt Multimedia on the default audio output,
// through the sound module beside the program (see BellPlayer.h).
std::unique_ptr<ReminderSoundPlayer> MakeDesktopSoundPlayer();

}  // namespace kv
