#include "app/Blanks.h"

namespace kv {

QList<office::BlankSource> AllBlanks()
{
    QList<office::BlankSource> blanks;
    // Each subsystem that fills blanks adds its list here.
    return blanks;
}

}  // namespace kv
