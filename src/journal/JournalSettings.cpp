#include "journal/JournalSettings.h"

#include "platform/db/Query.h"
#include "shell/PersonalOptions.h"
#include "shell/SettingsStore.h"
#include "shell/SystemOptions.h"

namespace kv {

namespace {

// The name of an active document kind; "" when there is none of that ID.
QString activeDocumentKind(db::Database& db, int id)
{
    if (id <= 0)
        return {};
    db::Query q(db, QStringLiteral("select ВидДока from ВидыДокументов where ID=:ID and Активно=:Активно"));
    q.bind(QStringLiteral("ID"), id).bind(QStringLiteral("Активно"), db.dialect().GetBool(true));
    q.open();
    return q.eof() ? QString() : q.str(QStringLiteral("ВидДока"));
}

}  // namespace

void JournalSettings::applyPersonal(const PersonalOptions& user)
{
    GridFontSize = user.GridFontSize;
    BandsShow = RowColoring(user.BandsShow);
    SortType = user.SortType;
    OrderPriority = user.OrderPriority;
    OrderPriorityDesc = user.OrderPriorityDesc;
    HideHeaders = user.HideHeaders;
    HideZeros = user.HideZeros;
    ThousandSeparate = user.ThousandSeparate;
    HideTime = user.HideTime;
    TitleLines = user.TitleLines;
    HorizontalLines = user.HorizontalLines;
    VerticalLines = user.VerticalLines;
    CleverMode = user.CleverMode;
    PageView = user.PageView;
    PageOrderCount = user.PageOrderCount < 0 ? 1000 : user.PageOrderCount;
}

void JournalSettings::Apply(const PersonalOptions& user, const SystemOptions& o)
{
    applyPersonal(user);
    Currency = o.CurrencyValue;
    UseOrderState = o.UseOrderState;
    ManualOrderNumber = o.ManualOrderNumber;
    EnableOrderHideZeros = o.EnableOrderHideZeros;
    EnableOrderHideCurrency = o.EnableOrderHideCurrency;
    InsuranceService = o.InsuranceService;
    MultySelection = o.MultySelection;
    FilterMode = o.FilterMode;
    SameMode = o.SameMode < 0 ? 1 : o.SameMode;
    titles.FirstTarif = o.FirstTarif.isEmpty() ? ColumnTitleTexts{}.FirstTarif : o.FirstTarif;
    titles.SecondTarif = o.SecondTarif.isEmpty() ? ColumnTitleTexts{}.SecondTarif : o.SecondTarif;
    // The event-date columns as the pages hold them now: a kind chosen during
    // the run shows at once, "(нет)" empties the column. A stored kind that
    // is no longer offered keeps its ID and loses its title, as at the load.
    ShowDoc1 = o.ShowDoc[0].id;
    ShowDoc2 = o.ShowDoc[1].id;
    titles.ShowDocTitle1 = o.ShowDoc[0].chosen() ? o.ShowDoc[0].title : QString();
    titles.ShowDocTitle2 = o.ShowDoc[1].chosen() ? o.ShowDoc[1].title : QString();
}

void JournalSettings::Load(SettingsStore& settings, db::Database& db, bool standardLayout)
{
    // The user's options are the ones the settings window edits.
    settings.LoadParamRecordValue(QString::fromUtf16(SettingsStore::kBulkLoad));
    PersonalOptions user = PersonalOptions::FromSettings(settings);
    if (standardLayout)
        user.SetStandardLayout();
    applyPersonal(user);

    settings.LoadConstantRecordValue(QString::fromUtf16(SettingsStore::kBulkLoad));
    auto constant = [&](const char* key) { return settings.LoadConstantRecordValue(QString::fromLatin1(key)); };
    auto box = [&](const char* key) { return constant(key) == u"1"; };
    Currency = constant("CurrencyValue");
    UseOrderState = box("UseOrderState");
    ManualOrderNumber = box("ManualOrderNumber");
    EnableOrderHideZeros = box("EnableOrderHideZeros");
    EnableOrderHideCurrency = box("EnableOrderHideCurrency");
    InsuranceService = box("InsuranceService");
    MultySelection = box("MultySelection");
    const QString filterMode = constant("FilterMode");
    FilterMode = filterMode == u"1" ? 1 : (filterMode == u"2" ? 2 : 0);
    const QString sameMode = constant("SameMode");
    SameMode = sameMode == u"0" ? 0 : (sameMode == u"2" ? 2 : 1);

    titles = ColumnTitleTexts{};
    if (const QString t = constant("FirstTarif"); !t.isEmpty())
        titles.FirstTarif = t;
    if (const QString t = constant("SecondTarif"); !t.isEmpty())
        titles.SecondTarif = t;
    // An event-date column whose kind is no longer active keeps the kind but
    // loses its title.
    auto eventColumn = [&](const char* idKey, const char* nameKey, int& kind, QString& title) {
        kind = constant(idKey).trimmed().toInt();
        const QString name = activeDocumentKind(db, kind);
        title = name.isEmpty() ? QString() : (constant(nameKey).isEmpty() ? name : constant(nameKey));
    };
    eventColumn("ShowDoc1_ID", "ShowDoc1_Name", ShowDoc1, titles.ShowDocTitle1);
    eventColumn("ShowDoc2_ID", "ShowDoc2_Name", ShowDoc2, titles.ShowDocTitle2);
}

}  // namespace kv
