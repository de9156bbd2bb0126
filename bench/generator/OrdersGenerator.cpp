/*
 * Fills a new database with made-up reference data, orders, payments and documents, and signs a
 * context in to it. CreateCurrentDatabase has to run first, as the generator inserts into existing
 * tables and the sign-in needs the administrator. GenerateOrders then writes the reference tables,
 * remembers the first ID of each range, and lets the orders find their clients, vehicles and
 * drivers by arithmetic on these ranges instead of queries. One seeded random source feeds all
 * rows, and one transaction holds them. RunSampleOrders wraps these steps, without the sign-in, as
 * a command-line tool.
 */
#include "OrdersGenerator.h"

#include "BatchInsert.h"
#include "ScratchDatabase.h"
#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/ReferenceCaches.h"
#include "shell/UserSettings.h"
#include "startup/SignIn.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <memory>
#include <random>

namespace kv::gen {

namespace {

using scratch::BatchInsert;

// Empty parts are kept, so a list that ends in two bars yields two empty strings at its end.
QStringList words(const char* list)
{
    return QString::fromUtf8(list).split(u'|');
}

// All draws come from one engine, so a draw added, removed or moved changes all the data after it.
// A seed repeats its data only with the same build and standard library: the standard fixes
// neither the algorithm of uniform_int_distribution nor the order in which the operands of + are
// evaluated.
class Random {
public:
    explicit Random(unsigned seed) : m_gen(seed) {}
    // Both ends can be drawn. low must not be above high, or the distribution's behaviour is
    // undefined.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_gen); }
    // One draw is used whatever the percentage; 0 is never true and 100 always is.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The list must not be empty, as the range would then be 0 to -1. The result refers into the
    // list and is valid only as long as the list is.
    template <class T>
    const T& pick(const QList<T>& l) { return l[between(0, int(l.size()) - 1)]; }
    // About 30 in 100 amounts get a fraction of 0.01 to 0.99 on top, so the result can pass high
    // by less than one: money(100, 3000) gives at most 3000.99.
    double money(int low, int high) { return between(low, high) + (chance(30) ? between(1, 99) / 100.0 : 0.0); }

private:
    std::mt19937 m_gen;
};

// New rows are numbered from one above the highest ID, so rows the schema came with keep theirs:
// after a highest ID of 5 the range starts at 6. The value is read once and then counted up in
// memory, so nothing else may insert into the table meanwhile.
qint64 nextId(db::Database& db, const QString& table)
{
    db::Query q(db, QStringLiteral("select max(ID) as M from %1").arg(table));
    q.open();
    return q.eof() ? 1 : q.int64(QStringLiteral("M")) + 1;
}

// The lower bounds of 10 and 100 give each group its full number of digits without padding.
QString phone(Random& r)
{
    return QStringLiteral("+7 (9%1) %2-%3-%4")
        .arg(r.between(10, 99))
        .arg(r.between(100, 999))
        .arg(r.between(10, 99))
        .arg(r.between(10, 99));
}

}  // namespace

// Needs an open database made by CreateCurrentDatabase. On refusal it returns false before rights,
// options and firms are loaded, so the context must not be used for reports then.
bool SignInAsProgram(AppContext& ctx, QString* error)
{
    const bool server = ctx.db().isServer();
    ctx.env().InternetServer = server;
    Workstation ws;
    ws.workstationId = QStringLiteral("kv-sample-orders");
    SignInService service(ctx.db(), server, false, ws, nullptr, {});
    const SignInService::Prefill box = service.LoadPrefill(ctx.settings());
    if (const auto refused = service.SignIn(QStringLiteral("admin"), QStringLiteral("generated"), box, ctx.session(),
                                            &ctx.options().MY_FAV_LIST)) {
        // The caller may pass null when the text of the refusal is of no interest.
        if (error)
            *error = refused->text;
        return false;
    }
    // The order matters: rights are looked up by the Status_ID of the session that was handed to
    // SignIn, and the firm list takes MultySelection from the options loaded just before it.
    ctx.rights().LoadRights(ctx.db(), ctx.session().Status_ID);
    ctx.options().Load(ctx);
    LoadFirmList(ctx.db(), ctx.session(), ctx.options().system.MultySelection, ctx.caches());
    return true;
}

// The word passed here is the one SignInAsProgram gives for admin; change them together.
void CreateCurrentDatabase(db::Database& db, const QString& scratchFolder)
{
    scratch::CreateCurrent(db, QStringLiteral("generated"), scratchFolder);
}

// Expects the tables to exist and, for some columns, rows with ID 1 that were there before. The
// counts returned cover only what this call adds. An exception leaves before the commit at the
// end.
GeneratedCounts GenerateOrders(db::Database& db, const GeneratorOptions& o)
{
    Random r(o.seed);
    const db::Dialect& d = db.dialect();
    GeneratedCounts counts;
    const QStringList cities = words("Москва|Химки|Тверь|Подольск|Королев|Мытищи|Клин|Коломна|Серпухов|Дмитров");
    const QStringList streets = words("ул. Ленина|ул. Мира|Садовая ул.|пр. Победы|ул. Заводская|Лесная ул.|"
                                      "ул. Гагарина|Набережная ул.|ул. Строителей|Парковая ул.");
    const QStringList cargo = words("Мебель|Коробки|Пианино|Стройматериалы|Оборудование|Бытовая техника|"
                                    "Кирпич|Продукты|Документы|Офисная техника|Паллеты|Трубы");
    const QStringList names = words("Иванов|Петров|Сидоров|Кузнецов|Смирнов|Попов|Васильев|Соколов|Михайлов|"
                                    "Новиков|Федоров|Морозов|Волков|Алексеев|Лебедев|Семенов");
    const QStringList initials = words("А. В.|И. П.|С. Н.|Д. А.|Е. М.|О. Л.|Н. К.|П. Р.");
    const QStringList forms = words("ООО|АО|ИП|ЗАО");
    const QStringList brands = words("ГАЗель|Hyundai HD78|Isuzu ELF|MAN TGL|Mercedes Atego|Volvo FL|КАМАЗ|Ford Transit");
    // The two bars at the end add two empty entries, so about a quarter of the picks yield no
    // colour; the others mix several notations.
    const QStringList colors = words("clSkyBlue|clMoneyGreen|clCream|$00C0FFFF|#E0E8FF|15790320||");
    auto address = [&]() -> QString {
        return r.pick(cities) + QStringLiteral(", ") + r.pick(streets) + QStringLiteral(", д. ")
               + QString::number(r.between(1, 120));
    };
    // About one route in five gets one to three further addresses, parted by semicolons. The
    // number of stops is drawn once, in the loop's initializer.
    auto route = [&]() -> QString {
        QString s = address();
        for (int n = r.chance(20) ? r.between(1, 3) : 0; n > 0; --n)
            s += QStringLiteral("; ") + address();
        return s;
    };
    auto person = [&]() -> QString { return r.pick(names) + u' ' + r.pick(initials); };
    // Only the twelve Cyrillic letters that look like Latin ones are used, as on Russian number
    // plates. The form is a letter, three digits, two letters and a region, such as А123ВС 77.
    auto plate = [&]() -> QString {
        const QString letters = QStringLiteral("АВЕКМНОРСТУХ");
        auto l = [&]() -> QString { return QString(letters[r.between(0, int(letters.size()) - 1)]); };
        return l() + QString::number(r.between(100, 999)) + l() + l() + u' ' + QString::number(r.between(10, 199));
    };

    // One transaction spans all the inserts. On SQLite a commit for each statement would mean a
    // write to disk each time, which dominates the time with this many rows.
    db::Transaction tx(db);

    // Departments (the last one inactive) and managers.
    const qint64 firstDepartment = nextId(db, QStringLiteral("Отделы"));
    {
        BatchInsert ins(db, QStringLiteral("Отделы"), {QStringLiteral("ID"), QStringLiteral("Отдел"), QStringLiteral("Активно")});
        const QStringList deps = words("Логистика|Продажи|Переезды|Архивный отдел");
        // The flag is true while another name follows: with four names, i = 2 gives 3 < 4 and i =
        // 3 gives 4 < 4, which is false.
        for (qsizetype i = 0; i < deps.size(); ++i)
            ins.add({firstDepartment + i, deps[i], d.GetBool(i + 1 < deps.size())});
    }
    const qint64 firstUser = nextId(db, QStringLiteral("Пользователи"));
    const int users = 12;
    {
        BatchInsert ins(db, QStringLiteral("Пользователи"),
                        {QStringLiteral("ID"), QStringLiteral("ФИО"), QStringLiteral("Логин"), QStringLiteral("Status_ID"),
                         QStringLiteral("Цвет"), QStringLiteral("Active"), QStringLiteral("Отдел_ID")});
        // The department offset of 0 to 3 fits the four names above and includes the inactive one,
        // so some managers belong to a department no longer in use.
        for (int i = 0; i < users; ++i)
            ins.add({firstUser + i, person(), QStringLiteral("manager%1").arg(i + 1), 1, r.pick(colors), d.GetBool(true),
                     firstDepartment + r.between(0, 3)});
    }
    counts.users = users;

    // Own firms with their number prefixes and colours.
    const qint64 firstFirm = nextId(db, QStringLiteral("Фирмы"));
    {
        // Without a where clause this changes each firm already in the table, so it has to run
        // before the new firms are inserted, or it would overwrite their prefixes and colours.
        db::Query p(db, QStringLiteral("update Фирмы set Prefix=:P, ЦветФирмы=:C"));
        p.bind(QStringLiteral("P"), QStringLiteral("НФ-\nНФ-СФ-\nНФ-А-\nНФ-У-"))
            .bind(QStringLiteral("C"), QStringLiteral("clCream"))
            .exec();
        BatchInsert ins(db, QStringLiteral("Фирмы"),
                        {QStringLiteral("ID"), QStringLiteral("Firm"), QStringLiteral("FirmFullName"), QStringLiteral("Active"),
                         QStringLiteral("Prefix"), QStringLiteral("ЦветФирмы")});
        const QStringList firms = words("Транс-Сервис|Грузовичок|Переезд-Про|Логистик");
        for (qsizetype i = 0; i < firms.size(); ++i)
            ins.add({firstFirm + i, firms[i], QString(QStringLiteral("ООО «") + firms[i] + QStringLiteral("»")), d.GetBool(true),
                     QStringLiteral("%1-\n%1-СФ-\n%1-А-\n%1-У-").arg(i + 1), r.pick(colors)});
    }
    // Tied to the four names in firms: with a first ID of 2 the range is 2 to 5. Orders draw from
    // it, so a firm added or removed above needs a new offset here.
    const qint64 lastFirm = firstFirm + 3;

    // Order statuses with colours; document kinds for the event dates.
    db.exec(QStringLiteral("update Состояния set StateColor='clSkyBlue' where ID=1"));
    db.exec(QStringLiteral("update Состояния set StateColor='#FFE0C0' where ID=2"));
    // Rows of Доставлены refer to this first kind only; the second is there without any.
    const qint64 firstKind = nextId(db, QStringLiteral("ВидыДокументов"));
    {
        BatchInsert ins(db, QStringLiteral("ВидыДокументов"), {QStringLiteral("ID"), QStringLiteral("ВидДока"), QStringLiteral("Активно")});
        ins.add({firstKind, QStringLiteral("ТТН"), d.GetBool(true)});
        ins.add({firstKind + 1, QStringLiteral("Акт сверки"), d.GetBool(true)});
    }

    // Vehicle types, sources, adverts, dispatchers.
    const qint64 firstType = nextId(db, QStringLiteral("ТС"));
    // Must not exceed the number of names in t, which the loop reads by index. Vehicles and orders
    // draw their type from the same count.
    const int types = 8;
    {
        BatchInsert ins(db, QStringLiteral("ТС"), {QStringLiteral("ID"), QStringLiteral("Наименование"), QStringLiteral("Активно")});
        const QStringList t = words("Газель 3 м|Газель 4 м|Бычок 5 т|10 т тент|20 т фура|Манипулятор|Рефрижератор|Самосвал");
        for (int i = 0; i < types; ++i)
            ins.add({firstType + i, t[i], d.GetBool(true)});
    }
    // Orders draw their source from 1 up to the second row added here, so sources that were there
    // before are used too, and the IDs from 1 on must have no gaps.
    const qint64 firstSource = nextId(db, QStringLiteral("Источники"));
    {
        BatchInsert ins(db, QStringLiteral("Источники"), {QStringLiteral("ID"), QStringLiteral("Наименование"), QStringLiteral("Active")});
        ins.add({firstSource, QStringLiteral("Сайт"), d.GetBool(true)});
        ins.add({firstSource + 1, QStringLiteral("Авито"), d.GetBool(true)});
    }
    // Orders add 0 to 5 to this ID, which fits the six names below.
    const qint64 firstAdvert = nextId(db, QStringLiteral("Реклама"));
    {
        BatchInsert ins(db, QStringLiteral("Реклама"), {QStringLiteral("ID"), QStringLiteral("Наименование")});
        const QStringList t = words("Яндекс.Директ|Листовки|Радио|Рекомендация|Выставка|Наружная реклама");
        for (qsizetype i = 0; i < t.size(); ++i)
            ins.add({firstAdvert + i, t[i]});
    }
    const qint64 firstDispatcher = nextId(db, QStringLiteral("Диспетчеры"));
    const int dispatchers = 8;
    {
        BatchInsert ins(db, QStringLiteral("Диспетчеры"), {QStringLiteral("ID"), QStringLiteral("ФИО"), QStringLiteral("Контакты")});
        // The contact text has two lines on purpose of the data: a phone and a remark, so readers
        // of the column meet a line break.
        for (int i = 0; i < dispatchers; ++i)
            ins.add({firstDispatcher + i, person(), QString(phone(r) + QStringLiteral("\nзвонить после 10:00"))});
    }

    // Clients and their contacts.
    const int clients = qMax(10, o.orders / 25);
    // There is one client for 25 orders but at least 10: 100 000 orders give 4000 clients, and 100
    // orders give 10 instead of 4.
    const qint64 firstClient = nextId(db, QStringLiteral("Клиенты"));
    const qint64 firstContact = nextId(db, QStringLiteral("Заказчики"));
    {
        BatchInsert cl(db, QStringLiteral("Клиенты"),
                       {QStringLiteral("ID"), QStringLiteral("Организация"), QStringLiteral("КлтТел"), QStringLiteral("Контакты"),
                        QStringLiteral("Активно"), QStringLiteral("Manager_ID")});
        BatchInsert ct(db, QStringLiteral("Заказчики"),
                       {QStringLiteral("ID"), QStringLiteral("Клиент_ID"), QStringLiteral("ФИО"), QStringLiteral("Телефон"),
                        QStringLiteral("Активно")});
        // Client and contact share the offset i, and the orders rely on it. With firstClient 5 and
        // firstContact 9, client 7 has contact 9 + (7 - 5) = 11.
        for (int i = 0; i < clients; ++i) {
            // The running number keeps names distinct, since the words before it come from short
            // lists and repeat often.
            const QString name = r.pick(forms) + QStringLiteral(" «") + r.pick(cargo) + u' ' + r.pick(names)
                                 + QStringLiteral("» №") + QString::number(i + 1);
            // About 30 in 100 clients get -1 in place of a user's ID.
            cl.add({firstClient + i, name, phone(r),
                    r.chance(40) ? QString(QStringLiteral("Оплата по счету\nБухгалтер: ") + person()) : QString(),
                    d.GetBool(true), r.chance(30) ? qint64(-1) : firstUser + r.between(0, users - 1)});
            ct.add({firstContact + i, firstClient + i, person(),
                    r.chance(20) ? QString(phone(r) + u'\n' + phone(r)) : phone(r), d.GetBool(true)});
        }
    }
    counts.clients = clients;

    // Performers, their contacts, vehicles, drivers; trailers.
    const int performers = qMax(5, o.orders / 150);
    // One performer comes for 150 orders, at least 5: 100 000 orders give 666. Contacts and
    // drivers have the performer's offset, while vehicles take two IDs for each performer.
    const qint64 firstPerformer = nextId(db, QStringLiteral("Исполнители"));
    const qint64 firstAgent = nextId(db, QStringLiteral("ИспКонтакты"));
    const qint64 firstVehicle = nextId(db, QStringLiteral("Авто"));
    const qint64 firstDriver = nextId(db, QStringLiteral("Водители"));
    {
        BatchInsert pf(db, QStringLiteral("Исполнители"),
                       {QStringLiteral("ID"), QStringLiteral("Исполнитель"), QStringLiteral("ИспТел"), QStringLiteral("Примечание"),
                        QStringLiteral("Активно")});
        BatchInsert ag(db, QStringLiteral("ИспКонтакты"),
                       {QStringLiteral("ID"), QStringLiteral("Исп_ID"), QStringLiteral("ФИО"), QStringLiteral("Телефон"), QStringLiteral("Активно")});
        BatchInsert av(db, QStringLiteral("Авто"),
                       {QStringLiteral("ID"), QStringLiteral("Исполнитель_ID"), QStringLiteral("Марка"), QStringLiteral("Номер"),
                        QStringLiteral("ТипТС_ID"), QStringLiteral("Длина"), QStringLiteral("Ширина"), QStringLiteral("Высота"),
                        QStringLiteral("ГП"), QStringLiteral("Активно")});
        BatchInsert dr(db, QStringLiteral("Водители"),
                       {QStringLiteral("ID"), QStringLiteral("Водитель"), QStringLiteral("Телефон"), QStringLiteral("Паспорт"),
                        QStringLiteral("Авто_ID"), QStringLiteral("Активно")});
        for (int i = 0; i < performers; ++i) {
            const qint64 id = firstPerformer + i;
            pf.add({id,
                    r.chance(50) ? QString(QStringLiteral("ИП ") + person())
                                 : QString(r.pick(forms) + QStringLiteral(" «Перевозчик-") + QString::number(i + 1)
                                           + QStringLiteral("»")),
                    phone(r), r.chance(30) ? QStringLiteral("Работает без выходных") : QString(), d.GetBool(true)});
            ag.add({firstAgent + i, id, person(), phone(r), d.GetBool(true)});
            // Performer i owns the vehicles at offsets 2i and 2i + 1, so i = 3 has 6 and 7. The
            // orders repeat this formula. Sizes are drawn in tenths to get one decimal: 45 becomes
            // 4.5.
            for (int k = 0; k < 2; ++k)
                av.add({firstVehicle + 2 * i + k, id, r.pick(brands), plate(), firstType + r.between(0, types - 1),
                        r.between(30, 130) / 10.0, r.between(18, 25) / 10.0, r.between(18, 28) / 10.0,
                        r.between(10, 200) / 10.0, d.GetBool(true)});
            // The driver is tied to the first vehicle of the pair, though an order may combine him
            // with either one.
            dr.add({firstDriver + i, person(), phone(r),
                    r.chance(60) ? QStringLiteral("45 %1 %2\nвыдан ОВД").arg(r.between(10, 99)).arg(r.between(100000, 999999))
                                 : QString(),
                    firstVehicle + 2 * i, d.GetBool(true)});
        }
    }
    counts.performers = performers;
    const qint64 firstTrailer = nextId(db, QStringLiteral("Прицепы"));
    const int trailers = 30;
    {
        BatchInsert tr(db, QStringLiteral("Прицепы"),
                       {QStringLiteral("ID"), QStringLiteral("ПрицепМарка"), QStringLiteral("ПрицепНомер"), QStringLiteral("Активно")});
        for (int i = 0; i < trailers; ++i)
            tr.add({firstTrailer + i, QStringLiteral("Schmitz"), plate(), d.GetBool(true)});
    }

    // Orders with their payment rows and documents.
    const qint64 firstOrder = nextId(db, QStringLiteral("Заказы"));
    // Unlike the fixed first IDs above, these three count up as the loop goes, because only some
    // orders get such a document and the IDs should have no gaps.
    qint64 invoiceId = nextId(db, QStringLiteral("Платежи"));
    qint64 workerInvoiceId = nextId(db, QStringLiteral("ИспПлатежи"));
    qint64 wayListId = nextId(db, QStringLiteral("Путевые"));
    const QDate from = o.until.addYears(-o.years);
    // The span is in days and both ends can be drawn. One year up to 30 June 2024 starts on 30
    // June 2023 and spans 366 days, as February 2024 has 29. years must not be negative.
    const qint64 span = from.daysTo(o.until);
    // Values are matched to these columns by position alone, so a column added here needs its
    // value at the same place in orders.add below. The same holds for the other batches.
    BatchInsert orders(db, QStringLiteral("Заказы"),
                       {QStringLiteral("ID"), QStringLiteral("Клиент_ID"), QStringLiteral("Заказчик_ID"), QStringLiteral("ТипТС_ID"),
                        QStringLiteral("НачалоЗаказа"), QStringLiteral("ОкончаниеЗаказа"), QStringLiteral("ОбщееВремя"),
                        QStringLiteral("ДопПодача"), QStringLiteral("Загрузка"), QStringLiteral("Разгрузка"), QStringLiteral("Экспедирование"),
                        QStringLiteral("Исполнитель_ID"), QStringLiteral("Автомобиль_ID"), QStringLiteral("Прицеп_ID"),
                        QStringLiteral("Водитель_ID"), QStringLiteral("ИспКонтакт_ID"), QStringLiteral("Источник_ID"),
                        QStringLiteral("Реклама_ID"), QStringLiteral("Диспетчер_ID"), QStringLiteral("Груз"), QStringLiteral("Мест"),
                        QStringLiteral("Вес"), QStringLiteral("Объем"), QStringLiteral("Комплектация"), QStringLiteral("Условия"),
                        QStringLiteral("ТипЗагр"), QStringLiteral("ТипВыгр"), QStringLiteral("Заметки"), QStringLiteral("Создано"),
                        QStringLiteral("Creator_ID"), QStringLiteral("Фирма_ID"), QStringLiteral("ФирмаИсп_ID"), QStringLiteral("Done"),
                        QStringLiteral("Счет_ID"), QStringLiteral("Акт_ID"), QStringLiteral("УПД_ID"), QStringLiteral("ИспСчет_ID"),
                        QStringLiteral("ПутЛист"), QStringLiteral("SentState"), QStringLiteral("CltDocDate"), QStringLiteral("Состояние_ID"),
                        QStringLiteral("CloseOrder"), QStringLiteral("OrderNum"), QStringLiteral("CltNum")});
    BatchInsert payments(db, QStringLiteral("Оплата"),
                         {QStringLiteral("Заказ_ID"), QStringLiteral("Сумма"), QStringLiteral("СуммаКлиенту"),
                          QStringLiteral("СуммаИсполнителю"), QStringLiteral("СуммаДиспетчеру"), QStringLiteral("СуммаПрибыли"),
                          QStringLiteral("BonusSum"), QStringLiteral("BonusPayment"), QStringLiteral("Insurance"), QStringLiteral("SubSum"),
                          QStringLiteral("Нал"), QStringLiteral("WrkNal"), QStringLiteral("Валюта_ID"), QStringLiteral("ВалютаКлт"),
                          QStringLiteral("ВалютаИсп"), QStringLiteral("Пробег"), QStringLiteral("Километраж"),
                          QStringLiteral("ОплатаКлиента"), QStringLiteral("ОплКлтДата"), QStringLiteral("ОплатаИсполнителю"),
                          QStringLiteral("ОплИспДата"), QStringLiteral("ОплатаДиспетчеру"), QStringLiteral("КлтСрок"),
                          QStringLiteral("КлтСрокДата"), QStringLiteral("ИспСрок"), QStringLiteral("ИспСрокДата"),
                          QStringLiteral("КлтДокПол"), QStringLiteral("КлтДокДата"), QStringLiteral("ИспДокПол"),
                          QStringLiteral("ИспДокДата")});
    BatchInsert documents(db, QStringLiteral("Платежи"),
                          {QStringLiteral("ID"), QStringLiteral("ПлатДок"), QStringLiteral("Клиент_ID"), QStringLiteral("НомерДок"),
                           QStringLiteral("Постфикс"), QStringLiteral("ДатаДок"), QStringLiteral("Фир_ID"), QStringLiteral("СуммаДок"),
                           QStringLiteral("СуммаОплач"), QStringLiteral("Scan"), QStringLiteral("Sent"), QStringLiteral("Orig")});
    BatchInsert workerDocuments(db, QStringLiteral("ИспПлатежи"),
                                {QStringLiteral("ID"), QStringLiteral("ПлатДок"), QStringLiteral("Исполнитель_ID"),
                                 QStringLiteral("НомерДок"), QStringLiteral("Постфикс"), QStringLiteral("ДатаДок"),
                                 QStringLiteral("СуммаДок"), QStringLiteral("СуммаОплач")});
    BatchInsert wayLists(db, QStringLiteral("Путевые"), {QStringLiteral("ID"), QStringLiteral("НомерДок"), QStringLiteral("ДатаДок")});
    BatchInsert partly(db, QStringLiteral("ЧастОпл"), {QStringLiteral("Заказ_ID"), QStringLiteral("ЧастОплСум"), QStringLiteral("ЧастОплДата")});
    BatchInsert workerPartly(db, QStringLiteral("ВодЧастОпл"),
                             {QStringLiteral("Заказ_ID"), QStringLiteral("ВодЧастОплСум"), QStringLiteral("ВодЧастОплДата")});
    BatchInsert stages(db, QStringLiteral("Привлечены"),
                       {QStringLiteral("Заказ_ID"), QStringLiteral("Исполнитель_ID"), QStringLiteral("Авто_ID"),
                        QStringLiteral("Водитель_ID"), QStringLiteral("Маршрут"), QStringLiteral("ИспСум")});
    BatchInsert files(db, QStringLiteral("Файлы"), {QStringLiteral("Заказ_ID"), QStringLiteral("Описание")});
    BatchInsert delivered(db, QStringLiteral("Доставлены"),
                          {QStringLiteral("Заказ_ID"), QStringLiteral("ВидДок_ID"), QStringLiteral("НомерДокумента"),
                           QStringLiteral("Доставлен"), QStringLiteral("ДатаДоставки")});
    // Last number given for each firm and kind of document. The key is firm * 10 + kind, so firm 2
    // and kind 3 give 23; kinds must stay below 10 or keys of different firms could meet.
    QHash<qint64, int> invoiceNumbers;
    // The dates, people, sums and state of an order are drawn first, then its documents, whose IDs
    // the order row needs, and last the rows that refer to the order.
    for (int i = 0; i < o.orders; ++i) {
        const qint64 id = firstOrder + i;
        const QDateTime start(from.addDays(r.between(0, int(span))), QTime(r.between(6, 20), r.chance(50) ? 0 : 30));
        // About 70 in 100 orders last 2 to 10 hours and the rest 11 to 60, so that some run over
        // several days. The value is in minutes: 5 hours are 300, which the next line turns into
        // 18 000 seconds.
        const int minutes = r.chance(70) ? r.between(2, 10) * 60 : r.between(11, 60) * 60;
        const QDateTime end = start.addSecs(qint64(minutes) * 60);
        // Only orders that began more than 45 days before the end of the period can be done, and
        // only done ones can be paid. Of the old orders about 85 in 100 are done and 85 in 100 of
        // those paid, so some 72 in 100 are paid.
        const bool old = start.date().daysTo(o.until) > 45;
        const bool done = old && r.chance(85);
        const qint64 client = firstClient + r.between(0, clients - 1);
        const bool hasPerformer = r.chance(90);
        // Drawn even when the order has no performer; it is used only under hasPerformer.
        const int p = r.between(0, performers - 1);
        // Half of the orders go to firm 1, which must exist already; the other half is spread over
        // the four firms added above.
        const qint64 firm = r.chance(50) ? 1 : r.between(int(firstFirm), int(lastFirm));
        // About 3 in 100 orders have no sum; the shares below are then 0 as well.
        const double sum = r.chance(3) ? 0.0 : r.money(3000, 150000);
        // The share is a whole percentage, and dividing the rounded product by 100 leaves two
        // decimals: 1234.56 at 60 percent gives 74073.6, rounded to 74074, so 740.74.
        const double worker = hasPerformer ? std::round(sum * r.between(55, 80)) / 100.0 : 0.0;
        const double dispatcher = r.chance(20) ? std::round(sum * 5) / 100.0 : 0.0;
        const bool paid = done && r.chance(85);

        // 0 stays in the order's column when no document of that kind is made.
        qint64 invoice = 0, act = 0, upd = 0, workerInvoice = 0, wayList = 0;
        // Adds a document in percent of the cases and returns its ID, or 0 without using up an ID
        // or number. It captures by reference and so works on this order's client, firm, sum and
        // dates. A paid order has its document paid in full, any other not at all.
        auto document = [&](int kind, int percent, bool marks) -> qint64 {
            if (!r.chance(percent))
                return 0;
            const qint64 docId = invoiceId++;
            // A missing key starts at 0, so the first document of a firm and kind gets number 1.
            const int number = ++invoiceNumbers[firm * 10 + kind];
            // Without marks all three flags are false and no draw is made for them.
            const bool scan = marks && r.chance(50), sent = marks && r.chance(50), orig = marks && r.chance(40);
            documents.add({docId, kind, client, number, r.chance(10) ? QStringLiteral("/1") : QString(),
                           QDateTime(end.date().addDays(r.between(0, 5)), QTime(0, 0)), firm, sum, paid ? sum : 0.0,
                           d.GetBool(scan), d.GetBool(sent), d.GetBool(orig)});
            // Counts all kinds made by this lambda, but not the performers' documents.
            ++counts.invoices;
            return docId;
        };
        // The three draws are independent, so one order can have several documents or none. On
        // average 100 orders give 55 rows in Платежи.
        invoice = document(1, 35, false);
        act = document(3, 10, true);
        upd = document(4, 10, true);
        // About 15 in 100 orders with a performer get this document, and one in five of these has
        // the number 0.
        if (hasPerformer && r.chance(15)) {
            workerInvoice = workerInvoiceId++;
            workerDocuments.add({workerInvoice, 1, firstPerformer + p, r.chance(20) ? 0 : r.between(1, 9999),
                                 QString(), QDateTime(end.date(), QTime(0, 0)), worker, paid ? worker : 0.0});
        }
        if (r.chance(5)) {
            wayList = wayListId++;
            wayLists.add({wayList, QString::number(r.between(1, 9999)), QDateTime(start.date(), QTime(0, 0))});
        }
        // Five decimal digits serve as separate marks: the first is always 1 here, and each of the
        // others is 0 or 1 by an even chance, as in 11010. About 60 in 100 orders have plain 0,
        // and CltDocDate below stays null for them.
        const int sent = r.chance(40) ? 10000 + (r.chance(50) ? 1000 : 0) + (r.chance(50) ? 100 : 0)
                                            + (r.chance(50) ? 10 : 0) + (r.chance(50) ? 1 : 0)
                                      : 0;
        // Values in a brace list are evaluated from left to right, so columns draw in their own
        // order. An order without a performer gets ID 1 as performer, vehicle, driver and contact,
        // while a trailer, advert or dispatcher not chosen is 0. The vehicle is either of the
        // performer's two.
        orders.add({id, client, firstContact + (client - firstClient), firstType + r.between(0, types - 1), start, end,
                    minutes, r.chance(10) ? 60 : 0, route(), route(), d.GetBool(r.chance(20)),
                    hasPerformer ? firstPerformer + p : qint64(1), hasPerformer ? firstVehicle + 2 * p + r.between(0, 1) : qint64(1),
                    r.chance(15) ? firstTrailer + r.between(0, trailers - 1) : qint64(0),
                    hasPerformer ? firstDriver + p : qint64(1), hasPerformer && r.chance(50) ? firstAgent + p : qint64(1),
                    r.between(1, int(firstSource) + 1), r.chance(30) ? firstAdvert + r.between(0, 5) : qint64(0),
                    r.chance(20) ? firstDispatcher + r.between(0, dispatchers - 1) : qint64(0), r.pick(cargo),
                    QString::number(r.between(1, 40)), QString::number(r.between(50, 9000)),
                    QString::number(r.between(1, 80)), r.chance(30) ? QStringLiteral("с грузчиками") : QString(),
                    r.chance(20) ? QStringLiteral("Хрупкое") : QString(), QStringLiteral("задняя"), QStringLiteral("боковая"),
                    r.chance(15) ? QStringLiteral("Позвонить за час\nПропуск на въезд") : QString(),
                    start.addDays(-r.between(0, 20)), firstUser + r.between(0, users - 1), firm,
                    r.chance(10) ? r.between(int(firstFirm), int(lastFirm)) : 0, d.GetBool(done), invoice, act, upd,
                    workerInvoice, wayList, sent, sent ? QVariant(end) : QVariant(), r.chance(50) ? r.between(1, 4) : 0,
                    d.GetBool(done && r.chance(10)), r.chance(5) ? QStringLiteral("К-%1").arg(i + 1) : QString(),
                    r.chance(10) ? QString::number(r.between(100, 99999)) : QString()});
        // Such an order has 0 in both sum columns, currency 2 or 3 and an amount in ВалютаКлт; the
        // others have currency 0 and no amount there.
        const bool foreign = r.chance(3);
        // Payment dates are null while the order is unpaid, and the document dates while it is not
        // done. Both deadlines fall 3 to 20 days after the order's end and are filled in whether
        // or not their flag is set.
        payments.add({id, foreign ? 0.0 : sum, foreign ? 0.0 : sum, worker, dispatcher, sum - worker - dispatcher,
                      r.chance(10) ? r.money(100, 3000) : 0.0, d.GetBool(r.chance(50)), r.chance(5) ? r.money(100, 2000) : 0.0,
                      r.chance(3) ? r.money(1000, 20000) : 0.0, r.between(0, 3), r.between(0, 3), foreign ? r.between(2, 3) : 0,
                      foreign ? r.money(100, 3000) : 0.0, 0.0, r.chance(20) ? double(r.between(10, 900)) : 0.0,
                      r.chance(20) ? r.money(500, 5000) : 0.0, d.GetBool(paid),
                      paid ? QVariant(QDateTime(end.date().addDays(r.between(1, 30)), QTime(0, 0))) : QVariant(),
                      d.GetBool(paid && r.chance(90)), paid ? QVariant(end) : QVariant(), d.GetBool(paid),
                      d.GetBool(r.chance(50)), QDateTime(end.date().addDays(r.between(3, 20)), QTime(0, 0)),
                      d.GetBool(r.chance(50)), QDateTime(end.date().addDays(r.between(3, 20)), QTime(0, 0)),
                      d.GetBool(done && r.chance(60)), done ? QVariant(end) : QVariant(), d.GetBool(done && r.chance(60)),
                      done ? QVariant(end) : QVariant()});
        // Part payments are made only for orders not marked paid, so they never stand beside a
        // full payment. The client's part is 30 percent: 10 000 gives 3000.
        if (!paid && r.chance(8))
            partly.add({id, std::round(sum * 30) / 100.0, end});
        // Half of the performer's share, rounded to two decimals; without a performer there is
        // nothing to pay in part.
        if (!paid && hasPerformer && r.chance(5))
            workerPartly.add({id, std::round(worker * 50) / 100.0, end});
        // The further performer is drawn anew and can be the order's own. Vehicle and driver are
        // given as ID 1 here, not taken from that performer.
        if (r.chance(4))
            stages.add({id, firstPerformer + r.between(0, performers - 1), qint64(1), qint64(1), route(), r.money(1000, 9000)});
        if (r.chance(5))
            files.add({id, QStringLiteral("Заявка_%1.pdf").arg(id)});
        if (r.chance(20))
            delivered.add({id, firstKind, QString::number(r.between(1, 99999)), d.GetBool(r.chance(70)),
                           QDateTime(end.date().addDays(r.between(1, 10)), QTime(0, 0))});
        // An unset callback is skipped. It reports full ten thousands only, so 25 000 orders give
        // two calls, with 10 000 and 20 000.
        if (o.progress && (i + 1) % 10000 == 0)
            o.progress(i + 1);
    }
    // These batches are still alive at the commit, so rows they hold back must be sent first to be
    // part of the transaction. A batch added above has to be listed here too.
    for (BatchInsert* b : {&orders, &payments, &documents, &workerDocuments, &wayLists, &partly, &workerPartly, &stages,
                           &files, &delivered})
        b->flush();
    counts.orders = o.orders;
    tx.commit();
    return counts;
}

// Returns 0 when the database is made, 1 when the file exists, its folder cannot be made or the
// database reports an error, and 2 after the usage text when no target is named. If both targets
// are given, --server wins.
int RunSampleOrders(const QStringList& args, QTextStream& err)
{
    // The value is the argument after the name. An absent option and one at the very end both give
    // an empty string, which the callers treat as not given.
    auto option = [&](const QString& name) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };
    db::ConnectionParams p;
    if (!option(QStringLiteral("--server")).isEmpty()) {
        // The port is optional: db1:3307 gives host db1 and port 3307, and db1 alone takes 3306,
        // since value() falls back when the second part is absent.
        const QStringList hp = option(QStringLiteral("--server")).split(u':');
        p.backend = db::Backend::MariaDB;
        p.host = hp.value(0);
        p.port = hp.value(1, QStringLiteral("3306")).toInt();
        p.user = option(QStringLiteral("--user"));
        // Read from the environment, so the password does not show in the command line.
        p.password = qEnvironmentVariable("KALVARO_DB_PASSWORD");
        p.database = option(QStringLiteral("--database"));
    } else if (!option(QStringLiteral("--file")).isEmpty()) {
        p.filePath = QFileInfo(option(QStringLiteral("--file"))).absoluteFilePath();
        p.createIfMissing = true;
        // An existing file is refused before anything is opened, so the tool never adds made-up
        // orders to a database already in use.
        if (QFileInfo::exists(p.filePath)) {
            err << "Файл уже существует: " << p.filePath << "\n";
            return 1;
        }
        // The folder of a new file is made with it.
        if (!QDir().mkpath(QFileInfo(p.filePath).absolutePath())) {
            err << "Не удалось создать папку: " << QFileInfo(p.filePath).absolutePath() << "\n";
            return 1;
        }
    } else {
        err << "kalvaro-sample-orders --file ПУТЬ [--orders N]\n"
               "kalvaro-sample-orders --server ХОСТ[:ПОРТ] --user ПОЛЬЗОВАТЕЛЬ --database БАЗА [--orders N]\n"
               "Создает новую базу данных с выдуманными заказами (пароль сервера: KALVARO_DB_PASSWORD).\n";
        return 2;
    }
    GeneratorOptions o;
    // With 0 the order loop adds nothing, yet the reference data is written with its minimum of 10
    // clients and 5 performers.
    o.orders = option(QStringLiteral("--orders")).isEmpty() ? 100000 : option(QStringLiteral("--orders")).toInt();
    o.progress = [&err](int n) {
        err << n << "\n";
        err.flush();
    };
    // Database errors end as a message and code 1. Nothing is deleted on this path, so a file
    // already created has to be removed before the same path is accepted again.
    try {
        db::Database db;
        db.open(p);
        QTemporaryDir scratch;
        CreateCurrentDatabase(db, scratch.path() + u'/');
        const GeneratedCounts c = GenerateOrders(db, o);
        err << "Заказов: " << c.orders << ", клиентов: " << c.clients << ", исполнителей: " << c.performers << "\n";
    } catch (const db::DbError& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kv::gen
