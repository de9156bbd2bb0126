/*
 * Reads, stores and deletes the document types kept in the table SMS, for one of two kinds chosen
 * when the store is built. The kind's marker goes into the statements that list, load, write or
 * delete rows, so both kinds share the table without meeting. List builds on Load for the main
 * type, and Delete builds on List, because a contract type's place in that list is what other
 * documents refer to. Store and Delete answer with a Refusal; an empty one means there was nothing
 * to object to.
 */
#include "desk/BlankTypes.h"
#include "platform/db/TextColumns.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"
#include "shell/SettingsStore.h"

#include <QRegularExpression>

namespace kv {

namespace {

using db::Query;

const QString kBlankTypeTaken = QStringLiteral("Тип документа с данным наименованием <b>уже существует</b> в системе.");

// Apostrophes go first and the trim second, so blanks that stood inside quotes are trimmed too: "'
// Акт '" becomes " Акт " and then "Акт". Only after that is the text handed to LeftText with the
// column's length.
QString clean(const QString& s, int length)
{
    return db::LeftText(QString(s).remove(u'\'').trimmed(), length);
}

}  // namespace

// Besides naming the main type, this text is reserved: Store refuses it for a stored type in
// either kind, whatever its letter case.
const QString BlankTypeStore::kMainName = QStringLiteral("Основной");

QString SignedBlankName(const QString& blank)
{
    return blank.isEmpty() ? QString() : blank + QStringLiteral("_печать.doc");
}

// Anything but 2 becomes 1, so the later tests for mode 1 and mode 2 cover every store between
// them.
BlankTypeStore::BlankTypeStore(AppContext& ctx, int mode) : m_ctx(ctx), m_mode(mode == 2 ? 2 : 1) {}

// The value sits in the column ServiceAddress. An ID that belongs to the other kind therefore
// finds no row in Load and changes none in Store's update or in Delete.
QString BlankTypeStore::marker() const
{
    return m_mode == 1 ? QStringLiteral("ORDER_BLANK") : QStringLiteral("CONTR_BLANK");
}

// The order by ID is a rule and not a matter of looks: Delete derives a type's position from it.
// The stored entries carry only ID and name, so a caller that needs the blanks has to Load the
// type; the main entry comes from Load and is complete.
QList<BlankType> BlankTypeStore::List()
{
    m_ctx.CheckConnection();
    QList<BlankType> list{Load(-1)};
    Query q(m_ctx.db(), QStringLiteral("select ID, ServiceLogin from SMS where ServiceAddress=:Kind order by ID"));
    q.bind(QStringLiteral("Kind"), marker()).open();
    for (; !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ServiceLogin")), {}, {}, {}});
    return list;
}

BlankType BlankTypeStore::Load(int id)
{
    BlankType t;
    t.id = id;
    // The main type has no row, so its fields are put together here: fixed blank names by kind
    // and, for contracts only, the title from the settings.
    if (id == -1) {
        t.name = kMainName;
        t.clientBlank = m_mode == 1 ? QStringLiteral("Заявка_Клт") : QStringLiteral("Договор_Клт");
        t.workerBlank = m_mode == 1 ? QStringLiteral("Заявка_Исп") : QStringLiteral("Договор_Исп");
        if (m_mode == 2)
            t.docName = m_ctx.settings().LoadConstantValue(QStringLiteral("ContractFullName"));
    } else {
        Query q(m_ctx.db(), QStringLiteral("select ServiceLogin, CLT_MSG, WRK_MSG, SendEvent from SMS where ID=:ID and ServiceAddress=:Kind"));
        q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Kind"), marker()).open();
        // No row of this kind under that ID: the answer has ID 0 and empty fields, and the early
        // return also skips the default title below.
        if (q.isEmpty()) {
            t.id = 0;
            return t;
        }
        t.name = q.str(QStringLiteral("ServiceLogin"));
        t.clientBlank = q.str(QStringLiteral("CLT_MSG"));
        t.workerBlank = q.str(QStringLiteral("WRK_MSG"));
        t.docName = q.str(QStringLiteral("SendEvent"));
    }
    // Holds for the main type and stored ones alike, and a title of blanks counts as empty. The
    // default is only filled in on reading; nothing is written back.
    if (m_mode == 2 && t.docName.trimmed().isEmpty())
        t.docName = QStringLiteral("Договор");
    return t;
}

// The argument is changed in place: the caller gets back the cleaned fields and, for a new type,
// its ID. The refusals below all come before the first write.
Refusal BlankTypeStore::Store(BlankType& t)
{
    m_ctx.CheckConnection();
    t.docName = clean(t.docName, kBlankTitleLength);
    if (t.id == -1) {
        // Only the main contract's full title can change.
        if (m_mode != 2)
            return {};
        m_ctx.settings().SaveConstantValue(QStringLiteral("ContractFullName"), t.docName);
        m_ctx.SaveToLog(QStringLiteral("Редактирование типа документа ") + kMainName);
        // The notice names the constants, not SMS, because the title has just been saved as a
        // setting.
        m_ctx.notices().post({QStringLiteral("Константы"), 0, Change::Kind::Changed});
        return {};
    }
    // Cleaning precedes the test for required fields, so a name made only of blanks or apostrophes
    // counts as missing.
    t.name = clean(t.name, kBlankTypeNameLength);
    t.clientBlank = clean(t.clientBlank, kBlankFileLength);
    t.workerBlank = clean(t.workerBlank, kBlankFileLength);
    if (t.name.isEmpty() || t.clientBlank.isEmpty() || t.workerBlank.isEmpty())
        return catalogue::RequiredFields();
    // A blank is found by its name in the blanks' folder: a name is a file
    // name there, never a path that leads elsewhere.
    static const QRegularExpression notAFileName(QStringLiteral("[/\\\\:*?\"<>|]|^\\.\\.?$"));
    // The first alternative finds a forbidden character anywhere, so "a/b" is refused. The second
    // is anchored at both ends and matches only "." and "..", so a name such as "v1.2" passes.
    if (t.clientBlank.contains(notAFileName) || t.workerBlank.contains(notAFileName))
        return catalogue::NotStored(QStringLiteral("Бланк указывается <b>именем файла</b> в папке бланков, "
                                                   "без папок и знаков / \\ : * ? \" &lt; &gt; |."));
    // Remembered now because t.id is overwritten after the insert, while the log text further down
    // still depends on which case it was.
    const bool create = t.id == 0;
    db::Transaction tr(m_ctx.db());
    // A type deleted elsewhere is not stored again as new: contracts name
    // their type by its place in the list.
    if (!create)
        if (const Refusal gone = catalogue::Gone(m_ctx.db(), QStringLiteral("SMS"), t.id,
                                                 QStringLiteral("Тип документа <b>удален</b> другим пользователем.")))
            return gone;
    // The main type's name is taken as well: the lists show it first.
    if (t.name.compare(kMainName, Qt::CaseInsensitive) == 0 ||
        catalogue::NameTaken(m_ctx.db(), {QStringLiteral("SMS"), QStringLiteral("ServiceLogin"), {}, QStringLiteral("ServiceAddress"), marker()},
                             t.name, create ? 0 : t.id))
        return catalogue::Duplicate(create, kBlankTypeTaken);
    Query q(m_ctx.db());
    if (create) {
        q.sql(QStringLiteral("insert into SMS (ServiceLogin, ServiceAddress, CLT_MSG, WRK_MSG, SendEvent) "
                             "values (:ServiceLogin, :ServiceAddress, :CLT_MSG, :WRK_MSG, :SendEvent)"));
        q.bind(QStringLiteral("ServiceAddress"), marker());
    } else {
        // ServiceAddress is only a condition here and never assigned, so an update cannot move a
        // type to the other kind.
        q.sql(QStringLiteral("update SMS set ServiceLogin=:ServiceLogin, CLT_MSG=:CLT_MSG, WRK_MSG=:WRK_MSG, "
                             "SendEvent=:SendEvent where ID=:ID and ServiceAddress=:ServiceAddress"));
        q.bind(QStringLiteral("ID"), t.id).bind(QStringLiteral("ServiceAddress"), marker());
    }
    // Both statements use the same names for these four parameters, which lets one set of binds
    // serve either. A column added to one statement has to be added to the other or bound in its
    // branch.
    q.bind(QStringLiteral("ServiceLogin"), t.name)
        .bind(QStringLiteral("CLT_MSG"), t.clientBlank)
        .bind(QStringLiteral("WRK_MSG"), t.workerBlank)
        .bind(QStringLiteral("SendEvent"), t.docName)
        .exec();
    if (create)
        t.id = int(q.lastInsertId());
    m_ctx.SaveToLog((create ? QStringLiteral("Создание типа документа ") : QStringLiteral("Редактирование типа документа ")) +
                    t.name);
    m_ctx.notices().post({QStringLiteral("SMS"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

// The main type is refused before the database is touched; then come the right to delete, the
// position and, for contracts, the search for uses. Only when all of these pass is the row
// removed.
Refusal BlankTypeStore::Delete(int id)
{
    if (id == -1)
        return catalogue::DeleteRefused(QStringLiteral("<b>Невозможно удалить</b> основной тип документа."));
    m_ctx.CheckConnection();
    if (!m_ctx.rights().ACCESS_EDITOR_ADV_DEL)
        return catalogue::AccessDenied();
    db::Transaction tr(m_ctx.db());
    // The list is read inside the transaction together with the counts and the delete. Its first
    // entry is the main type, so a stored row's position is at least 2.
    const QList<BlankType> list = List();
    int position = 0;  // 1 the main type, n the (n-1)-th row
    // Kept for the log entry, which is written once the row is gone.
    QString name;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].id == id) {
            position = i + 1;
            name = list[i].name;
        }
    // The type is not in the list of this kind: there is nothing to delete, and the call ends
    // without refusal, log entry or notice.
    if (position == 0)
        return {};
    // With the list -1, 7, 12, the type 7 has position 2 and 12 has position 3. Removing 7 would
    // move 12 to position 2, so a document holding 3 blocks the delete just as one holding 2 does;
    // hence the comparison with >=. Request types skip this test.
    if (m_mode == 2) {
        // Contracts, orders and payment documents name the type by position:
        // those of this type or a later one would change their type.
        static const char* const columns[][2] = {
            {"Договоры", "Тип"},          {"ИспДоговоры", "Тип"},       {"Заказы", "CltContract"},
            {"Заказы", "WrkContract"},    {"Платежи", "ContractType"},  {"ИспПлатежи", "ContractType"},
        };
        for (const auto& c : columns) {
            // Table and column names cannot be bound as parameters, so they are put into the text,
            // and they come only from the fixed table above. A count without grouping returns
            // exactly one row, so N is read without testing for the end.
            Query used(m_ctx.db(), QStringLiteral("select count(*) as N from %1 where %2>=:P")
                                       .arg(QString::fromUtf8(c[0]), QString::fromUtf8(c[1])));
            used.bind(QStringLiteral("P"), position).open();
            if (used.integer(QStringLiteral("N")) > 0)
                return catalogue::DeleteRefused(
                    QStringLiteral("<b>Невозможно удалить</b> тип договора: он или следующие за ним типы "
                                   "<b>указаны в договорах, заказах или платежных документах</b>."));
        }
    }
    Query(m_ctx.db(), QStringLiteral("delete from SMS where ID=:ID and ServiceAddress=:Kind"))
        .bind(QStringLiteral("ID"), id)
        .bind(QStringLiteral("Kind"), marker())
        .exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление типа документа ") + name);
    m_ctx.notices().post({QStringLiteral("SMS"), 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

}  // namespace kv
