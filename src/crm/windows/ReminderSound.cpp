/*
 * Plays a reminder's sound through two functions looked up in the sound module, and keeps just a
 * playing flag of its own. play() hands the module this object and the ended() callback; when the
 * callback comes, it clears the flag and then emits finished(). The destructor calls stop(), so
 * the module is told to halt before the pointer it was given goes stale.
 */
#include "crm/windows/ReminderSound.h"

#include "shell/windows/BellPlayer.h"

#include <QFileInfo>

namespace kv {

namespace {

using PlayFollowed = bool (*)(const char*, void (*)(void*), void*);
using StopFollowed = void (*)(void*);

// Through the sound module beside the program (loaded at the first sound), so
// that the program itself loads no audio library.
class DesktopSoundPlayer : public ReminderSoundPlayer {
public:
    DesktopSoundPlayer() = default;
    ~DesktopSoundPlayer() override { stop(); }

    bool play(const QString& path) override
    {
        stop();
        // The former sound has been stopped by now, so a missing file returns false with nothing
        // playing.
        if (!QFileInfo(path).isFile())
            return false;
        const auto start = reinterpret_cast<PlayFollowed>(SoundModuleFunction("kv_play_followed_sound"));
        if (!start || !start(path.toUtf8().constData(), &DesktopSoundPlayer::ended, this))
            return false;
        m_playing = true;
        return true;
    }
    void stop() override
    {
        m_playing = false;
        if (const auto halt = reinterpret_cast<StopFollowed>(SoundModuleFunction("kv_stop_followed_sound")))
            halt(this);
    }
    bool playing() const override { return m_playing; }

private:
    static void ended(void* context)
    {
        auto* self = static_cast<DesktopSoundPlayer*>(context);
        self->m_playing = false;
        Q_EMIT self->finished();
    }

    bool m_playing = false;
};

}  // namespace

std::unique_ptr<ReminderSoundPlayer> MakeDesktopSoundPlayer()
{
    return std::make_unique<DesktopSoundPlayer>();
}

}  // namespace kv
