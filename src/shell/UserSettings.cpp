#include "shell/UserSettings.h"

#include "platform/db/Query.h"
#include "shell/AppContext.h"

#include <exception>

namespace kv {

namespace {

enum class OptionWrite { None, IfMissing, Save };

// How an option is written at exit: not at all when it is as read; only
// while still missing when no row held it and it is as the pages gave it
// then (another workstation may have stored one meanwhile); else saved.
template <class V>
OptionWrite optionWrite(const QHash<QString, V>& read, const QHash<QString, V>& absent, const QString& key, const V& value)
{
    if (const auto r = read.constFind(key); r != read.cend())
        return *r == value ? OptionWrite::None : OptionWrite::Save;
    if (const auto a = absent.constFind(key); a != absent.cend() && *a == value)
        return OptionWrite::IfMissing;
    return OptionWrite::Save;
}

}  // namespace

bool UserSettings::Load(AppContext& ctx)
{
    SettingsStore& s = ctx.settings();
    m_paramsRead.clear();
    m_constantsRead.clear();
    m_paramsAbsent.clear();
    m_constantsAbsent.clear();
    // The sign-in has filled the favourites just before.
    m_favoritesRead = MY_FAV_LIST;

    s.LoadParamRecordValue(QString::fromUtf16(SettingsStore::kBulkLoad));
    personal = PersonalOptions::FromSettings(s);
    for (const auto& [key, value] : personal.ToSettings())
        if (const int read = s.LoadParamRecordValue(key); read != -1)
            m_paramsRead.insert(key, read);
    const bool standard = !AnyJournalColumnShown(s);
    if (standard)
        personal.SetStandardLayout();
    for (const auto& [key, value] : personal.ToSettings())
        if (!m_paramsRead.contains(key))
            m_paramsAbsent.insert(key, value);

    documentKinds = ActiveDateColumnKinds(ctx.db());
    s.LoadConstantRecordValue(QString::fromUtf16(SettingsStore::kBulkLoad));
    system = SystemOptions::FromSettings(s, documentKinds);
    // Empty values too: an option read empty and saved unchanged is not
    // written over what another workstation stored meanwhile. An empty
    // value reads as the option's standard one (the units "Т" and "М3", a
    // box's default): saved as it read, it is as unchanged.
    for (const SystemPage page : {SystemPage::System, SystemPage::Documents, SystemPage::Additional}) {
        for (const auto& [key, value] : system.ToSettings(page)) {
            if (!s.HasConstantRecord(key))
                m_constantsAbsent.insert(key, value);
            else if (const QString stored = s.LoadConstantRecordValue(key); !stored.isEmpty())
                m_constantsRead.insert(key, stored);
            else
                m_constantsRead.insert(key, value);
        }
    }

    HandToCaches(ctx);
    return standard;
}

void UserSettings::HandToCaches(AppContext& ctx) const
{
    ReferenceCaches& c = ctx.caches();
    c.DayForPay = system.DayForPay();
    c.Currency = system.CurrencyValue;
    c.CurFirstTarif = system.FirstTarif.toLower();
    c.CurSecondTarif = system.SecondTarif.toLower();
    c.UseTKM = system.UseTKM;
}

void UserSettings::Save(AppContext& ctx, const SystemPagesShown& shown, bool maximised)
{
    ctx.CheckConnection();
    std::exception_ptr failed;
    try {
        saveOptions(ctx, shown, maximised);
    } catch (...) {
        failed = std::current_exception();
    }
    // The favourites and the end of the session, also when the options could
    // not be written. Favourites this run did not change are not written:
    // another workstation (one that took the session over) may have stored
    // its own meanwhile.
    if (!m_favoritesRead || *m_favoritesRead != MY_FAV_LIST) {
        db::Query q(ctx.db(), QStringLiteral("update Пользователи set Favorites=:Favorites where ID=:ID"));
        q.bind(QStringLiteral("Favorites"), FavoritesText(MY_FAV_LIST))
            .bind(QStringLiteral("ID"), ctx.session().UserID);
        q.exec();
        m_favoritesRead = MY_FAV_LIST;
    }
    EndSessionMark(ctx);
    if (failed)
        std::rethrow_exception(failed);
}

void UserSettings::SaveParamNow(AppContext& ctx, const QString& key, int value)
{
    ctx.settings().SaveParamValue(key, value);
    m_paramsRead.insert(key, value);
}

void UserSettings::saveOptions(AppContext& ctx, const SystemPagesShown& shown, bool maximised)
{
    SettingsStore& s = ctx.settings();
    // One transaction: the options are stored together or not at all.
    db::Transaction tx(ctx.db());
    for (const auto& [key, value] : personal.ToSettings()) {
        switch (optionWrite(m_paramsRead, m_paramsAbsent, key, value)) {
        case OptionWrite::None: break;
        case OptionWrite::IfMissing: s.AddParamValueIfMissing(key, value); break;
        case OptionWrite::Save: s.SaveParamValue(key, value); break;
        }
    }
    // The window state is the session's: a session another workstation took
    // over (the sign-in frees one idle for two hours) keeps the new holder's.
    if (HoldsSessionMark(ctx))
        s.SaveParamValue(QStringLiteral("MaxWindowState"), maximised ? 1 : 0);
    const QList<std::pair<bool, SystemPage>> blocks = {
        {shown.system, SystemPage::System},
        {shown.documents, SystemPage::Documents},
        {shown.additional, SystemPage::Additional},
    };
    for (const auto& [visible, page] : blocks) {
        if (!visible)
            continue;
        for (const auto& [key, value] : system.ToSettings(page)) {
            switch (optionWrite(m_constantsRead, m_constantsAbsent, key, value)) {
            case OptionWrite::None: break;
            case OptionWrite::IfMissing: s.AddConstantValueIfMissing(key, value); break;
            case OptionWrite::Save: s.SaveConstantValue(key, value); break;
            }
        }
    }
    tx.commit();
}

bool HoldsSessionMark(AppContext& ctx)
{
    db::Query q(ctx.db(), QStringLiteral("select PC from Пользователи where ID=:ID"));
    q.bind(QStringLiteral("ID"), ctx.session().UserID).open();
    return q.eof() || q.str(QStringLiteral("PC")) == ctx.session().WorkstationID;
}

void EndSessionMark(AppContext& ctx)
{
    // Another workstation may have taken the session over (the sign-in frees
    // one idle for two hours): its mark stays.
    // A workstation whose identifier could not be read marked it with none
    // (stored as null): compared as an empty text alike.
    const QString pc = ctx.session().WorkstationID;
    db::Query q(ctx.db(), QStringLiteral("update Пользователи set ST=0 where ID=:ID and coalesce(PC, '')=:PC"));
    q.bind(QStringLiteral("ID"), ctx.session().UserID).bind(QStringLiteral("PC"), pc.isEmpty() ? QStringLiteral("") : pc);
    q.exec();
}

QString FavoritesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

}  // namespace kv
