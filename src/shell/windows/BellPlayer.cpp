#include "shell/windows/BellPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace kv {

namespace {

QString& folder()
{
    static QString dir;
    return dir;
}

QString programFolder()
{
    return folder().isEmpty() ? QCoreApplication::applicationDirPath() : folder();
}

using PlaySound = bool (*)(const char*);

}  // namespace

QFunctionPointer SoundModuleFunction(const char* name)
{
    // Kept loaded for the run once found; a module missing from a folder is
    // looked for there once, not at every sound.
    static QLibrary* module = nullptr;
    static QString missingFrom;
    if (!module) {
        const QString path = QDir(programFolder()).filePath(kSoundModule);
        if (path == missingFrom)
            return nullptr;
        auto* m = new QLibrary(path);
        if (!m->load()) {
            delete m;
            missingFrom = path;
            return nullptr;
        }
        module = m;
    }
    return module->resolve(name);
}

namespace {

// The player of the sound module beside the program, loaded at the first
// sound; null when the module is missing (then nothing plays).
PlaySound soundPlayer()
{
    static PlaySound play = nullptr;
    if (!play)
        play = reinterpret_cast<PlaySound>(SoundModuleFunction("kv_play_sound"));
    return play;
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
    else if (t == 3)
        name = QStringLiteral("reminder.wav");
    else
        return {};
    const QString path = QDir(programFolder()).filePath(name);
    return QFileInfo::exists(path) ? path : QString();
}

void PlayBell(int t)
{
    const QString path = BellFile(t);
    if (path.isEmpty())
        return;
    if (PlaySound play = soundPlayer())
        play(path.toUtf8().constData());
}

}  // namespace kv
