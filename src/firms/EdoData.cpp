/*
 * Loads and stores the four electronic document flow values of a firm through SettingsStore, one
 * constant per value. Loading tries the firm's keys, then the general ones, then fills gaps with
 * defaults, so what a caller gets may not be stored under the firm at all. SaveChangedEdoData()
 * therefore needs the values as they were loaded, next to the edited ones.
 */
#include "firms/EdoData.h"

#include "platform/db/TextColumns.h"
#include "shell/SettingsStore.h"

#include <functional>

namespace kv {

namespace {

QString key(const char* stem, int firmId)
{
    return QString::fromLatin1(stem) + QStringLiteral("_") + QString::number(firmId);
}

EdoData read(SettingsStore& settings, const std::function<QString(const char*)>& keyOf)
{
    return {settings.LoadConstantValue(keyOf("DocExchange")), settings.LoadConstantValue(keyOf("DocExchangeName")),
            settings.LoadConstantValue(keyOf("DocExchangeINN")), settings.LoadConstantValue(keyOf("DocExchangeCode"))};
}

}  // namespace

EdoData LoadEdoData(SettingsStore& settings, int firmId)
{
    EdoData d = read(settings, [firmId](const char* stem) { return key(stem, firmId); });
    // The identifier alone decides: when it is empty, a name, number or code stored under the
    // firm's own keys is replaced as well, so values of two sources never mix.
    if (d.SenderID.isEmpty())
        d = read(settings, [](const char* stem) { return QString::fromLatin1(stem); });
    if (d.Name.isEmpty())
        d.Name = QStringLiteral("АО \"ПФ \"СКБ Контур\"");
    if (d.INN.isEmpty())
        d.INN = QStringLiteral("6663003127");
    if (d.Code.isEmpty())
        d.Code = QStringLiteral("2BM");
    return d;
}

void SaveEdoData(SettingsStore& settings, int firmId, const EdoData& data)
{
    settings.SaveConstantValue(key("DocExchange", firmId), db::LeftText(data.SenderID, edo_limits::SenderID));
    settings.SaveConstantValue(key("DocExchangeName", firmId), db::LeftText(data.Name, edo_limits::Name));
    settings.SaveConstantValue(key("DocExchangeINN", firmId), db::LeftText(data.INN, edo_limits::INN));
    settings.SaveConstantValue(key("DocExchangeCode", firmId), db::LeftText(data.Code, edo_limits::Code));
}

void SaveChangedEdoData(SettingsStore& settings, int firmId, const EdoData& read, const EdoData& data)
{
    // Values read from the keys without a firm (or the defaults) become the
    // firm's own at its first save.
    if (settings.LoadConstantValue(key("DocExchange", firmId)).isEmpty()) {
        SaveEdoData(settings, firmId, data);
        return;
    }
    // Compares with what the caller read, not with what is stored now. An unchanged value isn't
    // written, even if the stored one has changed since.
    const auto store = [&](const char* stem, const QString& was, const QString& now, int limit) {
        if (now != was)
            settings.SaveConstantValue(key(stem, firmId), db::LeftText(now, limit));
    };
    store("DocExchange", read.SenderID, data.SenderID, edo_limits::SenderID);
    store("DocExchangeName", read.Name, data.Name, edo_limits::Name);
    store("DocExchangeINN", read.INN, data.INN, edo_limits::INN);
    store("DocExchangeCode", read.Code, data.Code, edo_limits::Code);
}

}  // namespace kv
