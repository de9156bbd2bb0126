#include "desk/PayTypeList.h"
#include "platform/db/TextColumns.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/PayTypes.h"
#include "shell/ValueHelpers.h"

namespace kv {

namespace {

using db::Query;

const QString kPayTypeLogin = QStringLiteral("PAY_TYPE");
const QString kPayTypeTaken = QStringLiteral("Способ расчета с данным наименованием <b>уже существует</b> в системе.");

// Another position holds the name (letter case ignored).
bool taken(const QStringList& list, const QString& name, int except = -1)
{
    for (int i = 0; i < list.size(); ++i)
        if (i != except && list[i].compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The position of the name in the list (letter case ignored); -1 when
// the list does not hold it.
int positionOf(const QStringList& list, const QString& name)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The name as typed or pasted: the list is stored one name a line, so a line
// break inside the name becomes a blank (the name would otherwise be stored
// as two methods and move the numbers of the methods after it).
QString typedName(const QString& typed)
{
    return db::LeftText(OneLineText(typed), kPayTypeNameLength);
}

Refusal emptyName()
{
    return catalogue::RequiredFields();
}

}  // namespace

QString PayTypeText(const QStringList& names)
{
    QString text;
    for (const QString& n : names)
        text += n + QStringLiteral("\r\n");
    return text;
}

QStringList PayTypeNamesOf(const QString& text)
{
    QStringList names;
    for (const QString& line : QString(text).remove(u'\r').split(u'\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

PayTypeStore::PayTypeStore(AppContext& ctx) : m_ctx(ctx) {}

QStringList PayTypeStore::read(bool lock)
{
    Query q(m_ctx.db(), QStringLiteral("select CLT_MSG from SMS where ServiceLogin=:Login order by ID")
                            + (lock ? m_ctx.db().dialect().forUpdate() : QString()));
    q.bind(QStringLiteral("Login"), kPayTypeLogin).open();
    QStringList names = q.isEmpty() ? QStringList() : PayTypeNamesOf(q.str(QStringLiteral("CLT_MSG")));
    if (names.isEmpty())
        names = PayTypeNames();
    return names;
}

void PayTypeStore::write(const QStringList& list)
{
    db::Database& db = m_ctx.db();
    Query has(db, QStringLiteral("select ID from SMS where ServiceLogin=:Login"));
    has.bind(QStringLiteral("Login"), kPayTypeLogin).open();
    if (has.isEmpty())
        Query(db, QStringLiteral("insert into SMS (ServiceLogin) values (:Login)")).bind(QStringLiteral("Login"), kPayTypeLogin).exec();
    Query(db, QStringLiteral("update SMS set CLT_MSG=:Text where ServiceLogin=:Login"))
        .bind(QStringLiteral("Text"), PayTypeText(list))
        .bind(QStringLiteral("Login"), kPayTypeLogin)
        .exec();
    m_ctx.caches().PAY_TYPE = list;
    m_ctx.notices().post({QStringLiteral("SMS"), 0, Change::Kind::Reloaded});
}

QStringList PayTypeStore::List()
{
    m_ctx.CheckConnection();
    const QStringList list = read();
    m_ctx.caches().PAY_TYPE = list;
    return list;
}

Refusal PayTypeStore::Create(const QString& typed)
{
    const QString name = typedName(typed);
    if (name.isEmpty())
        return emptyName();
    m_ctx.CheckConnection();
    db::Transaction tr(m_ctx.db());
    QStringList list = read(true);
    if (taken(list, name))
        return {QStringLiteral("Ошибка создания"), kPayTypeTaken};
    list << name;
    write(list);
    m_ctx.SaveToLog(QStringLiteral("Создание способа расчета ") + name);
    tr.commit();
    return {};
}

Refusal PayTypeStore::Rename(const QString& old, const QString& typed)
{
    const QString name = typedName(typed);
    if (name.isEmpty())
        return emptyName();
    m_ctx.CheckConnection();
    db::Transaction tr(m_ctx.db());
    QStringList list = read(true);
    // Found by its name: another workstation may have moved it meanwhile.
    const int position = positionOf(list, old);
    if (position < 0 || list[position] == name)
        return {};
    if (taken(list, name, position))
        return {QStringLiteral("Ошибка создания"), kPayTypeTaken};
    list[position] = name;
    write(list);
    m_ctx.SaveToLog(QStringLiteral("Переименование способа расчета ") + name);
    tr.commit();
    return {};
}

bool PayTypeStore::NumberInUse(int position)
{
    // The numbers a deletion would move: the position's own and every later
    // one (positions from 4 up are stored as their own number).
    const int first = GetPayTypeForBase(position);
    static const char* const columns[][2] = {
        {"Оплата", "Нал"}, {"Оплата", "WrkNal"}, {"Клиенты", "PayType"}, {"Исполнители", "PayType"},
        {"Привлечены", "SubPayType"}, {"ТрансРасход", "Расчет"},
    };
    for (const auto& c : columns) {
        Query q(m_ctx.db(), QStringLiteral("select count(*) as N from %1 where %2>=:First")
                                .arg(QString::fromUtf8(c[0]), QString::fromUtf8(c[1])));
        q.bind(QStringLiteral("First"), first).open();
        if (q.integer(QStringLiteral("N")) > 0)
            return true;
    }
    return false;
}

Refusal PayTypeStore::Delete(const QString& chosen)
{
    m_ctx.CheckConnection();
    if (!m_ctx.rights().ACCESS_EDITOR_ADV_DEL)
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    QStringList list = read(true);
    // Found by its name: another workstation may have moved it meanwhile.
    const int position = positionOf(list, chosen);
    if (position < 0)
        return {};
    if (position < kStandardPayTypes)
        return catalogue::DeleteRefused(QStringLiteral("<b>Невозможно удалить</b> стандартный способ расчета."));
    if (NumberInUse(position))
        return catalogue::DeleteRefused(
            QStringLiteral("<b>Невозможно удалить</b> способ расчета: он или следующие за ним способы "
                           "<b>указаны в заказах, карточках</b> контрагентов <b>или транспортных расходах</b>."));
    const QString name = list.takeAt(position);
    write(list);
    m_ctx.SaveToLog(QStringLiteral("Удаление способа расчета ") + name);
    tr.commit();
    return {};
}

}  // namespace kv
