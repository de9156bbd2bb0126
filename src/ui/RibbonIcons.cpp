#include "ui/RibbonIcons.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>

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
    static const QRegularExpression width(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    const QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = width.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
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
    for (const QString& file : QDir(kIconFolder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

QColor IconColor(const QString& name)
{
    static const QRegularExpression rootColor(QStringLiteral("<svg[^>]*\\scolor=\"(#[0-9A-Fa-f]{6})\""));
    const QRegularExpressionMatch m = rootColor.match(QString::fromUtf8(iconSource(name)));
    return m.hasMatch() ? QColor(m.captured(1)) : QColor();
}

QPixmap IconPixmap(const QString& name, const QColor& color, int size)
{
    QByteArray text = iconSource(name);
    if (text.isEmpty())
        return {};
    text.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    if (size < kSmallSize)
        text = withHeavierStrokes(text, kSmallStroke);
    QSvgRenderer renderer(text);
    if (!renderer.isValid())
        return {};
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, size, size));
    return pm;
}

QIcon RibbonIcon(const QString& name, bool multicoloured, int size)
{
    const QPixmap normal = IconPixmap(name, multicoloured ? IconColor(name) : kPlainColor, size);
    if (normal.isNull())
        return {};
    QIcon icon;
    icon.addPixmap(normal);
    icon.addPixmap(IconPixmap(name, kDisabledColor, size), QIcon::Disabled);
    return icon;
}

}  // namespace kv::ui
