// The pick lists of the order and route windows: past loading points,
// unloading points and cargo names of orders (with a client filter, the
// finished orders on demand and values the user hid from the list), and the
// fixed lists of cargo kinds, loading kinds and packing kinds.
#pragma once

#include <QString>
#include <QStringList>

namespace kv {

class AppContext;

// Which past values a list offers; the number is the list's key among the
// hidden values (СкрытыеЗначения.Список).
enum class PastList { Loading = 1, Unloading = 2, Cargo = 3 };

struct PastValueFilter {
    PastList list = PastList::Loading;
    int clientId = 0;         // with onlyClient: that client's orders
    bool onlyClient = false;
    bool withArchive = false;  // finished orders too
    bool withHidden = false;   // the hidden values too
};

// Splits stored point texts ("A; B") into points, drops empty ones, keeps
// each once (letter case aside) and sorts them (letter case aside).
QStringList CollectPastValues(const QStringList& stored);

class PastValueStore {
public:
    explicit PastValueStore(AppContext& ctx) : m_ctx(ctx) {}

    // The values of the list the filter admits; the hidden ones only with
    // withHidden.
    QStringList Values(const PastValueFilter& f);
    // The hidden values of a list.
    QStringList Hidden(PastList list);
    // Hides one value from one list (exactly that value, letter case aside),
    // or returns it; written to the log.
    void Hide(PastList list, const QString& value);
    void Restore(PastList list, const QString& value);

private:
    AppContext& m_ctx;
};

// The fixed lists.
const QStringList& CargoKinds();
const QStringList& LoadingKinds();
const QStringList& PackingKinds();

}  // namespace kv
