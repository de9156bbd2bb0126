/*
 * Keeps the rights profiles in Статусы and their grants in Полномочия, and writes a profile's
 * grants to a workbook. Load turns grant rows into a hash by key, the editor changes a copy, and
 * Save merges that copy with what is stored now before writing each known key anew. Save and
 * Delete take the accounts' lock before they read anything they decide on, because both depend on
 * which users hold which profile. Each writing command logs and posts its notice just before its
 * commit, so a refusal leaves neither a commit nor a notice.
 */
#include "admin/RightsProfiles.h"

#include "admin/AdminRules.h"
#include "admin/RightCaptions.h"
#include "platform/db/Query.h"
#include "platform/office/Spreadsheet.h"
#include "shell/AppContext.h"
#include "shell/RightsKeys.h"

namespace kv {

namespace {

const QString kProfiles = QStringLiteral("Статусы");
const QString kProfileTaken = QStringLiteral("Статус с данным названием <b>уже существует</b> в системе.");
const QString kProfileEmpty = QStringLiteral("Не указано <b>название</b> статуса.");

// No active column is given, unlike for departments: profiles are deleted outright, so each row of
// Статусы competes for the name. A new profile passes 0 as exceptId.
bool nameTaken(db::Database& db, const QString& name, int exceptId)
{
    return catalogue::NameTaken(db, {kProfiles, QStringLiteral("Название"), {}, {}, {}}, name, exceptId);
}

}  // namespace

// A key without a caption is not offered, so Save does not count its boxes as ticked and Export
// skips it. Keys without a condition leave the switch and are offered everywhere.
bool RightsAvailability::offered(const QString& key) const
{
    const RightCaption* c = findRightCaption(key);
    if (!c)
        return false;
    switch (c->condition) {
    case RightCondition::Ati: return ati;
    case RightCondition::CheckWorkers: return checkWorkers;
    case RightCondition::None: break;
    }
    return true;
}

QList<catalogue::Row> RightsProfileStore::List()
{
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, Название from Статусы order by Название, ID"));
    return catalogue::ReadRows(q, QStringLiteral("Название"));
}

// An empty result means that the profile is gone. Callers can rely on this because Create and
// Rename refuse empty names. They also check the connection first, as this method does not.
QString RightsProfileStore::nameOf(int id)
{
    db::Query q(m_ctx.db(), QStringLiteral("select Название from Статусы where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return q.eof() ? QString() : q.str(QStringLiteral("Название"));
}

Refusal RightsProfileStore::Create(const QString& typed, int* id)
{
    const QString title = QStringLiteral("Ошибка создания");
    if (!m_ctx.rights().ACCESS_CONTROL_STATUS)
        return catalogue::AccessDenied();
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return {title, kProfileEmpty};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    return catalogue::StoreText([&]() -> Refusal {
        db::Transaction tr(db);
        if (nameTaken(db, name, 0))
            return {title, kProfileTaken};
        db::Query q(db, QStringLiteral("insert into Статусы (Название) values (:Название)"));
        q.bind(QStringLiteral("Название"), name).exec();
        const int newId = int(q.lastInsertId());
        if (id)
            *id = newId;
        m_ctx.SaveToLog(QStringLiteral("Создание статуса ") + name);
        m_ctx.notices().post({kProfiles, newId, Change::Kind::Created});
        tr.commit();
        return {};
    });
}

Refusal RightsProfileStore::Rename(int id, const QString& typed)
{
    const QString title = QStringLiteral("Ошибка переименования");
    if (!m_ctx.rights().ACCESS_CONTROL_STATUS)
        return catalogue::AccessDenied();
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return {title, kProfileEmpty};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    return catalogue::StoreText([&]() -> Refusal {
        db::Transaction tr(db);
        // The old name serves three times: empty means the row was deleted, equal to the new name
        // means nothing to do, and otherwise it goes into the log entry beside the new one.
        const QString old = nameOf(id);
        if (old.isEmpty())
            return {title, QStringLiteral("Статус <b>удален</b> другим пользователем.")};
        if (old == name)
            return {};
        if (nameTaken(db, name, id))
            return {title, kProfileTaken};
        db::Query q(db, QStringLiteral("update Статусы set Название=:Название where ID=:ID"));
        q.bind(QStringLiteral("Название"), name).bind(QStringLiteral("ID"), id).exec();
        m_ctx.SaveToLog(QStringLiteral("Переименование статуса ") + old + QStringLiteral(" на ") + name);
        m_ctx.notices().post({kProfiles, id, Change::Kind::Changed});
        tr.commit();
        return {};
    });
}

Refusal RightsProfileStore::Delete(int id)
{
    const QString title = QStringLiteral("Ошибка удаления");
    if (!m_ctx.rights().ACCESS_CONTROL_STATUS)
        return catalogue::AccessDenied();
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // A user card giving the profile to someone on another workstation at
    // this moment is waited for (the accounts' lock), and its user counts.
    db::Transaction tr(db, db::Isolation::ReadCommitted);
    admin::LockAccounts(db);
    const QString name = nameOf(id);
    // A profile that is already gone counts as deleted: the result is success, with no log entry
    // and no notice.
    if (name.isEmpty())
        return {};
    // Counted only once the lock is held; counting earlier could miss an assignment committed
    // during the wait. Inactive users are left out, so a profile held only by them can be deleted.
    db::Query held(db, QStringLiteral("select count(*) as N from Пользователи where Status_ID=:ID and Active=:Active"));
    held.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Active"), db.dialect().GetBool(true)).open();
    if (const int n = held.integer(QStringLiteral("N")); n > 0)
        return {title, QStringLiteral("Статус <b>«%1»</b> назначен пользователям (%2) и <b>не может быть удален</b>. "
                                      "Сначала назначьте им другой статус.")
                           .arg(name.toHtmlEscaped())
                           .arg(n)};
    db::Query d(db, QStringLiteral("delete from Статусы where ID=:ID"));
    d.bind(QStringLiteral("ID"), id).exec();
    // All grants of the profile go, including those of keys the program does not know, which Save
    // would leave in place.
    db::Query g(db, QStringLiteral("delete from Полномочия where Status_ID=:ID"));
    g.bind(QStringLiteral("ID"), id).exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление статуса ") + name);
    m_ctx.notices().post({kProfiles, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

ProfileGrants RightsProfileStore::Load(int id)
{
    ProfileGrants g;
    m_ctx.CheckConnection();
    db::Query q(m_ctx.db(), QStringLiteral("select ID, Поле, Чтение, Изменение from Полномочия where Status_ID=:ID "
                                           "order by ID"));
    q.bind(QStringLiteral("ID"), id).open();
    // Taken before the loop filters anything: a profile whose rows all have unknown keys still
    // counts as stored, though byKey stays empty.
    g.stored = !q.isEmpty();
    // Several rows of one key: the last one decides, as at sign-in.
    for (; !q.eof(); q.next()) {
        const QString key = q.str(QStringLiteral("Поле"));
        if (!findRightCaption(key))
            continue;
        Grant grant;
        grant.change = q.boolean(QStringLiteral("Изменение"));
        // For a rights key the view box stays false whatever the row holds; Save relies on
        // comparing view for field keys only.
        if (isFieldRight(key))
            grant.view = q.boolean(QStringLiteral("Чтение"));
        // Insert replaces an earlier entry of the same key, which is why the query must order by
        // ID: of two rows with IDs 5 and 9, the boxes of 9 remain.
        g.byKey.insert(key, grant);
    }
    return g;
}

Refusal RightsProfileStore::Save(int id, const ProfileGrants& grants, const RightsAvailability& offered,
                                 const ProfileGrants* loaded)
{
    if (!m_ctx.rights().ACCESS_CONTROL_STATUS)
        return catalogue::AccessDenied();
    bool any = false;
    for (const RightKey& k : rightKeys()) {
        const QString key = QString::fromLatin1(k.key);
        // A key absent from the hash yields a default Grant, that is, both boxes unticked.
        const Grant g = grants.byKey.value(key);
        // Only boxes offered here count. A profile whose sole ticks belong to keys hidden on this
        // installation is refused, since the editor would show it as empty.
        if (offered.offered(key) && (g.change || g.view))
            any = true;
    }
    if (!any)
        return {QStringLiteral("Ошибка заполнения"), QStringLiteral("Статус не содержит ни одного полномочия.")};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    // The profile's row is held to the end: a save of the same profile on
    // another workstation waits for this one, and each statement then reads
    // what it committed, so the later save keeps the other's boxes.
    db::Transaction tr(db, db::Isolation::ReadCommitted);
    // A profile may lose the right to keep the accounts: the accounts' lock
    // comes before any other.
    admin::LockAccounts(db);
    db::Query held(db, QStringLiteral("select Название from Статусы where ID=:ID") + db.dialect().forUpdate());
    held.bind(QStringLiteral("ID"), id).open();
    const QString name = held.eof() ? QString() : held.str(QStringLiteral("Название"));
    if (name.isEmpty())
        return {QStringLiteral("Ошибка сохранения"), QStringLiteral("Статус <b>удален</b> другим пользователем.")};
    // Must be counted before the rows are deleted below; it only decides whether the log speaks of
    // creating or editing the grants.
    db::Query had(db, QStringLiteral("select count(*) as N from Полномочия where Status_ID=:ID"));
    had.bind(QStringLiteral("ID"), id).open();
    const bool stored = had.integer(QStringLiteral("N")) > 0;
    // The boxes the editor changed; the others as stored now (another editor
    // may have saved meanwhile).
    ProfileGrants merged = grants;
    // Without loaded there is nothing to compare with, and grants are written as given. With it, a
    // key counts as edited when its boxes differ from loaded. Say a right was loaded unticked and
    // another editor has since ticked it: left alone here, it stays ticked.
    if (loaded) {
        // Read after the profile's row is locked, so it includes what a save waited for has
        // committed. Reading before the lock could bring back older boxes.
        const ProfileGrants now = Load(id);
        for (const RightKey& k : rightKeys()) {
            const QString key = QString::fromLatin1(k.key);
            const Grant mine = grants.byKey.value(key);
            const Grant was = loaded->byKey.value(key);
            // The two boxes of a field key move together: if either was changed here, both are
            // taken from this editor, not from the stored row.
            if (mine.change == was.change && (!isFieldRight(key) || mine.view == was.view))
                merged.byKey.insert(key, now.byKey.value(key));
        }
    }
    // Every known key anew: one row each, whatever duplicates were there.
    QList<QString> keys;
    for (const RightKey& k : rightKeys())
        keys << QString::fromLatin1(k.key);
    // Limited to the known keys, so rows of keys the program does not know survive the rewrite.
    db::Query drop(db);
    drop.add(QStringLiteral("delete from Полномочия where Status_ID=:ID and Поле in ("));
    drop.add(drop.bindList(QStringLiteral("K"), keys) + u')');
    drop.bind(QStringLiteral("ID"), id).exec();
    // A key not offered here cannot be ticked in the editor: it comes back
    // as loaded and is stored so.
    for (const QString& key : keys) {
        const Grant g = merged.byKey.value(key);
        const bool field = isFieldRight(key);
        // Changing a field group needs seeing it.
        const bool view = field && (g.view || g.change);
        const bool change = g.change;
        db::Query q(db);
        q.add(QStringLiteral("insert into Полномочия (Status_ID, Поле, Чтение, Изменение)"));
        q.add(QStringLiteral("values (:Status_ID, :Поле, :Чтение, :Изменение)"));
        q.bind(QStringLiteral("Status_ID"), id)
            .bind(QStringLiteral("Поле"), key)
            .bind(QStringLiteral("Чтение"), db.dialect().GetBool(view))
            .bind(QStringLiteral("Изменение"), db.dialect().GetBool(change));
        q.exec();
    }
    // Asked after the inserts, because the count has to reflect the new grants; a count of zero
    // returns before the commit.
    if (admin::ActiveUserAdministrators(db) == 0)
        return admin::LastAdministrator(QStringLiteral("Ошибка сохранения"));
    m_ctx.SaveToLog((stored ? QStringLiteral("Редактирование полномочий статуса ")
                            : QStringLiteral("Создание полномочий статуса "))
                    + name);
    // The notice names Полномочия but carries the ID of the profile, not of a grant row.
    m_ctx.notices().post({QStringLiteral("Полномочия"), id, Change::Kind::Changed});
    tr.commit();
    return {};
}

office::Workbook RightsProfileStore::Export(const ProfileGrants& grants, const RightsAvailability& offered)
{
    office::Workbook book = office::Workbook::create(QStringLiteral("Поля данных"));
    office::Sheet& fields = book.sheet(1);
    office::Sheet& rights = book.addSheet(QStringLiteral("Полномочия"));
    const office::Font bold{.bold = true};
    const auto title = [&](office::Sheet& s, const QStringList& heads) {
        for (int c = 0; c < heads.size(); ++c)
            s.set(1, c + 1, heads[c]);
        s.range(office::Area{{1, 1}, {1, int(heads.size())}}).setFont(bold).setFill(office::kLightGrey);
    };
    title(fields, {QStringLiteral("Поле"), QStringLiteral("Просмотр"), QStringLiteral("Изменение")});
    title(rights, {QStringLiteral("Объект"), QStringLiteral("Доступ")});
    // Each counter holds the last row written on its sheet, starting at the heading in row 1, and
    // is raised before each write. The first section title thus lands in row 2 and its first key
    // in row 3.
    int fieldRow = 1, rightRow = 1;
    QString fieldSection, rightSection;
    const QString yes = QStringLiteral("Да");
    const QString no = QStringLiteral("Нет");
    for (const RightKey& k : rightKeys()) {
        const QString key = QString::fromLatin1(k.key);
        if (!offered.offered(key))
            continue;
        const RightCaption* c = findRightCaption(key);
        const QString section = QString::fromUtf8(k.section);
        const Grant g = grants.byKey.value(key);
        const bool field = isFieldRight(key);
        office::Sheet& s = field ? fields : rights;
        // References, so that each sheet advances its own row and section even when field keys and
        // rights keys alternate in the key list.
        int& row = field ? fieldRow : rightRow;
        QString& current = field ? fieldSection : rightSection;
        const int width = field ? 3 : 2;
        // A title is written whenever the section differs from the previous one on this sheet, so
        // keys of one section must stand together or the title repeats.
        if (section != current) {
            current = section;
            ++row;
            s.set(row, 1, section);
            s.range(office::Area{{row, 1}, {row, width}}).merge().setFont(bold).setFill(office::kLightGrey)
                .setAlignment(office::HAlign::Center);
        }
        ++row;
        s.set(row, 1, QString::fromUtf8(c ? c->caption : k.key));
        if (field) {
            // The same rule as in Save: change implies view, so boxes exported before a save read
            // as they would be stored.
            s.set(row, 2, g.view || g.change ? yes : no);
            s.set(row, 3, g.change ? yes : no);
        } else {
            s.set(row, 2, g.change ? yes : no);
        }
    }
    for (office::Sheet* s : {&fields, &rights}) {
        // With no key offered for a sheet this is still 1, and the borders enclose just the
        // heading row.
        const int last = s == &fields ? fieldRow : rightRow;
        const int width = s == &fields ? 3 : 2;
        s->range(office::Area{{1, 1}, {last, width}}).setBorders(office::AllEdges);
        s->autoFitColumns(1, width);
        s->freezeRows(1);
    }
    book.setActiveSheet(2);
    return book;
}

}  // namespace kv
