// Random orders with hostile values (placeholders and codes inside values,
// quotes, Ё, emoji, line breaks, missing rows) and random templates of
// both sides: the SMS texts must be the one pass worked out here from the
// test's own queries. KV_SMSRND_SEED, KV_SMSRND_STEPS override.
#include "MessagingFixture.h"

#include "messaging/SmsOrderTexts.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace kv;

namespace {

// An unset variable or one that is not a whole number gives def: toInt leaves ok false for both,
// so "abc" in KV_SMSRND_STEPS means 40 steps.
int envInt(const char* name, int def)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : def;
}

// The two lists share names whose values differ by side: $ТЕЛЕФОН$ is the driver's phone in the
// client's text and the contact's in the driver's text, and $СУММА$ is Сумма in one and
// СуммаИсполнителю in the other.
const QStringList kClientNames = {"$ЗАКАЗ$", "$КЛТ_N$", "$ДАТА$", "$ВРЕМЯ$", "$ДАТА_ОК$", "$ВРЕМЯ_ОК$", "$МАРКА$", "$ГОСНОМЕР$",
                                  "$ПРИЦЕП$", "$ВОДИТЕЛЬ$", "$ТЕЛЕФОН$", "$ПАСПОРТ$", "$ВУ$", "$СУММА$", "$ЗАГРУЗКА$", "$РАЗГРУЗКА$"};
const QStringList kDriverNames = {"$ЗАКАЗ$", "$КЛТ_N$", "$ДАТА$", "$ВРЕМЯ$", "$ДАТА_ОК$", "$ВРЕМЯ_ОК$", "$СУММА$",
                                  "$ЗАГРУЗКА$", "$РАЗГРУЗКА$", "$КЛИЕНТ$", "$ЗАКАЗЧИК$", "$ТЕЛЕФОН$", "$ГРУЗ$", "$СУММАКЛТ$",
                                  "$КОМПЛЕКТ$", "$УСЛОВИЯ$", "$ТИП_ЗАГР$", "$ТИП_ВЫГР$", "$ВОДИТЕЛЬ$"};
// $ГРУЗ$ is an information code and also a driver placeholder, so the driver's text has two
// candidates for it while the client's text knows it as a code alone.
const QStringList kCodes = {"#ЭТАЖ#", "#ЛИФТ#", "$ГРУЗ$", "%ЁЖ%"};

// The test makes one Gen per step from seed + step, so a step's draws do not depend on the steps
// before it. The seed shown by a failure, given as KV_SMSRND_SEED with KV_SMSRND_STEPS=1, repeats
// those draws, though row ids can differ.
struct Gen {
    QRandomGenerator rng;
    int pick(int n) { return int(rng.bounded(n)); }
    bool chance(int p) { return pick(100) < p; }
    // Joins zero to four pieces and cuts the result to at most cap UTF-16 units. Pieces may
    // repeat, and about one call in five gives an empty string.
    QString text(int cap)
    {
        static const QStringList pieces = {"Ёлка", "😀", "\"", "'", "<&>", "; ", "\n", "\r\n", "  ", "$", "#ЭТАЖ#", "%ЁЖ%",
                                           "$ЗАКАЗ$", "$ТЕЛЕФОН$", "$МАРШРУТ$", "$СУММА$", "Москва, Ленина 1", "x", "8 916 111-22-33",
                                           "+7(903)4445566", ", доб. 2", "9031234567", "45 06 123456", "ОВД Района"};
        QString s;
        const int n = pick(5);
        for (int i = 0; i < n; ++i)
            s += pieces[pick(int(pieces.size()))];
        // never split an emoji when cut
        while (s.size() > cap)
            s.chop(s.size() >= 2 && s[s.size() - 1].isLowSurrogate() ? 2 : 1);
        return s;
    }
    QVariant maybeNull(const QString& s) { return chance(10) ? QVariant() : QVariant(s); }
    QVariant moment()
    {
        if (chance(10))
            return {};
        // Days stop at 28 so that the date is valid in February too; the minutes are 0, 15, 30 or
        // 45.
        return QDateTime(QDate(2020 + pick(6), 1 + pick(12), 1 + pick(28)), QTime(pick(24), pick(4) * 15));
    }
    // Strings together up to eleven parts: about a quarter random text, a quarter information
    // codes and half placeholders. Of the placeholders 15 in 100 are drawn from the other side's
    // list, and those unknown to this side must stay in the text as they stand.
    QString tmpl(const QStringList& names)
    {
        QString s;
        const int n = pick(12);
        for (int i = 0; i < n; ++i) {
            switch (pick(4)) {
            case 0: s += text(20); break;
            case 1: s += kCodes[pick(int(kCodes.size()))]; break;
            default: {
                const QStringList& from = chance(85) ? names : (names == kClientNames ? kDriverNames : kClientNames);
                s += from[pick(int(from.size()))];
            }
            }
        }
        return s;
    }
};

// Works out the expected phone from free text, or an empty string if it does not look like a
// mobile number. "8 916 111-22-33" gives the digits 89161112233 and then +79161112233;
// "+7(903)4445566, доб. 2" is cut at the comma and gives +79034445566; "45 06 123456" becomes
// 74506123456, whose second digit is not 9, and gives nothing.
QString mobile(const QString& stored)
{
    QString t = stored;
    // Cutting at each separator in turn leaves what stands before the earliest of them, so a
    // second number in the field is ignored.
    for (QChar stop : {QChar(u'\n'), QChar(u'\r'), QChar(u','), QChar(u';')})
        if (const auto at = t.indexOf(stop); at >= 0)
            t = t.left(at);
    QString d;
    for (QChar c : t)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    if (d.size() == 10)
        d = u'7' + d;
    else if (d.size() == 11 && d[0] == u'8')
        d[0] = u'7';
    if (d.size() != 11 || d[1] != u'9')
        return {};
    return d[0] == u'7' ? u'+' + d : d;
}

// Three or more lines are rearranged: "a\nb\nc" gives "a, выдан c, b", and a fourth line is
// dropped. Fewer lines come back as stored, with their breaks and double spaces.
QString passport(const QString& stored)
{
    // lines as a text list reads them: CR LF, CR or LF end a line, and a
    // break at the very end opens no further line
    QString s = stored;
    // The pair goes first: replacing a lone CR before it would turn one CR LF into two breaks and
    // add an empty line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    QStringList l = s.split(u'\n');
    if (s.endsWith(u'\n'))
        l.removeLast();
    if (l.size() < 3)
        return stored;
    QString out = l[0] + QStringLiteral(", выдан ") + l[2] + QStringLiteral(", ") + l[1];
    // One replace halves a run of spaces, four to two, so it repeats until none are doubled.
    while (out.contains(QStringLiteral("  ")))
        out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

// Kopecks as a plain number: "15000.5", "12000".
QString amount(double v)
{
    // Rounding to whole kopecks first keeps binary fractions out of the text. 15000.5 gives
    // 1500050, then "15000" and ".50", of which the last zero goes; 12000.05 keeps its padded
    // "05".
    const qint64 k = qRound64(v * 100);
    QString s = QString::number(k / 100);
    if (k % 100 != 0) {
        s += u'.' + QStringLiteral("%1").arg(qAbs(k % 100), 2, 10, QChar(u'0'));
        if (s.endsWith(u'0'))
            s.chop(1);
    }
    return s;
}

// One pass from the left, the longest name first, the first value holding.
QString onePass(const QString& text, const QList<QPair<QString, QString>>& values)
{
    // Values are copied to out and not searched again, so a cargo text holding "$ЗАКАЗ$" keeps it
    // literally.
    QString out;
    int i = 0;
    while (i < text.size()) {
        int best = -1;
        for (int k = 0; k < values.size(); ++k) {
            const QString& n = values[k].first;
            // An empty name would match everywhere and move i by nothing, so the loop would not
            // end.
            if (n.isEmpty() || !QStringView(text).mid(i).startsWith(n))
                continue;
            // Of entries with the same name the earliest counts, even if its value is empty. The
            // test relies on this by putting an order's own code values before the blank ones.
            bool first = true;
            for (int j = 0; j < k; ++j)
                first = first && values[j].first != n;
            if (first && (best < 0 || n.size() > values[best].first.size()))
                best = k;
        }
        if (best < 0) {
            out += text[i++];
            continue;
        }
        // The search goes on after the whole name: "$ЗАКАЗ$ДАТА$" gives the number followed by
        // "ДАТА$", since the shared dollar sign is used up.
        out += values[best].second;
        i += int(values[best].first.size());
    }
    return out;
}

}  // namespace

// Reads the expected values back from the database rather than from the generator, so they include
// whatever the columns made of the inserted text and nulls.
class SmsTextsRandomTest : public test::MessagingFixture {
protected:
    QVariant value(const QString& sql, int id, const QString& col)
    {
        db::Query q(db(), sql);
        q.bind(QStringLiteral("ID"), id).open();
        return q.eof() ? QVariant() : q.value(col);
    }
    // A null column and a missing row both come out empty here, so exists() is asked where the two
    // must be told apart.
    QString str(const QString& table, int id, const QString& col)
    {
        return value(QStringLiteral("select %1 from %2 where ID=:ID").arg(col, table), id, col).toString();
    }
    bool exists(const QString& table, int id)
    {
        return value(QStringLiteral("select count(*) as N from %1 where ID=:ID").arg(table), id, QStringLiteral("N")).toInt() > 0;
    }
    QDateTime when(int order, const QString& col)
    {
        db::Query q(db(), QStringLiteral("select %1 from Заказы where ID=:ID").arg(col));
        q.bind(QStringLiteral("ID"), order).open();
        return q.isNull(col) ? QDateTime() : q.dateTime(col);
    }
};
KV_INSTANTIATE_DB_TEST(SmsTextsRandomTest);

TEST_P(SmsTextsRandomTest, TextsAreTheOnePassOfTheOrdersValues)
{
    const quint32 seed = quint32(envInt("KV_SMSRND_SEED", 4242));
    const int steps = envInt("KV_SMSRND_STEPS", 40);
    // Row 1 of these tables is a real row that the client's text must still treat as no choice;
    // without it that case would look like a missing row.
    for (const char* t : {"Авто", "Прицепы", "Водители"})
        if (!exists(QString::fromUtf8(t), 1))
            insert(QString::fromUtf8(t), {{"ID", 1}, {"Активно", yes()}});
    QList<int> positions;
    for (const QString& code : kCodes)
        positions << insert("ИнфоПозиции", {{"Наименование", QString(code + QStringLiteral("поз"))}, {"ИнфоКод", code}});
    insert("ИнфоПозиции", {{"Наименование", "без кода"}});
    for (int step = 0; step < steps; ++step) {
        Gen g{QRandomGenerator(seed + quint32(step))};
        SCOPED_TRACE(QStringLiteral("seed %1").arg(seed + quint32(step)).toStdString());
        const int client = insert("Клиенты", {{"Организация", g.text(200)}, {"Активно", yes()}});
        const int contact = insert("Заказчики", {{"Клиент_ID", client}, {"ФИО", g.text(60)}, {"Телефон", g.text(200)},
                                                 {"Активно", yes()}});
        // Half of the passports get the shape of three lines, some with a break at the end; their
        // parts are random and can bring further breaks.
        const int driver = insert("Водители", {{"Водитель", g.text(60)}, {"Телефон", g.text(200)},
                                               {"Паспорт", g.chance(50) ? g.text(60)
                                                                     : QString(g.text(15) + QStringLiteral("\n") + g.text(15) + QStringLiteral("\n")
                                                                               + g.text(15) + (g.chance(30) ? QStringLiteral("\n") : QString()))},
                                               {"DriverDoc", g.text(50)}, {"Активно", yes()}});
        const int car = insert("Авто", {{"Марка", g.text(30)}, {"Номер", g.text(30)}, {"Активно", yes()}});
        const int trailer = insert("Прицепы", {{"ПрицепМарка", g.text(30)}, {"ПрицепНомер", g.text(30)}, {"Активно", yes()}});
        // The draws are nested: 15% give row 1, then 8.5% give 0, about 7.7% an id with no row,
        // and some 69% the real one.
        const auto ref = [&g](int id) { return g.chance(15) ? 1 : g.chance(10) ? 0 : g.chance(10) ? id + 100000 : id; };
        const int order = insert("Заказы", {{"OrderNum", g.maybeNull(g.text(20))}, {"CltNum", g.maybeNull(g.text(20))},
                                            {"Клиент_ID", g.chance(10) ? client + 100000 : client},
                                            {"Заказчик_ID", g.chance(10) ? contact + 100000 : contact}, {"Водитель_ID", ref(driver)},
                                            {"Автомобиль_ID", ref(car)}, {"Прицеп_ID", ref(trailer)},
                                            {"НачалоЗаказа", g.moment()}, {"ОкончаниеЗаказа", g.moment()},
                                            {"Загрузка", g.maybeNull(g.text(100))}, {"Разгрузка", g.maybeNull(g.text(100))},
                                            {"Груз", g.maybeNull(g.text(100))}, {"Комплектация", g.text(100)},
                                            {"Условия", g.text(100)}, {"ТипЗагр", g.text(60)}, {"ТипВыгр", g.text(60)}});
        // About one order in twenty has no payment row, and then neither text may be composed.
        if (g.chance(95))
            insert("Оплата", {{"Заказ_ID", order}, {"Сумма", double(g.pick(10000000)) / 100},
                              {"СуммаИсполнителю", double(g.pick(10000000)) / 100}, {"КлтСрок", no()}});
        // An empty ПозИнфо counts as no value, so its code has to vanish from the text just like
        // one with no row.
        for (int p : positions)
            if (g.chance(50))
                insert("Инфо", {{"Заказ_ID", order}, {"Позиция_ID", p}, {"ПозИнфо", g.chance(20) ? QString() : g.text(30)}});

        // The information codes: the order's values, the others removed.
        QList<QPair<QString, QString>> codes;
        {
            // The order of building matters: the order's own values first, then a blank entry for
            // each stored code. With #ЛИФТ# filled in, onePass takes the value and ignores the
            // blank; without it the blank removes the code.
            db::Query q(db(), QStringLiteral("select ИнфоКод, ПозИнфо from Инфо, ИнфоПозиции where Инфо.Позиция_ID=ИнфоПозиции.ID "
                                             "and Заказ_ID=:ID"));
            for (q.bind(QStringLiteral("ID"), order).open(); !q.eof(); q.next())
                if (!q.str(QStringLiteral("ПозИнфо")).isEmpty() && !q.str(QStringLiteral("ИнфоКод")).isEmpty())
                    codes << QPair<QString, QString>{q.str(QStringLiteral("ИнфоКод")), q.str(QStringLiteral("ПозИнфо"))};
            db::Query all(db(), QStringLiteral("select ИнфоКод from ИнфоПозиции where ИнфоКод is not null"));
            for (all.open(); !all.eof(); all.next())
                codes << QPair<QString, QString>{all.str(QStringLiteral("ИнфоКод")), QString()};
        }
        const QString orderNum = str("Заказы", order, "OrderNum");
        // An order without a number of its own, null or empty, goes by its id.
        const QString number = orderNum.isEmpty() ? QString::number(order) : orderNum;
        const QDateTime start = when(order, "НачалоЗаказа"), end = when(order, "ОкончаниеЗаказа");
        const auto d = [](const QDateTime& m) { return m.isValid() ? m.toString("dd.MM.yy") : QString(); };
        const auto t = [](const QDateTime& m) { return m.isValid() ? m.toString("hh:mm") : QString(); };
        const bool paid = value("select count(*) as N from Оплата where Заказ_ID=:ID", order, "N").toInt() > 0;
        const double sum = value("select Сумма from Оплата where Заказ_ID=:ID", order, "Сумма").toDouble();
        const double wsum = value("select СуммаИсполнителю from Оплата where Заказ_ID=:ID", order, "СуммаИсполнителю").toDouble();
        const int carId = str("Заказы", order, "Автомобиль_ID").toInt(), trailerId = str("Заказы", order, "Прицеп_ID").toInt();
        const int driverId = str("Заказы", order, "Водитель_ID").toInt();
        const int contactId = str("Заказы", order, "Заказчик_ID").toInt(), clientId = str("Заказы", order, "Клиент_ID").toInt();
        const bool hasContact = exists("Заказчики", contactId);
        // Ids 0 and 1 mean that nothing is chosen, though row 1 exists; a missing row gives an
        // empty string through str().
        const auto dep = [&](const char* table, int id, const char* col) {
            return id >= 2 ? str(QString::fromUtf8(table), id, QString::fromUtf8(col)) : QString();
        };
        // The joining space belongs to an existing trailer, even one with both fields empty; a
        // missing row must give no space at all.
        const QString trailerText = trailerId >= 2 && exists("Прицепы", trailerId)
                                        ? dep("Прицепы", trailerId, "ПрицепМарка") + u' ' + dep("Прицепы", trailerId, "ПрицепНомер")
                                        : QString();

        // The client's text.
        const QString ct = g.tmpl(kClientNames);
        // $МАРШРУТ$ can come in through a random piece and has no value worked out here, so such a
        // template is not passed on and the result is not compared.
        const SmsOrderText c = SmsOrderTexts(ctx).ClientText(order, ct.contains("$МАРШРУТ$") ? QString() : ct);
        if (!ct.contains("$МАРШРУТ$")) {
            // The client's text needs a payment and a contact; a missing client, car, trailer or
            // driver merely leaves gaps.
            ASSERT_EQ(c.composed, paid && hasContact);
            if (c.composed) {
                QList<QPair<QString, QString>> v = {
                    {"$ЗАКАЗ$", number},
                    {"$КЛТ_N$", str("Заказы", order, "CltNum")},
                    {"$ДАТА$", d(start)},
                    {"$ВРЕМЯ$", t(start)},
                    {"$ДАТА_ОК$", d(end)},
                    {"$ВРЕМЯ_ОК$", t(end)},
                    {"$МАРКА$", dep("Авто", carId, "Марка")},
                    {"$ГОСНОМЕР$", dep("Авто", carId, "Номер")},
                    {"$ПРИЦЕП$", trailerText},
                    {"$ВОДИТЕЛЬ$", dep("Водители", driverId, "Водитель")},
                    {"$ТЕЛЕФОН$", mobile(dep("Водители", driverId, "Телефон"))},
                    {"$СУММА$", amount(sum)},
                    {"$ПАСПОРТ$", driverId >= 2 && exists("Водители", driverId) ? passport(dep("Водители", driverId, "Паспорт")) : QString()},
                    {"$ЗАГРУЗКА$", str("Заказы", order, "Загрузка")},
                    {"$РАЗГРУЗКА$", str("Заказы", order, "Разгрузка")},
                    {"$ВУ$", dep("Водители", driverId, "DriverDoc")},
                };
                v += codes;
                EXPECT_EQ(c.text, onePass(ct, v)) << "template " << ct.toStdString();
                EXPECT_EQ(c.phone, mobile(str("Заказчики", contactId, "Телефон")));
            }
        }
        // The driver's text.
        const QString dt = g.tmpl(kDriverNames);
        const SmsOrderText w = SmsOrderTexts(ctx).DriverText(order, dt.contains("$МАРШРУТ$") ? QString() : dt);
        if (!dt.contains("$МАРШРУТ$")) {
            // The driver's text also needs the client's and the driver's rows. Row 1 counts as a
            // driver here, which is why the values below use str() and not dep().
            const bool row = paid && hasContact && exists("Клиенты", clientId) && exists("Водители", driverId);
            ASSERT_EQ(w.composed, row);
            if (w.composed) {
                QList<QPair<QString, QString>> v = {
                    {"$ЗАКАЗ$", number},
                    {"$КЛТ_N$", str("Заказы", order, "CltNum")},
                    {"$ДАТА$", d(start)},
                    {"$ВРЕМЯ$", t(start)},
                    {"$ДАТА_ОК$", d(end)},
                    {"$ВРЕМЯ_ОК$", t(end)},
                    {"$СУММА$", amount(wsum)},
                    {"$ЗАГРУЗКА$", str("Заказы", order, "Загрузка")},
                    {"$РАЗГРУЗКА$", str("Заказы", order, "Разгрузка")},
                    {"$КЛИЕНТ$", str("Клиенты", clientId, "Организация")},
                    {"$ЗАКАЗЧИК$", str("Заказчики", contactId, "ФИО")},
                    {"$ТЕЛЕФОН$", mobile(str("Заказчики", contactId, "Телефон"))},
                    {"$ГРУЗ$", str("Заказы", order, "Груз")},
                    {"$СУММАКЛТ$", amount(sum)},
                    {"$КОМПЛЕКТ$", str("Заказы", order, "Комплектация")},
                    {"$УСЛОВИЯ$", str("Заказы", order, "Условия")},
                    {"$ТИП_ЗАГР$", str("Заказы", order, "ТипЗагр")},
                    {"$ТИП_ВЫГР$", str("Заказы", order, "ТипВыгр")},
                    {"$ВОДИТЕЛЬ$", str("Водители", driverId, "Водитель")},
                };
                // The field $ГРУЗ$ is already in v, so a code of that name is ignored here, even
                // when the field is empty.
                v += codes;
                EXPECT_EQ(w.text, onePass(dt, v)) << "template " << dt.toStdString();
                EXPECT_EQ(w.phone, mobile(str("Водители", driverId, "Телефон")));
            }
        }
        // A failed EXPECT ends the run at this step, so the trace names one seed.
        if (HasFailure())
            break;
    }
}
