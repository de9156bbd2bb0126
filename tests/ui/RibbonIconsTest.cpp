/*
 * Checks the ribbon's icon set against the command table and against the pixels the icons draw.
 * One test matches names both ways: a command that is not a separator needs an icon, and a listed
 * icon needs a user. Another renders the listed icons at two sizes and passes the pixmaps to a
 * helper that gathers their near-solid colours, from which the coloured and plain looks are
 * judged. The last covers unknown names.
 */
#include "shell/MainCommands.h"
#include "support/CommandPrinter.h"
#include "support/QtPrinters.h"
#include "ui/RibbonIcons.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::ui;

namespace {

// The colours an image holds where it is not transparent.
struct Inks {
    bool anyOpaque = false;   // some pixels nearly solid
    // Stays true for an image with no near-solid pixel, so it means something only together with
    // anyOpaque.
    bool onlyGreys = true;
    // The mask drops alpha, as on insertion, so a pixel of alpha 230 still matches an opaque
    // colour; red, green and blue must match exactly.
    bool has(const QColor& wanted) const { return colours.contains(wanted.rgb() & 0xFFFFFF); }
    QSet<QRgb> colours;
};

Inks inksOf(const QPixmap& pm)
{
    Inks inks;
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Lines of a pixel or more: some pixels nearly solid.
            if (c.alpha() < 220)
                continue;
            inks.anyOpaque = true;
            inks.colours.insert(c.rgb() & 0xFFFFFF);
            // Neighbouring channels may differ by 2: (120, 122, 124) is grey, (120, 123, 123) is
            // not.
            if (qAbs(c.red() - c.green()) > 2 || qAbs(c.green() - c.blue()) > 2)
                inks.onlyGreys = false;
        }
    }
    return inks;
}

}  // namespace

TEST(RibbonIcons, EveryCommandOfTheRibbonHasItsIconFile)
{
    // A new icon file must be named by a command or by the list below, else the last loop fails.
    QSet<QString> used;
    for (const MainCommandDef& c : MainCommands()) {
        if (c.kind == CommandKind::Separator)
            continue;
        EXPECT_TRUE(RibbonIconExists(c.icon)) << testing::PrintToString(c.command) << " " << c.icon.toStdString();
        EXPECT_FALSE(RibbonIcon(c.icon, true, 32).isNull()) << c.icon.toStdString();
        used.insert(c.icon);
    }
    // Drawn in windows' grids and beside their fields rather than on the ribbon.
    for (const char* name : {"contract-scan", "contract-signed", "contract-sent", "next-match", "eye"})
        used.insert(QString::fromLatin1(name));
    // No file lies there unused.
    for (const QString& name : RibbonIconNames())
        EXPECT_TRUE(used.contains(name)) << name.toStdString();
}

TEST(RibbonIcons, EachFileDrawsInItsColourOrInGrey)
{
    for (const QString& name : RibbonIconNames()) {
        SCOPED_TRACE(name.toStdString());
        const QColor colour = IconColor(name);
        // A failed ASSERT ends the whole test, leaving later names unchecked.
        ASSERT_TRUE(colour.isValid());
        for (const int size : {16, 32}) {
            const QPixmap coloured = IconPixmap(name, colour, size);
            ASSERT_EQ(coloured.size(), QSize(size, size));
            const Inks inks = inksOf(coloured);
            EXPECT_TRUE(inks.anyOpaque) << size;
            if (size == 32) {
                EXPECT_TRUE(inks.has(colour));
            }
            // Plain: greys and white only.
            const Inks plain = inksOf(RibbonIcon(name, false, size).pixmap(size, size));
            EXPECT_TRUE(plain.anyOpaque) << size;
            EXPECT_TRUE(plain.onlyGreys) << size;
        }
    }
}

TEST(RibbonIcons, AnUnknownNameDrawsNothing)
{
    EXPECT_FALSE(RibbonIconExists("no-such-icon"));
    EXPECT_FALSE(RibbonIconExists(""));
    EXPECT_TRUE(RibbonIcon("no-such-icon", true, 32).isNull());
    EXPECT_TRUE(IconPixmap("no-such-icon", Qt::black, 16).isNull());
    EXPECT_FALSE(IconColor("no-such-icon").isValid());
}
