#include "ui/RibbonIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace kv::ui {

namespace {

// Every glyph is drawn on a 32 x 32 grid; the painter is scaled to the size.
using Draw = std::function<void(QPainter&, const QColor&)>;

QPen pen(const QColor& c, qreal w = 2.2)
{
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

QColor soft(const QColor& c)
{
    QColor s = c;
    s.setAlpha(60);
    return s;
}

// A closed shape in the icon's colour, filled with its soft tint.
void outline(QPainter& p, const QColor& c, std::initializer_list<QPointF> points)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawPolygon(points.begin(), int(points.size()));
}

void person(QPainter& p, const QColor& c, qreal x, qreal y, qreal s)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawEllipse(QRectF(x - 4.5 * s, y, 9 * s, 9 * s));
    QPainterPath body;
    body.moveTo(x - 8 * s, y + 21 * s);
    body.cubicTo(x - 8 * s, y + 12 * s, x + 8 * s, y + 12 * s, x + 8 * s, y + 21 * s);
    body.closeSubpath();
    p.drawPath(body);
}

void page(QPainter& p, const QColor& c, const QRectF& r, bool lines = true)
{
    QPainterPath path;
    const qreal fold = 6;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(c));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
    if (lines) {
        p.setPen(pen(c, 1.6));
        for (qreal y = r.top() + 10; y < r.bottom() - 3; y += 4.5)
            p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
    }
}

void magnifier(QPainter& p, const QColor& c, qreal x, qreal y, qreal r)
{
    p.setPen(pen(c, 2.6));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(x, y), r, r);
    p.drawLine(QPointF(x + r * 0.7, y + r * 0.7), QPointF(x + r * 1.7, y + r * 1.7));
}

void truck(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawRect(QRectF(2, 8, 17, 13));
    QPainterPath cab;
    cab.moveTo(19, 12);
    cab.lineTo(25, 12);
    cab.lineTo(30, 17);
    cab.lineTo(30, 21);
    cab.lineTo(19, 21);
    cab.closeSubpath();
    p.drawPath(cab);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 23), 3, 3);
    p.drawEllipse(QPointF(24, 23), 3, 3);
}

void trailer(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawRect(QRectF(7, 7, 22, 14));
    p.drawLine(QPointF(2, 19), QPointF(7, 19));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(14, 23), 3, 3);
    p.drawEllipse(QPointF(22, 23), 3, 3);
}

void calendar(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 6, 24, 22), 2, 2);
    p.setBrush(c);
    p.drawRect(QRectF(4, 6, 24, 6));
    p.drawLine(QPointF(10, 3), QPointF(10, 8));
    p.drawLine(QPointF(22, 3), QPointF(22, 8));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(7 + col * 5, 15 + row * 4.2, 3, 2.6));
}

void coin(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawEllipse(QPointF(16, 16), 12, 12);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("₽"));
}

void arrowRight(QPainter& p, const QColor& c, qreal y, bool right)
{
    p.setPen(pen(c, 2.4));
    const qreal a = right ? 6 : 26;
    const qreal b = right ? 26 : 6;
    p.drawLine(QPointF(a, y), QPointF(b, y));
    const qreal d = right ? -5 : 5;
    p.drawLine(QPointF(b, y), QPointF(b + d, y - 4));
    p.drawLine(QPointF(b, y), QPointF(b + d, y + 4));
}

void envelope(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 8, 26, 17));
    p.drawLine(QPointF(3, 8), QPointF(16, 18));
    p.drawLine(QPointF(29, 8), QPointF(16, 18));
}

void bubble(QPainter& p, const QColor& c, const QString& text)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    QPainterPath b;
    b.addRoundedRect(QRectF(3, 5, 26, 17), 4, 4);
    b.moveTo(9, 22);
    b.lineTo(8, 28);
    b.lineTo(15, 22);
    p.drawPath(b.simplified());
    if (!text.isEmpty()) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(3, 5, 26, 17), Qt::AlignCenter, text);
    }
}

void gear(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(16, 16);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -9), QPointF(0, -13));
        p.restore();
    }
    p.drawEllipse(QPointF(16, 16), 9, 9);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
}

void key(QPainter& p, const QColor& c)
{
    p.setPen(pen(c, 2.6));
    p.setBrush(soft(c));
    p.drawEllipse(QPointF(10, 12), 6, 6);
    p.drawLine(QPointF(14, 16), QPointF(27, 29));
    p.drawLine(QPointF(22, 24), QPointF(25, 21));
    p.drawLine(QPointF(25, 27), QPointF(28, 24));
}

void building(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawRect(QRectF(6, 4, 14, 25));
    p.drawRect(QRectF(20, 12, 7, 17));
    p.setPen(pen(c, 1.6));
    for (int row = 0; row < 4; ++row) {
        p.drawLine(QPointF(9, 9 + row * 5), QPointF(11, 9 + row * 5));
        p.drawLine(QPointF(15, 9 + row * 5), QPointF(17, 9 + row * 5));
    }
}

void database(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    QPainterPath body;
    body.moveTo(5, 8);
    body.lineTo(5, 24);
    body.arcTo(QRectF(5, 19, 22, 10), 180, 180);
    body.lineTo(27, 8);
    p.drawPath(body);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5, 3, 22, 10));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(5, 11, 22, 10), 180 * 16, 180 * 16);
}

void shield(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    QPainterPath s;
    s.moveTo(16, 3);
    s.lineTo(27, 7);
    s.cubicTo(27, 18, 22, 25, 16, 29);
    s.cubicTo(10, 25, 5, 18, 5, 7);
    s.closeSubpath();
    p.drawPath(s);
    p.drawLine(QPointF(11, 16), QPointF(15, 20));
    p.drawLine(QPointF(15, 20), QPointF(22, 12));
}

void info(QPainter& p, const QColor& c, const QString& mark)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawEllipse(QPointF(16, 16), 12, 12);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, mark);
}

void bulb(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    QPainterPath b;
    b.moveTo(12, 22);
    b.cubicTo(12, 17, 6, 15, 6, 11);
    b.cubicTo(6, 0, 26, 0, 26, 11);
    b.cubicTo(26, 15, 20, 17, 20, 22);
    b.closeSubpath();
    p.drawPath(b);
    p.drawLine(QPointF(12, 25), QPointF(20, 25));
    p.drawLine(QPointF(13, 28), QPointF(19, 28));
}

void refresh(QPainter& p, const QColor& c)
{
    p.setPen(pen(c, 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6, 6, 20, 20), 40 * 16, 280 * 16);
    p.drawLine(QPointF(24, 4), QPointF(24.5, 10.5));
    p.drawLine(QPointF(24.5, 10.5), QPointF(18, 10));
}

void tray(QPainter& p, const QColor& c, bool in)
{
    p.setPen(pen(c, 2.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath t;
    t.moveTo(4, 18);
    t.lineTo(4, 27);
    t.lineTo(28, 27);
    t.lineTo(28, 18);
    p.drawPath(t);
    p.drawLine(QPointF(16, 3), QPointF(16, 20));
    if (in) {
        p.drawLine(QPointF(16, 20), QPointF(11, 15));
        p.drawLine(QPointF(16, 20), QPointF(21, 15));
    } else {
        p.drawLine(QPointF(16, 3), QPointF(11, 8));
        p.drawLine(QPointF(16, 3), QPointF(21, 8));
    }
}

void tag(QPainter& p, const QColor& c)
{
    outline(p, c, {{4, 6}, {16, 6}, {28, 18}, {18, 28}, {4, 16}});
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 12), 2.2, 2.2);
}

void megaphone(QPainter& p, const QColor& c)
{
    outline(p, c, {{4, 12}, {11, 12}, {25, 5}, {25, 27}, {11, 20}, {4, 20}});
    p.drawLine(QPointF(9, 20), QPointF(11, 28));
}

void funnel(QPainter& p, const QColor& c)
{
    outline(p, c, {{4, 5}, {28, 5}, {19, 16}, {19, 27}, {13, 24}, {13, 16}});
}

void check(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawEllipse(QPointF(16, 16), 12, 12);
    p.setPen(pen(c, 2.8));
    p.drawLine(QPointF(10, 16), QPointF(14, 21));
    p.drawLine(QPointF(14, 21), QPointF(22, 11));
}

void clipboard(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 5, 20, 24), 2, 2);
    p.setBrush(c);
    p.drawRect(QRectF(12, 3, 8, 5));
    p.setPen(pen(c, 1.6));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(10, 14 + i * 5), QPointF(22, 14 + i * 5));
}

void flag(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.drawLine(QPointF(7, 4), QPointF(7, 29));
    p.setBrush(soft(c));
    QPainterPath f;
    f.moveTo(7, 5);
    f.lineTo(26, 5);
    f.lineTo(21, 11);
    f.lineTo(26, 17);
    f.lineTo(7, 17);
    f.closeSubpath();
    p.drawPath(f);
}

void wallet(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawRoundedRect(QRectF(3, 8, 26, 19), 3, 3);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(19, 14, 10, 7), 2, 2);
    p.drawLine(QPointF(6, 8), QPointF(22, 3));
}

void phone(QPainter& p, const QColor& c)
{
    p.setPen(pen(c));
    p.setBrush(soft(c));
    p.drawRoundedRect(QRectF(9, 3, 14, 26), 3, 3);
    p.drawLine(QPointF(14, 25), QPointF(18, 25));
}

void pen_(QPainter& p, const QColor& c)
{
    p.setPen(pen(c, 2.4));
    p.drawLine(QPointF(16, 28), QPointF(29, 15));
    p.drawLine(QPointF(16, 28), QPointF(14, 30));
}

const QHash<QString, Draw>& glyphs()
{
    static const QHash<QString, Draw> g = {
        {QStringLiteral("people"), [](QPainter& p, const QColor& c) { person(p, c, 11, 5, 0.95); person(p, c, 21, 8, 0.95); }},
        {QStringLiteral("user"), [](QPainter& p, const QColor& c) { person(p, c, 16, 4, 1.2); }},
        {QStringLiteral("worker"), [](QPainter& p, const QColor& c) { person(p, c, 13, 4, 1.1); p.setPen(pen(c)); p.drawRect(QRectF(21, 18, 8, 8)); }},
        {QStringLiteral("driver"), [](QPainter& p, const QColor& c) { person(p, c, 12, 3, 1.0); p.setPen(pen(c)); p.setBrush(Qt::white); p.drawEllipse(QPointF(22, 22), 7, 7); p.drawEllipse(QPointF(22, 22), 2, 2); }},
        {QStringLiteral("crm"), [](QPainter& p, const QColor& c) { person(p, c, 11, 8, 0.9); p.setPen(pen(c)); p.setBrush(Qt::white); p.drawRoundedRect(QRectF(17, 3, 12, 9), 2, 2); }},
        {QStringLiteral("truck"), truck},
        {QStringLiteral("trailer"), trailer},
        {QStringLiteral("document"), [](QPainter& p, const QColor& c) { page(p, c, QRectF(7, 3, 19, 26)); }},
        {QStringLiteral("documents"), [](QPainter& p, const QColor& c) { page(p, c, QRectF(11, 2, 17, 22), false); page(p, c, QRectF(5, 8, 17, 22)); }},
        {QStringLiteral("document-search"), [](QPainter& p, const QColor& c) { page(p, c, QRectF(4, 3, 18, 25)); magnifier(p, c, 20, 19, 5); }},
        {QStringLiteral("act"), [](QPainter& p, const QColor& c) { page(p, c, QRectF(6, 3, 19, 26), false); p.setPen(pen(c, 2.6)); p.drawLine(QPointF(10, 17), QPointF(14, 21)); p.drawLine(QPointF(14, 21), QPointF(21, 12)); }},
        {QStringLiteral("contract"), [](QPainter& p, const QColor& c) { page(p, c, QRectF(4, 3, 19, 26)); pen_(p, c); }},
        {QStringLiteral("license"), [](QPainter& p, const QColor& c) { page(p, c, QRectF(5, 3, 19, 24)); p.setPen(pen(c)); p.setBrush(soft(c)); p.drawEllipse(QPointF(22, 23), 5, 5); }},
        {QStringLiteral("template"), [](QPainter& p, const QColor& c) { page(p, c, QRectF(6, 3, 20, 26), false); QFont f(QStringLiteral("DejaVu Sans Mono")); f.setPixelSize(13); f.setBold(true); p.setFont(f); p.drawText(QRectF(6, 9, 20, 18), Qt::AlignCenter, QStringLiteral("{ }")); }},
        {QStringLiteral("journal"), [](QPainter& p, const QColor& c) { p.setPen(pen(c)); p.setBrush(soft(c)); p.drawRoundedRect(QRectF(6, 3, 21, 26), 2, 2); p.drawLine(QPointF(10, 3), QPointF(10, 29)); p.setPen(pen(c, 1.6)); for (int i = 0; i < 4; ++i) p.drawLine(QPointF(14, 9 + i * 5), QPointF(23, 9 + i * 5)); }},
        {QStringLiteral("list"), [](QPainter& p, const QColor& c) { p.setPen(pen(c, 2.4)); for (int i = 0; i < 4; ++i) { p.drawPoint(QPointF(6, 8 + i * 6)); p.drawLine(QPointF(11, 8 + i * 6), QPointF(27, 8 + i * 6)); } }},
        {QStringLiteral("search"), [](QPainter& p, const QColor& c) { magnifier(p, c, 13, 13, 8); }},
        {QStringLiteral("calendar"), calendar},
        {QStringLiteral("money"), coin},
        {QStringLiteral("tariff"), [](QPainter& p, const QColor& c) { truck(p, c); p.setPen(pen(c)); p.setBrush(Qt::white); p.drawEllipse(QPointF(24, 8), 6, 6); }},
        {QStringLiteral("payment-in"), [](QPainter& p, const QColor& c) { coin(p, c); }},
        {QStringLiteral("payment-out"), [](QPainter& p, const QColor& c) { wallet(p, c); }},
        {QStringLiteral("expenses"), wallet},
        {QStringLiteral("exchange"), [](QPainter& p, const QColor& c) { arrowRight(p, c, 11, true); arrowRight(p, c, 21, false); }},
        {QStringLiteral("import"), [](QPainter& p, const QColor& c) { tray(p, c, true); }},
        {QStringLiteral("export"), [](QPainter& p, const QColor& c) { tray(p, c, false); }},
        {QStringLiteral("mail"), envelope},
        {QStringLiteral("sms"), [](QPainter& p, const QColor& c) { bubble(p, c, QStringLiteral("SMS")); }},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("settings"), gear},
        {QStringLiteral("key"), key},
        {QStringLiteral("firm"), building},
        {QStringLiteral("formula"), [](QPainter& p, const QColor& c) { p.setPen(pen(c)); p.setBrush(soft(c)); p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3); QFont f(QStringLiteral("DejaVu Serif")); f.setPixelSize(14); f.setItalic(true); f.setBold(true); p.setFont(f); p.drawText(QRectF(3, 5, 26, 22), Qt::AlignCenter, QStringLiteral("fx")); }},
        {QStringLiteral("database"), database},
        {QStringLiteral("shield"), shield},
        {QStringLiteral("info"), [](QPainter& p, const QColor& c) { info(p, c, QStringLiteral("i")); }},
        {QStringLiteral("tips"), bulb},
        {QStringLiteral("refresh"), refresh},
        {QStringLiteral("tags"), tag},
        {QStringLiteral("megaphone"), megaphone},
        {QStringLiteral("source"), funnel},
        {QStringLiteral("state"), check},
        {QStringLiteral("preorder"), clipboard},
        {QStringLiteral("mission"), flag},
    };
    return g;
}

}  // namespace

QColor GlyphColor(const QString& glyph)
{
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("people"), QColor(0x2B, 0x79, 0xC2)},
        {QStringLiteral("user"), QColor(0x2B, 0x79, 0xC2)},
        {QStringLiteral("worker"), QColor(0xD2, 0x6A, 0x1E)},
        {QStringLiteral("driver"), QColor(0x6A, 0x4C, 0x9C)},
        {QStringLiteral("crm"), QColor(0x1F, 0x8A, 0x70)},
        {QStringLiteral("truck"), QColor(0x1F, 0x8A, 0x70)},
        {QStringLiteral("trailer"), QColor(0x3E, 0x7C, 0x3A)},
        {QStringLiteral("tariff"), QColor(0xC2, 0x8A, 0x00)},
        {QStringLiteral("money"), QColor(0xC2, 0x8A, 0x00)},
        {QStringLiteral("payment-in"), QColor(0x3E, 0x9A, 0x3A)},
        {QStringLiteral("payment-out"), QColor(0xC0, 0x55, 0x2A)},
        {QStringLiteral("expenses"), QColor(0xC0, 0x55, 0x2A)},
        {QStringLiteral("calendar"), QColor(0xC2, 0x3B, 0x3B)},
        {QStringLiteral("mail"), QColor(0x2B, 0x79, 0xC2)},
        {QStringLiteral("sms"), QColor(0x3E, 0x9A, 0x3A)},
        {QStringLiteral("phone"), QColor(0x55, 0x55, 0x55)},
        {QStringLiteral("database"), QColor(0x6A, 0x4C, 0x9C)},
        {QStringLiteral("shield"), QColor(0x1F, 0x8A, 0x70)},
        {QStringLiteral("key"), QColor(0xC2, 0x8A, 0x00)},
        {QStringLiteral("firm"), QColor(0x4A, 0x5F, 0x7A)},
        {QStringLiteral("formula"), QColor(0x6A, 0x4C, 0x9C)},
        {QStringLiteral("tips"), QColor(0xD9, 0xA4, 0x00)},
        {QStringLiteral("mission"), QColor(0xC2, 0x3B, 0x3B)},
        {QStringLiteral("preorder"), QColor(0xD2, 0x6A, 0x1E)},
        {QStringLiteral("megaphone"), QColor(0xD2, 0x6A, 0x1E)},
        {QStringLiteral("state"), QColor(0x3E, 0x9A, 0x3A)},
        {QStringLiteral("tags"), QColor(0x6A, 0x4C, 0x9C)},
        {QStringLiteral("source"), QColor(0x2B, 0x79, 0xC2)},
        {QStringLiteral("exchange"), QColor(0x1F, 0x8A, 0x70)},
        {QStringLiteral("import"), QColor(0x2B, 0x79, 0xC2)},
        {QStringLiteral("export"), QColor(0x3E, 0x9A, 0x3A)},
        {QStringLiteral("refresh"), QColor(0x3E, 0x9A, 0x3A)},
        {QStringLiteral("info"), QColor(0x2B, 0x79, 0xC2)},
        {QStringLiteral("search"), QColor(0x4A, 0x5F, 0x7A)},
        {QStringLiteral("document-search"), QColor(0x4A, 0x5F, 0x7A)},
        {QStringLiteral("act"), QColor(0x3E, 0x9A, 0x3A)},
        {QStringLiteral("contract"), QColor(0x2B, 0x79, 0xC2)},
        {QStringLiteral("journal"), QColor(0x2B, 0x79, 0xC2)},
        {QStringLiteral("settings"), QColor(0x55, 0x55, 0x55)},
    };
    return colors.value(glyph, QColor(0x4A, 0x5F, 0x7A));
}

QPixmap GlyphPixmap(const QString& glyph, const QColor& color, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 32.0, size / 32.0);
    const auto it = glyphs().constFind(glyph);
    if (it != glyphs().cend()) {
        (*it)(p, color);
    } else {
        p.setPen(pen(color));
        p.setBrush(soft(color));
        p.drawRoundedRect(QRectF(6, 6, 20, 20), 3, 3);
    }
    return pm;
}

QIcon RibbonIcon(const QString& glyph, bool multicoloured, int size)
{
    const QColor color = multicoloured ? GlyphColor(glyph) : QColor(0x5A, 0x5A, 0x5A);
    QIcon icon;
    icon.addPixmap(GlyphPixmap(glyph, color, size));
    icon.addPixmap(GlyphPixmap(glyph, QColor(0xB0, 0xB0, 0xB0), size), QIcon::Disabled);
    return icon;
}

}  // namespace kv::ui
