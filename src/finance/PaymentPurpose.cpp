/*
 * Builds the purpose text of a payment to a performer and writes amounts in the two forms a
 * payment needs. GetPaymentPurpose first reads the orders behind the paid documents, because their
 * number decides which template applies. It then lets the performer's preset text replace that
 * template, and last hands the values to one TemplateFiller. Values of a single order are set only
 * when there is exactly one; the paid documents and the contract are looked up by functions given
 * to the filler. The small helpers above it only shape dates, numbers and preset lines.
 */
#include "finance/PaymentPurpose.h"

#include "platform/db/Query.h"
#include "platform/office/TemplateFiller.h"
#include "shell/AppContext.h"
#include "shell/NamesAddresses.h"
#include "shell/ValueHelpers.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace kv {

using db::Query;

namespace {

// A null or invalid date gives an empty text, so its placeholder is filled with nothing.
QString day(const QDateTime& d)
{
    return d.isValid() ? d.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The shortest decimal form with the system's separator, no grouping.
QString plainNumber(double v)
{
    // Without this option 12500 could come out with a thousands separator in it. Fifteen
    // significant digits hide binary noise: 0.1 + 0.2 prints as 0.3 with the system's separator.
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

// A line of a text (1-based), when the text has more than `more` lines.
QString presetLine(const QString& text, int line)
{
    // Windows line ends are folded first, otherwise each line but the last would keep a trailing
    // carriage return.
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    return lines.size() > 4 && line <= lines.size() ? lines[line - 1] : QString();
}

}  // namespace

// The points are split only at a semicolon followed by a space: "A, x; B, y" gives "A; B", while
// "A, x;B, y" counts as one point and gives "A". A point without a comma is kept whole.
QString ShortAddress(const QString& address)
{
    const QString sep = QStringLiteral("; ");
    if (!address.contains(sep)) {
        const qsizetype comma = address.indexOf(u',');
        return comma < 0 ? address : address.left(comma);
    }
    QStringList points = address.split(sep);
    for (QString& p : points) {
        const qsizetype comma = p.indexOf(u',');
        if (comma >= 0)
            p = p.left(comma);
    }
    return points.join(sep).trimmed();
}

// The sign is split off before the division, since whole-number division of -50 kopecks by 100
// gives 0 and would lose it; the result is "-0-50". Kopecks are padded to two digits, so 1205
// gives "12-05".
QString FormatSumDash(Money amount)
{
    const qint64 k = amount.kopecks();
    const qint64 a = k < 0 ? -k : k;
    return (k < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'-'
           + QStringLiteral("%1").arg(a % 100, 2, 10, QChar(u'0'));
}

// Works on the text alone, without parsing it as a number. Only a missing fraction is added; one
// that is there keeps its length, so "1234,5" is not padded to two digits.
QString FormatSumPoint(const QString& amountText)
{
    QString s = amountText;
    s.replace(u',', u'.');
    if (!s.contains(u'.'))
        s += QStringLiteral(".00");
    return s;
}

QString GetPaymentPurpose(AppContext& ctx, const QList<int>& given, const QString& single, const QString& common)
{
    db::Database& db = ctx.db();
    // A single 0 stands in for an empty list, so that each "in (...)" below has at least one value
    // to bind.
    const QList<int> documents = given.isEmpty() ? QList<int>{0} : given;
    // The orders of the documents: an order without a vehicle type, a
    // vehicle, a trailer or a driver counts all the same.
    Query q(db);
    q.add(QStringLiteral("select Заказы.ID, Исполнители.Preset_ID, OrderNum, Создано, НачалоЗаказа, ОкончаниеЗаказа,"));
    q.add(QStringLiteral("Загрузка, Разгрузка, ТС.Наименование, Авто.Марка, Авто.Номер, Прицепы.ПрицепНомер, Водители.Водитель,"));
    q.add(QStringLiteral("Водители.DriverDoc, Груз, Вес, ОбщееВремя, Экспедирование, Оплата.Пробег, Оплата.Тоннаж, Оплата.Кубометры"));
    q.add(QStringLiteral("from Заказы left join ТС on ТС.ID=Заказы.ТипТС_ID"));
    q.add(QStringLiteral("left join Исполнители on Исполнители.ID=Заказы.Исполнитель_ID"));
    q.add(QStringLiteral("left join Авто on Авто.ID=Заказы.Автомобиль_ID"));
    q.add(QStringLiteral("left join Прицепы on Прицепы.ID=Заказы.Прицеп_ID"));
    q.add(QStringLiteral("left join Водители on Водители.ID=Заказы.Водитель_ID"));
    q.add(QStringLiteral("left join Оплата on Оплата.Заказ_ID=Заказы.ID"));
    // The sorting decides whose preset is used when the documents cover several orders: that of
    // the performer on the order with the lowest ID.
    q.add(QStringLiteral("where Заказы.ИспСчет_ID in (") + q.bindList(QStringLiteral("Док"), documents) + QStringLiteral(") order by Заказы.ID"));
    q.open();
    int rows = 0;
    int preset = 0;
    // Counting stops at two, since only "exactly one" against anything else matters: five orders
    // leave rows at 2. The preset is taken from the first row on the way.
    for (; !q.eof() && rows < 2; q.next()) {
        if (rows == 0)
            preset = q.integer(QStringLiteral("Preset_ID"));
        ++rows;
    }
    // The count has moved the query past its first row, and the order's fields are read from that
    // row further down.
    q.first();
    // No order at all is treated like several and takes the common template.
    QString text = rows == 1 ? single : common;
    if (preset > 0) {
        Query p(db, QStringLiteral("select WRK_MSG from SMS where ID=:ID"));
        p.bind(QStringLiteral("ID"), preset).open();
        if (!p.eof()) {
            const QString line = presetLine(p.str(QStringLiteral("WRK_MSG")), rows == 1 ? 4 : 5);
            // A preset of more than four lines wins even when the line picked from it is blank.
            // For one order and five lines with the 4th empty, text becomes empty and the function
            // returns nothing, instead of falling back to the firm's template. A shorter preset
            // leaves the firm's template in place.
            if (!line.isEmpty() || p.str(QStringLiteral("WRK_MSG")).split(u'\n').size() > 4)
                text = line;
        }
    }
    if (text.isEmpty())
        return {};

    office::TemplateFiller f;
    // With none or several orders no single order can supply these values, so only the three codes
    // set after this block are given to the filler.
    if (rows == 1) {
        const QString number = q.str(QStringLiteral("OrderNum")).trimmed();
        const int order = q.integer(QStringLiteral("ID"));
        const QString driver = q.str(QStringLiteral("Водитель"));
        // The hours, with an hour of forwarding, cut to one decimal.
        const double minutes = q.value(QStringLiteral("ОбщееВремя")).toDouble() + (q.boolean(QStringLiteral("Экспедирование")) ? 60 : 0);
        // 100 minutes with forwarding make 160, that is 2.666… hours, cut to 2.6 and not rounded
        // to 2.7. The tiny addend keeps a product that floating point leaves just under a whole
        // number from losing a tenth.
        const double hours = std::trunc(minutes / 60.0 * 10.0 + 1e-9) / 10.0;
        f.set(QStringLiteral("$ЗАКАЗ$"), number.isEmpty() ? QString::number(order) : number)
            .set(QStringLiteral("$СОЗДАН$"), day(q.dateTime(QStringLiteral("Создано"))))
            .set(QStringLiteral("$ДАТА$"), day(q.dateTime(QStringLiteral("НачалоЗаказа"))))
            .set(QStringLiteral("$ФИНАЛ$"), day(q.dateTime(QStringLiteral("ОкончаниеЗаказа"))))
            .set(QStringLiteral("$ЗАГРУЗКА$"), q.str(QStringLiteral("Загрузка")))
            .set(QStringLiteral("$РАЗГРУЗКА$"), q.str(QStringLiteral("Разгрузка")))
            .set(QStringLiteral("$ТС$"), q.str(QStringLiteral("Наименование")))
            .set(QStringLiteral("$МАРКА$"), q.str(QStringLiteral("Марка")))
            .set(QStringLiteral("$НОМЕР$"), q.str(QStringLiteral("Номер")))
            .set(QStringLiteral("$ПРИЦЕП$"), q.str(QStringLiteral("ПрицепНомер")))
            .set(QStringLiteral("$ВОДИТЕЛЬ$"), GetShortName(driver))
            .set(QStringLiteral("$ФИОВОДИТЕЛЯ$"), driver)
            .set(QStringLiteral("$ОТКУДА$"), ShortAddress(q.str(QStringLiteral("Загрузка"))))
            .set(QStringLiteral("$КУДА$"), ShortAddress(q.str(QStringLiteral("Разгрузка"))))
            .set(QStringLiteral("$ГРУЗ$"), q.str(QStringLiteral("Груз")))
            .set(QStringLiteral("$ГРУЗ_ВЕС$"), q.str(QStringLiteral("Вес")))
            .set(QStringLiteral("$ЧАС$"), plainNumber(hours))
            .set(QStringLiteral("$КМ$"), plainNumber(q.value(QStringLiteral("Пробег")).toDouble()))
            .set(QStringLiteral("$ВУ$"), q.str(QStringLiteral("DriverDoc")))
            .set(QStringLiteral("$ВЕС$"), plainNumber(q.value(QStringLiteral("Тоннаж")).toDouble()))
            .set(QStringLiteral("$ОБЪЕМ$"), plainNumber(q.value(QStringLiteral("Кубометры")).toDouble()));
        // The order's information positions, the latest first; the codes
        // it has no value for go.
        if (text.contains(u'$')) {
            // These two queries are spared when the template has no placeholder sign in it.
            Query i(db);
            i.add(QStringLiteral("select ПозИнфо, ИнфоКод from Инфо, ИнфоПозиции where Заказ_ID=:ID"));
            i.add(QStringLiteral("and Инфо.Позиция_ID=ИнфоПозиции.ID and ИнфоКод is not null and ПозИнфо<>''"));
            i.add(QStringLiteral("order by Инфо.ID desc"));
            for (i.bind(QStringLiteral("ID"), order).open(); !i.eof(); i.next())
                f.set(i.str(QStringLiteral("ИнфоКод")), i.str(QStringLiteral("ПозИнфо")));
            // The blanks come after the values and cover every non-empty code, those just given a
            // value included. The two loops therefore rely on the filler keeping the first value
            // set for a code, and must not change places.
            Query codes(db, QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод<>''"));
            for (codes.open(); !codes.eof(); codes.next())
                f.set(codes.str(QStringLiteral("ИнфоКод")), QString());
        }
    }
    // A preset template is one line cut from a longer text, so it can carry a line break only
    // through this code.
    f.set(QStringLiteral("$АБЗАЦ$"), QStringLiteral("\n"));
    // This function and the next hold references to db and to the local list of documents, so they
    // may run only while GetPaymentPurpose does. The filler is a local too and is used up by the
    // return below.
    f.setLazy(QStringLiteral("$СЧЕТ$"), [&db, &documents]() -> QString {
        Query d(db);
        d.sql(QStringLiteral("select НомерДок, Постфикс, ДатаДок from ИспПлатежи where ID in (") + d.bindList(QStringLiteral("Док"), documents)
              + QStringLiteral(") order by ДатаДок, ID"));
        QStringList list;
        for (d.open(); !d.eof(); d.next()) {
            // A performer's document without a number of its own is named
            // by its postfix alone, as the journal shows it.
            const int number = d.integer(QStringLiteral("НомерДок"));
            // Two documents read "№ 5 от 01.02.2024, № 7 от 03.02.2024", in date order, with the
            // ID deciding within a day.
            list << QStringLiteral("№ ") + DocumentNumberText(number, d.str(QStringLiteral("Постфикс")))
                        + QStringLiteral(" от ") + day(d.dateTime(QStringLiteral("ДатаДок")));
        }
        return list.join(QStringLiteral(", "));
    });
    // Finds the contract by the performer and the firm of the paid documents. If several match,
    // the one with the lowest ID is used; if none does, the placeholder becomes empty.
    f.setLazy(QStringLiteral("$ДОГОВОР$"), [&db, &documents]() -> QString {
        Query c(db);
        c.add(QStringLiteral("select Договор, Literal, ДатаДоговора from ИспДоговоры"));
        c.add(QStringLiteral("where Исп_ID in (select Исполнитель_ID from ИспПлатежи where ID in (") + c.bindList(QStringLiteral("Док"), documents)
              + QStringLiteral("))"));
        // The second list is bound under another prefix, so that its parameter names do not clash
        // with those of the first in the same statement.
        c.add(QStringLiteral("and Фирма_ID in (select Фир_ID from ИспПлатежи where ID in (") + c.bindList(QStringLiteral("Док2"), documents)
              + QStringLiteral(")) order by ID"));
        c.open();
        if (c.eof())
            return QString();
        // A letter designation, when filled in, takes the place of the contract's number.
        const QString literal = c.str(QStringLiteral("Literal"));
        return QString((literal.isEmpty() ? c.str(QStringLiteral("Договор")) : literal) + QStringLiteral(" от ")
                       + day(c.dateTime(QStringLiteral("ДатаДоговора"))));
    });
    return f.fill(text);
}

}  // namespace kv
