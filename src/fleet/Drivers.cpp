/*
 * Loads, checks, saves and lists drivers, and formats their passport, date and phone texts.
 * Editable decides by right and by verification whether a driver may be changed, and both Save and
 * SaveTerms ask it before they write. The writing methods then work in a transaction, re-read the
 * stored row where they depend on it, and finish with log, notice and commit. Deleting only clears
 * Активно, which is why the lists filter on it while Load and Terms do not.
 */
#include "fleet/Drivers.h"

#include "performers/PerformerContacts.h"
#include "performers/Performers.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "shell/AppContext.h"

#include <tuple>

namespace kv {

namespace {

using db::Query;

// Serves as the table name in the catalogue checks and as the topic of the change notices.
const QString kDrivers = QStringLiteral("Водители");

// NameTaken and Save share this one rule, so a name reported free is judged by the same columns
// when it is saved.
const catalogue::UniqueName& nameRule()
{
    static const catalogue::UniqueName rule{kDrivers, QStringLiteral("Водитель"), QStringLiteral("Активно"), {}, {}};
    return rule;
}

// The columns the card writes, each bound under its own name.
const QStringList& cardColumns()
{
    // Save builds both its insert and its update from this list, with each name used as column and
    // as placeholder. A column added here needs a bind in Save. Авто_ID is left out because an
    // update must not touch it.
    static const QStringList c = {
        QStringLiteral("Водитель"), QStringLiteral("Телефон"),  QStringLiteral("Паспорт"), QStringLiteral("DriverDoc"),
        QStringLiteral("Med"),      QStringLiteral("Прописка"), QStringLiteral("ИНН"),     QStringLiteral("ДР"),
        QStringLiteral("ПМЖ"),      QStringLiteral("DriveCat"), QStringLiteral("DriveCatInfo"), QStringLiteral("DOPOG"),
        QStringLiteral("DOPOGDate"), QStringLiteral("СНИЛС"),   QStringLiteral("MedDoc"),
    };
    return c;
}

// Trims before cutting, so that leading spaces don't use up the allowed length.
QString cut(const QString& s, int length)
{
    return db::LeftText(s.trimmed(), length);
}

// Appends "." to a date being typed after its day and its month.
bool wantsDot(const QString& text, int length)
{
    // The length alone tells the position: "05" and "05.03" want a dot, while "5." has two
    // characters but already ends in one.
    return text.size() == length && !text.endsWith(u'.');
}

}  // namespace

// ---- Texts -----------------------------------------------------------------------

QString DriverPassportText(const Passport& p)
{
    // The text always has four lines, found again by position: series and number, date of issue,
    // office, code. An empty part therefore keeps its empty line. Two spaces part series from
    // number, and they stay in front when only the number is given.
    const QString series = CollapseSpaces(p.Series);
    const QString number = CollapseSpaces(p.Number);
    const QString first = series.isEmpty() && number.isEmpty() ? QString() : series + QStringLiteral("  ") + number;
    return QStringList{first, p.Issued.trimmed(), p.Office.trimmed(), p.Code.trimmed()}.join(QStringLiteral("\r\n"));
}

QString PassportExportText(const QString& stored)
{
    // Removing the carriage returns first lets texts with either kind of line end split alike. The
    // later value() calls give an empty string for a line that isn't there, so short texts need no
    // check.
    const QStringList lines = QString(stored).remove(u'\r').split(u'\n');
    QString first = lines.value(0);
    // One pass only halves a run of spaces, so it repeats: four become two, then one.
    while (first.contains(QStringLiteral("  ")))
        first.replace(QStringLiteral("  "), QStringLiteral(" "));
    first = first.trimmed();
    if (first.isEmpty())
        return {};
    QString text = first;
    if (!lines.value(2).trimmed().isEmpty())
        text += QStringLiteral(", выдан ") + lines.value(2).trimmed();
    if (!lines.value(1).trimmed().isEmpty())
        text += QStringLiteral(", ") + lines.value(1).trimmed();
    if (!lines.value(3).trimmed().isEmpty())
        text += QStringLiteral(", код подразделения ") + lines.value(3).trimmed();
    return text;
}

// Completes a period of two dates while it is typed. "01" and "01.02" get a dot, and "01.02.2010"
// gets a dash, or has the space after it replaced by one. The second date then gets its dots at 13
// and 16 characters, as in "01.02.2010—05" and "01.02.2010—05.03". Other texts come back
// unchanged.
QString DriveCatInfoTyped(const QString& text)
{
    if (text.size() == 11 && text[10] == u' ')
        return text.left(10) + QChar(0x2014);
    if (text.size() == 10 && !text.contains(QChar(0x2014)) && !text.contains(u'-'))
        return text + QChar(0x2014);
    // Spaces are left out of the count, so "01.02.2010 - 05" is also 13 characters long and gets
    // its dot. The lengths 13 and 16 count only once a dash shows that a second date has begun.
    QString compact = text;
    compact.remove(u' ');
    const bool dashed = text.contains(u'-') || text.contains(QChar(0x2014));
    const int n = int(compact.size());
    if ((n == 2 || n == 5 || (dashed && (n == 13 || n == 16))) && !text.endsWith(u'.') && !text.endsWith(QChar(0x2014)))
        return text + u'.';
    return text;
}

// Turns "05" into "05." and "05.03" into "05.03."; text of another length, or already ending in a
// dot, is left alone.
QString IssueDateTyped(const QString& text)
{
    if (wantsDot(text, 2) || wantsDot(text, 5))
        return text + u'.';
    return text;
}

QString PhonesOnOneLine(const QString& stored)
{
    // The carriage return goes first, so a line end of two characters yields one comma, not a
    // stray character before it.
    return QString(stored).remove(u'\r').replace(u'\n', QStringLiteral(", "));
}

// ---- Reading -----------------------------------------------------------------------

std::optional<Driver> DriverStore::Load(int id)
{
    // Deactivated drivers are loaded as well, since the query doesn't look at Активно; Save is
    // where such a card is refused.
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select * from Водители where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    if (q.isEmpty())
        return std::nullopt;
    Driver d;
    d.ID = id;
    d.Name = q.str(QStringLiteral("Водитель"));
    // One column holds both phones. Save joins them again with JoinContactPhones, so the two
    // functions must stay each other's counterpart.
    const auto [phone, addPhone] = SplitContactPhones(q.str(QStringLiteral("Телефон")));
    d.Phone = phone;
    d.AddPhone = addPhone;
    d.PassportData = Passport::fromText(q.str(QStringLiteral("Паспорт")));
    d.DriverDoc = q.str(QStringLiteral("DriverDoc"));
    d.DriveCat = q.str(QStringLiteral("DriveCat"));
    d.DriveCatInfo = q.str(QStringLiteral("DriveCatInfo"));
    d.Birth = ReadTickedDate(q, QStringLiteral("ДР"));
    d.INN = q.str(QStringLiteral("ИНН"));
    d.SNILS = q.str(QStringLiteral("СНИЛС"));
    d.Registration = q.str(QStringLiteral("Прописка"));
    d.Residence = q.str(QStringLiteral("ПМЖ"));
    d.MedDoc = q.str(QStringLiteral("MedDoc"));
    d.Med = ReadTickedDate(q, QStringLiteral("Med"));
    d.DOPOG = q.str(QStringLiteral("DOPOG"));
    d.DOPOGDate = ReadTickedDate(q, QStringLiteral("DOPOGDate"));
    // A null is read as -1, the value that also stands for no main vehicle when stored.
    d.AutoID = q.isNull(QStringLiteral("Авто_ID")) ? -1 : q.integer(QStringLiteral("Авто_ID"));
    return d;
}

// A verified driver is locked only while the check is enabled and only for users without
// ACCESS_VERIFIED_EDIT. Those conditions come first and spare the query; a missing row counts as
// not locked.
bool DriverStore::LockedByVerification(int id)
{
    if (id == 0 || !m_ctx.options().system.EnableCheckWorkers || m_ctx.rights().ACCESS_VERIFIED_EDIT)
        return false;
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select Verified from Водители where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    return !q.isEmpty() && q.boolean(QStringLiteral("Verified"));
}

// A new card (0) needs the right to create, a stored one the right to edit, and the placeholder
// row 1 can't be edited by anyone. The verification is queried last, only if the rest allows the
// change.
bool DriverStore::Editable(int id)
{
    if (id == 0)
        return m_ctx.rights().ACCESS_EDITOR_DRV;
    return id != 1 && m_ctx.rights().ACCESS_EDITOR_DRV_EDIT && !LockedByVerification(id);
}

bool DriverStore::NameTaken(const QString& name, int exceptId)
{
    // Cleaned and cut just as Save does it; otherwise two long names that differ only past the
    // limit would pass here and clash on saving.
    const QString cleaned = db::LeftText(CleanPerformerName(name), driver_limits::Name);
    if (cleaned.isEmpty())
        return false;
    m_ctx.CheckConnection();
    return catalogue::NameTaken(m_ctx.db(), nameRule(), cleaned, exceptId);
}

// ---- Saving --------------------------------------------------------------------------

Refusal DriverStore::Save(Driver& d)
{
    // Changes the caller's card: Name comes back cleaned, and a new driver gets his ID and a
    // normalised AutoID. With the ID set, saving the same card again is an update, not a second
    // insert.
    m_ctx.CheckConnection();
    const bool isNew = d.ID == 0;
    if (!Editable(d.ID))
        return catalogue::AccessDenied();
    d.Name = db::LeftText(CleanPerformerName(d.Name), driver_limits::Name);
    if (d.Name.isEmpty() || d.Phone.trimmed().isEmpty())
        return catalogue::RequiredFields();
    const QString filling = QStringLiteral("Ошибка заполнения");
    // An absent date is allowed and stored as such; only a date that is present but invalid is
    // refused. The same holds for the two dates below.
    if (d.Birth && !d.Birth->isValid())
        return {filling, driver_texts::NoBirthDate};
    if (d.Med && !d.Med->isValid())
        return {filling, driver_texts::NoMedDate};
    if (d.DOPOGDate && !d.DOPOGDate->isValid())
        return {filling, driver_texts::NoDopogDate};

    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // A card whose driver another workstation deleted meanwhile stays open
    // with what was typed; no list would show the row it updated.
    if (!isNew)
        if (const Refusal gone = catalogue::GoneOrInactive(db, kDrivers, d.ID, driver_texts::Gone))
            return gone;
    // The driver's own row is excepted by ID, so saving a card under its unchanged name is no
    // duplicate.
    if (catalogue::NameTaken(db, nameRule(), d.Name, d.ID))
        return catalogue::Duplicate(isNew, driver_texts::NameExists);
    Query q(db);
    const QStringList& columns = cardColumns();
    if (isNew) {
        // Joining the list gives "(Авто_ID, Водитель, Телефон, ...)" here and "(:Авто_ID,
        // :Водитель, :Телефон, ...)" in the next line, so columns and values keep the same order.
        q.add(QStringLiteral("insert into Водители (Авто_ID, %1)").arg(columns.join(QStringLiteral(", "))));
        q.add(QStringLiteral("values (:Авто_ID, :%1)").arg(columns.join(QStringLiteral(", :"))));
        if (d.AutoID <= 1)
            d.AutoID = -1;
        q.bind(QStringLiteral("Авто_ID"), d.AutoID);
    } else {
        // Авто_ID isn't among the columns set, so a card opened earlier can't undo a main vehicle
        // that BindingStore has stored since.
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral("=:") + c;
        q.add(QStringLiteral("update Водители set %1").arg(sets.join(QStringLiteral(", "))));
        q.add(QStringLiteral("where ID=:ID"));
        q.bind(QStringLiteral("ID"), d.ID);
    }
    // A phone stored longer than the card's field (an import writes the
    // whole column) is kept as stored while the card leaves it as it is; a
    // phone typed anew takes no more than its field.
    QString storedPhone, storedAddPhone;
    // The stored phones are needed before the update replaces them. For a new driver both stay
    // empty, which makes the comparison below always cut to the field's length.
    if (!isNew) {
        Query was(db, QStringLiteral("select Телефон from Водители where ID=:ID"));
        was.bind(QStringLiteral("ID"), d.ID).open();
        std::tie(storedPhone, storedAddPhone) = SplitContactPhones(was.str(QStringLiteral("Телефон")));
    }
    // With a limit of 20, a stored phone of 30 characters keeps all 30 if it comes back unchanged
    // apart from outer spaces; after an edit of one digit it is cut to 20.
    const auto phone = [](const QString& shown, const QString& stored, int length) {
        const QString t = shown.trimmed();
        return !stored.isEmpty() && t == stored.trimmed() ? t : cut(t, length);
    };
    QString phones = JoinContactPhones(phone(d.Phone, storedPhone, driver_limits::Phone),
                                       phone(d.AddPhone, storedAddPhone, driver_limits::AddPhone));
    // The joined text can be longer than the column even when each part fits its own limit, so it
    // is cut once more. A length of 0 or less sets no limit here.
    if (const int room = db::TextColumnLength(kDrivers, QStringLiteral("Телефон")); room > 0)
        phones = db::LeftText(phones, room);
    q.bind(QStringLiteral("Водитель"), d.Name)
        .bind(QStringLiteral("Телефон"), phones)
        .bind(QStringLiteral("Паспорт"), DriverPassportText(d.PassportData))
        .bind(QStringLiteral("DriverDoc"), cut(d.DriverDoc, driver_limits::DriverDoc))
        .bind(QStringLiteral("Med"), TickedDateValue(d.Med))
        .bind(QStringLiteral("Прописка"), cut(d.Registration, driver_limits::Address))
        .bind(QStringLiteral("ИНН"), cut(d.INN, driver_limits::INN))
        .bind(QStringLiteral("ДР"), TickedDateValue(d.Birth))
        .bind(QStringLiteral("ПМЖ"), cut(d.Residence, driver_limits::Address))
        .bind(QStringLiteral("DriveCat"), cut(d.DriveCat, driver_limits::DriveCat))
        .bind(QStringLiteral("DriveCatInfo"), cut(d.DriveCatInfo, driver_limits::DriveCatInfo))
        .bind(QStringLiteral("DOPOG"), cut(d.DOPOG, driver_limits::DOPOG))
        .bind(QStringLiteral("DOPOGDate"), TickedDateValue(d.DOPOGDate))
        .bind(QStringLiteral("СНИЛС"), cut(d.SNILS, driver_limits::SNILS))
        .bind(QStringLiteral("MedDoc"), cut(d.MedDoc, driver_limits::MedDoc));
    q.exec();
    // Read straight after the insert, before another statement can run on the connection; the
    // notice below needs the ID.
    if (isNew)
        d.ID = int(q.lastInsertId());
    m_ctx.SaveToLog((isNew ? QStringLiteral("Создание водителя ") : QStringLiteral("Редактирование водителя ")) + d.Name);
    m_ctx.notices().post({kDrivers, d.ID, isNew ? Change::Kind::Created : Change::Kind::Changed});
    tr.commit();
    return {};
}

// ---- Lists -------------------------------------------------------------------------------

QList<DriverRow> DriverStore::List(DriverReputation reputation)
{
    m_ctx.CheckConnection();
    const db::Dialect& d = m_ctx.dialect();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, Водитель, Телефон from Водители where Активно=:Да and ID<>1"));
    // A null in Block counts as not blocked and needs its own test, as a comparison with null is
    // never true. For a reputation other than White or Black neither condition is added, and both
    // kinds are listed.
    if (reputation == DriverReputation::White)
        q.add(QStringLiteral("and (Block=:Нет or Block is null)"));
    else if (reputation == DriverReputation::Black)
        q.add(QStringLiteral("and Block=:Да"));
    q.add(QStringLiteral("order by Водитель"));
    q.bind(QStringLiteral("Да"), d.GetBool(true));
    // Bound only for White, the one case whose text contains :Нет. Black uses :Да a second time
    // and needs no further bind.
    if (reputation == DriverReputation::White)
        q.bind(QStringLiteral("Нет"), d.GetBool(false));
    QList<DriverRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Водитель")),
                     PhonesOnOneLine(q.str(QStringLiteral("Телефон")))});
    return rows;
}

// Both kinds of binding are conditions on one row of Водители, so a driver bound both ways is
// listed once. For an unsaved vehicle or the placeholder the list is empty, without a query.
QList<DriverRow> DriverStore::VehicleDrivers(int vehicleId)
{
    QList<DriverRow> rows;
    if (vehicleId <= 1)
        return rows;
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select ID, Водитель, Телефон from Водители where Активно=:Да and ID<>1"));
    q.add(QStringLiteral("and (Авто_ID=:Авто or ID in (select Driver_ID from Привязки where Auto_ID=:Авто))"));
    q.add(QStringLiteral("order by Водитель"));
    q.bind(QStringLiteral("Да"), m_ctx.dialect().GetBool(true)).bind(QStringLiteral("Авто"), vehicleId);
    for (q.open(); !q.eof(); q.next())
        rows.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Водитель")),
                     PhonesOnOneLine(q.str(QStringLiteral("Телефон")))});
    return rows;
}

// Deactivates the row instead of removing it. His Авто_ID and his rows in Привязки stay as they
// are; VehicleDrivers leaves him out because it asks for active drivers.
Refusal DriverStore::Delete(int id)
{
    if (!m_ctx.rights().ACCESS_EDITOR_DRV_DEL)
        return catalogue::AccessDenied();
    if (id <= 1)
        return {};
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    db::Transaction tr(db);
    // Name and phones are read for the log entry, and a missing row ends the call with nothing
    // changed or logged.
    Query row(db, QStringLiteral("select Водитель, Телефон from Водители where ID=:ID"));
    row.bind(QStringLiteral("ID"), id).open();
    if (row.isEmpty())
        return {};
    Query(db, QStringLiteral("update Водители set Активно=:Нет where ID=:ID"))
        .bind(QStringLiteral("Нет"), db.dialect().GetBool(false))
        .bind(QStringLiteral("ID"), id)
        .exec();
    m_ctx.SaveToLog(QStringLiteral("Удаление водителя ") + row.str(QStringLiteral("Водитель")) + QStringLiteral(" — ")
                    + PhonesOnOneLine(row.str(QStringLiteral("Телефон"))));
    m_ctx.notices().post({kDrivers, id, Change::Kind::Deleted});
    tr.commit();
    return {};
}

// ---- Terms -------------------------------------------------------------------------------

DriverTerms DriverStore::Terms(int id)
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db());
    q.add(QStringLiteral("select Процент, ЧасТариф, КмТариф, ТнТариф, КубТариф,"));
    q.add(QStringLiteral("Block, BlockReason, Verified, VerifiedComment from Водители where ID=:ID"));
    q.bind(QStringLiteral("ID"), id).open();
    DriverTerms t;
    // A driver who isn't there yields the default terms, so the caller can't tell him from one
    // without terms.
    if (q.isEmpty())
        return t;
    t.Percent = q.integer(QStringLiteral("Процент"));
    t.Hour = q.money(QStringLiteral("ЧасТариф"));
    t.Km = q.money(QStringLiteral("КмТариф"));
    t.Tonne = q.money(QStringLiteral("ТнТариф"));
    t.Cube = q.money(QStringLiteral("КубТариф"));
    t.Block = q.boolean(QStringLiteral("Block"));
    t.BlockReason = q.str(QStringLiteral("BlockReason"));
    t.Verified = q.boolean(QStringLiteral("Verified"));
    t.VerifiedComment = q.str(QStringLiteral("VerifiedComment"));
    return t;
}

Refusal DriverStore::SaveTerms(int id, DriverTerms t)
{
    m_ctx.CheckConnection();
    // Zero is refused by itself, because Editable would take it for a new card and check the right
    // to create, while terms need a stored row.
    if (id == 0 || !Editable(id))
        return catalogue::AccessDenied();
    if (t.Percent < 0 || t.Percent > 100)
        return {QStringLiteral("Ошибка заполнения"), driver_texts::PercentRange};
    db::Database& db = m_ctx.db();
    const db::Dialect& d = db.dialect();
    db::Transaction tr(db);
    if (const Refusal gone = catalogue::GoneOrInactive(db, kDrivers, id, driver_texts::Gone))
        return gone;
    // The state before the update serves two ends: it restores a verification the user may not
    // change, and it shows below which marks have really changed.
    Query stored(db, QStringLiteral("select Водитель, Block, BlockReason, Verified, VerifiedComment from Водители where ID=:ID"));
    stored.bind(QStringLiteral("ID"), id).open();
    if (stored.isEmpty())
        return {};
    const QString name = stored.str(QStringLiteral("Водитель"));
    const bool wasBlocked = stored.boolean(QStringLiteral("Block"));
    const bool wasVerified = stored.boolean(QStringLiteral("Verified"));
    // The verification is the security service's: others leave it as it is.
    if (!m_ctx.options().system.EnableCheckWorkers || !m_ctx.rights().ACCESS_WORKER_CHECK) {
        // t is the method's own copy, so the caller's terms stay as they were. With the stored
        // mark put back, the comparison after the update finds no change and no verification is
        // logged.
        t.Verified = wasVerified;
        t.VerifiedComment = stored.str(QStringLiteral("VerifiedComment"));
    }
    t.BlockReason = db::LeftText(t.BlockReason, driver_limits::BlockReason);
    t.VerifiedComment = db::LeftText(t.VerifiedComment, driver_limits::VerifiedComment);
    Query q(db);
    q.add(QStringLiteral("update Водители set Процент=:Процент, ЧасТариф=:ЧасТариф,"));
    q.add(QStringLiteral("КмТариф=:КмТариф, ТнТариф=:ТнТариф, КубТариф=:КубТариф,"));
    q.add(QStringLiteral("Block=:Block, BlockReason=:BlockReason, Verified=:Verified,"));
    q.add(QStringLiteral("VerifiedComment=:VerifiedComment where ID=:ID"));
    q.bind(QStringLiteral("Процент"), t.Percent)
        .bind(QStringLiteral("ЧасТариф"), t.Hour)
        .bind(QStringLiteral("КмТариф"), t.Km)
        .bind(QStringLiteral("ТнТариф"), t.Tonne)
        .bind(QStringLiteral("КубТариф"), t.Cube)
        .bind(QStringLiteral("Block"), d.GetBool(t.Block))
        .bind(QStringLiteral("BlockReason"), t.BlockReason)
        .bind(QStringLiteral("Verified"), d.GetBool(t.Verified))
        .bind(QStringLiteral("VerifiedComment"), t.VerifiedComment)
        .bind(QStringLiteral("ID"), id)
        .exec();
    // Only a switch of the mark is logged. A new reason for a driver who stays blocked is stored
    // without a log entry.
    if (t.Block != wasBlocked) {
        const QString reason = t.BlockReason.trimmed();
        m_ctx.SaveToLog(t.Block ? QString(QStringLiteral("Блокировка водителя ") + name
                                          + (reason.isEmpty() ? QString() : QString(QStringLiteral(": ") + reason)))
                                : QString(QStringLiteral("Снятие блокировки водителя ") + name));
    }
    // Follows the same rule: a changed comment alone is stored but not logged.
    if (t.Verified != wasVerified) {
        m_ctx.SaveToLog(t.Verified ? QString(QStringLiteral("Проверка водителя ") + name + QStringLiteral(" службой безопасности"))
                                   : QString(QStringLiteral("Снятие отметки о проверке водителя ") + name));
    }
    m_ctx.notices().post({kDrivers, id, Change::Kind::Changed});
    tr.commit();
    return {};
}

}  // namespace kv
