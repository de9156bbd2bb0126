/*
 * Keeps the kinds of expense in one table, split by Тип into order, office and transport kinds.
 * List and Load read them; Save creates or updates a kind in a transaction, with its checks made
 * before the write; Delete passes the row to the catalogue's soft deletion. Mode and Tax are held
 * as numbers that match positions in the two name lists, so the order of those texts must not
 * change.
 */
#include "finance/ExpenseKinds.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

const QString kExpenseKinds = QStringLiteral("Расходы");
const QString kExpenseKindGone = QStringLiteral("Вид расхода <b>удален</b> другим пользователем.");
const QString kExpenseKindExists = QStringLiteral("Вид расхода с данным наименованием <b>уже существует</b> в системе.");

}  // namespace

QStringList ExpenseModeNames()
{
    // Five texts for the modes 0 to 4, the range to which Load limits the stored value.
    return {QStringLiteral("по умолчанию"), QStringLiteral("прибавить к сумме"), QStringLiteral("вычесть из суммы"),
            QStringLiteral("вычесть из прибыли"), QStringLiteral("нет влияний")};
}

QStringList ExpenseTaxNames()
{
    // Position 1 stands for the Taxless flag, 2 for UseNDS and 0 for neither, as Load and Save
    // translate them.
    return {QStringLiteral("по умолчанию"), QStringLiteral("без НДС"), QStringLiteral("с НДС")};
}

QList<catalogue::Row> ExpenseKindStore::List(ExpenseSort sort)
{
    db::Database& db = m_ctx.db();
    db::Query q(db, QStringLiteral("select ID, Расход from Расходы where Активно=:Да and Тип=:Тип order by Расход"));
    q.bind(QStringLiteral("Да"), db.dialect().GetBool(true)).bind(QStringLiteral("Тип"), int(sort)).open();
    return catalogue::ReadRows(q, QStringLiteral("Расход"));
}

ExpenseKind ExpenseKindStore::Load(int id)
{
    // Active or not is not asked here, so an archived kind can still be loaded. An unknown ID
    // gives a default ExpenseKind.
    db::Query q(m_ctx.db(), QStringLiteral("select * from Расходы where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    ExpenseKind k;
    if (q.isEmpty())
        return k;
    k.ID = q.integer(QStringLiteral("ID"));
    k.Name = q.str(QStringLiteral("Расход"));
    k.FullName = q.str(QStringLiteral("ПолнРасход"));
    const int sort = q.integer(QStringLiteral("Тип"));
    // Any value other than 2 or 3 is read as an order kind.
    k.Sort = sort == 2 ? ExpenseSort::Office : sort == 3 ? ExpenseSort::Transport : ExpenseSort::Order;
    // A stored value out of range is pulled to the nearest end: 7 becomes 4 and -1 becomes 0.
    k.Mode = std::clamp(q.integer(QStringLiteral("ExpenseMode")), 0, 4);
    // Taxless is tested first, so it wins if both flags are set in the row.
    k.Tax = q.boolean(QStringLiteral("Taxless")) ? 1 : q.boolean(QStringLiteral("UseNDS")) ? 2 : 0;
    return k;
}

Refusal ExpenseKindStore::Save(ExpenseKind& k)
{
    // The caller's object is changed in place: the names are trimmed, an empty full name takes the
    // short one, and a new kind receives its ID. A name of blanks alone counts as empty.
    k.Name = k.Name.trimmed();
    k.FullName = k.FullName.trimmed();
    if (k.Name.isEmpty())
        return catalogue::RequiredFields();
    m_ctx.CheckConnection();
    if (k.FullName.isEmpty())
        k.FullName = k.Name;
    // Only order kinds keep a mode; for office and transport kinds whatever was chosen is replaced
    // by 0.
    if (k.Sort != ExpenseSort::Order)
        k.Mode = 0;
    db::Database& db = m_ctx.db();
    // Remembered now because k.ID is filled in after the insert, while the log and the notice
    // still have to tell a new kind from an edited one.
    const bool isNew = k.ID == 0;
    db::Transaction tr(db);
    // A kind deleted meanwhile on another workstation takes no edit: it
    // would go into an archived row no list shows, and the card would close
    // as saved.
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kExpenseKinds, k.ID, kExpenseKindGone))
            return gone;
    if (catalogue::NameTaken(db, {kExpenseKinds, QStringLiteral("Расход"), QStringLiteral("Активно"), QStringLiteral("Тип"), int(k.Sort)},
                             k.Name, k.ID))
        return catalogue::Duplicate(isNew, kExpenseKindExists);
    db::Query q(db);
    if (isNew) {
        q.add(QStringLiteral("insert into Расходы (Расход, ПолнРасход, Тип, ExpenseMode, Taxless, UseNDS, Активно)"));
        q.add(QStringLiteral("values (:Расход, :ПолнРасход, :Тип, :ExpenseMode, :Taxless, :UseNDS, :Активно)"));
        // Тип and Активно are written on creation only; an edit leaves both as they are, so a
        // changed Sort does not reach the row.
        q.bind(QStringLiteral("Тип"), int(k.Sort)).bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    } else {
        q.add(QStringLiteral("update Расходы set Расход=:Расход, ПолнРасход=:ПолнРасход,"));
        q.add(QStringLiteral("ExpenseMode=:ExpenseMode, Taxless=:Taxless, UseNDS=:UseNDS where ID=:ID"));
        q.bind(QStringLiteral("ID"), k.ID);
    }
    // These parameters occur in both statements. Tax is split into two flags of which at most one
    // is true: 2 gives Taxless false and UseNDS true, 0 gives false for both.
    q.bind(QStringLiteral("Расход"), k.Name)
        .bind(QStringLiteral("ПолнРасход"), k.FullName)
        .bind(QStringLiteral("ExpenseMode"), k.Mode)
        .bind(QStringLiteral("Taxless"), db.dialect().GetBool(k.Tax == 1))
        .bind(QStringLiteral("UseNDS"), db.dialect().GetBool(k.Tax == 2));
    q.exec();
    if (isNew)
        k.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание вида расхода ") : QStringLiteral("Редактирование вида расхода ")) + k.Name);
    m_ctx.notices().post({kExpenseKinds, k.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

Refusal ExpenseKindStore::Delete(int id)
{
    // The right is checked before anything is touched in the database.
    if (!m_ctx.rights().ACCESS_EDITOR_EXPEN_DEL)
        return catalogue::AccessDenied();
    return catalogue::SoftDelete(m_ctx, kExpenseKinds, QStringLiteral("Расход"), id, QStringLiteral("Удаление вида расхода "));
}

}  // namespace kv
