/*
 * Turns the SVG files in the resources into coloured pixmaps and button icons. iconSource keeps
 * the text of each file it has read, IconPixmap writes one colour into a copy of that text and
 * renders it, and the icon engine calls IconPixmap only when an icon is painted. RibbonIcon picks
 * the colour when the icon is made, so the engine needs no more than a name, a colour and a size.
 * The two static hashes here are filled without a lock and pixmaps belong to the GUI thread, so
 * the drawing functions are for that thread.
 */
#include "ui/RibbonIcons.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPixmapCache>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>

namespace kv::ui {

namespace {

const QString kIconFolder = QStringLiteral(":/ui/icons/");

// The grey of plain icons and of every disabled icon.
const QColor kPlainColor(0x5A, 0x5A, 0x5A);
const QColor kDisabledColor(0xB0, 0xB0, 0xB0);

// Below this size the strokes are drawn heavier, so that a 16-pixel icon
// keeps lines of more than a pixel.
constexpr int kSmallSize = 24;
constexpr double kSmallStroke = 1.35;

QString iconPath(const QString& name)
{
    return kIconFolder + name + QStringLiteral(".svg");
}

// The icon's SVG text as stored; empty for an unknown name.
const QByteArray& iconSource(const QString& name)
{
    // An unknown name is stored too, with empty text, so its warning is written once and not at
    // every paint. The reference handed out points into this hash, which may move its values when
    // it grows: copy the text before asking for another name.
    static QHash<QString, QByteArray> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        QByteArray text;
        QFile f(iconPath(name));
        if (!name.isEmpty() && f.open(QIODevice::ReadOnly))
            text = f.readAll();
        else
            qWarning("Ribbon icon \"%s\" does not exist", qPrintable(name));
        it = cache.insert(name, text);
    }
    return *it;
}

QByteArray withHeavierStrokes(const QByteArray& svg, double factor)
{
    // Matches only the attribute form with a bare number in double quotes; a width with a unit or
    // inside a style attribute keeps its value.
    static const QRegularExpression width(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    const QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = width.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies what lies between the last match and this one, then writes the new width. With
        // factor 1.35, stroke-width="2" becomes stroke-width="2.7".
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QStringLiteral("stroke-width=\"%1\"").arg(m.captured(1).toDouble() * factor);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toUtf8();
}

}  // namespace

bool RibbonIconExists(const QString& name)
{
    return !name.isEmpty() && QFile::exists(iconPath(name));
}

QStringList RibbonIconNames()
{
    QStringList names;
    // The four characters cut off are ".svg", so each entry can be passed back as an icon name.
    for (const QString& file : QDir(kIconFolder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

QColor IconColor(const QString& name)
{
    static QHash<QString, QColor> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        // The match cannot leave the opening svg tag, as [^>]* stops at its end, and the space
        // before "color" keeps attributes that merely end in that word from matching.
        static const QRegularExpression rootColor(QStringLiteral("<svg[^>]*\\scolor=\"(#[0-9A-Fa-f]{6})\""));
        const QRegularExpressionMatch m = rootColor.match(QString::fromUtf8(iconSource(name)));
        it = cache.insert(name, m.hasMatch() ? QColor(m.captured(1)) : QColor());
    }
    return *it;
}

QPixmap IconPixmap(const QString& name, const QColor& color, int size)
{
    // A copy, so the cached text keeps its currentColor for the next colour asked for.
    QByteArray text = iconSource(name);
    if (text.isEmpty())
        return {};
    // HexRgb leaves out any transparency. An invalid colour is written as #000000, so an icon
    // whose root names no colour comes out black.
    text.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    // At 16 pixels the 32-unit grid is halved: a stroke of 2 units would be 1 pixel wide, and with
    // the factor it is 1.35.
    if (size < kSmallSize)
        text = withHeavierStrokes(text, kSmallStroke);
    QSvgRenderer renderer(text);
    if (!renderer.isValid())
        return {};
    QPixmap pm(size, size);
    // A new pixmap holds undefined pixels until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, size, size));
    return pm;
}

namespace {

// An icon drawn from its SVG only when it is first painted, in its colour or
// in the disabled grey: a ribbon of hundreds of commands, most of them never
// shown, costs nothing to build.
class TintedIconEngine : public QIconEngine {
public:
    TintedIconEngine(QString name, QColor color, int size) : m_name(std::move(name)), m_color(color), m_size(size) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const bool disabled = mode == QIcon::Disabled;
        // Icons are square, so the shorter side decides; the lower bound of 1 keeps an empty
        // rectangle from asking for a pixmap of no size.
        const int side = std::max(1, std::min(size.width(), size.height()));
        // The disabled look is told apart by a negative size: "truck/#2b79c2/16" is the normal
        // pixmap and "truck/#2b79c2/-16" the grey one.
        const QString key = QStringLiteral("%1/%2/%3").arg(m_name, m_color.name(), QString::number(disabled ? -side : side));
        QPixmap pm;
        if (!QPixmapCache::find(key, &pm)) {
            pm = IconPixmap(m_name, disabled ? kDisabledColor : m_color, side);
            QPixmapCache::insert(key, pm);
        }
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Renders in device pixels: a 16 x 16 rectangle at ratio 2 gets a 32-pixel pixmap, which
        // is then marked with that ratio and stays sharp.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    // Reports at most the size given at creation, though pixmap() itself draws at whatever size it
    // is asked for.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return size.boundedTo(QSize(m_size, m_size));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }
    QIconEngine* clone() const override { return new TintedIconEngine(*this); }
    QString key() const override { return QStringLiteral("kv-tinted-svg"); }

private:
    QString m_name;
    QColor m_color;
    int m_size;
};

}  // namespace

QIcon RibbonIcon(const QString& name, bool multicoloured, int size)
{
    if (iconSource(name).isEmpty())
        return {};
    // The QIcon takes ownership of the engine.
    return QIcon(new TintedIconEngine(name, multicoloured ? IconColor(name) : kPlainColor, size));
}

}  // namespace kv::ui
