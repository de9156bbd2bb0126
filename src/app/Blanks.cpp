#include "app/Blanks.h"

#include "documents/DocumentBlanks.h"
#include "documents/OrderPaperBlanks.h"
#include "documents/RequestBlanks.h"
#include "firms/ContractBlanks.h"

namespace kv {

QList<office::BlankSource> AllBlanks()
{
    QList<office::BlankSource> blanks;
    // Each subsystem that fills blanks adds its list here.
    blanks << DocumentBlanks();
    blanks << ContractBlanks();
    blanks << RequestBlanks();
    blanks << OrderPaperBlanks();
    return blanks;
}

}  // namespace kv
