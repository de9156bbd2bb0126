// The saved report layouts users keep in the shared database.
//
// Model (what a later reader of these rows may rely on):
//   Отчеты      one row per definition: ID, Тип (the kind below), Отчет (the
//               name users see), User_ID (kinds 1 and 2: the owner, or -1 for
//               a set every user sees; other kinds: who created it, never a
//               filter) and, for kind 3, TemplateFile, FirstRow, ShowName,
//               ShowSign, ShowTitle.
//   ОтчетНабор  the definition's parameters as name and integer value:
//               "ColType<p>" the column code at position p (from 1) and, for
//               kinds 1 and 2 only, "ColShow<p>" 1 when that position is in
//               the report, 0 when not.
// Kinds: 1 the summary report's column sets, 2 the financial report's, 3 the
// report constructor's definitions, 11..15 the import templates.
// "_LAST_REPORT_" is each user's own set of kinds 1 and 2 holding the columns
// of that user's last run; it is never listed. "(По умолчанию)" is not stored:
// it is the built-in set (every code in order, all shown).
// A name is unique within its kind whatever its owner. Every value reaches
// the statements bound; each save runs in one transaction.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kv::db {
class Database;
}

namespace kv::colreport {

enum DefinitionKind : int {
    SummarySet = 1,
    FinancialSet = 2,
    ConstructorKind = 3,
};

inline constexpr int kPublicOwner = -1;
inline const char* const kLastReport = "_LAST_REPORT_";
inline const char* const kDefaultSet = "(По умолчанию)";
// The longest name the dialogs take.
inline constexpr int kNameLength = 255;

// A column set of kinds 1 and 2: per position (index 0 is position 1) the
// column code and whether it is in the report.
struct ColumnSet {
    QList<int> codes;
    QList<bool> shown;

    int size() const { return int(codes.size()); }
    int shownCount() const;
    // The first position (from 0) that holds the code; -1 when none does.
    int positionOf(int code) const;
    bool operator==(const ColumnSet&) const = default;
};

// Every code 1..n in its order, all shown.
ColumnSet DefaultColumnSet(int n);

// The column sets of kinds 1 and 2 of one user.
class ColumnSets {
public:
    ColumnSets(db::Database& db, int kind, int userId);

    // The names the user may choose: the user's own and the public sets, by
    // name, without the last-run set (the default not included).
    QStringList List() const;
    // A set the user may choose, by name; 0 when there is none.
    int Find(const QString& name) const;
    // Whether any set of the kind, of any owner, has the name.
    bool NameTaken(const QString& name) const;
    // Stores a new set (public or the user's own) with its columns; 0 when
    // the name is taken (nothing is written).
    int Create(const QString& name, bool isPublic, const ColumnSet& set);
    // Reads the stored positions over `set`: a position the set does not
    // store keeps its value; codes outside 1..size are ignored.
    void Load(int id, ColumnSet& set) const;
    // The user's last-run set over `set`; false when the user has none.
    bool LoadLast(ColumnSet& set) const;
    // Stores the columns as the user's last-run set (made on the first run).
    void SaveLast(const ColumnSet& set);
    // Deletes a set the user sees (own or public) by name, its parameter
    // rows first; false when there is none.
    bool Delete(const QString& name);

private:
    int lastId() const;
    void write(int id, const ColumnSet& set);

    db::Database& m_db;
    int m_kind;
    int m_userId;
};

// A report constructor's definition (kind 3): its name, the blank it fills
// (a file name of the program's blank folder, without folder and
// extension; empty for a new workbook), the sheet row the data start from,
// the three display options and the column codes by position.
struct ConstructorDefinition {
    int id = 0;  // 0 until stored
    QString name;
    QString templateFile;
    int firstRow = 1;
    bool showName = true;   // "Заголовок"
    bool showSign = true;   // "Подпись"
    bool showTitle = true;  // "Наименования"
    QList<int> codes;
};

// The most columns a definition holds.
inline constexpr int kMaxConstructorColumns = 100;

// The report constructor's definitions, every user's.
class ConstructorDefinitions {
public:
    ConstructorDefinitions(db::Database& db, int userId);

    // ID and name of every definition, by name.
    QList<std::pair<int, QString>> List() const;
    // Whether another definition (not exceptId) has the name.
    bool NameTaken(const QString& name, int exceptId = 0) const;
    // A stored definition; a position without its row holds code 0.
    std::optional<ConstructorDefinition> Load(int id) const;
    // Stores the definition whole (the header and exactly its positions):
    // a new one (id 0) gets its ID and the user as its author; an existing
    // one keeps its author. False when the name is taken (nothing written).
    // Throws std::invalid_argument for more than the most columns or a
    // blank name that is not a plain file name.
    bool Save(ConstructorDefinition& d);
    // Deletes the definition, its positions first.
    void Delete(int id);

    // A blank name is a plain file name: no folder, no "..", no quote.
    static bool PlainTemplateName(const QString& name);

private:
    db::Database& m_db;
    int m_userId;
};


// The import templates (kinds 11..15, one per import mode): a name unique
// within its mode and the column code of each sheet column by position.
// Every user sees, uses, changes and deletes every template of a mode.
struct ImportTemplate {
    int id = 0;  // 0 until stored
    int mode = 0;
    QString name;
    QList<int> codes;
};

// The most columns a template holds.
inline constexpr int kMaxImportColumns = 100;

class ImportTemplates {
public:
    ImportTemplates(db::Database& db, int userId);

    // ID and name of every template of the mode, by name.
    QList<std::pair<int, QString>> List(int mode) const;
    // A template of the mode by name; 0 when there is none.
    int Find(int mode, const QString& name) const;
    // Whether another template of the mode (not exceptId) has the name.
    bool NameTaken(int mode, const QString& name, int exceptId = 0) const;
    // A stored template; nullopt when there is none. A position without its
    // row holds code 0; at most the most columns are read.
    std::optional<ImportTemplate> Load(int id) const;
    // Stores the template whole (its name and exactly its positions) in one
    // transaction: a new one (id 0) gets its ID and the user as its author.
    // False when the name is taken (nothing written). Throws
    // std::invalid_argument for no column or more than the most columns.
    bool Save(ImportTemplate& t);
    // Deletes the template, its positions first.
    void Delete(int id);

private:
    db::Database& m_db;
    int m_userId;
};

}  // namespace kv::colreport
