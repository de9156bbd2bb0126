// Shows a file or a web page to the user with the desktop's program for it
// (a document in its office program, an address in the browser).
#pragma once

#include <QString>

namespace kv {

class Opener {
public:
    virtual ~Opener() = default;
    // A file path, or an http, https, mailto, tel, whatsapp or skype
    // address. False when nothing could be opened; the desktop's opener has
    // then told the user why.
    virtual bool open(const QString& fileOrAddress) = 0;
    // The same, telling nothing: for a caller with a message of its own.
    virtual bool openQuietly(const QString& fileOrAddress) { return open(fileOrAddress); }
};

// Opens nothing: the opener of runs without a desktop (the background send
// run, tools); windows get the desktop's opener at start.
class NoOpener : public Opener {
public:
    bool open(const QString&) override { return false; }
};

}  // namespace kv
