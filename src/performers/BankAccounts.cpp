/*
 * Reads and changes the bank accounts of one owner, which lie in two places: the main account in
 * columns of the owner's row, the others in rows of Банки. The owner kind picks the table, the key
 * column and the column names, so the same queries serve firms, clients and performers. Save,
 * SetDefault and Delete check the right first, then write, log and post a notice within one
 * transaction. Save and SetDefault also have gone() confirm and hold the rows before they write.
 * Which account is the default is worked out in List, not stored for the main account.
 */
#include "performers/BankAccounts.h"

#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateChanged.h"
#include "shell/AppContext.h"

namespace kv {

namespace {

using db::Query;

const QString kBanks = QStringLiteral("Банки");
const QString kAccountTaken = QStringLiteral("Банковский счет с данным наименованием <b>уже существует</b>.");

}  // namespace

BankAccountStore::BankAccountStore(AppContext& ctx, BankOwner owner, int ownerId)
    : m_ctx(ctx), m_owner(owner), m_ownerId(ownerId)
{
}

// These names are put into the SQL text with arg(), as a table or column name cannot be a bound
// value. They come from fixed literals here; typed text goes through bind().
QString BankAccountStore::ownerTable() const
{
    switch (m_owner) {
    case BankOwner::Firm:
        return QStringLiteral("Фирмы");
    case BankOwner::Client:
        return QStringLiteral("Клиенты");
    case BankOwner::Worker:
        break;
    }
    return QStringLiteral("Исполнители");
}

QString BankAccountStore::ownerKey() const
{
    switch (m_owner) {
    case BankOwner::Firm:
        return QStringLiteral("Firm_ID");
    case BankOwner::Client:
        return QStringLiteral("Client_ID");
    case BankOwner::Worker:
        break;
    }
    return QStringLiteral("Worker_ID");
}

Refusal BankAccountStore::gone(db::Database& db, int id)
{
    const QString owner = m_owner == BankOwner::Firm     ? QStringLiteral("Фирма <b>удалена</b> другим пользователем.")
                          : m_owner == BankOwner::Client ? QStringLiteral("Клиент <b>удален</b> другим пользователем.")
                                                         : QStringLiteral("Исполнитель <b>удален</b> другим пользователем.");
    // The owner is checked and held before the account. Keeping this order in each writer means
    // two windows working on one owner queue at the owner's row.
    if (const Refusal r = catalogue::Gone(db, ownerTable(), m_ownerId, owner))
        return r;
    // The main account has no row of its own in Банки, and a new account (0) has none yet, so
    // holding the owner is enough for both.
    if (id == kMainBankAccount || id == 0)
        return {};
    // The owner key in the condition makes an account of another owner count as deleted, just as
    // an inactive one does.
    Query q(db, QStringLiteral("select ID from Банки where ID=:ID and %1=:Владелец and Active=:Активно").arg(ownerKey())
                    + db.dialect().forUpdate());
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Владелец"), m_ownerId).bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    q.open();
    if (q.isEmpty())
        return catalogue::NotStored(QStringLiteral("Банковский счет <b>удален</b> другим пользователем."));
    return {};
}

// The position is the meaning: List takes the bank from index 1, and Load and Save pair all four
// positions with the fields of BankAccount. A change of order here has to be made there too.
QStringList BankAccountStore::mainColumns() const
{
    switch (m_owner) {
    case BankOwner::Firm:
        return {QStringLiteral("BankAccount"), QStringLiteral("BankName"), QStringLiteral("CorAccount"), QStringLiteral("BIK")};
    case BankOwner::Client:
        return {QStringLiteral("РС"), QStringLiteral("Банк"), QStringLiteral("КС"), QStringLiteral("БИК")};
    case BankOwner::Worker:
        break;
    }
    return {QStringLiteral("ИспРС"), QStringLiteral("ИспБанк"), QStringLiteral("ИспКС"), QStringLiteral("ИспБИК")};
}

QString BankAccountStore::ownerNameColumn() const
{
    switch (m_owner) {
    case BankOwner::Firm:
        return QStringLiteral("Firm");
    case BankOwner::Client:
        return QStringLiteral("Организация");
    case BankOwner::Worker:
        break;
    }
    return QStringLiteral("Исполнитель");
}

QString BankAccountStore::ListLabel() const
{
    switch (m_owner) {
    case BankOwner::Firm:
        return QStringLiteral("Банковские счета фирмы:");
    case BankOwner::Client:
        return QStringLiteral("Банковские счета клиента:");
    case BankOwner::Worker:
        break;
    }
    return QStringLiteral("Банковские счета исполнителя:");
}

QString BankAccountStore::OwnerName()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select %1 from %2 where ID=:ID").arg(ownerNameColumn(), ownerTable()));
    q.bind(QStringLiteral("ID"), m_ownerId).open();
    // Empty when the owner's row is not there.
    return q.isEmpty() ? QString() : q.str(ownerNameColumn());
}

bool BankAccountStore::Editable()
{
    const Rights& r = m_ctx.rights();
    switch (m_owner) {
    case BankOwner::Firm:
        return r.ACCESS_CONTROL_FIRM;
    case BankOwner::Client:
        return r.ACCESS_EDITOR_CLT_EDIT;
    case BankOwner::Worker:
        break;
    }
    // The verification lock is looked up only for a user who has the right at all, because &&
    // stops at the first false.
    return r.ACCESS_EDITOR_WRK_EDIT && !PerformerStore(m_ctx).LockedByVerification(m_ownerId);
}

QList<BankListRow> BankAccountStore::List()
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const QStringList main = mainColumns();
    Query owner(db, QStringLiteral("select %1 from %2 where ID=:ID").arg(main[1], ownerTable()));
    owner.bind(QStringLiteral("ID"), m_ownerId).open();
    // Trimmed, so that a bank name made of blanks also falls back to "Основной".
    const QString bank = owner.isEmpty() ? QString() : owner.str(main[1]).trimmed();
    // The main account goes in unmarked; whether it is the default is known only after the other
    // rows have been read.
    QList<BankListRow> rows = {{kMainBankAccount, bank.isEmpty() ? QStringLiteral("Основной") : bank, false}};

    Query q(db);
    q.add(QStringLiteral("select ID, Title, MainBank from Банки where %1=:Владелец").arg(ownerKey()));
    q.add(QStringLiteral("and Active=:Активно order by Title"));
    q.bind(QStringLiteral("Владелец"), m_ownerId).bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    bool anyDefault = false;
    for (q.open(); !q.eof(); q.next()) {
        const bool mark = q.boolean(QStringLiteral("MainBank"));
        anyDefault = anyDefault || mark;
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Title")), mark});
    }
    // With no active row marked, the main account is the default. Two active accounts without
    // MainBank therefore give a list of three with the first one marked. A marked account that was
    // made inactive is filtered out by the query, so the default falls back to the main account
    // without a write.
    rows[0].isDefault = !anyDefault;
    return rows;
}

std::optional<BankAccount> BankAccountStore::Load(int id)
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    BankAccount a;
    a.ID = id;
    if (id == kMainBankAccount) {
        const QStringList main = mainColumns();
        Query q(db, QStringLiteral("select %1 from %2 where ID=:ID").arg(main.join(QStringLiteral(", ")), ownerTable()));
        q.bind(QStringLiteral("ID"), m_ownerId).open();
        // No value means that the row was not found; here it is the owner's row, below it is the
        // account's own.
        if (q.isEmpty())
            return std::nullopt;
        a.Title = QStringLiteral("Основной");
        a.Account = q.str(main[0]);
        a.BankName = q.str(main[1]);
        a.CorAccount = q.str(main[2]);
        a.BIK = q.str(main[3]);
        return a;
    }
    Query q(db, QStringLiteral("select Title, BankAccount, BankName, CorAccount, BIK from Банки where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    a.Title = q.str(QStringLiteral("Title"));
    a.Account = q.str(QStringLiteral("BankAccount"));
    a.BankName = q.str(QStringLiteral("BankName"));
    a.CorAccount = q.str(QStringLiteral("CorAccount"));
    a.BIK = q.str(QStringLiteral("BIK"));
    return a;
}

// The account is changed in place: the name is trimmed, and a new account receives its key. An
// empty refusal means that it was stored.
Refusal BankAccountStore::Save(BankAccount& a, const std::optional<BankAccount>& read)
{
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    a.Title = a.Title.trimmed();
    if (a.Title.isEmpty())
        return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Отсутствует <b>Название</b> банковского счета.")};
    // Blanks alone count as missing, but the number is stored as typed, unlike the name.
    if (a.Account.trimmed().isEmpty())
        return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Отсутствует <b>Номер счета</b>.")};
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Held from here to the commit, so the owner and the account cannot be deleted between this
    // check and the write.
    if (const Refusal r = gone(db, a.ID))
        return r;
    if (a.ID == kMainBankAccount) {
        const QStringList main = mainColumns();
        const QStringList typed = {a.Account, a.BankName, a.CorAccount, a.BIK};
        const QStringList before =
            read ? QStringList{read->Account, read->BankName, read->CorAccount, read->BIK} : QStringList();
        QList<db::ChangedColumn> columns;
        // Without the card's earlier reading each column is marked as changed. With it, a new BIK
        // and three equal fields mark the BIK alone.
        for (qsizetype i = 0; i < main.size(); ++i)
            columns.append({before.isEmpty() || typed[i] != before[i], main[i], typed[i]});
        db::UpdateChanged(db, ownerTable(), m_ownerId, columns);
        m_ctx.SaveToLog(QStringLiteral("Редактирование основного банковского счета ") + OwnerName());
        m_ctx.notices().post({ownerTable(), m_ownerId, Change::Kind::Changed});
        // The list names the main account by the bank in the owner's row, so lists of Банки have
        // to be read again although no row there changed.
        m_ctx.notices().post({kBanks, 0, Change::Kind::Reloaded});
        tr.commit();
        return {};
    }
    const bool isNew = a.ID == 0;
    const catalogue::UniqueName rule{kBanks, QStringLiteral("Title"), QStringLiteral("Active"), ownerKey(), m_ownerId};
    // The check runs while gone() holds the owner, so two windows adding the same name for one
    // owner cannot both pass it at once. The account's own key goes along for the case of an edit
    // that keeps the name.
    if (catalogue::NameTaken(db, rule, a.Title, a.ID))
        return catalogue::Duplicate(isNew, kAccountTaken);
    Query q(db);
    if (isNew) {
        // Active and MainBank are not named, so a new row takes the table's defaults for them.
        q.add(QStringLiteral("insert into Банки (Firm_ID, Client_ID, Worker_ID, Title, BankAccount, BankName, CorAccount, BIK)"));
        q.add(QStringLiteral("values (:Firm_ID, :Client_ID, :Worker_ID, :Title, :BankAccount, :BankName, :CorAccount, :BIK)"));
        // Each of the three keys needs a value in the insert: the owner's column gets the id, the
        // other two get null.
        for (const QString& key : {QStringLiteral("Firm_ID"), QStringLiteral("Client_ID"), QStringLiteral("Worker_ID")}) {
            if (key == ownerKey())
                q.bind(key, m_ownerId);
            else
                q.bindNull(key);
        }
    } else {
        // The key alone is enough here, since gone() has already matched the row to this owner and
        // holds it.
        q.add(QStringLiteral("update Банки set Title=:Title, BankAccount=:BankAccount,"));
        q.add(QStringLiteral("BankName=:BankName, CorAccount=:CorAccount, BIK=:BIK where ID=:ID"));
        q.bind(QStringLiteral("ID"), a.ID);
    }
    q.bind(QStringLiteral("Title"), a.Title)
        .bind(QStringLiteral("BankAccount"), a.Account)
        .bind(QStringLiteral("BankName"), a.BankName)
        .bind(QStringLiteral("CorAccount"), a.CorAccount)
        .bind(QStringLiteral("BIK"), a.BIK);
    q.exec();
    // The notice below carries the key, so it has to be known before that is posted.
    if (isNew)
        a.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание банковского счета ") : QStringLiteral("Редактирование банковского счета ")) +
                    a.Title);
    m_ctx.notices().post({kBanks, a.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

QString BankAccountStore::accountName(int id)
{
    // Goes through List so that the main account gets the name the user sees there. An id that is
    // not listed gives an empty name.
    for (const BankListRow& r : List())
        if (r.id == id)
            return r.name;
    return {};
}

Refusal BankAccountStore::SetDefault(int id)
{
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    const QString name = accountName(id);
    db::Transaction tr(db);
    if (const Refusal r = gone(db, id))
        return r;
    // Clearing comes first and covers the owner's inactive rows too, so at most one mark is left
    // afterwards. For the main account this is the whole job, as List treats no mark as the main
    // account being the default.
    Query(db, QStringLiteral("update Банки set MainBank=:Нет where %1=:Владелец").arg(ownerKey()))
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .bind(QStringLiteral("Владелец"), m_ownerId)
        .exec();
    if (id != kMainBankAccount) {
        Query(db, QStringLiteral("update Банки set MainBank=:Да where ID=:ID and %1=:Владелец").arg(ownerKey()))
            .bind(QStringLiteral("Да"), db.dialect().GetBool(true))
            .bind(QStringLiteral("ID"), id)
            .bind(QStringLiteral("Владелец"), m_ownerId)
            .exec();
    }
    m_ctx.SaveToLog(QStringLiteral("Банковский счет по умолчанию: ") + name);
    m_ctx.notices().post({kBanks, 0, Change::Kind::Reloaded});
    tr.commit();
    return {};
}

Refusal BankAccountStore::Delete(int id)
{
    if (id == kMainBankAccount)
        return catalogue::DeleteRefused(QStringLiteral("<b>Невозможно удалить</b> основной банковский счет."));
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    db::Database& db = m_ctx.db();
    // Read before the update: once the account is inactive, List no longer returns it and the log
    // would lose the name.
    const QString name = accountName(id);
    db::Transaction tr(db);
    // The row stays in the table and is only switched off. Its MainBank mark can stay as well,
    // since List looks at active rows alone. An account already switched off meanwhile simply
    // stays so.
    Query(db, QStringLiteral("update Банки set Active=:Нет where ID=:ID and %1=:Владелец").arg(ownerKey()))
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .bind(QStringLiteral("ID"), id)
        .bind(QStringLiteral("Владелец"), m_ownerId)
        .exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление банковского счета ") + name);
    m_ctx.notices().post({kBanks, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

}  // namespace kv
