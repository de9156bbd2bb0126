// The departments of the users (Отделы): a name each, never deleted, only
// made inactive, so that users keep pointing at them. Kept from the user
// card, which needs the right ACCESS_CONTROL_USER; deleting needs
// ACCESS_EDITOR_ADV_DEL as well. Names are unique among the active
// departments and never empty.
#pragma once

#include "shell/Catalogue.h"

#include <QList>

namespace kv {

class AppContext;

inline constexpr int kDepartmentNameLength = 60;

class DepartmentStore {
public:
    explicit DepartmentStore(AppContext& ctx) : m_ctx(ctx) {}

    // The active departments by name.
    QList<catalogue::Row> List();
    // A new department; its ID in id.
    Refusal Create(const QString& name, int* id = nullptr);
    // A new name; the same name does nothing.
    Refusal Rename(int id, const QString& name);
    Refusal Delete(int id);
    bool MayDelete() const;

private:
    AppContext& m_ctx;
};

}  // namespace kv
