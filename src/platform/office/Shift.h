// Moving what refers to rows and columns when rows or columns are inserted
// or deleted: single positions, areas and the references inside formulas
// and names. Internal to the document layer.
#pragma once

#include "platform/office/Cells.h"

#include <QString>

#include <functional>
#include <optional>

namespace kv::office {

struct Shift {
    bool rows = true;  // rows, or columns
    int at = 1;        // the first row (column) inserted or deleted
    int count = 0;     // > 0 inserted before `at`, < 0 deleted from `at`

    // A row (column) number after the change; nullopt when it was deleted.
    std::optional<int> index(int i) const;
    // An area after the change: it grows when the insertion is inside it,
    // shrinks when rows of it are deleted; nullopt when all of it went.
    std::optional<Area> area(const Area& a) const;
    // A position that cannot vanish (a picture's corner): clamped to the
    // first row after the deleted ones.
    int clamp(int i) const;
};

// Every cell or area reference of a formula (outside quoted text), with
// the sheet it names ("" when none), rewritten by `edit`: it gets the
// reference text without the sheet and gives the new text (or "#REF!").
using RefEditor = std::function<QString(const QString& sheet, const QString& ref)>;
QString rewriteReferences(const QString& formula, const RefEditor& edit);

// A reference's text ("$A$1", "B2:C5") moved by the shift; "#REF!" when
// deleted.
QString shiftReference(const QString& ref, const Shift& shift);
// A reference moved by rows and columns, absolute parts ($) kept.
QString offsetReference(const QString& ref, int rows, int cols);

// The sheet name as formulas write it: quoted when it needs to be.
QString quotedSheetName(const QString& name);

}  // namespace kv::office
