// A firm's data for electronic document flow: its participant identifier
// and its operator's name, taxpayer number and code, kept in Константы under
// keys of the firm ("DocExchange_12"). The keys without a firm hold the
// values of earlier databases and are read only as a fallback.
#pragma once

#include <QString>

namespace kv {

class SettingsStore;

namespace edo_limits {
inline constexpr int SenderID = 46;
inline constexpr int Name = 100;
inline constexpr int INN = 10;
inline constexpr int Code = 3;
}  // namespace edo_limits

struct EdoData {
    QString SenderID;  // DocExchange
    QString Name;      // DocExchangeName
    QString INN;       // DocExchangeINN
    QString Code;      // DocExchangeCode
};

// The firm's own keys; all four from the keys without a firm when the
// firm has no participant identifier; then the operator's defaults where
// still empty.
EdoData LoadEdoData(SettingsStore& settings, int firmId);
// Stores the four values under the firm's own keys.
void SaveEdoData(SettingsStore& settings, int firmId, const EdoData& data);
// Stores those of the four values that differ from the ones read, so that
// what another window (the firm's EDO data, an export) stored meanwhile in
// the others stays; a firm with no identifier of its own stored yet takes
// all four under its keys, as SaveEdoData.
void SaveChangedEdoData(SettingsStore& settings, int firmId, const EdoData& read, const EdoData& data);

}  // namespace kv
