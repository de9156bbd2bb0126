// The named-parameter rewriter, the script splitter and the reader of the
// columns a change writes, in both dialects, on any text: no crash, and what
// they promise holds.
#include "platform/db/SqlText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "sql_text_fuzz: %s\n", what);
        std::abort();
    }
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

void checkPositional(const QString& sql, bool server)
{
    const kv::db::PositionalSql p = kv::db::toPositional(sql, server);
    // Each name gives way to one marker; everything else is copied.
    qsizetype nameChars = 0;
    for (const QString& n : p.names) {
        require(!n.isEmpty() && isNameStart(n.front()), "a name starts with a letter");
        for (QChar c : n)
            require(isNameChar(c), "a name is letters, digits and '_'");
        nameChars += n.size();
    }
    require(p.sql.size() == sql.size() - nameChars, "only the names are taken out");
    require(p.sql.count(u'?') == sql.count(u'?') + p.names.size(), "one marker for each name");
    if (!sql.contains(u':'))
        require(p.sql == sql && p.names.isEmpty(), "a text without ':' is left alone");
}

void checkSplit(const QString& script, bool server)
{
    const QStringList statements = kv::db::splitStatements(script, server);
    for (const QString& s : statements) {
        require(!s.isEmpty() && s == s.trimmed(), "a statement is trimmed and not empty");
        // A statement splits into itself: no ';' is left outside literals,
        // and a left-out comment does not join the words around it into
        // something else. (On the server "--" at the very end of a text is a
        // comment, and the end of a statement is such an end.)
        const QStringList again = kv::db::splitStatements(s, server);
        if (server && s.endsWith(QStringLiteral("--")))
            require(again.size() <= 1, "a statement is one statement");
        else
            require(again == QStringList{s}, "a statement splits into itself");
    }
    bool plain = true;
    for (QChar c : script)
        if (c == u';' || c == u'-' || c == u'/' || c == u'#')
            plain = false;
    if (plain) {
        const QString t = script.trimmed();
        require(statements == (t.isEmpty() ? QStringList() : QStringList{t}),
                "a text without ';' and comments is one statement");
    }
}

void checkWritten(const QString& sql, bool server)
{
    const kv::db::WrittenColumns w = kv::db::writtenColumns(sql, server);
    // Every pair names a parameter of the statement and a column.
    const QStringList names = kv::db::toPositional(sql, server).names;
    for (const auto& [parameter, column] : w.parameters) {
        require(!w.table.isEmpty(), "a column written belongs to a table");
        require(names.contains(parameter), "a parameter written is one of the statement's");
        require(!column.isEmpty(), "a parameter is written to a named column");
    }
    for (const kv::db::WrittenText& j : w.joined) {
        require(!server, "the server joins nothing with ||");
        require(!j.column.isEmpty() && !j.parameters.isEmpty(), "a joined value names its column and parameters");
        require(j.literalChars >= 0 && j.literalChars <= sql.size(), "the literals are no longer than the statement");
        for (const QString& p : j.parameters)
            require(names.contains(p), "a parameter joined is one of the statement's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool server : {false, true}) {
        checkPositional(text, server);
        checkSplit(text, server);
        checkWritten(text, server);
    }
    return 0;
}
