// Rows and columns inserted, deleted, copied and repeated, with everything
// that refers to them.
#include "platform/office/OfficeError.h"
#include "platform/office/SheetData.h"

namespace kv::office {

// ---------------------------------------------------------------- the shift of rows or columns

void SheetData::shiftAreaAttr(pugi::xml_node n, const char* attrName, const Shift& s, bool removeNodeWhenGone)
{
    // The attribute holds one or more areas split by spaces, and each is shifted on its own. For a
    // list such as "A1:A3 C5", losing C5 to a deletion leaves the A part in place.
    const pugi::xml_attribute a = n.attribute(attrName);
    if (!a)
        return;
    QStringList out;
    for (const QString& piece : QString::fromUtf8(a.value()).split(u' ', Qt::SkipEmptyParts)) {
        const auto area = Area::parse(piece);
        if (!area) {
            // Text that does not parse as an area is carried over untouched, so it also keeps the
            // node from counting as gone.
            out << piece;
            continue;
        }
        if (const auto moved = s.area(*area))
            out << moved->a1();
    }
    // The node itself may be removed here, so a caller that passes true while walking siblings has
    // to fetch the next sibling before the call.
    if (out.isEmpty() && removeNodeWhenGone) {
        n.parent().remove_child(n);
        return;
    }
    setAttrText(n, attrName, out.join(u' '));
}

void SheetData::shiftFormulas(const Shift& s, const QString& thisSheet, bool qualifiedOnly)
{
    // A reference without a sheet name belongs to the sheet that holds the formula, so it moves
    // only when that sheet is the one shifted. With a shift on Data, both A5 and Data!A5 are moved
    // in formulas on Data, but on other sheets only Data!A5 is. Sheet names compare without regard
    // to case.
    const auto editor = [&](const QString& sheet, const QString& ref) -> QString {
        if (sheet.isEmpty() ? qualifiedOnly : sheet.compare(thisSheet, Qt::CaseInsensitive) != 0)
            return ref;
        return shiftReference(ref, s);
    };
    // For the shifted sheet itself, shift() has already called edit(). Another sheet is opened for
    // editing when its first formula really changes, so sheets that never refer to the shifted one
    // are left alone.
    bool editing = !qualifiedOnly;
    for (pugi::xml_node r : sheetData(false).children()) {
        for (pugi::xml_node c : r.children()) {
            pugi::xml_node f = xml::child(c, "f");
            if (!f)
                continue;
            const QString text = xml::text(f);
            // A qualified reference needs an exclamation mark, so formulas without one are skipped
            // before the costlier rewrite.
            if (qualifiedOnly && !text.contains(u'!'))
                continue;
            const QString moved = rewriteReferences(text, editor);
            if (moved != text) {
                if (!editing) {
                    edit();
                    editing = true;
                }
                f.text().set(moved.toUtf8().constData());
            }
            // The area a shared or array formula covers lies on its own sheet, so it moves with
            // the cells there and is left alone when another sheet was shifted.
            if (!qualifiedOnly && f.attribute("ref"))
                shiftAreaAttr(f, "ref", s, false);
        }
    }
}

// A comment is stored twice: its text in the comments part and its box in the VML drawing. Both
// name the cell, so both are shifted or removed by the same rule, or box and text would part ways.
void SheetData::shiftComments(const Shift& s)
{
    const QString comments = relatedPart(QStringLiteral("comments"));
    if (!comments.isEmpty()) {
        pugi::xml_node root = book.package.edit(comments).document_element();
        pugi::xml_node list = xml::child(root, "commentList");
        for (pugi::xml_node c = list.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (const auto at = Cell::parse(QString::fromUtf8(c.attribute("ref").value()))) {
                // The cell is passed as an area of one cell; an empty result means it was deleted,
                // and its comment goes with it.
                const auto moved = s.area({*at, *at});
                if (moved)
                    setAttrText(c, "ref", moved->first.a1());
                else
                    list.remove_child(c);
            }
            c = next;
        }
    }
    const QString vml = relatedPart(QStringLiteral("vmlDrawing"));
    if (vml.isEmpty())
        return;
    // The texts above are already shifted by now, so a failure to open the drawing costs only the
    // placing of the boxes.
    try {
        pugi::xml_node root = book.package.edit(vml).document_element();
        for (pugi::xml_node shape = root.first_child(); shape;) {
            pugi::xml_node next = shape.next_sibling();
            pugi::xml_node data = xml::child(shape, "ClientData");
            if (data && QString::fromUtf8(data.attribute("ObjectType").value()) == u"Note") {
                pugi::xml_node rowNode = xml::child(data, "Row");
                pugi::xml_node colNode = xml::child(data, "Column");
                // The VML counts rows and columns from 0 while Shift counts from 1, hence the 1
                // added here and taken off again when the result is written.
                const int r = rowNode.text().as_int() + 1, c = colNode.text().as_int() + 1;
                const auto moved = s.area({{r, c}, {r, c}});
                if (!moved) {
                    root.remove_child(shape);
                } else {
                    rowNode.text().set(moved->first.row - 1);
                    colNode.text().set(moved->first.col - 1);
                    pugi::xml_node anchor = xml::child(data, "Anchor");
                    QStringList v = xml::text(anchor).split(u',');
                    if (v.size() == 8) {
                        // The anchor is eight numbers, a cell index followed by an offset for each
                        // edge. Places 2 and 6 are the top and bottom rows, 0 and 4 the left and
                        // right columns; just the pair along the shifted axis changes, and the
                        // offsets stay.
                        const int idx[2] = {s.rows ? 2 : 0, s.rows ? 6 : 4};
                        // A corner must always have a place, even if its own row or column is
                        // deleted, so clamp() is used here instead of index(), which can come back
                        // empty.
                        for (int k : idx)
                            v[k] = QString::number(s.clamp(v[k].trimmed().toInt() + 1) - 1);
                        anchor.text().set(v.join(QStringLiteral(", ")).toUtf8().constData());
                    }
                }
            }
            shape = next;
        }
    } catch (const OfficeError&) {
        // a drawing that is no XML keeps its places
    }
}

void SheetData::shiftDrawing(const Shift& s)
{
    const QString drawing = relatedPart(QStringLiteral("drawing"));
    if (drawing.isEmpty())
        return;
    pugi::xml_node root = book.package.edit(drawing).document_element();
    for (pugi::xml_node anchor : root.children()) {
        if (!xml::is(anchor, "twoCellAnchor") && !xml::is(anchor, "oneCellAnchor"))
            continue;
        // An object set to absolute does not move with the cells, so its anchor is kept.
        if (QString::fromUtf8(anchor.attribute("editAs").value()) == u"absolute")
            continue;
        for (const char* corner : {"from", "to"}) {
            pugi::xml_node p = xml::child(anchor, corner);
            // A oneCellAnchor has no "to" corner; pugixml then gives an empty node, which the
            // check below passes over. Indexes here count from 0 as well.
            pugi::xml_node n = xml::child(p, s.rows ? "row" : "col");
            if (n)
                n.text().set(s.clamp(n.text().as_int() + 1) - 1);
        }
    }
}

// Moves the cells first, then whatever names a cell: formulas on this and the other sheets, areas,
// page breaks, comments, drawings and defined names. A new element that stores cell references has
// to be added here, or it will point at the old place after a shift.
void SheetData::shift(const Shift& s)
{
    pugi::xml_node ws = edit();
    index();
    forgetPlaces();
    // Cells and rows.
    pugi::xml_node sd = sheetData(true);
    if (s.rows) {
        // The next sibling is taken before the row may be removed. The rows that stay keep their
        // order, so they are renumbered in place and need no sorting.
        for (pugi::xml_node r = sd.first_child(); r;) {
            pugi::xml_node next = r.next_sibling();
            if (xml::is(r, "row")) {
                const auto to = s.index(intAttr(r, "r"));
                if (!to) {
                    sd.remove_child(r);
                } else if (*to != intAttr(r, "r")) {
                    r.attribute("r").set_value(*to);
                    // Each cell repeats the row number in its own reference, so renumbering the
                    // row alone would leave the two in conflict.
                    for (pugi::xml_node c : r.children())
                        if (const auto at = cellOf(c))
                            setAttrText(c, "r", Cell{*to, at->col}.a1());
                }
            }
            r = next;
        }
    } else {
        for (pugi::xml_node r : sd.children()) {
            // The spans attribute is an optional hint about the columns a row uses; it would be
            // wrong after columns move, so it is dropped.
            r.remove_attribute("spans");
            for (pugi::xml_node c = r.first_child(); c;) {
                pugi::xml_node next = c.next_sibling();
                if (const auto at = cellOf(c)) {
                    const auto to = s.index(at->col);
                    if (!to)
                        r.remove_child(c);
                    else if (*to != at->col)
                        setAttrText(c, "r", Cell{at->row, *to}.a1());
                }
                c = next;
            }
        }
        // The properties go into a fresh map because moving keys in place could overwrite a column
        // not yet read: inserting one column before 2 sends 2 to 3 while 3 is still waiting to go
        // to 4. Columns pushed past the last one are dropped.
        changeCols([&](std::map<int, ColProps>& cols) {
            std::map<int, ColProps> out;
            for (const auto& [c, p] : cols)
                if (const auto to = s.index(c); to && *to <= kMaxColumn)
                    out[*to] = p;
            cols = std::move(out);
        });
    }
    // Rows and cells now have other numbers, so anything indexed before is out of date.
    indexed = false;
    const QString name = sheetName();
    shiftFormulas(s, name, false);
    for (auto& other : book.sheets)
        if (other->d.get() != this)
            other->d->shiftFormulas(s, name, true);

    // Areas of the sheet.
    if (pugi::xml_node dim = xml::child(ws, "dimension"))
        shiftAreaAttr(dim, "ref", s, false);
    if (pugi::xml_node mc = xml::child(ws, "mergeCells")) {
        for (pugi::xml_node m = mc.first_child(); m;) {
            pugi::xml_node next = m.next_sibling();
            if (xml::is(m, "mergeCell")) {
                const auto area = Area::parse(QString::fromUtf8(m.attribute("ref").value()));
                const auto moved = area ? s.area(*area) : std::nullopt;
                // A merge can shrink to a single cell, which is no longer a merge: A1:A2 becomes
                // A1:A1 when row 2 is deleted, and is removed.
                if (!moved || moved->first == moved->last)
                    mc.remove_child(m);
                else
                    setAttrText(m, "ref", moved->a1());
            }
            m = next;
        }
        // A mergeCells element without entries is not valid in a worksheet, so the empty list goes
        // altogether.
        if (!mc.first_child())
            ws.remove_child(mc);
        else
            mc.attribute("count").set_value(int(std::distance(mc.children().begin(), mc.children().end())));
    }
    // Conditional formats are direct children of the worksheet, one element per group of areas, so
    // the whole worksheet is walked instead of a single list.
    for (pugi::xml_node n = ws.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (xml::is(n, "conditionalFormatting"))
            shiftAreaAttr(n, "sqref", s, true);
        n = next;
    }
    // A group the sheet does not have yields an empty node without children, so its loop does not
    // run.
    for (const char* group : {"dataValidations", "hyperlinks", "ignoredErrors"}) {
        pugi::xml_node g = xml::child(ws, group);
        for (pugi::xml_node n = g.first_child(); n;) {
            pugi::xml_node next = n.next_sibling();
            // Hyperlinks give their place in "ref", the other two kinds in "sqref". An entry whose
            // areas are all deleted is removed.
            shiftAreaAttr(n, n.attribute("sqref") ? "sqref" : "ref", s, true);
            n = next;
        }
    }
    if (pugi::xml_node af = xml::child(ws, "autoFilter"))
        shiftAreaAttr(af, "ref", s, false);
    for (pugi::xml_node view : xml::child(ws, "sheetViews").children()) {
        for (pugi::xml_node n : view.children()) {
            if (xml::is(n, "selection")) {
                shiftAreaAttr(n, "sqref", s, false);
                shiftAreaAttr(n, "activeCell", s, false);
            }
        }
    }
    // Page breaks below (or right of) the change move with it.
    if (pugi::xml_node breaks = xml::child(ws, s.rows ? "rowBreaks" : "colBreaks")) {
        for (pugi::xml_node b = breaks.first_child(); b;) {
            pugi::xml_node next = b.next_sibling();
            const int id = intAttr(b, "id");
            // a break under row id: it stays under that row
            const auto to = id >= 1 ? s.index(id) : std::optional<int>(id);
            if (!to)
                breaks.remove_child(b);
            else
                b.attribute("id").set_value(*to);
            b = next;
        }
    }
    shiftComments(s);
    shiftDrawing(s);
    // Names of the workbook that point into this sheet.
    pugi::xml_node names = xml::child(book.workbookRead(), "definedNames");
    // The workbook is opened for editing once, and only if some name really changes.
    bool namesEdited = false;
    for (pugi::xml_node dn : names.children()) {
        const QString text = xml::text(dn);
        const QString moved = rewriteReferences(text, [&](const QString& sheet, const QString& ref) {
            // Names belong to the workbook, so a reference without a sheet cannot be tied to this
            // sheet and keeps its text.
            if (sheet.compare(name, Qt::CaseInsensitive) != 0)
                return ref;
            return shiftReference(ref, s);
        });
        if (moved != text) {
            if (!namesEdited) {
                book.workbook();
                namesEdited = true;
            }
            dn.text().set(moved.toUtf8().constData());
        }
    }
}

// ---------------------------------------------------------------- Sheet

void Sheet::insertRows(int before, int count)
{
    if (count <= 0 || before < 1 || before > kMaxRow)
        return;
    // A positive count inserts and a negative one deletes. insertRows(5, 2) turns the old row 5
    // into row 7 and leaves 5 and 6 free; row 4 lies above the change, so it can still be read as
    // the model below.
    d->shift(Shift{true, before, count});
    // The new rows take the format of the row above.
    if (before > 1) {
        pugi::xml_node above = d->row(before - 1, false);
        if (!above)
            return;
        for (int k = 0; k < count; ++k) {
            const int r = before + k;
            pugi::xml_node row = d->row(r, true);
            // Style and height are taken over; other attributes of the row above are not.
            for (const char* a : {"s", "customFormat", "ht", "customHeight"})
                if (above.attribute(a))
                    setAttrText(row, a, QString::fromUtf8(above.attribute(a).value()));
            for (pugi::xml_node c : above.children()) {
                const auto at = cellOf(c);
                // Only the style of a cell is taken, not its content. Style 0 is the default, so
                // no cell is created for it.
                if (at && intAttr(c, "s"))
                    SheetData::setStyle(d->cell({r, at->col}, true), intAttr(c, "s"));
            }
        }
    }
}

// Replaces the whole target row, formats included, with a copy of the source. Merges are kept in a
// separate list of the sheet and are left to copyRowMerges().
void SheetData::copyRowCells(int from, int to)
{
    pugi::xml_node source = row(from, false);
    pugi::xml_node target = row(to, true);
    forgetPlaces();
    // The target is emptied before the source is checked, so copying a row that does not exist
    // blanks the target. This also means that from and to must differ.
    target.remove_children();
    for (pugi::xml_attribute a = target.first_attribute(); a;) {
        pugi::xml_attribute next = a.next_attribute();
        // The row number is the target's own identity, so it survives here and is left out when
        // the source's attributes are copied below.
        if (QByteArrayView(a.name()) != "r")
            target.remove_attribute(a);
        a = next;
    }
    if (!source)
        return;
    for (pugi::xml_attribute a : source.attributes())
        if (QByteArrayView(a.name()) != "r")
            target.append_attribute(a.name()).set_value(a.value());
    for (pugi::xml_node c : source.children()) {
        pugi::xml_node copy = target.append_copy(c);
        if (const auto at = cellOf(copy))
            setAttrText(copy, "r", Cell{to, at->col}.a1());
        if (pugi::xml_node f = xml::child(copy, "f")) {
            if (f.attribute("t") || f.attribute("ref")) {
                // Only the formula is taken out; a value stored beside it stays in the copied
                // cell.
                copy.remove_child(f);  // shared formulas stay with their row
            } else {
                // References to the same sheet move by the distance between the rows: copying row
                // 3 to row 5 passes an offset of 2, so B3 becomes B5. References that name a sheet
                // keep their text.
                const QString moved = rewriteReferences(xml::text(f), [&](const QString& sheet, const QString& ref) {
                    return sheet.isEmpty() ? offsetReference(ref, to - from, 0) : ref;
                });
                f.text().set(moved.toUtf8().constData());
            }
        }
    }
}

void SheetData::copyRowMerges(int from, int first, int last)
{
    // Merges inside the row come along in place of the target rows' own;
    // merges over several rows stay as they are. One pass over the merges
    // whatever the number of rows.
    pugi::xml_node ws = edit();
    QList<std::pair<int, int>> spans;  // the columns of the row's merges
    for (pugi::xml_node m : xml::child(ws, "mergeCells").children())
        if (const auto a = Area::parse(QString::fromUtf8(m.attribute("ref").value())))
            if (a->first.row == from && a->last.row == from)
                spans << std::make_pair(a->first.col, a->last.col);
    if (spans.isEmpty())
        return;
    pugi::xml_node mc = xml::ensure(ws, "mergeCells", WS_ORDER);
    int count = 0;
    for (pugi::xml_node m = mc.first_child(); m;) {
        pugi::xml_node next = m.next_sibling();
        const auto a = Area::parse(QString::fromUtf8(m.attribute("ref").value()));
        // Only merges lying wholly within one of the target rows give way; the rest are counted,
        // so the total needs no further pass.
        if (a && a->first.row == a->last.row && a->first.row >= first && a->first.row <= last)
            mc.remove_child(m);
        else
            ++count;
        m = next;
    }
    const std::string name = xml::name(ws, "mergeCell");
    // With B3:D3 merged in row 3 and targets 4 to 6, this adds B4:D4, B5:D5 and B6:D6.
    for (int r = first; r <= last; ++r)
        for (const auto& [c1, c2] : spans) {
            const QByteArray ref = Area{{r, c1}, {r, c2}}.a1().toUtf8();
            mc.append_child(name.c_str()).append_attribute("ref").set_value(ref.constData());
            ++count;
        }
    mc.remove_attribute("count");
    mc.prepend_attribute("count") = count;
}

void Sheet::copyRow(int from, int to)
{
    // Equal rows are turned away because copyRowCells() clears the target before it reads the
    // source, which would wipe the row.
    if (from == to || from < 1 || to < 1 || from > kMaxRow || to > kMaxRow)
        return;
    d->copyRowCells(from, to);
    d->copyRowMerges(from, to, to);
}

// The count includes the template itself: repeatRow(10, 4) moves row 11 and those below it down by
// 3 and fills 11 to 13. The shift comes first, so the copies are made from template formulas that
// already point to the moved cells.
void Sheet::repeatRow(int templateRow, int count)
{
    if (count <= 1 || templateRow + 1 > kMaxRow)
        return;
    // The rows are made empty and then copied whole: their format from
    // the row above would only be replaced.
    if (templateRow + 1 >= 1)
        d->shift(Shift{true, templateRow + 1, count - 1});
    // With templateRow 0 the new rows go in at the top and stay blank, as there is no row to copy.
    if (templateRow < 1)
        return;
    const int last = std::min(templateRow + count - 1, kMaxRow);
    for (int r = templateRow + 1; r <= last; ++r)
        d->copyRowCells(templateRow, r);
    // The merges are added in one call after all the cells, so the merge list is not walked again
    // for each row.
    d->copyRowMerges(templateRow, templateRow + 1, last);
}

void Sheet::deleteRows(int first, int count)
{
    // The count is cut to the rows that are left: starting at kMaxRow - 1, a count of 10 becomes
    // 2. The minus sign makes it a deletion.
    if (count > 0 && first >= 1 && first <= kMaxRow)
        d->shift(Shift{true, first, -std::min(count, kMaxRow - first + 1)});
}

void Sheet::deleteColumns(int first, int count)
{
    // Here false selects columns. deleteColumns(3, 2) takes out C and D, and a cell at E7 becomes
    // C7.
    if (count > 0 && first >= 1 && first <= kMaxColumn)
        d->shift(Shift{false, first, -std::min(count, kMaxColumn - first + 1)});
}

}  // namespace kv::office
