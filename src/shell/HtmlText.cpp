/*
 * Converts between the program's simple HTML, Qt rich text and plain text. ToRichText rewrites the
 * font tags through fontAttributes and passes the result to WithoutOutsideResources, which can
 * also be called alone. PlainTextToHtml and HtmlToPlainText stand apart from that path and handle
 * escaping and unescaping. The functions share no state but constant patterns and the colour
 * table, and most work in one pass: copy the text between matches, then move the start of the
 * uncopied part forward.
 */
#include "shell/HtmlText.h"

#include <QHash>
#include <QRegularExpression>

namespace kv {

namespace {

// The keys are lower case, so a caller lowers the name before the lookup. An unknown name gives an
// empty string.
const QHash<QString, QString>& paletteNames()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("clblack"), QStringLiteral("#000000")},
        {QStringLiteral("clmaroon"), QStringLiteral("#800000")},
        {QStringLiteral("clgreen"), QStringLiteral("#008000")},
        {QStringLiteral("clolive"), QStringLiteral("#808000")},
        {QStringLiteral("clnavy"), QStringLiteral("#000080")},
        {QStringLiteral("clpurple"), QStringLiteral("#800080")},
        {QStringLiteral("clteal"), QStringLiteral("#008080")},
        {QStringLiteral("clgray"), QStringLiteral("#808080")},
        {QStringLiteral("clgrey"), QStringLiteral("#808080")},
        {QStringLiteral("clsilver"), QStringLiteral("#C0C0C0")},
        {QStringLiteral("clred"), QStringLiteral("#FF0000")},
        {QStringLiteral("cllime"), QStringLiteral("#00FF00")},
        {QStringLiteral("clyellow"), QStringLiteral("#FFFF00")},
        {QStringLiteral("clblue"), QStringLiteral("#0000FF")},
        {QStringLiteral("clfuchsia"), QStringLiteral("#FF00FF")},
        {QStringLiteral("claqua"), QStringLiteral("#00FFFF")},
        {QStringLiteral("clwhite"), QStringLiteral("#FFFFFF")},
        {QStringLiteral("clmoneygreen"), QStringLiteral("#C0DCC0")},
        {QStringLiteral("clskyblue"), QStringLiteral("#A6CAF0")},
        {QStringLiteral("clcream"), QStringLiteral("#FFFBF0")},
        {QStringLiteral("clmedgray"), QStringLiteral("#A4A0A0")},
    };
    return names;
}

// Rewrites the attributes of one font tag: palette names become hex colours and a size becomes a
// point size in a style. For example, color=clRed size=10 gives color="#FF0000"
// style="font-size:10pt;".
QString fontAttributes(const QString& attrs)
{
    static const QRegularExpression attr(QStringLiteral(R"re((\w+)\s*=\s*("([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    QString out;
    QString style;
    auto it = attr.globalMatch(attrs);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).toLower();
        // Groups 3, 4 and 5 hold a double-quoted, single-quoted or bare value; at most one of them
        // is filled, so the first that is not empty is the value.
        QString value = m.captured(3);
        if (value.isEmpty())
            value = m.captured(4);
        if (value.isEmpty())
            value = m.captured(5);
        if (name == u"color") {
            const QString hex = paletteNames().value(value.toLower());
            out += QStringLiteral(" color=\"%1\"").arg(hex.isEmpty() ? value : hex);
        } else if (name == u"size") {
            bool ok = false;
            const int pt = value.toInt(&ok);
            // A size that is zero, negative or not a number is dropped, and the text keeps its
            // surrounding size.
            if (ok && pt > 0)
                style += QStringLiteral("font-size:%1pt;").arg(pt);
        } else {
            out += QStringLiteral(" %1=\"%2\"").arg(name, value);
        }
    }
    if (!style.isEmpty())
        out += QStringLiteral(" style=\"%1\"").arg(style);
    return out;
}

}  // namespace

QString PaletteColorHex(const QString& name)
{
    return paletteNames().value(name.trimmed().toLower());
}

// Works in two steps: link tags and foreign pictures are cut out first, then the remaining
// background attributes, url( and @import are renamed so that they no longer work as such. The
// renaming covers the whole string, visible text included.
QString WithoutOutsideResources(const QString& html)
{
    if (!html.contains(u'<'))
        return html;
    // The closing ">" is optional, so a tag cut off at the end of the text is matched too.
    static const QRegularExpression tag(QStringLiteral("<\\s*(img|link)\\b[^>]*>?"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Group 1 takes part only when the source begins with ":/", "qrc:" or "idx:"; own() relies on
    // that.
    static const QRegularExpression source(QStringLiteral(R"re(\bsrc\s*=\s*["']?\s*((:/|qrc:|idx:))?)re"),
                                           QRegularExpression::CaseInsensitiveOption);
    // A picture of the program's own: every source it names is one.
    const auto own = [](const QString& img) {
        bool any = false;
        auto s = source.globalMatch(img);
        while (s.hasNext()) {
            if (!s.next().hasCaptured(1))
                return false;
            any = true;
        }
        // A picture that names no source is not counted as the program's own and is taken out.
        return any;
    };
    // The lookbehind skips names that merely end in the word, such as the data-background written
    // below.
    static const QRegularExpression background(QStringLiteral("(?<![-\\w])background\\s*="),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression url(QStringLiteral("\\burl\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString whole = m.captured();
        // Leaving from unchanged here lets the kept picture be copied along with the text before
        // the next cut, or with the tail.
        if (m.captured(1).compare(QLatin1String("img"), Qt::CaseInsensitive) == 0 && own(whole))
            continue;
        out += QStringView(html).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        // A tag left open before the one taken out ("<", "<IM") would make
        // a tag of what follows it: its "<" stays a character.
        const qsizetype open = out.lastIndexOf(u'<');
        // In "<<img src=x>b>" the cut leaves "<" before "b>"; escaping it gives "&lt;b>" instead
        // of a new tag.
        if (open >= 0 && out.indexOf(u'>', open) < 0)
            out.replace(open, 1, QStringLiteral("&lt;"));
    }
    out += QStringView(html).mid(from);
    // The renaming comes after the cuts because a cut can join the text on its two sides:
    // "ur<img>l(" becomes "url(" only then.
    out.replace(background, QStringLiteral("data-background="));
    out.replace(url, QStringLiteral("url-("));
    static const QRegularExpression import(QStringLiteral("@import\\b"), QRegularExpression::CaseInsensitiveOption);
    out.replace(import, QStringLiteral("@-import"));
    return out;
}

QString ToRichText(const QString& html)
{
    static const QRegularExpression font(QStringLiteral("<font\\b([^>]*)>"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = font.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(last, m.capturedStart() - last);
        out += QStringLiteral("<font") + fontAttributes(m.captured(1)) + u'>';
        last = m.capturedEnd();
    }
    out += html.mid(last);
    // Runs last, so that it sees the font attributes in the form they are finally written.
    return WithoutOutsideResources(out);
}

QString PlainTextToHtml(const QString& text)
{
    // An address runs to a blank, a quote or an angle bracket; the
    // punctuation that closes a sentence is not part of it.
    static const QRegularExpression address(QStringLiteral(R"re(\bhttps?://[^\s<>"'«»]+)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto escaped = [](QStringView t) {
        // Escaping comes before the <br> tags are put in, or they would be escaped too. CR LF is
        // folded first, so that it gives one break and not two.
        QString e = t.toString().toHtmlEscaped();
        e.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        e.replace(u'\r', u'\n');
        e.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
        return e;
    };
    QString out;
    qsizetype from = 0;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString url = m.captured();
        while (!url.isEmpty() && QStringLiteral(".,;:!?)]}").contains(url.back()))
            url.chop(1);
        // Nothing but the scheme is left after the trimming, so it is no link; from stays put and
        // the characters go out as ordinary text.
        if (url.size() <= url.indexOf(QStringLiteral("://")) + 3)
            continue;
        out += escaped(QStringView(text).mid(from, m.capturedStart() - from));
        const QString shown = url.toHtmlEscaped();
        out += QStringLiteral("<a href=\"") + shown + QStringLiteral("\">") + shown + QStringLiteral("</a>");
        // Counts the trimmed length, so the punctuation chopped off is copied as text after the
        // link.
        from = m.capturedStart() + url.size();
    }
    out += escaped(QStringView(text).mid(from));
    return out;
}

// Turns breaks into newlines before the other tags are dropped, since they would vanish with them.
QString HtmlToPlainText(const QString& html)
{
    QString text = html;
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    text.replace(br, QStringLiteral("\n"));

    QString plain;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'<') {
            const qsizetype close = text.indexOf(u'>', i + 1);
            // A "<" that is never closed is no tag: the rest of the text is kept as it stands.
            if (close < 0) {
                plain += text.mid(i);
                break;
            }
            i = close + 1;
            continue;
        }
        plain += text[i];
        ++i;
    }
    // Entities are decoded only after the tags are gone, so "&lt;b&gt;" survives as the text
    // "<b>". "&amp;" comes last: "&amp;lt;" must end as "&lt;", not as "<".
    plain.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    plain.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    plain.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    plain.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    plain.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return plain;
}

}  // namespace kv
