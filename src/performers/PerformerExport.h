// The export of the performer list: one sheet "Исполнители" with a row per
// performer, vehicle and driver whose main vehicle it is (active ones of
// active vehicle types), the performer's columns merged over its rows.
#pragma once

#include <QList>

#include <functional>
#include <optional>

namespace kv {

class AppContext;

namespace office {
class Workbook;
}

// progress(done, total) after each row; nullopt when the performers have
// no active vehicle with an active driver.
std::optional<office::Workbook> PerformerExportWorkbook(AppContext& ctx, const QList<int>& ids,
                                                        const std::function<void(int, int)>& progress = {});

}  // namespace kv
