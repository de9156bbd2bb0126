/*
 * Loads and stores the agreed terms and own prices of one counterparty, and looks after its folder
 * of request blanks. The owner kind given at construction decides table, columns, rights and price
 * lists in the calls that follow. Edited copies of what Load and LoadPrices returned go to Save,
 * which reads the row again, puts back the values the user has no right to change and writes the
 * rest in one transaction. The blank methods share BlankFolder for the path and BlankNames for the
 * file names.
 */
#include "firms/Terms.h"

#include "firms/PerformerTags.h"
#include "platform/db/Query.h"
#include "platform/db/TextColumns.h"
#include "platform/office/BlankLocator.h"
#include "shell/AppContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

using db::Query;

}  // namespace

TermsStore::TermsStore(AppContext& ctx, TermsOwner owner, int id) : m_ctx(ctx), m_owner(owner), m_id(id) {}

// One of two fixed names, so it can go straight into the SQL text, where a table cannot be a bound
// parameter.
QString TermsStore::table() const
{
    return m_owner == TermsOwner::Client ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители");
}

bool TermsStore::Editable() const
{
    const Rights& r = m_ctx.rights();
    return m_owner == TermsOwner::Client ? r.ACCESS_EDITOR_TTT : r.ACCESS_EDITOR_WRK_EDIT;
}

bool TermsStore::MayChangeDelay() const
{
    return m_owner == TermsOwner::Client ? m_ctx.rights().ACCESS_EDITOR_CLT_LIM : m_ctx.rights().ACCESS_EDITOR_WRK_LIM;
}

bool TermsStore::MayChangeDebt() const
{
    return m_owner == TermsOwner::Client ? m_ctx.rights().ACCESS_EDITOR_CLT_DEBT : m_ctx.rights().ACCESS_EDITOR_WRK_DEBT;
}

bool TermsStore::MayCheck() const
{
    return m_owner == TermsOwner::Worker && m_ctx.rights().ACCESS_WORKER_CHECK;
}

// Returns nullopt when the row is missing; a counterparty marked inactive still loads, and Save
// tests for that separately. Tags are not read here and stay unset, so terms saved straight back
// leave the performer's tags alone.
std::optional<CounterpartyTerms> TermsStore::Load()
{
    m_ctx.CheckConnection();
    Query q(m_ctx.db(), QStringLiteral("select * from %1 where ID=:ID").arg(table()));
    q.bind(QStringLiteral("ID"), m_id).open();
    if (q.isEmpty())
        return std::nullopt;
    CounterpartyTerms t;
    const bool client = m_owner == TermsOwner::Client;
    t.Name = q.str(client ? QStringLiteral("Организация") : QStringLiteral("Исполнитель"));
    t.PayCond = q.str(QStringLiteral("PayCond"));
    t.DayForPay = q.integer(QStringLiteral("DayForPay"));
    t.LimitAction = q.integer(QStringLiteral("LimitAction")) == 1;
    t.DayForDoc = q.integer(client ? QStringLiteral("CltDayForDoc") : QStringLiteral("WrkDayForDoc"));
    t.MaxDebt = q.number(QStringLiteral("MaxDebt"));
    t.Block = q.boolean(QStringLiteral("Block"));
    t.BlockReason = q.str(QStringLiteral("BlockReason"));
    t.PresetID = q.integer(QStringLiteral("Preset_ID"));
    t.StopMail = q.integer(QStringLiteral("StopMail")) == 1;
    if (client) {
        t.SourceID = q.integer(QStringLiteral("Source_ID"));
        t.Insure = q.number(QStringLiteral("Insure"));
        t.Bonus = q.number(QStringLiteral("Bonus"));
        t.DocExchange = q.str(QStringLiteral("DocExchange"));
        t.Conditions = q.str(QStringLiteral("Conditions"));
    } else {
        t.Verified = q.boolean(QStringLiteral("Verified"));
        t.VerifiedComment = q.str(QStringLiteral("VerifiedComment"));
    }
    return t;
}

TermsPrices TermsStore::LoadPrices()
{
    m_ctx.CheckConnection();
    db::Database& db = m_ctx.db();
    const bool client = m_owner == TermsOwner::Client;
    // The braces fill Vehicles, Fixed and Services by position. The three lists have one type, so
    // a changed order here or in TermsPrices would still compile and mix up the grids.
    return {LoadPriceLines(db, client ? ClientVehiclePrices() : WorkerVehiclePrices(), m_id),
            LoadPriceLines(db, client ? ClientFixedRates() : WorkerFixedRates(), m_id),
            LoadPriceLines(db, client ? ClientServicePrices() : WorkerServicePrices(), m_id)};
}

QList<QPair<int, QString>> TermsStore::Presets()
{
    // Presets are the SMS rows marked PD_PRESET in ServicePass; the name to show stands in
    // ServiceLogin.
    Query q(m_ctx.db(), QStringLiteral("select ID, ServiceLogin from SMS where ServicePass=:P order by ServiceLogin"));
    q.bind(QStringLiteral("P"), QStringLiteral("PD_PRESET"));
    QList<QPair<int, QString>> list;
    for (q.open(); !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("ServiceLogin"))});
    return list;
}

QList<QPair<int, QString>> TermsStore::Sources()
{
    Query q(m_ctx.db(), QStringLiteral("select ID, Наименование from Источники where Active=:A order by Наименование"));
    q.bind(QStringLiteral("A"), m_ctx.dialect().GetBool(true));
    QList<QPair<int, QString>> list;
    for (q.open(); !q.eof(); q.next())
        list.append({q.integer(QStringLiteral("ID")), q.str(QStringLiteral("Наименование"))});
    return list;
}

Refusal TermsStore::Save(const CounterpartyTerms& in, const TermsPrices& prices, const std::optional<CounterpartyTerms>& read)
{
    m_ctx.CheckConnection();
    if (!Editable())
        return catalogue::AccessDenied();
    // The counterparty deleted elsewhere (removed, or marked inactive as the
    // lists delete it): the terms and prices typed are not written for a row
    // no list shows.
    const QString gone = m_owner == TermsOwner::Client ? QStringLiteral("Клиент <b>удален</b> другим пользователем.")
                                                       : QStringLiteral("Исполнитель <b>удален</b> другим пользователем.");
    // Read afresh rather than taken from the window: it supplies the guarded values as they stand
    // now and the name for the log.
    const std::optional<CounterpartyTerms> old = Load();
    if (!old)
        return catalogue::NotStored(gone);
    // Each right is applied on its own. Without the delay right, a typed DayForPay of 30 over a
    // stored 14 goes back to 14 and LimitAction is restored with it, while a changed PayCond still
    // goes through.
    CounterpartyTerms t = in;
    if (!MayChangeDelay()) {
        t.DayForPay = old->DayForPay;
        t.LimitAction = old->LimitAction;
    }
    if (!MayChangeDebt())
        t.MaxDebt = old->MaxDebt;
    if (!MayCheck()) {
        t.Verified = old->Verified;
        t.VerifiedComment = old->VerifiedComment;
    }
    // A text longer than its column is refused with a message, never cut.
    return catalogue::StoreText([&]() -> Refusal {
        db::Database& db = m_ctx.db();
        const bool client = m_owner == TermsOwner::Client;
        db::Transaction tr(db);
        // Tested again within the transaction, since the row may have gone since Load, and Load
        // does not notice an inactive one. It comes before the first write, so a refusal here
        // leaves prices and terms untouched.
        if (const Refusal r = catalogue::GoneOrInactive(db, table(), m_id, gone))
            return r;
        SavePriceLines(db, client ? ClientVehiclePrices() : WorkerVehiclePrices(), m_id, prices.Vehicles);
        SavePriceLines(db, client ? ClientFixedRates() : WorkerFixedRates(), m_id, prices.Fixed);
        SavePriceLines(db, client ? ClientServicePrices() : WorkerServicePrices(), m_id, prices.Services);

        // The column name doubles as the parameter name, so one list feeds both the SET text and
        // the bindings below: PayCond gives "PayCond=:PayCond". A column added here must exist in
        // both tables; one that belongs to a single owner goes into that owner's branch.
        QList<QPair<QString, QVariant>> values = {
            {QStringLiteral("PayCond"), t.PayCond},
            {QStringLiteral("DayForPay"), qMax(0, t.DayForPay)},
            {QStringLiteral("MaxDebt"), t.MaxDebt},
            {QStringLiteral("Block"), db.dialect().GetBool(t.Block)},
            {QStringLiteral("BlockReason"), t.BlockReason},
            {QStringLiteral("Preset_ID"), t.PresetID},
            {QStringLiteral("LimitAction"), t.LimitAction ? 1 : 0},
            {QStringLiteral("StopMail"), t.StopMail ? 1 : 0},
        };
        if (client) {
            // A negative day count is stored as 0, so -3 becomes 0, as with DayForPay above.
            values << QPair<QString, QVariant>{QStringLiteral("CltDayForDoc"), qMax(0, t.DayForDoc)}
                   << QPair<QString, QVariant>{QStringLiteral("Source_ID"), t.SourceID}
                   << QPair<QString, QVariant>{QStringLiteral("Insure"), t.Insure}
                   << QPair<QString, QVariant>{QStringLiteral("Bonus"), t.Bonus}
                   << QPair<QString, QVariant>{QStringLiteral("Conditions"), t.Conditions};
            // Compared with what the window read, not with old: if it read "A", the export has
            // since stored "B" and the field still says "A", the column is left out and "B" stays.
            // Without read it is always written.
            if (!read || t.DocExchange != read->DocExchange)
                values << QPair<QString, QVariant>{QStringLiteral("DocExchange"),
                                                   db::LeftText(t.DocExchange, terms_limits::DocExchange)};
        } else {
            values << QPair<QString, QVariant>{QStringLiteral("WrkDayForDoc"), qMax(0, t.DayForDoc)}
                   << QPair<QString, QVariant>{QStringLiteral("Verified"), db.dialect().GetBool(t.Verified)}
                   << QPair<QString, QVariant>{QStringLiteral("VerifiedComment"), t.VerifiedComment};
        }
        QStringList sets;
        for (const auto& [c, v] : values)
            sets << c + QStringLiteral("=:") + c;
        Query q(db, QStringLiteral("update %1 set %2 where ID=:ID").arg(table(), sets.join(QStringLiteral(", "))));
        for (const auto& [c, v] : values)
            q.bind(c, v);
        q.bind(QStringLiteral("ID"), m_id).exec();
        // Tags are stored apart from the update above. An unset value skips them, while a given
        // empty list is still passed on.
        if (!client && t.Tags)
            SavePerformerTags(db, m_id, *t.Tags);
        // Logged under the stored name, since Name in the terms passed in is whatever the caller
        // filled in.
        m_ctx.SaveToLog((client ? QStringLiteral("Редактирование тарифов и условий Клиента ")
                                : QStringLiteral("Редактирование тарифов и условий Исполнителя ")) + old->Name);
        m_ctx.notices().post({table(), m_id, Change::Kind::Changed});
        tr.commit();
        return {};
    });
}

// Builds the path without touching the disk; PrepareBlanks makes the folder. The name is read from
// the row at each call, so the path follows a renaming. The refusal is written on failure only,
// and the empty result tells of the failure even without it.
QString TermsStore::BlankFolder(const QString& programDir, Refusal* refusal) const
{
    const bool client = m_owner == TermsOwner::Client;
    const QString column = client ? QStringLiteral("Организация") : QStringLiteral("Исполнитель");
    Query q(m_ctx.db(), QStringLiteral("select %1 from %2 where ID=:ID").arg(column, table()));
    q.bind(QStringLiteral("ID"), m_id).open();
    const QString name = q.isEmpty() ? QString() : q.str(column);
    // The request documents look for the blanks under the name; a name
    // that names no folder of its own finds none there, so none is made.
    const QString folder = office::BlankLocator::counterpartFolder(name);
    if (folder == QString::fromUtf8(office::BlankLocator::kNoFolder)) {
        if (refusal)
            *refusal = {QStringLiteral("Ошибка"),
                        QStringLiteral("Наименование %1 <b>%2</b> не может быть именем папки бланков.<br>"
                                       "Оно не должно быть пустым, «.» или «..» и содержать знаки <b>/</b> и <b>\\</b>.")
                            .arg(client ? QStringLiteral("клиента") : QStringLiteral("исполнителя"), name.toHtmlEscaped())};
        return {};
    }
    const QString kind = client ? QStringLiteral("Клиенты") : QStringLiteral("Исполнители");
    return QDir(programDir).filePath(QStringLiteral("Бланки/%1/%2/").arg(kind, folder));
}

// The order matters: HasBlank takes the first name as the request blank.
QStringList TermsStore::BlankNames() const
{
    if (m_owner == TermsOwner::Client)
        return {QStringLiteral("Заявка_Клт.doc"), QStringLiteral("Заявка_Клт_печать.doc"), QStringLiteral("ММ_Заявка_Клт.doc"),
                QStringLiteral("ММ_Заявка_Клт_печать.doc")};
    return {QStringLiteral("Заявка_Исп.doc"), QStringLiteral("Заявка_Исп_печать.doc"), QStringLiteral("ММ_Заявка_Исп.doc"),
            QStringLiteral("ММ_Заявка_Исп_печать.doc")};
}

// Passes no refusal on, so a name unfit for a folder simply reads as no blank.
bool TermsStore::HasBlank(const QString& programDir) const
{
    const QString folder = BlankFolder(programDir);
    return !folder.isEmpty() && !office::BlankLocator(folder).existing(BlankNames().first()).isEmpty();
}

// True says that the folder is there, not that a file was copied: a blank absent from the common
// ones is passed over.
bool TermsStore::PrepareBlanks(const QString& programDir)
{
    const QString folder = BlankFolder(programDir);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const office::BlankLocator common(QDir(programDir).filePath(QStringLiteral("Бланки")));
    const office::BlankLocator own(folder);
    for (const QString& name : BlankNames()) {
        // A blank of either format there is the counterparty's own: a copy
        // in the new format would be taken before an old one.
        if (!own.existing(name).isEmpty())
            continue;
        const QString source = common.existing(name);
        // The copy keeps the name of the file found, not the one asked for, because existing may
        // return the other format and the extension must fit the content.
        if (!source.isEmpty())
            QFile::copy(source, QDir(folder).filePath(QFileInfo(source).fileName()));
    }
    return true;
}

}  // namespace kv
