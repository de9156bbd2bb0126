/*
 * Composes up to two icons into one pixmap and keeps it in a static hash keyed by the flags and
 * the size, so repeated calls return the stored picture.
 */
#include "ui/MarkIcons.h"

#include "ui/RibbonIcons.h"

#include <QHash>
#include <QPainter>
#include <QStringList>

namespace kv::ui {

QPixmap MarkIcons(bool scan, bool orig, bool sent, int side)
{
    static QHash<int, QPixmap> drawn;
    // A sent flag that orig overrides stays out of the key, so both cases share one picture: scan
    // and orig at side 16 give 1 + 2 + 128 = 131.
    const int key = (scan ? 1 : 0) | (orig ? 2 : 0) | (sent && !orig ? 4 : 0) | (side << 3);
    if (const auto it = drawn.constFind(key); it != drawn.cend())
        return *it;
    QStringList names;
    if (scan)
        names << QStringLiteral("contract-scan");
    if (orig)
        names << QStringLiteral("contract-signed");
    else if (sent)
        names << QStringLiteral("contract-sent");
    QPixmap all;
    if (!names.isEmpty()) {
        all = QPixmap(side * int(names.size()) + 2 * int(names.size() - 1), side);
        all.fill(Qt::transparent);
        QPainter p(&all);
        int x = 0;
        for (const QString& n : names) {
            p.drawPixmap(x, 0, IconPixmap(n, IconColor(n), side));
            x += side + 2;
        }
    }
    drawn.insert(key, all);
    return all;
}

}  // namespace kv::ui
