#include "crm/windows/ReminderSound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace kv {

namespace {

class DesktopSoundPlayer : public ReminderSoundPlayer {
public:
    DesktopSoundPlayer() = default;

    bool play(const QString& path) override
    {
        stop();
        if (!QFileInfo(path).isFile() || QMediaDevices::audioOutputs().isEmpty())
            return false;
        // Made at the first sound, so that a run without sounds never opens
        // the audio output.
        if (!m_player) {
            m_player = new QMediaPlayer(this);
            m_output = new QAudioOutput(this);
            m_player->setAudioOutput(m_output);
            connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
                if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia) {
                    m_playing = false;
                    Q_EMIT finished();
                }
            });
        }
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
        m_playing = true;
        return true;
    }
    void stop() override
    {
        m_playing = false;
        if (m_player)
            m_player->stop();
    }
    bool playing() const override { return m_playing; }

private:
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    bool m_playing = false;
};

}  // namespace

std::unique_ptr<ReminderSoundPlayer> MakeDesktopSoundPlayer()
{
    return std::make_unique<DesktopSoundPlayer>();
}

}  // namespace kv
