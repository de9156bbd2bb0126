// A sheet: its rows and cells as read from the part, its name.
#include "platform/office/OfficeError.h"
#include "platform/office/SheetData.h"

#include <QRegularExpression>

namespace kv::office {

// ---------------------------------------------------------------- the sheet

void SheetData::index()
{
    // row() asks for the index on each call, so the walk below runs while the flag is down and
    // later calls end here.
    if (indexed)
        return;
    // The remembered row and cell belong to the state before the walk and must not answer for the
    // map built now.
    forgetPlaces();
    rows.clear();
    int next = 1;
    for (pugi::xml_node r : sheetData(false).children()) {
        if (!xml::is(r, "row"))
            continue;
        int n = intAttr(r, "r", 0);
        // A missing number reads as 0, and one not above the row before is treated the same, so
        // numbers rise in node order: rows 3, 3 and 7 become 3, 4 and 7. row() needs that order to
        // place a new row.
        if (n < 1 || n > kMaxRow || n < next) {
            // rows without a number follow the one before
            if (next > kMaxRow)
                tooLarge(QStringLiteral("больше 1 048 576 строк"));
            n = next;
            // This goes into the parsed tree without edit(), so indexing a sheet does not by
            // itself mark its part to be written back.
            setAttrText(r, "r", QString::number(n));
        }
        rows[n] = r;
        next = n + 1;
        int nextCol = 1;
        for (pugi::xml_node c : r.children()) {
            if (!xml::is(c, "c"))
                continue;
            auto cell = cellOf(c);
            // A cell with no readable address, of another row or not to the right of the one
            // before takes the next column: no address, D1, no address become A1, D1, E1. find()
            // relies on columns rising along the row.
            if (!cell || cell->row != n || cell->col < nextCol) {
                if (nextCol > kMaxColumn)
                    tooLarge(QStringLiteral("больше 16 384 колонок"));
                cell = Cell{n, nextCol};
                setAttrText(c, "r", cell->a1());
            }
            nextCol = cell->col + 1;
        }
    }
    indexed = true;
}

void SheetData::tooLarge(const QString& what) const
{
    // The message is markup, so the sheet's name is escaped; the file is mentioned only when the
    // package has a name.
    QString sheet = QStringLiteral("Лист <b>%1</b>").arg(sheetName().toHtmlEscaped());
    if (!book.package.name().isEmpty())
        sheet += QStringLiteral(" файла ") + boldFileName(book.package.name());
    throw OfficeLimitError(sheet + QStringLiteral(" <b>слишком велик</b> для программы: в нем ") + what + u'.');
}

pugi::xml_node SheetData::row(int r, bool create)
{
    // Off the sheet a lookup answers with a null node, which pugixml lets the caller go on
    // querying, while a request to create throws.
    if (r < 1 || r > kMaxRow) {
        if (create)
            throw OfficeError(QStringLiteral("На листе нет <b>строки %1</b>.").arg(r));
        return {};
    }
    index();
    // Even a remembered row has to pass through edit() when the caller means to change it, or the
    // change would not be marked for saving.
    if (r == lastRow && lastRowNode) {
        if (create)
            edit();
        return lastRowNode;
    }
    if (const auto it = rows.find(r); it != rows.end()) {
        if (create)
            edit();
        lastRow = r;
        lastRowNode = it->second;
        return it->second;
    }
    if (!create)
        return {};
    pugi::xml_node sd = sheetData(true);
    // The row is known to be missing here, so upper_bound gives the first row below it: with rows
    // 1, 2 and 5, row 3 goes in before 5. With none below it is appended.
    const auto after = rows.upper_bound(r);
    pugi::xml_node n = after == rows.end() ? sd.append_child(xml::name(sd, "row").c_str())
                                           : sd.insert_child_before(xml::name(sd, "row").c_str(), after->second);
    n.append_attribute("r") = r;
    rows[r] = n;
    lastRow = r;
    lastRowNode = n;
    return n;
}

pugi::xml_node SheetData::cell(const Cell& at, bool create)
{
    if (at.col < 1 || at.col > kMaxColumn) {
        if (create)
            throw OfficeError(QStringLiteral("На листе нет <b>колонки %1</b>.").arg(at.col));
        return {};
    }
    if (lastCellNode && at == lastCell) {
        if (create)
            edit();
        return lastCellNode;
    }
    // row() marks the part as edited when creating, which is why find() and newCell() do not do so
    // themselves.
    pugi::xml_node r = row(at.row, create);
    if (!r)
        return {};
    pugi::xml_node found = find(r, at, create);
    // A miss is not remembered, so a later call that creates the cell still gets to find().
    if (found) {
        lastCell = at;
        lastCellNode = found;
    }
    return found;
}

pugi::xml_node SheetData::find(pugi::xml_node r, const Cell& at, bool create)
{
    pugi::xml_node before;
    // Rows are mostly written and formatted left to right: the last cell
    // of the row answers without a walk along it.
    bool walk = true;
    // If the last cell is C, a request for F skips the walk and appends, while one for B walks and
    // stops at C. A last child that is no cell, or has no readable address, leaves the full walk
    // on.
    if (pugi::xml_node last = r.last_child(); last && xml::is(last, "c")) {
        if (const auto p = cellOf(last)) {
            if (p->col == at.col)
                return last;
            walk = p->col > at.col;
        }
    }
    for (pugi::xml_node c = walk ? r.first_child() : pugi::xml_node(); c; c = c.next_sibling()) {
        if (!xml::is(c, "c"))
            continue;
        const auto p = cellOf(c);
        if (!p)
            continue;
        if (p->col == at.col)
            return c;
        // The first cell further right ends the search, and a new cell goes in before it.
        if (p->col > at.col) {
            before = c;
            break;
        }
    }
    if (!create)
        return {};
    return newCell(r, before, at);
}

pugi::xml_node SheetData::newCell(pugi::xml_node r, pugi::xml_node before, const Cell& at)
{
    const std::string name = xml::name(r, "c");
    pugi::xml_node c = before ? r.insert_child_before(name.c_str(), before) : r.append_child(name.c_str());
    char ref[16];
    c.append_attribute("r").set_value(refOf(at, ref));
    // A new cell takes the format of its row, or else of its column.
    int s = 0;
    // A row's s counts as its format only together with customFormat. Format 0 is the default and
    // is not written.
    if (r.attribute("customFormat").as_bool())
        s = intAttr(r, "s");
    else
        s = colProps(at.col).style;
    if (s)
        c.append_attribute("s") = s;
    return c;
}

int SheetData::styleAt(const Cell& at)
{
    // An existing cell answers for itself, even with no s (format 0); the row and then the column
    // are asked only when the cell is missing. Nothing is created.
    if (pugi::xml_node c = cell(at, false))
        return intAttr(c, "s");
    pugi::xml_node r = row(at.row, false);
    if (r && r.attribute("customFormat").as_bool())
        return intAttr(r, "s");
    return colProps(at.col).style;
}

QString SheetData::relatedPart(const QString& type)
{
    // The first internal relation of the type whose target is really in the package wins; an empty
    // string means there is none.
    for (const Relation& r : relations(book.package, part))
        if (r.type == ns::kRelBase + type && !r.external && book.package.contains(r.target))
            return r.target;
    return {};
}

QString SheetData::sheetName() const
{
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (book.sheets[i]->d.get() == this)
            return book.sheets[i]->name();
    return {};
}

int SheetData::sheetIndex() const
{
    // The position counts from 1, and 0 means the book does not hold this sheet. The sheet is
    // recognised by the address of its data.
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (book.sheets[i]->d.get() == this)
            return int(i) + 1;
    return 0;
}
// ---------------------------------------------------------------- Sheet

Sheet::Sheet(WorkbookData& book) : m_book(book) {}

QString sheetPart(const Sheet& sheet) { return sheet.d->part; }

void finishSheet(Sheet& sheet)
{
    SheetData& sd = *sheet.d;
    if (!sd.edited)
        return;
    pugi::xml_node ws = sd.read();
    // A part with another root element has no dimension to refresh. Writing through read() is
    // enough here, since an edited sheet is already marked.
    if (!xml::is(ws, "worksheet"))
        return;
    const auto used = sheet.usedRange();
    pugi::xml_node dim = xml::ensure(ws, "dimension", WS_ORDER);
    setAttrText(dim, "ref", used ? used->a1() : QStringLiteral("A1"));
}

std::unique_ptr<Sheet> makeSheet(WorkbookData& book, const QString& part)
{
    std::unique_ptr<Sheet> s(new Sheet(book));
    s->d = std::make_unique<SheetData>(book, part);
    return s;
}

// Defined where SheetData is complete, as the owning pointer needs to delete it.
Sheet::~Sheet() = default;

int Sheet::index() const { return d->sheetIndex(); }

namespace {
pugi::xml_node sheetElement(WorkbookData& book, const SheetData* sd, bool forEdit)
{
    pugi::xml_node wb = forEdit ? book.workbook() : book.workbookRead();
    int i = 0;
    // The element is found by position, so book.sheets must keep the order of the workbook's sheet
    // elements. For a position of 0 the count never matches and the result is null.
    const int wanted = sd->sheetIndex();
    for (pugi::xml_node s : xml::child(wb, "sheets").children())
        if (xml::is(s, "sheet") && ++i == wanted)
            return s;
    return {};
}
}  // namespace

QString Sheet::name() const
{
    return xml::text(sheetElement(m_book, d.get(), false).attribute("name"));
}

void Sheet::setName(const QString& wanted)
{
    QString name;
    // Characters that a sheet name may not hold are dropped, then the rest is cut to 31
    // characters; if nothing is left, the name is made from the sheet's position.
    for (QChar c : wanted)
        if (!QStringView(u"[]:*?/\\").contains(c))
            name += c;
    name = name.left(31);
    if (name.isEmpty())
        name = QStringLiteral("Лист%1").arg(index());
    QString unique = name;
    for (int n = 2;; ++n) {
        bool taken = false;
        for (const auto& s : m_book.sheets)
            if (s.get() != this && s->name().compare(unique, Qt::CaseInsensitive) == 0)
                taken = true;
        if (!taken)
            break;
        // The suffix counts towards the 31 characters: " (2)" takes 4, so at most 27 of the name
        // stay before it.
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(31 - suffix.size()) + suffix;
    }
    // The old name must be read before the attribute is overwritten, as rename() compares prefixes
    // with it.
    const QString old = this->name();
    if (old == unique)
        return;
    sheetElement(m_book, d.get(), true).attribute("name").set_value(unique.toUtf8().constData());
    // Names and formulas that name the sheet follow it.
    const auto rename = [&](const QString& text) -> QString {
        if (!text.contains(u'!'))
            return text;
        QString out;
        // rewrite the sheet prefixes of references naming the old sheet
        static const QRegularExpression kPrefix(QStringLiteral(R"(((?:'(?:[^']|'')+'|[\w.]+)!))"),
                                                QRegularExpression::UseUnicodePropertiesOption);
        qsizetype last = 0;
        auto it = kPrefix.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            QString sheet = m.captured(1);
            sheet.chop(1);
            // Quoted names are compared in their plain form: 'Bob''s' becomes Bob's. A prefix
            // naming another sheet is copied as it stood.
            if (sheet.startsWith(u'\'') && sheet.endsWith(u'\''))
                sheet = sheet.mid(1, sheet.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            out += text.mid(last, m.capturedStart() - last);
            out += sheet.compare(old, Qt::CaseInsensitive) == 0 ? quotedSheetName(unique) + u'!' : m.captured(1);
            last = m.capturedEnd();
        }
        return QString(out + text.mid(last));
    };
    for (pugi::xml_node dn : xml::child(m_book.workbook(), "definedNames").children())
        dn.text().set(rename(xml::text(dn)).toUtf8().constData());
    for (auto& s : m_book.sheets) {
        for (pugi::xml_node r : s->d->sheetData(false).children())
            for (pugi::xml_node c : r.children())
                if (pugi::xml_node f = xml::child(c, "f")) {
                    const QString text = xml::text(f);
                    const QString moved = rename(text);
                    // Sheets whose formulas do not change are not marked as edited, so their parts
                    // are saved as read.
                    if (moved != text) {
                        s->d->edit();
                        f.text().set(moved.toUtf8().constData());
                    }
                }
    }
}

}  // namespace kv::office
