// Workbooks given for import, of any bytes: reading them as the imports
// read them does not crash, whatever layout of any mode the rows meet, and
// every cell read as a number, a date, a date and time or a pay type gives
// a value or nothing.
#include "imports/ImportColumns.h"
#include "imports/ImportSheet.h"
#include "platform/office/OfficeError.h"

#include <cstdint>

using namespace kv::imports;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SheetRows rows;
    try {
        rows = ReadWorkbookData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const kv::office::OfficeError&) {
        return 0;
    }
    for (int mode = kFirstMode; mode <= kLastMode; ++mode) {
        const QList<SheetLayout> layouts = {SheetLayout::Default(mode), SheetLayout::Template(mode, {RequiredCodes(mode).first(), mode})};
        for (const SheetLayout& layout : layouts) {
            const SheetRows data = DataRows(rows, layout);
            for (const QStringList& row : data)
                for (int code : ModeCodes(mode))
                    (void)CellOf(row, layout, code);
        }
    }
    for (const QStringList& row : rows)
        for (const QString& cell : row) {
            (void)ReadNumber(cell);
            (void)ReadInteger(cell);
            (void)ReadDate(cell);
            (void)ReadDateTime(cell);
            (void)PayTypeFromText(cell);
        }
    return 0;
}
