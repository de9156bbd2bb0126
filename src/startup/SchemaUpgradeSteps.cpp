// The step table: the text of schema/upgrade.steps read into steps and their
// operations. Each logical line is a step header ("step N KIND ..."), a
// section ("first:", "main:", "always:") or an operation indented by two
// blanks; a line indented deeper continues the operation above it.
#include "startup/SchemaUpgrade.h"

#include "platform/db/DbError.h"
#include "startup/SchemaUpgradeRoutines.h"

#include <QFile>
#include <QRegularExpression>

namespace kv {

using db::DbError;

namespace {

// Throws, so callers carry on after it without a return of their own. Both placeholders are filled
// by one arg call, so a percent sign quoted from the step text inside why stays as it is.
[[noreturn]] void parseFail(int line, const QString& why)
{
    throw DbError(QStringLiteral("Шаги обновления, строка %1: %2").arg(QString::number(line), why));
}

// "Т.C" into table and column.
void splitColumn(const QString& text, int line, QString* table, QString* column)
{
    // Both parts must be non-empty: ".C", "T." and a text without a dot are refused. The split is
    // at the first dot, so whatever follows it belongs to the column.
    const qsizetype dot = text.indexOf(u'.');
    if (dot <= 0 || dot == text.size() - 1)
        parseFail(line, QStringLiteral("ожидается Таблица.Столбец: \"%1\"").arg(text));
    *table = text.left(dot);
    *column = text.mid(dot + 1);
}

// Makes one column from its name and the text of its type. A type that parseType refuses stops the
// reading here with its own explanation and the line number, before an operation is built from it.
db::ColumnDef parseColumn(const QString& name, const QString& type, int line)
{
    db::ColumnDef c;
    c.name = name;
    QString error;
    if (!db::ColumnDef::parseType(type, &c, &error))
        parseFail(line, error);
    return c;
}

// Splits at the commas outside parentheses.
QStringList splitTopLevel(const QString& text)
{
    // The depth counter keeps the comma inside a type's parentheses from ending a column: "A
    // x(10,2), B y" gives "A x(10,2)" and "B y".
    QStringList parts;
    int depth = 0;
    QString cur;
    for (QChar ch : text) {
        if (ch == u'(')
            ++depth;
        else if (ch == u')')
            --depth;
        if (ch == u',' && depth == 0) {
            parts << cur.trimmed();
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // What follows the last comma is a part too, but an empty rest is dropped, so a trailing comma
    // adds nothing and an empty text gives an empty list.
    if (!cur.trimmed().isEmpty())
        parts << cur.trimmed();
    return parts;
}

// Turns one logical line into an operation. The first word chooses the branch, and each branch
// fills just the fields its type uses; the others keep their defaults. Bad input leaves through
// parseFail with the number of the line where the operation began.
UpgradeOp parseOp(QString text, int line)
{
    UpgradeOp op;
    op.line = line;
    QString word = text.section(u' ', 0, 0);
    // An optional first word limits the operation to one kind of database. It is cut off before
    // the operation word is read, so "server drop T.C" is then parsed as "drop T.C".
    if (word == u"server" || word == u"file") {
        op.only = word == u"server" ? UpgradeOp::Only::Server : UpgradeOp::Only::File;
        text = text.section(u' ', 1).trimmed();
        word = text.section(u' ', 0, 0);
    }
    // Two views of the same tail: rest keeps the text whole for types, column lists and SQL, while
    // words serves the operations that are read word by word.
    const QString rest = text.section(u' ', 1).trimmed();
    const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
    // Counts the words after the operation word. It must run before words[0] and its neighbours
    // are read, since QStringList does not allow an index past its end.
    auto need = [&](qsizetype n) {
        if (words.size() < n)
            parseFail(line, QStringLiteral("не хватает слов в \"%1\"").arg(text));
    };

    if (word == u"add" || word == u"change") {
        need(2);
        op.type = word == u"add" ? UpgradeOp::Add : UpgradeOp::Change;
        QString column;
        splitColumn(words[0], line, &op.table, &column);
        // The type is everything after the first word of rest, so it may itself contain blanks.
        op.column = parseColumn(column, rest.section(u' ', 1), line);
    } else if (word == u"drop") {
        need(1);
        op.type = UpgradeOp::Drop;
        QString column;
        splitColumn(words[0], line, &op.table, &column);
        // Only the name is filled in: a dropped column has no type here, and the rest of op.column
        // must not be relied on.
        op.column.name = column;
    } else if (word == u"rename") {
        need(3);
        op.type = UpgradeOp::Rename;
        QString from;
        splitColumn(words[0], line, &op.table, &from);
        // The old name goes into columns and the new name with its type into column: "rename T.A B
        // x" gives columns {A} and column B of type x.
        op.columns << from;
        op.column = parseColumn(words[1], rest.section(u' ', 2), line);
    } else if (word == u"create") {
        op.type = UpgradeOp::Create;
        const qsizetype open = rest.indexOf(u'(');
        // The last closing parenthesis ends the column list, because types may have parentheses of
        // their own. The first opening one ends the table name, and it must not be the first
        // character.
        const qsizetype close = rest.lastIndexOf(u')');
        if (open <= 0 || close < open)
            parseFail(line, QStringLiteral("ожидается create Таблица (Столбец тип, ...)"));
        op.tableDef.name = rest.left(open).trimmed();
        op.table = op.tableDef.name;
        for (const QString& def : splitTopLevel(rest.mid(open + 1, close - open - 1))) {
            // The first blank parts the name from the type, so a column name cannot contain blanks
            // but a type can.
            const qsizetype sp = def.indexOf(u' ');
            if (sp <= 0)
                parseFail(line, QStringLiteral("нет типа столбца \"%1\"").arg(def));
            op.tableDef.columns << parseColumn(def.left(sp), def.mid(sp + 1), line);
        }
    } else if (word == u"index" || word == u"unique") {
        op.type = word == u"index" ? UpgradeOp::Index : UpgradeOp::Unique;
        // The table name must touch its parenthesis: "T(A, B)" matches, while "T (A, B)" does not,
        // unlike in create. The lazy group stops at the first parenthesis, and the final one must
        // end the line.
        static const QRegularExpression re(QStringLiteral(R"(^(\S+?)\((.*)\)$)"));
        const auto m = re.match(rest);
        if (!m.hasMatch())
            parseFail(line, QStringLiteral("ожидается %1 Таблица(Столбец, ...)").arg(word));
        op.table = m.captured(1);
        op.columns = splitTopLevel(m.captured(2));
        if (op.columns.isEmpty())
            parseFail(line, QStringLiteral("нет столбцов индекса"));
    } else if (word == u"sql") {
        op.type = UpgradeOp::Sql;
        // Continuation lines have been joined with blanks by now, so the statement is a single
        // line. An SQL comment begun with two dashes would therefore swallow the remainder of the
        // statement.
        op.text = rest;
        if (op.text.isEmpty())
            parseFail(line, QStringLiteral("пустой оператор"));
    } else if (word == u"copy") {
        need(1);
        op.type = UpgradeOp::Copy;
        op.source = words[0];
        // list points to where plain words go at the moment. "copy X to A B granted C reading"
        // gives targets {A, B}, granted {C} and reading set. The two flags close the list, so a
        // plain word straight after one of them is an error.
        QStringList* list = nullptr;
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString& w = words[i];
            if (w == u"to") list = &op.targets;
            else if (w == u"granted") list = &op.granted;
            else if (w == u"reading") { op.reading = true; list = nullptr; }
            else if (w == u"per-profile") { op.perProfile = true; list = nullptr; }
            else if (list) *list << w;
            else parseFail(line, QStringLiteral("непонятное слово \"%1\"").arg(w));
        }
        // Either list alone is enough; with both empty the copy would have nowhere to go.
        if (op.targets.isEmpty() && op.granted.isEmpty())
            parseFail(line, QStringLiteral("не указано, куда копировать права"));
    } else if (word == u"guard") {
        need(1);
        op.type = UpgradeOp::Guard;
        op.source = words[0];
    } else if (word == u"fetch" || word == u"replace" || word == u"updater" || word == u"foreign") {
        need(3);
        // These four share one grammar, an address, "to", a file and then optional flags in either
        // order, and differ just in the type recorded.
        op.type = word == u"fetch"     ? UpgradeOp::Fetch
                  : word == u"replace" ? UpgradeOp::Replace
                  : word == u"updater" ? UpgradeOp::Updater
                                       : UpgradeOp::Foreign;
        if (words[1] != u"to")
            parseFail(line, QStringLiteral("ожидается АДРЕС to ФАЙЛ"));
        op.url = words[0];
        op.file = words[2];
        for (qsizetype i = 3; i < words.size(); ++i) {
            if (words[i] == u"readonly") op.readOnly = true;
            else if (words[i] == u"if-missing") op.ifMissing = true;
            else parseFail(line, QStringLiteral("непонятное слово \"%1\"").arg(words[i]));
        }
    } else if (word == u"copyfile") {
        need(3);
        op.type = UpgradeOp::CopyFile;
        if (words[1] != u"to")
            parseFail(line, QStringLiteral("ожидается ФАЙЛ to ФАЙЛ"));
        op.sourceFile = words[0];
        op.file = words[2];
        for (qsizetype i = 3; i < words.size(); ++i) {
            if (words[i] == u"replace") op.replace = true;
            else parseFail(line, QStringLiteral("непонятное слово \"%1\"").arg(words[i]));
        }
    } else if (word == u"code") {
        need(1);
        op.type = UpgradeOp::Code;
        op.text = words[0];
        // The name is looked up while the table is being read, so a misspelt routine is reported
        // before any step is handed to a caller.
        if (!upgrade::FindRoutine(op.text))
            parseFail(line, QStringLiteral("нет операции \"%1\"").arg(op.text));
    } else {
        parseFail(line, QStringLiteral("неизвестная операция \"%1\"").arg(word));
    }
    return op;
}

// Fills the step from its header line. Only the form is checked here: that the numbers run without
// gaps is checked by ParseUpgradeSteps, which knows how many steps came before.
void parseHeader(const QString& text, int line, UpgradeStep* step)
{
    const QStringList w = text.split(u' ', Qt::SkipEmptyParts);
    if (w.size() < 3)
        parseFail(line, QStringLiteral("ожидается step N ВИД"));
    bool ok = false;
    step->number = w[1].toInt(&ok);
    if (!ok || step->number <= 0)
        parseFail(line, QStringLiteral("неверный номер шага \"%1\"").arg(w[1]));
    const QString kind = w[2];
    QString rest = text.section(u' ', 3).trimmed();
    // The "unless" part is cut off first, so that what remains is the plain argument of the kind:
    // "step 7 probe A.B unless C.D" probes A.B with C.D as the exception. The 7 below is the
    // length of "unless " with its blank.
    const qsizetype unless = rest.indexOf(QStringLiteral("unless "));
    if (unless >= 0) {
        if (kind != u"probe" && kind != u"download")
            parseFail(line, QStringLiteral("unless только у шагов probe и download"));
        splitColumn(rest.mid(unless + 7).trimmed(), line, &step->unlessTable, &step->unlessColumn);
        rest = rest.left(unless).trimmed();
    }
    if (kind == u"probe" || kind == u"probe-always") {
        step->kind = kind == u"probe" ? StepKind::Probe : StepKind::ProbeAlways;
        splitColumn(rest, line, &step->probeTable, &step->probeColumn);
    } else if (kind == u"always") {
        step->kind = StepKind::Always;
    } else if (kind == u"rowcheck") {
        step->kind = StepKind::RowCheck;
        step->check = rest;
    } else if (kind == u"filecheck") {
        step->kind = StepKind::FileCheck;
        step->check = rest;
    } else if (kind == u"download") {
        step->kind = StepKind::Download;
        // A download has no argument besides "unless", which is already removed, so anything left
        // over is a mistake.
        if (!rest.isEmpty())
            parseFail(line, QStringLiteral("ожидается unless Таблица.Столбец"));
    } else if (kind == u"index") {
        step->kind = StepKind::Index;
    } else {
        parseFail(line, QStringLiteral("неизвестный вид шага \"%1\"").arg(kind));
    }
    if ((step->kind == StepKind::RowCheck || step->kind == StepKind::FileCheck) && step->check.isEmpty())
        parseFail(line, QStringLiteral("не указана проверка шага"));
}

}  // namespace

// Works in two passes: the first joins raw lines into logical ones, the second hands them out to
// steps and sections. An error in either throws, so a caller gets the whole table or nothing.
QList<UpgradeStep> ParseUpgradeSteps(const QString& text)
{
    // Logical lines: a line indented deeper than an operation continues it.
    struct Line {
        int number;
        int indent;
        QString text;
    };
    QList<Line> lines;
    const QStringList raw = text.split(u'\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString l = raw[i];
        if (l.endsWith(u'\r'))
            l.chop(1);
        const QString t = l.trimmed();
        // Blank lines and lines starting with # are dropped at any indent, even between an
        // operation and its continuation. Inside a continued SQL statement such a line is lost as
        // well.
        if (t.isEmpty() || t.startsWith(u'#'))
            continue;
        int indent = 0;
        while (indent < l.size() && l[indent] == u' ')
            ++indent;
        // A continuation is joined to the operation with one blank and keeps that operation's line
        // number. Only an operation can be continued: a deeper line straight under a header or a
        // section name is refused.
        if (indent > 2) {
            if (lines.isEmpty() || lines.last().indent != 2)
                parseFail(int(i + 1), QStringLiteral("продолжение без начала"));
            lines.last().text += u' ' + t;
            continue;
        }
        lines << Line{int(i + 1), indent, t};
    }

    QList<UpgradeStep> steps;
    // Points into the last step of the list. Appending a step may move the elements, so the
    // pointer is set anew right after each append.
    QList<UpgradeOp>* section = nullptr;
    for (const Line& l : lines) {
        if (l.indent == 0) {
            if (l.text.startsWith(QStringLiteral("step "))) {
                UpgradeStep s;
                parseHeader(l.text, l.number, &s);
                // Steps must be numbered 1, 2, 3 and so on without gaps, so step N stands at index
                // N-1 and the size of the list is the last number. LastUpgradeStep relies on this.
                if (s.number != int(steps.size()) + 1)
                    parseFail(l.number, QStringLiteral("шаг %1 не по порядку").arg(s.number));
                steps << s;
                // Operations written directly under the header belong to main; "main:" is needed
                // just to return from another section.
                section = &steps.last().main;
            } else if (steps.isEmpty()) {
                parseFail(l.number, QStringLiteral("ожидается step"));
            } else if (l.text == u"first:") {
                section = &steps.last().first;
            } else if (l.text == u"main:") {
                section = &steps.last().main;
            } else if (l.text == u"always:") {
                if (steps.last().kind != StepKind::ProbeAlways)
                    parseFail(l.number, QStringLiteral("always: только у шагов probe-always"));
                section = &steps.last().always;
            } else {
                parseFail(l.number, QStringLiteral("ожидается step, first:, main: или always:"));
            }
            continue;
        }
        // An indent of one blank ends up here too, since the first pass joins only deeper lines;
        // so does an operation before the first step.
        if (l.indent != 2 || !section)
            parseFail(l.number, QStringLiteral("операция вне шага"));
        *section << parseOp(l.text, l.number);
    }
    return steps;
}

const QList<UpgradeStep>& UpgradeSteps()
{
    // Read once, at the first call, and kept until the program ends, so the returned reference
    // stays valid. If reading throws, the static stays uninitialised and the next call tries
    // again.
    static const QList<UpgradeStep> steps = [] {
        QFile f(QStringLiteral(":/startup/schema/upgrade.steps"));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Нет описания шагов обновления"));
        return ParseUpgradeSteps(QString::fromUtf8(f.readAll()));
    }();
    return steps;
}

int LastUpgradeStep()
{
    // The count equals the last number because of the numbering rule. The first call may read the
    // table and so may throw.
    return int(UpgradeSteps().size());
}

}  // namespace kv
