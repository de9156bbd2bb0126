// The tags that filter lists of performers: the names of table Метки of
// one kind (1 performer tags, 2 vehicle tags), in name order.
#pragma once

#include <QList>
#include <QString>

namespace kv {

class AppContext;

struct TagItem {
    int ID = 0;
    QString Name;
};

QList<TagItem> LoadTagItems(AppContext& ctx, int type);

}  // namespace kv
