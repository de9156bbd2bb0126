#include "journal/JournalSettings.h"

#include "platform/db/Query.h"
#include "shell/SettingsStore.h"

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

void JournalSettings::SetStandardLayoutOptions()
{
    GridFontSize = 2;
    BandsShow = RowColoring::Off;
    SortType = 2;
    OrderPriority = 1;
    ThousandSeparate = true;
    OrderPriorityDesc = false;
    HideHeaders = false;
    HideZeros = false;
    HideTime = false;
    HorizontalLines = false;
    VerticalLines = false;
}

void JournalSettings::Load(SettingsStore& settings, db::Database& db, bool standardLayout)
{
    settings.LoadParamRecordValue(QString::fromUtf16(SettingsStore::kBulkLoad));
    auto param = [&](const char* key) { return settings.LoadParamRecordValue(QString::fromLatin1(key)); };
    auto choice = [&](const char* key, int first, int last, int otherwise) {
        const int v = param(key);
        return v >= first && v <= last ? v : otherwise;
    };
    GridFontSize = choice("GridFontSize", 1, 3, 2);
    BandsShow = RowColoring(choice("BandsShow", 0, 5, 0));
    SortType = choice("SortType", 0, 2, 2);
    OrderPriority = choice("OrderPriority", 1, 5, 1);
    OrderPriorityDesc = param("OrderPriorityDesc") == 1;
    HideHeaders = param("HideHeaders") == 1;
    HideZeros = param("HideZeros") == 1;
    ThousandSeparate = param("ThousandSeparate") == 1;
    HideTime = param("HideTime") == 1;
    TitleLines = param("TitleLines") != 0;
    HorizontalLines = param("HorizontalLines") != 0;
    VerticalLines = param("VerticalLines") != 0;
    CleverMode = param("CleverMode") != 0;
    const int pageView = param("PageView");
    PageView = pageView != 0 && pageView != -1;
    const int pageSize = param("PageOrderCount");
    PageOrderCount = pageSize < 0 ? 1000 : pageSize;
    if (standardLayout)
        SetStandardLayoutOptions();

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
