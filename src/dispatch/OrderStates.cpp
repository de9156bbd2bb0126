#include "dispatch/OrderStates.h"

#include "firms/Firms.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <algorithm>

namespace kv {

namespace {

using db::Query;

const QString kStates = QStringLiteral("Состояния");

void changed(AppContext& ctx, int id)
{
    ctx.notices().post({kStates, id, Change::Kind::Changed});
}

}  // namespace

QString OrderStateColorText(TColor c)
{
    c &= 0xFFFFFF;
    const QString t = FirmColorToText(c);
    // A palette name longer than the column (clMoneyGreen) in the number form.
    if (t.size() > 9)
        return QStringLiteral("$%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
    return t;
}

TColor OrderStateColor(const QString& text)
{
    return FirmColorFromText(text);
}

namespace {

// Hue, luminance and saturation on the 0..240 scale of the colour dialog.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

struct Hls {
    int h = 0, l = 0, s = 0;
};

Hls toHls(int r, int g, int b)
{
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    Hls o;
    o.l = ((mx + mn) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (mx == mn) {
        o.h = kHlsMax * 2 / 3;  // undefined hue
        return o;
    }
    const int d = mx - mn;
    o.s = o.l <= kHlsMax / 2 ? (d * kHlsMax + (mx + mn) / 2) / (mx + mn)
                             : (d * kHlsMax + (2 * kRgbMax - mx - mn) / 2) / (2 * kRgbMax - mx - mn);
    const int rd = ((mx - r) * (kHlsMax / 6) + d / 2) / d;
    const int gd = ((mx - g) * (kHlsMax / 6) + d / 2) / d;
    const int bd = ((mx - b) * (kHlsMax / 6) + d / 2) / d;
    if (r == mx)
        o.h = bd - gd;
    else if (g == mx)
        o.h = kHlsMax / 3 + rd - bd;
    else
        o.h = 2 * kHlsMax / 3 + gd - rd;
    if (o.h < 0)
        o.h += kHlsMax;
    if (o.h > kHlsMax)
        o.h -= kHlsMax;
    return o;
}

int hueToRgb(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

TColor fromHls(const Hls& c)
{
    if (c.s == 0) {
        const int v = c.l * kRgbMax / kHlsMax;
        return RgbToTColor(v, v, v);
    }
    const int m2 = c.l <= kHlsMax / 2 ? (c.l * (kHlsMax + c.s) + kHlsMax / 2) / kHlsMax
                                      : c.l + c.s - (c.l * c.s + kHlsMax / 2) / kHlsMax;
    const int m1 = 2 * c.l - m2;
    const auto channel = [&](int hue) {
        return std::clamp((hueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax);
    };
    return RgbToTColor(channel(c.h + kHlsMax / 3), channel(c.h), channel(c.h - kHlsMax / 3));
}

}  // namespace

TColor RandomLightColor(quint32 seed)
{
    const quint32 r = seed % 0xFFFFFFu;
    Hls c = toHls(TColorRed(r), TColorGreen(r), TColorBlue(r));
    c.l = 220;
    return fromHls(c);
}

OrderStateStore::OrderStateStore(AppContext& ctx) : m_ctx(ctx) {}

QList<OrderState> OrderStateStore::List()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select ID, Состояние, StateColor, Умолчание from Состояния where Активно=:Да "
                                       "order by Состояние"));
    q.bind(QStringLiteral("Да"), m_ctx.db().dialect().GetBool(true));
    QList<OrderState> out;
    for (q.open(); !q.eof(); q.next())
        out.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Состояние")),
                    OrderStateColor(q.str(QStringLiteral("StateColor"))), q.boolean(QStringLiteral("Умолчание"))});
    return out;
}

std::optional<OrderState> OrderStateStore::Load(int id)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select * from Состояния where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    return OrderState{id, q.str(QStringLiteral("Состояние")), OrderStateColor(q.str(QStringLiteral("StateColor"))),
                      q.boolean(QStringLiteral("Умолчание"))};
}

Refusal OrderStateStore::Store(OrderState& s)
{
    m_ctx.CheckConnection();
    if (s.name.isEmpty())
        return catalogue::RequiredFields();
    if (s.name.size() > kOrderStateNameLength)
        return catalogue::NotStored(QStringLiteral("Наименование статуса <b>длиннее %1 символов</b>.")
                                        .arg(kOrderStateNameLength));
    db::Database& db = m_ctx.db();
    if (catalogue::NameTaken(db, {kStates, QStringLiteral("Состояние"), QStringLiteral("Активно"), {}, {}}, s.name, s.id))
        return catalogue::Duplicate(s.id == 0, QStringLiteral("Статус с данным наименованием <b>уже существует</b> в системе."));
    const QString color = OrderStateColorText(s.color);
    return catalogue::StoreText([&]() -> Refusal {
        if (s.id == 0) {
            Query q(db, QStringLiteral("insert into Состояния (Состояние, StateColor, Активно) values (:Состояние, "
                                       ":StateColor, :Активно)"));
            q.bind(QStringLiteral("Состояние"), s.name)
                .bind(QStringLiteral("StateColor"), color)
                .bind(QStringLiteral("Активно"), db.dialect().GetBool(true))
                .exec();
            s.id = int(q.lastInsertId());
            m_ctx.SaveToLog(QStringLiteral("Создание статуса ") + s.name);
        } else {
            Query q(db, QStringLiteral("update Состояния set Состояние=:Состояние, StateColor=:StateColor where ID=:ID"));
            q.bind(QStringLiteral("Состояние"), s.name)
                .bind(QStringLiteral("StateColor"), color)
                .bind(QStringLiteral("ID"), s.id)
                .exec();
            m_ctx.SaveToLog(QStringLiteral("Редактирование статуса ") + s.name);
        }
        changed(m_ctx, s.id);
        return {};
    });
}

void OrderStateStore::SetDefault(int id)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    Query(db, QStringLiteral("update Состояния set Умолчание=:Нет"))
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .exec();
    Query(db, QStringLiteral("update Состояния set Умолчание=:Да where ID=:ID"))
        .bind(QStringLiteral("Да"), db.dialect().GetBool(true))
        .bind(QStringLiteral("ID"), id)
        .exec();
    changed(m_ctx, id);
}

void OrderStateStore::ClearDefault()
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    Query(db, QStringLiteral("update Состояния set Умолчание=:Нет"))
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .exec();
    changed(m_ctx, 0);
}

void OrderStateStore::Remove(int id)
{
    m_ctx.CheckConnection();
    const std::optional<OrderState> s = Load(id);
    Query(m_ctx.db(), QStringLiteral("update Состояния set Активно=:Нет where ID=:ID"))
        .bind(QStringLiteral("Нет"), m_ctx.db().dialect().GetBool(false))
        .bind(QStringLiteral("ID"), id)
        .exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление статуса ") + (s ? s->name : QString()));
    m_ctx.notices().post({kStates, id, Change::Kind::Deleted});
}

}  // namespace kv
