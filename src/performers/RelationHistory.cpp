#include "performers/RelationHistory.h"

#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/SpreadsheetHelpers.h"

namespace kv {

namespace {

const QString kRelations = QStringLiteral("Взаимоотношения");
const QString kHistoryTitle = QStringLiteral("История взаимоотношений");

}  // namespace

bool IsRelationKind(int contactType)
{
    return contactType >= 1 && contactType <= 4;
}

QString RelationTimeText(const QDateTime& when)
{
    return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy  hh:mm")) : QString();
}

QString RelationHistoryStore::referenceColumn() const
{
    switch (m_kind) {
    case RelationKind::Client:
        return QStringLiteral("Клиент_ID");
    case RelationKind::Worker:
        return QStringLiteral("Исполнитель_ID");
    case RelationKind::Potential:
    case RelationKind::Other:
        break;
    }
    return QStringLiteral("Контакт_ID");
}

QList<RelationEntry> RelationHistoryStore::List()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db());
    q.add(QStringLiteral("select Взаимоотношения.ID, ДатаИнфо, Инфо, ФИО"));
    q.add(QStringLiteral("from Взаимоотношения, Пользователи where %1=:Контрагент").arg(referenceColumn()));
    q.add(QStringLiteral("and Пользователи.ID=Взаимоотношения.Автор_ID order by ДатаИнфо desc, Взаимоотношения.ID desc"));
    q.bind(QStringLiteral("Контрагент"), m_id);
    QList<RelationEntry> entries;
    for (q.open(); !q.eof(); q.next())
        entries.append({q.integer(QStringLiteral("ID")), q.dateTime(QStringLiteral("ДатаИнфо")), q.str(QStringLiteral("Инфо")),
                        q.str(QStringLiteral("ФИО"))});
    return entries;
}

bool RelationHistoryStore::Add(const QString& info, const QString& name, Refusal* refused)
{
    const QString text = info.trimmed();
    if (text.isEmpty())
        return false;
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Contacts are deleted for real (clients and performers are only marked):
    // a note of one deleted meanwhile would belong to no one.
    if (referenceColumn() == QStringLiteral("Контакт_ID"))
        if (const Refusal gone = catalogue::Gone(db, QStringLiteral("CRM_контакты"), m_id,
                                                 QStringLiteral("Контакт <b>удален</b> другим пользователем."))) {
            if (refused)
                *refused = gone;
            return false;
        }
    db::Query q(db);
    q.add(QStringLiteral("insert into Взаимоотношения (Контакт_ID, Клиент_ID, Исполнитель_ID, Инфо, Автор_ID, ДатаИнфо)"));
    q.add(QStringLiteral("values (:Контакт_ID, :Клиент_ID, :Исполнитель_ID, :Инфо, :Автор_ID, Now())"));
    for (const QString& column : {QStringLiteral("Контакт_ID"), QStringLiteral("Клиент_ID"), QStringLiteral("Исполнитель_ID")}) {
        if (column == referenceColumn())
            q.bind(column, m_id);
        else
            q.bindNull(column);
    }
    q.bind(QStringLiteral("Инфо"), text).bind(QStringLiteral("Автор_ID"), m_ctx.session().UserID);
    q.exec();
    const int id = int(q.lastInsertId());
    m_ctx.SaveToLog(QStringLiteral("Добавление события в историю взаимоотношений по контакту ") + name);
    m_ctx.notices().post({kRelations, id, Change::Kind::Created});
    tr.commit();
    return true;
}

void RelationHistoryStore::Delete(int entryId, const QString& name)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    db::Query q(db, QStringLiteral("delete from Взаимоотношения where ID=:ID and %1=:Контрагент").arg(referenceColumn()));
    q.bind(QStringLiteral("ID"), entryId).bind(QStringLiteral("Контрагент"), m_id);
    if (q.exec() == 0)
        return;
    m_ctx.SaveToLog(QStringLiteral("Удаление события из истории взаимоотношений по контакту ") + name);
    m_ctx.notices().post({kRelations, entryId, Change::Kind::Deleted});
    tr.commit();
}

office::Workbook RelationHistoryWorkbook(const QString& name, const QList<RelationEntry>& entries, const QDate& today)
{
    using namespace office;
    Font standard;
    standard.name = QStringLiteral("Arial");
    standard.size = 10;
    Workbook book = Workbook::create(kHistoryTitle, standard);
    Sheet& s = book.sheet(1);

    s.set(1, 1, name + u'\n' + kHistoryTitle + QStringLiteral("\nпо состоянию на ") + today.toString(QStringLiteral("dd.MM.yyyy")));
    if (!name.isEmpty()) {
        Font bold;
        bold.bold = true;
        s.setCharactersFont({1, 1}, 1, int(name.size()), bold);
    }
    s.range({{1, 1}, {1, 3}}).merge().setAlignment(std::nullopt, VAlign::Top).setWrap(true);
    s.setRowHeight(1, 45);

    const QStringList headers = {QStringLiteral("Дата/время"), QStringLiteral("Информация"), QStringLiteral("Пользователь")};
    SetListHeaders(s, headers, 26);
    SetInteriorColor(s, 2, 3);

    int row = 3;
    for (const RelationEntry& e : entries) {
        s.set(row, 1, RelationTimeText(e.when));
        s.set(row, 2, e.info);
        s.set(row, 3, e.user);
        s.cell({row, 3}).setAlignment(HAlign::General);
        s.range({{row, 1}, {row, 3}}).setAlignment(std::nullopt, VAlign::Center);
        s.setRowHeight(row, 13);
        ++row;
    }
    s.range({{2, 1}, {row - 1, 3}}).setBorders(AllEdges, LineStyle::Thin);
    PageSetup page;
    page.landscape = true;
    page.top = page.left = page.right = page.bottom = 20;
    s.setPageSetup(page);
    s.autoFitColumns(1, 3);
    s.select({2, 1});
    return book;
}

}  // namespace kv
