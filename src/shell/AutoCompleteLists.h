// The five auto-complete lists of the main window: 1 loading addresses,
// 2 unloading addresses, 3 cargo names, 4 vehicle makes, 5 trailer makes.
// Entries are unique within a list (exact comparison), a list holds at most
// 30,000 of them, and they are never removed one by one: a loader clears the
// list and fills it anew.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace kv {

class AutoCompleteLists {
public:
    enum List { LoadAddress = 1, UnloadAddress = 2, Cargo = 3, CarMake = 4, TrailerMake = 5 };
    static constexpr int kLists = 5;
    static constexpr int kMaxItems = 30000;

    // Whether list t holds s; a t outside 1 to 5 holds nothing.
    bool BaseItemExists(const QString& s, int t) const;
    // Appends s when it is new and the list is not full.
    void AddItemToBase(const QString& s, int t);
    // Up to three entries of list t that contain s (without regard to case),
    // in list order, joined by line feeds; "" for no match or an empty s.
    QString GetBaseItems(const QString& s, int t) const;

    int count(int t) const;
    // Entry i (1 to count) of list t; "" outside.
    QString item(int t, int i) const;
    void clear(int t);

private:
    const QStringList* list(int t) const;
    QStringList m_lists[kLists];
    QSet<QString> m_index[kLists];  // the same entries, for the look-ups
};

}  // namespace kv
