// The two notification sounds: event.wav (information) and question.wav
// (question) from the program folder.
#pragma once

#include <QString>

namespace kv {

// The folder the sound files are looked for in (the program folder).
void SetBellFolder(const QString& dir);

// 1 the information sound, 2 the question sound, anything else nothing. The
// sound plays without waiting; a missing file or no audio output is silent.
void PlayBell(int t);

// The file PlayBell plays for t; "" when there is none to play.
QString BellFile(int t);

}  // namespace kv
