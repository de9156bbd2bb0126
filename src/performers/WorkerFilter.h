// The performer filter: the criteria a user ticks (category, reputation, pay
// type, tags) turned into one condition on Исполнители, with every value
// bound, and the settings that produced it, which the window that asked for
// the filter keeps and gives back the next time the filter opens.
//
//   WorkerFilterChoice c;
//   c.groupOn = true;
//   c.group = "Город";
//   WorkerFilterSettings s = BuildWorkerFilter(ctx, c);
//   store.List(s.WorkerFilter);
#pragma once

#include "clients/ClientFilter.h"
#include "platform/db/SqlCondition.h"

#include <QString>

namespace kv {

class AppContext;

// What the filter window holds when "Применить" is pressed.
struct WorkerFilterChoice {
    bool groupOn = false;      // "Категория исполнителей:"
    QString group;             // the category's name; "" none chosen
    bool listOn = false;       // "Репутация исполнителей:"
    int listItem = -1;         // 0 "Белый список", 1 "Черный список", -1 none
    bool payOn = false;        // "Расчет:"
    int payIndex = -1;         // the position in the list of pay types; -1 none
    bool tagOn = false;        // "Метки исполнителя:"
    QString tagNames;          // joined by "; "
    QString tagIds;            // joined by ","
    bool everyTag = false;     // "Все метки"
};

// What the filter hands back to its opener.
struct WorkerFilterSettings {
    SqlCondition WorkerFilter;   // the condition; empty: no filter
    QString WorkerGroupName;     // the category, when it added a condition
    QString WorkerListName;      // the reputation item, when that criterion is ticked
    QString WorkerPayTypeItem;   // the pay type, when it added a condition
    QString WorkerTag;           // the tag names
    QString WorkerTagID;         // the tag keys
    bool EveryWorkerTag = false;

    bool filtered() const { return !WorkerFilter.isEmpty(); }
};

// kWhiteList and kBlackList: the reputation items, shared with the client
// filter.

// The condition and the settings. A category that is not (or no longer)
// there selects no performer; tag keys that are not whole numbers are left
// out.
WorkerFilterSettings BuildWorkerFilter(AppContext& ctx, const WorkerFilterChoice& choice);

}  // namespace kv
