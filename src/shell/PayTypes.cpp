/*
 * Maps stored payment types to list positions and back by a rotation of 0 to 3; numbers from 4 up
 * keep their value in both directions.
 */
#include "shell/PayTypes.h"

namespace kv {

const QStringList& PayTypeNames()
{
    static const QStringList names{QStringLiteral("с НДС"), QStringLiteral("без НДС"), QStringLiteral("карта"),
                                   QStringLiteral("наличными")};
    return names;
}

int GetPayTypeForField(int z, int lastIndex)
{
    int r = z;
    switch (z) {
    case 0: r = 3; break;
    case 1: r = 0; break;
    case 2: r = 1; break;
    case 3: r = 2; break;
    default: break;
    }
    // Runs before the -1 test: an empty list has lastIndex -1, which caps the result at -1 and
    // then turns it into 0.
    if (r > lastIndex)
        r = lastIndex;
    if (r == -1)
        r = 0;
    return r;
}

QString PayTypeName(const QStringList& names, int stored, const QString& none)
{
    return names.value(GetPayTypeForField(stored, int(names.size()) - 1), none);
}

int GetPayTypeForBase(int z)
{
    int r = z;
    switch (z) {
    case 0: r = 1; break;
    case 1: r = 2; break;
    case 2: r = 3; break;
    case 3: r = 0; break;
    default: break;
    }
    if (r == -1)
        r = 1;
    return r;
}

}  // namespace kv
