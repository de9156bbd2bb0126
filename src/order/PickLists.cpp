/*
 * Offers values for the order windows' pick lists: places and cargo names gathered from past
 * orders, and three fixed lists. Values reads the stored texts, CollectPastValues turns them into
 * single sorted points, and the points found by Hidden are then taken out. Hide and Restore only
 * change the rows of СкрытыеЗначения, never the orders, so a hidden value can be brought back.
 * Hiding, restoring and filtering compare through the same key function, which must stay common to
 * them.
 */
#include "order/PickLists.h"

#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

#include <QSet>

#include <algorithm>

namespace kv {

namespace {

// The result goes into the SQL text as a column name, so it may only come from this fixed set.
// Cargo leaves the switch and shares the last return.
QString column(PastList list)
{
    switch (list) {
    case PastList::Loading:
        return QStringLiteral("Загрузка");
    case PastList::Unloading:
        return QStringLiteral("Разгрузка");
    case PastList::Cargo:
        break;
    }
    return QStringLiteral("Груз");
}

// Stored values are compared as the lists show them: trimmed, letter case aside.
QString key(const QString& value)
{
    return value.trimmed().toLower();
}

}  // namespace

// For example, "Минск; Брест" and "минск" give "Брест", "Минск": the first spelling met is the one
// kept, later ones in another letter case are dropped.
QStringList CollectPastValues(const QStringList& stored)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& text : stored) {
        if (text.trimmed().isEmpty())
            continue;
        // The separator is a semicolon followed by a space. "A; B" makes two points, while "A;B"
        // stays one.
        const QStringList points = text.contains(u';') ? text.split(QStringLiteral("; ")) : QStringList{text};
        for (const QString& point : points) {
            const QString p = point.trimmed();
            if (p.isEmpty() || seen.contains(p.toLower()))
                continue;
            seen.insert(p.toLower());
            out << p;
        }
    }
    // The comparison goes by character codes and not by the rules of a language, so "ё" sorts
    // after "я".
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return out;
}

QStringList PastValueStore::Values(const PastValueFilter& f)
{
    m_ctx.CheckConnection();
    const QString c = column(f.list);
    db::Query q(m_ctx.db());
    // "distinct" works on whole stored texts only; the same point inside two different texts is
    // merged later, in CollectPastValues. The conditions below are appended to this "where", so
    // each has to begin with "and".
    q.add(QStringLiteral("select distinct %1 as V from Заказы where %1 is not null").arg(c));
    // onlyClient without a client chosen (ID 0) does not filter, so the list shows the values of
    // all clients' orders rather than none.
    if (f.onlyClient && f.clientId != 0)
        q.add(QStringLiteral("and Клиент_ID=:Клиент")).bind(QStringLiteral("Клиент"), f.clientId);
    // An order whose Done was never filled counts as unfinished, hence the test for null beside
    // the one for false.
    if (!f.withArchive)
        q.add(QStringLiteral("and (Done is null or Done=:НеАрхив)")).bind(QStringLiteral("НеАрхив"), m_ctx.dialect().GetBool(false));
    // The session's condition on orders is built of whole numbers at sign-in.
    if (!m_ctx.session().UserGroup.isEmpty())
        q.add(m_ctx.session().UserGroup);
    QStringList stored;
    for (q.open(); !q.eof(); q.next())
        stored << q.str(QStringLiteral("V"));
    QStringList values = CollectPastValues(stored);
    // Done after the splitting because a hidden value is a single point: hiding "Брест" also
    // removes it where an order stores "Минск; Брест", and "Минск" stays.
    if (!f.withHidden) {
        QSet<QString> hidden;
        for (const QString& h : Hidden(f.list))
            hidden.insert(key(h));
        // Removing in place keeps the sorted order, so no second sort is needed.
        values.erase(std::remove_if(values.begin(), values.end(), [&](const QString& v) { return hidden.contains(key(v)); }),
                     values.end());
    }
    return values;
}

QStringList PastValueStore::Hidden(PastList list)
{
    db::Query q(m_ctx.db(), QStringLiteral("select Значение from СкрытыеЗначения where Список=:Список order by ID"));
    // The enum's number is what the table stores, so renumbering PastList would attach the stored
    // rows to other lists.
    q.bind(QStringLiteral("Список"), int(list));
    QStringList out;
    for (q.open(); !q.eof(); q.next())
        out << q.str(QStringLiteral("Значение"));
    return out;
}

// An empty value is ignored, and one already hidden in this list, in whatever letter case, adds
// neither a row nor a log entry.
void PastValueStore::Hide(PastList list, const QString& value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return;
    m_ctx.CheckConnection();
    for (const QString& h : Hidden(list))
        if (key(h) == key(v))
            return;
    db::Query q(m_ctx.db(), QStringLiteral("insert into СкрытыеЗначения (Список, Значение) values (:Список, :Значение)"));
    q.bind(QStringLiteral("Список"), int(list)).bind(QStringLiteral("Значение"), db::LeftText(v, 255)).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление значения из поиска ") + v);
}

// The match is made here and not in SQL, so that trimming and letter case follow the same rule as
// in Hide. Each matching row goes, so duplicates cannot keep the value hidden.
void PastValueStore::Restore(PastList list, const QString& value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return;
    m_ctx.CheckConnection();
    // The IDs are gathered first and the block ends the reading query before the deletes begin, so
    // no row is deleted from a result still being read.
    QList<int> ids;
    {
        db::Query q(m_ctx.db(), QStringLiteral("select ID, Значение from СкрытыеЗначения where Список=:Список"));
        q.bind(QStringLiteral("Список"), int(list));
        for (q.open(); !q.eof(); q.next())
            if (key(q.str(QStringLiteral("Значение"))) == key(v))
                ids << q.integer(QStringLiteral("ID"));
    }
    for (int id : ids) {
        db::Query d(m_ctx.db(), QStringLiteral("delete from СкрытыеЗначения where ID=:ID"));
        d.bind(QStringLiteral("ID"), id).exec();
    }
    // Logged even when no row matched.
    m_ctx.SaveToLog(QStringLiteral("Возвращение значения в поиск ") + v);
}

// Built on the first call and kept until the program ends, so the reference returned may be held;
// the two lists below work the same way.
const QStringList& CargoKinds()
{
    static const QStringList l = {
        "Автошины", "Алкогольные напитки", "Арматура", "Безалкогольные напитки", "Бумага", "Бытовая техника",
        "Бытовая химия", "Вагонка", "Газосиликатные блоки", "Гипс", "Гофрокартон", "Грибы", "Двери", "ДВП",
        "Домашний переезд", "Доски", "Древесина", "Древесный уголь", "ДСП", "ЖБИ", "Зерно и семена (в упаковке)",
        "Зерно и семена (насыпью)", "Игрушки", "Изделия из кожи", "Изделия из металла", "Изделия из резины",
        "Инструмент", "Кабель", "Казеин", "Канц. товары", "Кирпич", "Ковры", "Компьютеры", "Кондитерские изделия",
        "Консервы", "Контейнер 20фут", "Контейнер 40фут", "Кормовые/пищевые добавки", "Крупа", "ЛДСП", "Люди",
        "Макулатура", "Мебель", "Медикаменты", "Металл", "Металлолом", "Металлопрокат", "Минвата", "Молоко сухое",
        "Мороженое", "Мука", "Мясо", "Нефтепродукты", "Оборудование и запчасти", "Оборудование медицинское", "Обувь",
        "Овощи", "Огнеупорная продукция", "Одежда", "Парфюмерия и косметика", "Пенопласт", "Пиво", "Пиломатериалы",
        "Пластик", "Поддоны", "Продукты питания", "Птица ", "Рыба (неживая)", "Сантехника", "Сахар", "Сборный груз",
        "Соки", "Стекло и фарфор", "Стеклотара (бутылки и др.)", "Стройматериалы", "Сэндвич-панели",
        "Табачные изделия", "Тара и упаковка", "Текстиль", "ТНП", "Торф", "Транспортные средства", "Трубы",
        "Удобрения", "Утеплитель", "Фанера", "Ферросплавы", "Фрукты", "Хим. продукты неопасные",
        "Хим. продукты опасные", "Хозтовары", "Холодильное оборудование", "Цветы", "Цемент", "Чипсы",
        "Шкуры мокросоленые", "Шпалы", "Электроника", "Ягоды"};
    return l;
}

const QStringList& LoadingKinds()
{
    // A comma inside an entry belongs to it: "боковая, верхняя" is one kind, so these texts must
    // not be split at commas.
    static const QStringList l = {"аппарели", "без ворот", "боковая", "боковая с 2-х сторон", "боковая, верхняя",
                                  "боковая, задняя", "верхняя", "гидроборт", "задняя", "с бортами", "с обрешеткой",
                                  "с полной растентовкой", "со снятием поперечных перекладин", "со снятием стоек"};
    return l;
}

const QStringList& PackingKinds()
{
    static const QStringList l = {"барабаны", "биг-бэги", "бочки", "еврокубы", "канистры", "катушки",
                                  "коробки", "листы", "мешки", "навалом", "не указано", "палеты",
                                  "пачки", "пирамида", "россыпью", "рулоны", "ящики"};
    return l;
}

}  // namespace kv
