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
    // After a document was shown: the program's own window steps back so
    // that the first visible window below it (the document's) comes to the
    // front. Nothing where there is no desktop.
    virtual void ActivateNextVisibleWindow() {}
};

// Opens nothing: the opener of runs without a desktop (the background send
// run, tools); windows get the desktop's opener at start.
class NoOpener : public Opener {
public:
    bool open(const QString&) override { return false; }
};

}  // namespace kv
