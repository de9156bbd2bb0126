#include "app/Blanks.h"

#include "documents/DocumentBlanks.h"

namespace kv {

QList<office::BlankSource> AllBlanks()
{
    QList<office::BlankSource> blanks;
    // Each subsystem that fills blanks adds its list here.
    blanks << DocumentBlanks();
    return blanks;
}

}  // namespace kv
