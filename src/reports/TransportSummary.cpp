// "Сводка по транспорту": per vehicle ticked, the clients it served in the
// period with the revenue of each, what was spent on it under each vehicle
// expense kind, both totals and the profit or loss.
#include "documents/PDUnit.h"
#include "platform/db/Query.h"
#include "reports/PeriodReports.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/SpreadsheetHelpers.h"

#include <QHash>

namespace kv::report {

using db::Query;
using office::HAlign;
using office::Sheet;
using office::VAlign;
using office::Workbook;

namespace {

// Column 1 holds the vehicle, 2 to 4 the revenue by client, 5 and 6 the spending by kind, and 7
// the result.
constexpr int kCols = 7;

// Wrapping is switched on because several captions carry a line break, such as the amount caption
// with the currency on its second line.
void HeadingLook(Sheet& s, int row)
{
    SetInteriorColor(s, row, kCols);
    office::Font f;
    f.name = QStringLiteral("Tahoma");
    f.size = 8;
    f.bold = true;
    s.range({{row, 1}, {row, kCols}}).setFont(f).setAlignment(HAlign::Center, VAlign::Center).setWrap(true);
    s.setRowHeight(row, 24);
}

}  // namespace

// Reads the expense kinds, vehicles, clients, revenues and spending into memory first, then writes
// one block per vehicle by looking the figures up under (vehicle, client) and (vehicle, kind).
// Rows 1 to 3 hold the title and the two heading rows, so the blocks begin at row 4.
Workbook BuildTransportSummary(AppContext& ctx, const PeriodRequest& r)
{
    // The list of vehicles goes into the "in (...)" condition of four queries below, so an empty
    // one is refused before the frame is made or anything is read.
    if (r.vehicles.isEmpty())
        throw DocumentError(QStringLiteral("Ошибка"),
                            QStringLiteral("<b>Не указаны транспортные средства</b>, по которым необходимо сформировать отчет."));
    PeriodFrame f(ctx, r, QStringLiteral("Сводка по транспорту"));
    Sheet& s = f.sheet();
    const QString title = QStringLiteral("Сводка по транспорту");
    s.set(1, 1, title + QChar(10) + f.Period(true) + QChar(10) + f.FirmLine());
    s.cell({1, 1}).setWrap(true).setAlignment({}, VAlign::Top);
    office::Font bold;
    bold.bold = true;
    // Only the leading title.size() characters become bold; the period and the firm line that
    // follow in the same cell keep the plain font. The title therefore has to stay first in the
    // text.
    s.setCharactersFont({1, 1}, 1, int(title.size()), bold);
    s.setRowHeight(1, 45);
    s.range({{1, 1}, {1, kCols}}).merge();

    const QString unit = ctx.caches().Currency;
    s.set(2, 1, QStringLiteral("ТС"));
    s.set(2, 2, QStringLiteral("Выручка за единицу транспорта"));
    s.set(2, 5, QStringLiteral("Расходы на единицу транспорта"));
    s.set(2, 7, QStringLiteral("Прибыль/\nубыток"));
    s.set(3, 2, QStringLiteral("Заказчик"));
    s.set(3, 3, QStringLiteral("Расстояние,\nкм"));
    s.set(3, 4, QStringLiteral("Сумма,\n") + unit);
    s.set(3, 5, QStringLiteral("Статья затрат"));
    s.set(3, 6, QStringLiteral("Сумма,\n") + unit);
    HeadingLook(s, 2);
    HeadingLook(s, 3);
    s.range({{2, 2}, {2, 4}}).merge();
    s.range({{2, 5}, {2, 6}}).merge();

    // The vehicle expense kinds, once for every block.
    QList<std::pair<int, QString>> kinds;
    {
        // Spending on a kind outside this list is neither shown nor added to the block's total,
        // because the blocks walk through these kinds and not through the spending rows.
        Query k(ctx.db(), QStringLiteral("select ID, Расход from Расходы where Активно=:Да and Тип=3 order by Расход, ID"));
        k.bind(QStringLiteral("Да"), ctx.dialect().GetBool(true)).open();
        for (; !k.eof(); k.next())
            kinds.append({k.integer(QStringLiteral("ID")), k.str(QStringLiteral("Расход"))});
    }

    // Everything the blocks show, read at once for all the vehicles: the
    // vehicles, their clients (in the user's scope), the revenue of each
    // client and the spending of each kind.
    struct Vehicle {
        QString make, number;
    };
    QHash<int, Vehicle> vehicles;
    {
        Query v(ctx.db());
        v.sql(QStringLiteral("select ID, Марка, Номер from Авто where ID in (") + v.bindList(QStringLiteral("Авто"), r.vehicles) + u')');
        for (v.open(); !v.eof(); v.next())
            vehicles.insert(v.integer(QStringLiteral("ID")), {v.str(QStringLiteral("Марка")), v.str(QStringLiteral("Номер"))});
    }
    QHash<int, QList<std::pair<int, QString>>> clients;
    {
        Query c(ctx.db());
        // "distinct" gives one row per vehicle and client, however many orders they share. The
        // rows arrive sorted by client name, and appending keeps that order within each vehicle's
        // list.
        c.add(QStringLiteral("select distinct Заказы.Автомобиль_ID as Авто, Заказы.Клиент_ID as Клиент_ID, Клиенты.Организация as Организация"));
        c.add(QStringLiteral("from Заказы, Клиенты where Заказы.Автомобиль_ID in (") + c.bindList(QStringLiteral("Авто"), r.vehicles) + u')');
        f.PeriodCondition(c, QStringLiteral("Заказы.НачалоЗаказа"));
        c.add(QStringLiteral("and Клиенты.ID=Заказы.Клиент_ID"));
        f.OrderScope(c);
        f.FirmCondition(c);
        f.ClientScope(c);
        c.add(QStringLiteral("order by Клиенты.Организация, Заказы.Клиент_ID"));
        for (c.open(); !c.eof(); c.next())
            clients[c.integer(QStringLiteral("Авто"))].append({c.integer(QStringLiteral("Клиент_ID")), c.str(QStringLiteral("Организация"))});
    }
    QHash<std::pair<int, int>, double> revenues;
    {
        Query sum(ctx.db());
        // The client scope is not applied here. That does no harm to the totals, since an amount
        // is looked up only for clients that passed the scope in the previous query.
        sum.add(QStringLiteral("select Заказы.Автомобиль_ID as Авто, Заказы.Клиент_ID as Клиент, sum(Оплата.СуммаКлиенту) as Сумма"));
        sum.add(QStringLiteral("from Заказы, Оплата where Заказы.Автомобиль_ID in (") + sum.bindList(QStringLiteral("Авто"), r.vehicles) + u')');
        f.PeriodCondition(sum, QStringLiteral("Заказы.НачалоЗаказа"));
        sum.add(QStringLiteral("and Оплата.Заказ_ID=Заказы.ID"));
        f.OrderScope(sum);
        f.FirmCondition(sum);
        sum.add(QStringLiteral("group by Заказы.Автомобиль_ID, Заказы.Клиент_ID"));
        for (sum.open(); !sum.eof(); sum.next())
            revenues.insert({sum.integer(QStringLiteral("Авто")), sum.integer(QStringLiteral("Клиент"))},
                            sum.money(QStringLiteral("Сумма")).toDouble());
    }
    QHash<std::pair<int, int>, double> spending;
    {
        Query e(ctx.db());
        e.add(QStringLiteral("select Авто_ID, ТипЗатрат_ID, sum(Стоимость) as Сумма from ТрансРасход where Авто_ID in (")
              + e.bindList(QStringLiteral("Авто"), r.vehicles) + u')');
        // Spending is placed in the period by its own date, while revenue goes by the start of the
        // order. The firm is matched on the expense row's own column.
        f.PeriodCondition(e, QStringLiteral("ДатаРасхода"));
        f.FirmCondition(e, QStringLiteral("Фирма_ID"));
        e.add(QStringLiteral("group by Авто_ID, ТипЗатрат_ID"));
        for (e.open(); !e.eof(); e.next())
            spending.insert({e.integer(QStringLiteral("Авто_ID")), e.integer(QStringLiteral("ТипЗатрат_ID"))},
                            e.money(QStringLiteral("Сумма")).toDouble());
    }

    // y is the last row written throughout, so each block starts by stepping past it.
    int y = 3;
    for (const int vehicle : r.vehicles) {
        const auto v = vehicles.constFind(vehicle);
        // An id that has no row in Авто gets no block, and y has not moved yet, so no gap is left.
        if (v == vehicles.cend())
            continue;
        double revenue = 0, spent = 0;
        const int first = ++y;
        s.set(first, 1, v->make + QStringLiteral(" [") + v->number + QStringLiteral("]"));

        // The clients of the vehicle's orders in the period, in the user's
        // scope and of the firm, with the revenue of each.
        bool firstClient = true;
        // A vehicle without orders yields an empty list here: its client cells stay blank and its
        // revenue is 0, but the block with its expenses is still written.
        for (const auto& [client, name] : clients.value(vehicle)) {
            // The first client shares the row with the vehicle's name; only the later ones take a
            // new row.
            if (!firstClient)
                ++y;
            firstClient = false;
            s.set(y, 2, name);
            const double amount = revenues.value({vehicle, client});
            s.set(y, 4, amount);
            revenue += amount;
        }
        const int lastClient = y;
        // Goes back to the top of the block, as the expense kinds stand beside the clients and not
        // below them.
        y = first;
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            if (i > 0)
                ++y;
            s.set(y, 5, kinds[i].second);
            // A kind with no spending in the period is still listed, with 0, so every block shows
            // the same kinds.
            const double amount = spending.value({vehicle, kinds[i].first});
            s.set(y, 6, amount);
            spent += amount;
        }
        // The block ends at the longer of its two lists. With 3 clients and 5 kinds from row 4,
        // the clients end at row 6 and the kinds at row 8, so the total goes to row 9 and the next
        // vehicle starts at row 10.
        y = std::max(y, lastClient);
        s.range({{first, 1}, {y, 1}}).merge();
        s.cell({first, 1}).setAlignment({}, VAlign::Center);

        ++y;
        s.range({{y, 1}, {y, 3}}).merge();
        SetInteriorColor(s, y, 3);
        s.set(y, 1, QStringLiteral("ИТОГО"));
        s.set(y, 4, revenue);
        s.range({{y, 5}, {y, 6}}).merge();
        // Columns 5 and 6 are merged in the total row, so the sum goes into the left cell of the
        // pair.
        s.set(y, 5, spent);
        s.cell({y, 5}).setAlignment(HAlign::Right);
        BoldRow(s, y, kCols);
        // The result cell spans the block together with its total row. Aligned to the bottom, the
        // figure stands level with the totals it is computed from; a negative one is a loss.
        s.range({{first, 7}, {y, 7}}).merge();
        s.cell({first, 7}).setAlignment({}, VAlign::Bottom);
        s.set(first, 7, revenue - spent);
        s.cell({first, 7}).setFont(bold);
    }
    f.row = y;
    Grid(s, y, kCols);
    f.Widths({4, 6, 7}, 15);
    f.Page(false);
    return f.take();
}

}  // namespace kv::report
