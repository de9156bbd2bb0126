// The two notification sounds: event.wav (information) and question.wav
// (question) from the program folder, played by the sound module beside the
// program (kalvaro-sound.so), which is loaded when the first sound plays.
#pragma once

#include <QString>

namespace kv {

// The module's file name in the program folder, without its suffix.
inline const QString kSoundModule = QStringLiteral("kalvaro-sound");

// The folder the sound files and the module are looked for in (the program
// folder; the executable's folder when none is set).
void SetBellFolder(const QString& dir);

// 1 the information sound, 2 the question sound, 3 the missions' reminder
// (reminder.wav), anything else nothing. The
// sound plays without waiting; a missing file, module or audio output is
// silent.
void PlayBell(int t);

// The file PlayBell plays for t; "" when there is none to play.
QString BellFile(int t);

// A function of the sound module, loaded (once) when first asked for; null
// when the module or the function is missing.
QFunctionPointer SoundModuleFunction(const char* name);

}  // namespace kv
