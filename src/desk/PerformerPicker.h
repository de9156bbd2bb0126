// The performers a picker offers: every active performer with its INN, by
// name, and the search over name and INN that the picker's box runs.
#pragma once

#include <QList>
#include <QString>

namespace kv {

class AppContext;

struct PerformerChoice {
    int id = 0;
    QString name;
    QString inn;

    // Whether the name or the INN holds the text, letter case aside.
    bool matches(const QString& text) const;
};

QList<PerformerChoice> ActivePerformers(AppContext& ctx);

// The active drivers by name, with their IDs (the INN left empty): every
// one when performerId is 0, else those of the performer's active vehicles,
// by the vehicle or by a binding to it.
QList<PerformerChoice> PerformerDrivers(AppContext& ctx, int performerId);

}  // namespace kv
