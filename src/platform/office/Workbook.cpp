/*
 * Turns a spreadsheet book into a package of XML parts and back. A Workbook is a handle on one
 * WorkbookData, which holds the package, the sheets in tab order, and the style and string tables
 * made on first use. Creating or opening a book first settles the workbook part, since the styles,
 * strings and sheets are reached through its relations. Adding or removing a sheet has to change
 * the XML, the relations, the content types and the sheet list together, because active tabs and
 * sheet-local names refer to sheets by position. Serialising a changed book first prepares it for
 * recalculation and finishes each sheet.
 */
#include "platform/office/OfficeError.h"
#include "platform/office/WorkbookData.h"
#include "platform/office/Xml.h"

#include <QFileInfo>

namespace kv::office {

// The children of the workbook element in the sequence the SpreadsheetML schema prescribes. It
// goes to xml::ensure wherever a child may have to be created, because a child out of sequence
// makes the part invalid.
#define WB_ORDER {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", \
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", \
    "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"}

namespace {

const char* kSheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

const char* kNewSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"12.75\"/>"
    "<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\"/></worksheet>";

// Picks the message by path: an empty one gives the text without a file name, for callers that
// know none. The old-format advice ignores case, so "Book.XLS" gets it, while "Book.xlsx" does not
// end in ".xls" and falls through to the last text.
QString notWorkbook(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("Файл <b>не является книгой</b> электронной таблицы (.xlsx).");
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return QStringLiteral("Файл %1 в старом формате <b>.xls</b>: сохраните его как книгу <b>.xlsx</b>.")
            .arg(boldFileName(path));
    return QStringLiteral("Файл %1 <b>не является книгой</b> электронной таблицы (.xlsx).").arg(boldFileName(path));
}

}  // namespace

// ---- WorkbookData

Styles& WorkbookData::style()
{
    // Built on first use and then kept. An empty stylesPart means no usable style part was found,
    // so a minimal one is created. workbookPart must be set by then, as the new relation hangs on
    // it.
    if (!styles) {
        if (stylesPart.isEmpty()) {
            // A new part needs three things to be found by a reader: the part itself, a relation
            // from the workbook part and a content type override. The second fill is there because
            // Excel reserves the first two fills for none and gray125.
            stylesPart = QStringLiteral("xl/styles.xml");
            package.create(stylesPart,
                           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
                           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
                           "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/>"
                           "<bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
                           "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf "
                           "numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles "
                           "count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>");
            addRelation(package, workbookPart, ns::kRelBase + QStringLiteral("styles"), stylesPart);
            setOverride(package, stylesPart, "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
        }
        styles = std::make_unique<Styles>(package, stylesPart);
    }
    return *styles;
}

SharedStrings& WorkbookData::sst()
{
    // Works as style() does: an existing part is wrapped, otherwise an empty table is created,
    // related and given its content type, and the object is kept for later calls.
    if (!strings) {
        if (sharedStringsPart.isEmpty()) {
            sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
            package.create(sharedStringsPart,
                           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"0\" uniqueCount=\"0\"/>");
            addRelation(package, workbookPart, ns::kRelBase + QStringLiteral("sharedStrings"), sharedStringsPart);
            setOverride(package, sharedStringsPart,
                        "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
        }
        strings = std::make_unique<SharedStrings>(package, sharedStringsPart);
    }
    return *strings;
}

pugi::xml_node WorkbookData::workbook()
{
    // Calls touch() before handing out the editable root, so code that only looks should use
    // workbookRead() instead.
    touch();
    return package.edit(workbookPart).document_element();
}

pugi::xml_node WorkbookData::workbookRead() const { return package.read(workbookPart).document_element(); }

void WorkbookData::loadSheets()
{
    // Relations are read once and serve both the two shared tables and the sheets. A styles or
    // strings relation whose target is not in the package is passed over, which leaves the part
    // name as it was and lets style() or sst() create the part when needed.
    const QList<Relation> rels = relations(package, workbookPart);
    for (const Relation& r : rels) {
        if (r.type == ns::kRelBase + QStringLiteral("styles") && package.contains(r.target))
            stylesPart = r.target;
        if (r.type == ns::kRelBase + QStringLiteral("sharedStrings") && package.contains(r.target))
            sharedStringsPart = r.target;
    }
    sheets.clear();
    for (pugi::xml_node s : xml::child(workbookRead(), "sheets").children()) {
        if (!xml::is(s, "sheet"))
            continue;
        // This is the relationship id, not the sheetId number; the relation carrying it leads to
        // the sheet's part.
        const QString id = xml::text(xml::attr(s, "id"));
        QString part;
        for (const Relation& r : rels)
            if (r.id == id)
                part = r.target;
        // A sheet without its part stops the load. Skipping it would shift the later sheets
        // against their elements, and activeTab and localSheetId count by those positions.
        if (part.isEmpty() || !package.contains(part))
            throw OfficeError(notWorkbook({}));
        // (a chart sheet is a sheet without cells)
        sheets.push_back(makeSheet(*this, part));
    }
    // Every later method may rely on at least one sheet: activeSheet() and setActiveSheet() clamp
    // to the range 1 to sheetCount(), which needs an upper bound of 1 or more. removeSheet() keeps
    // the rule by refusing the last sheet.
    if (sheets.empty())
        throw OfficeError(notWorkbook({}));
}

// ---- Workbook

Workbook::Workbook() : d(std::make_unique<WorkbookData>()) {}
// A move hands over only the pointer. The WorkbookData stays at its address, so the reference
// given to makeSheet remains valid.
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

Workbook Workbook::create(const QString& firstSheetName, const Font& standardFont)
{
    Workbook wb;
    Package& p = wb.d->package;
    p.create(QStringLiteral("[Content_Types].xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>");
    p.create(QStringLiteral("_rels/.rels"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    p.create(QStringLiteral("xl/workbook.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets/><calcPr calcId=\"191029\"/></workbook>");
    // Must be set before style(), which adds its relation to this part.
    wb.d->workbookPart = QStringLiteral("xl/workbook.xml");
    // the standard font: Arial 10 unless asked otherwise
    wb.d->style();
    // Rewrites the first font of the table just created. The children are put in the order b, sz,
    // name, family, charset, which is why bold is prepended once the size is in.
    pugi::xml_node font = xml::child(xml::child(p.edit(wb.d->stylesPart).document_element(), "fonts"), "font");
    font.remove_children();
    font.append_child("sz").append_attribute("val").set_value(QString::number(standardFont.size.value_or(10)).toUtf8().constData());
    if (standardFont.bold.value_or(false))
        font.prepend_child("b");
    font.append_child("name").append_attribute("val").set_value(standardFont.name.value_or(QStringLiteral("Arial")).toUtf8().constData());
    font.append_child("family").append_attribute("val") = 2;
    font.append_child("charset").append_attribute("val") = 204;
    // The Styles object was built before the font was rewritten. Dropping it makes the next
    // style() call build a new one from the edited part.
    wb.d->styles.reset();
    // With no sheets yet, whatever position is asked for counts as the end, so this becomes sheet
    // 1. The next two calls need it, as sheet(1) throws on an empty book.
    wb.addSheet(firstSheetName);
    wb.sheet(1).select({1, 1});
    // the tab of the first sheet is selected
    wb.setActiveSheet(1);
    return wb;
}

Workbook Workbook::open(const QString& path)
{
    Workbook wb;
    try {
        wb.d->package = Package::load(path);
    } catch (const OfficeError&) {
        // An existing .xls file that fails to load gets the advice to convert it. A missing one
        // keeps the loader's own error, which would otherwise be hidden by that advice.
        if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) && QFileInfo::exists(path))
            throw OfficeError(notWorkbook(path));
        throw;
    }
    try {
        // An empty source name asks for the relations of the package itself. Only the tail of the
        // type is compared, so the base of the URI does not matter.
        for (const Relation& r : relations(wb.d->package, QString()))
            if (r.type.endsWith(QStringLiteral("/officeDocument")))
                wb.d->workbookPart = r.target;
        // The root element is checked too, because other office packages have the same kind of
        // main relation: a .docx gets this far, but its root is "document".
        if (wb.d->workbookPart.isEmpty() || !wb.d->package.contains(wb.d->workbookPart)
            || !xml::is(wb.d->package.read(wb.d->workbookPart).document_element(), "workbook"))
            throw OfficeError(notWorkbook(path));
        // Errors from here carry no file name, as loadSheets() does not know the path; the last
        // handler replaces them with a message that names the file.
        wb.d->loadSheets();
    } catch (const OfficeLimitError&) {
        // Handlers are tried in order, so this one has to stand before the general one. A limit
        // error then leaves unchanged instead of being reported as "not a workbook".
        throw;
    } catch (const OfficeError&) {
        throw OfficeError(notWorkbook(path));
    }
    return wb;
}

Workbook Workbook::fromData(const QByteArray& data)
{
    // Takes the same steps as open(), but with no path to name, so errors of the package and of
    // loadSheets() go out as they are.
    Workbook wb;
    wb.d->package = Package::fromData(data);
    for (const Relation& r : relations(wb.d->package, QString()))
        if (r.type.endsWith(QStringLiteral("/officeDocument")))
            wb.d->workbookPart = r.target;
    if (wb.d->workbookPart.isEmpty() || !wb.d->package.contains(wb.d->workbookPart)
        || !xml::is(wb.d->package.read(wb.d->workbookPart).document_element(), "workbook"))
        throw OfficeError(notWorkbook({}));
    wb.d->loadSheets();
    return wb;
}

int Workbook::sheetCount() const { return int(d->sheets.size()); }

Sheet& Workbook::sheet(int index)
{
    // Sheets count from 1: with three of them, 1 to 3 are valid and 0 or 4 throws. The list holds
    // pointers, so the reference returned survives the insertion of other sheets, but not the
    // removal of its own.
    if (index < 1 || index > sheetCount())
        throw OfficeError(QStringLiteral("В книге нет <b>листа %1</b>.").arg(index));
    return *d->sheets[size_t(index - 1)];
}

Sheet* Workbook::sheet(const QString& name)
{
    // Case is ignored, as Excel does when it compares sheet names. Unlike the lookup by index, a
    // miss gives nullptr and callers have to test for it.
    for (auto& s : d->sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

Sheet& Workbook::addSheet(const QString& name, int beforeIndex)
{
    Package& p = d->package;
    const QString part = freePartName(p, QStringLiteral("xl/worksheets/sheet"), QStringLiteral(".xml"));
    p.create(part, kNewSheet);
    setOverride(p, part, kSheetType);
    const QString rel = addRelation(p, d->workbookPart, ns::kRelBase + QStringLiteral("worksheet"), part);
    pugi::xml_node wb = d->workbook();
    pugi::xml_node sheets = xml::ensure(wb, "sheets", WB_ORDER);
    // A new sheetId has to be unique, and deleted sheets leave gaps, so it is one above the
    // highest in use: ids 1 and 5 give 6, where a count would give 3.
    int maxId = 0;
    for (pugi::xml_node s : sheets.children())
        maxId = std::max(maxId, s.attribute("sheetId").as_int());
    // A position outside 1 to sheetCount() means the end.
    const bool last = beforeIndex < 1 || beforeIndex > sheetCount();
    pugi::xml_node before;
    if (!last) {
        int i = 0;
        for (pugi::xml_node s : sheets.children())
            if (xml::is(s, "sheet") && ++i == beforeIndex)
                before = s;
    }
    const std::string elementName = xml::name(wb, "sheet");
    pugi::xml_node s = before ? sheets.insert_child_before(elementName.c_str(), before) : sheets.append_child(elementName.c_str());
    // A passing name: setName() puts in the real one at the end, when the Sheet object exists.
    s.append_attribute("name") = "-";
    s.append_attribute("sheetId") = maxId + 1;
    s.append_attribute("r:id").set_value(rel.toUtf8().constData());
    // The object goes to the same place in the list as its element in the XML. Before sheet 2 of
    // three, this is index 1, and the old sheets 2 and 3 move up.
    const size_t at = last ? d->sheets.size() : size_t(beforeIndex - 1);
    d->sheets.insert(d->sheets.begin() + qsizetype(at), makeSheet(*d, part));
    // Names local to the sheets after it keep their sheets.
    if (!last)
        for (pugi::xml_node dn : xml::child(wb, "definedNames").children())
            if (dn.attribute("localSheetId") && dn.attribute("localSheetId").as_int() >= int(at))
                dn.attribute("localSheetId").set_value(dn.attribute("localSheetId").as_int() + 1);
    Sheet& added = *d->sheets[at];
    added.setName(name);
    return added;
}

void Workbook::removeSheet(int index)
{
    // The only sheet cannot be removed, since a book must have at least one.
    if (index < 1 || index > sheetCount() || sheetCount() == 1)
        throw OfficeError(QStringLiteral("Нельзя удалить <b>лист %1</b>.").arg(index));
    Package& p = d->package;
    pugi::xml_node wb = d->workbook();
    pugi::xml_node sheets = xml::child(wb, "sheets");
    int i = 0;
    QString rel;
    for (pugi::xml_node s : sheets.children())
        if (xml::is(s, "sheet") && ++i == index) {
            // The relationship id is taken before the element goes, because it is the link to the
            // sheet's part. The loop must end here, as its current node no longer exists.
            rel = xml::text(xml::attr(s, "id"));
            sheets.remove_child(s);
            break;
        }
    QString sheetPart;
    // The target is looked up while the relation still exists; after removeRelation() the part
    // could not be found through it.
    for (const Relation& r : relations(p, d->workbookPart))
        if (r.id == rel)
            sheetPart = r.target;
    removeRelation(p, d->workbookPart, rel);
    if (!sheetPart.isEmpty()) {
        // its own parts (notes, their drawing) go with it
        for (const Relation& r : relations(p, sheetPart)) {
            // An external target is not a part of this package, so there is nothing to remove for
            // it.
            if (r.external)
                continue;
            const QString type = r.type.section(u'/', -1);
            if (type == u"comments" || type == u"vmlDrawing") {
                p.remove(r.target);
                removeOverride(p, r.target);
            }
        }
        // The sheet's own relations go only now, since the loop above had to read them.
        p.remove(relsPartOf(sheetPart));
        p.remove(sheetPart);
        removeOverride(p, sheetPart);
    }
    d->sheets.erase(d->sheets.begin() + (index - 1));
    pugi::xml_node names = xml::child(wb, "definedNames");
    for (pugi::xml_node dn = names.first_child(); dn;) {
        // The next sibling is fetched first, because removing dn would invalidate the way on from
        // it.
        pugi::xml_node next = dn.next_sibling();
        if (dn.attribute("localSheetId")) {
            // Names local to the removed sheet go and those of later sheets move down. Removing
            // sheet 2 of three drops names with 1, turns 2 into 1 and leaves 0 alone; names
            // without the attribute belong to the whole book.
            const int local = dn.attribute("localSheetId").as_int();
            if (local == index - 1)
                names.remove_child(dn);
            else if (local > index - 1)
                dn.attribute("localSheetId").set_value(local - 1);
        }
        dn = next;
    }
    if (activeSheet() > sheetCount() || activeSheet() == index)
        setActiveSheet(1);
}

int Workbook::activeSheet() const
{
    // Missing elements or a missing attribute read as 0 in pugixml, which gives sheet 1. The clamp
    // covers an activeTab beyond the last sheet.
    const pugi::xml_node view = xml::child(xml::child(d->workbookRead(), "bookViews"), "workbookView");
    return std::clamp(view.attribute("activeTab").as_int() + 1, 1, sheetCount());
}

void Workbook::setActiveSheet(int index)
{
    // An index out of range is pulled in rather than refused: 9 in a book of three sheets selects
    // sheet 3, stored as activeTab 2.
    index = std::clamp(index, 1, sheetCount());
    pugi::xml_node wb = d->workbook();
    pugi::xml_node views = xml::ensure(wb, "bookViews", WB_ORDER);
    pugi::xml_node view = xml::child(views, "workbookView");
    if (!view)
        view = views.append_child(xml::name(wb, "workbookView").c_str());
    view.remove_attribute("activeTab");
    view.append_attribute("activeTab") = index - 1;
    // firstSheet says at which tab the tab bar starts; without it the bar starts at the first one.
    view.remove_attribute("firstSheet");
    // only the active sheet's tab is selected
    for (size_t i = 0; i < d->sheets.size(); ++i) {
        // Each sheet part is edited, not just the chosen one, because a mark left on another would
        // make Excel open the two as a group, where typing goes into both.
        pugi::xml_node ws = d->package.edit(sheetPart(*d->sheets[i])).document_element();
        for (pugi::xml_node v : xml::child(ws, "sheetViews").children()) {
            v.remove_attribute("tabSelected");
            if (int(i) == index - 1)
                v.prepend_attribute("tabSelected") = 1;
        }
    }
}

// Although const, this may add a style part to a book that has none: constness does not reach
// through the unique_ptr to WorkbookData.
Font Workbook::standardFont() const { return d->style().standardFont(); }

QString Workbook::definedName(const QString& name, int sheetIndex) const
{
    for (pugi::xml_node dn : xml::child(d->workbookRead(), "definedNames").children()) {
        QString n = xml::text(dn.attribute("name"));
        // Built-in names are stored with this six-character prefix, so "_xlnm.Print_Area" is found
        // as "Print_Area".
        if (n.startsWith(QStringLiteral("_xlnm.")))
            n = n.mid(6);
        // Turned into a number from 1, with 0 for a name of the whole book. A stored 2 answers
        // only to sheetIndex 3, and a sheet's lookup does not fall back to a book-wide name. No
        // match gives an empty string.
        const int local = dn.attribute("localSheetId") ? dn.attribute("localSheetId").as_int() + 1 : 0;
        if (n.compare(name, Qt::CaseInsensitive) == 0 && local == sheetIndex)
            return xml::text(dn);
    }
    return {};
}

QByteArray Workbook::toData() const
{
    // An unchanged book skips all this and its package is serialised as it stands. A changed one
    // is altered here in spite of the const.
    if (d->changed) {
        // Cached results of formulas may be stale now: the program that
        // opens the book calculates them again; the calculation chain,
        // only a hint, goes.
        pugi::xml_node wb = d->workbook();
        pugi::xml_node calc = xml::ensure(wb, "calcPr", WB_ORDER);
        calc.remove_attribute("fullCalcOnLoad");
        calc.append_attribute("fullCalcOnLoad") = 1;
        for (const Relation& r : relations(d->package, d->workbookPart))
            if (r.type.endsWith(QStringLiteral("/calcChain"))) {
                d->package.remove(r.target);
                removeOverride(d->package, r.target);
                removeRelation(d->package, d->workbookPart, r.id);
            }
        for (auto& s : d->sheets)
            finishSheet(*s);
        // Cleared last, after d->workbook() above has called touch(), so that a second call
        // without edits goes straight to the package.
        d->changed = false;
    }
    return d->package.toData();
}

void Workbook::save(const QString& path) const
{
    // The bytes are complete before writing starts, so an error in toData() leaves an existing
    // file as it was.
    writeFileAtomically(path, toData());
}

}  // namespace kv::office
