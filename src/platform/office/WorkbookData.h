// The insides of a workbook shared by its files. Internal to the document
// layer.
#pragma once

#include "platform/office/Package.h"
#include "platform/office/Spreadsheet.h"
#include "platform/office/Styles.h"

#include <QHash>

#include <map>
#include <memory>
#include <vector>

namespace kv::office {

namespace ns {
inline constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline const QString kRelBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
}  // namespace ns

// The relationships of a part and content types of the package.
QString relsPartOf(const QString& part);
QString resolveTarget(const QString& part, const QString& target);
QString relativeTarget(const QString& fromPart, const QString& toPart);
struct Relation {
    QString id, type, target;  // target resolved to a part name
    bool external = false;
};
QList<Relation> relations(const Package& p, const QString& part);
QString addRelation(Package& p, const QString& part, const QString& type, const QString& targetPart);
void removeRelation(Package& p, const QString& part, const QString& id);
void setOverride(Package& p, const QString& part, const char* contentType);
void removeOverride(Package& p, const QString& part);
void ensureDefault(Package& p, const char* extension, const char* contentType);
// A part name not yet used: "xl/comments3.xml" for ("xl/comments", ".xml").
QString freePartName(const Package& p, const QString& stem, const QString& suffix);

class SharedStrings {
public:
    SharedStrings(Package& p, const QString& part);
    int count() const { return int(m_items.size()); }
    QString text(int i) const;
    QList<Run> runs(int i, const Font& cellFont) const;
    int add(const QString& text);
    int addRich(const QList<Run>& runs, const Font& cellFont);
    static QString itemText(const pugi::xml_node& si);

private:
    pugi::xml_node edit();
    Package& m_package;
    QString m_part;
    std::vector<pugi::xml_node> m_items;
    QHash<QString, int> m_plain;
    bool m_indexed = false;
};

std::unique_ptr<Sheet> makeSheet(WorkbookData& book, const QString& part);
// The sheet's part name; what a changed sheet needs before it is saved.
QString sheetPart(const Sheet& sheet);
void finishSheet(Sheet& sheet);

struct WorkbookData {
    Package package;
    QString workbookPart;
    QString stylesPart;
    QString sharedStringsPart;
    std::unique_ptr<Styles> styles;
    std::unique_ptr<SharedStrings> strings;
    std::vector<std::unique_ptr<Sheet>> sheets;
    bool changed = false;

    Styles& style();
    SharedStrings& sst();
    pugi::xml_node workbook();          // for changes
    pugi::xml_node workbookRead() const;
    void loadSheets();
    void touch() { changed = true; }
};

}  // namespace kv::office
