// Text from outside of any bytes on its way in: the news of the update
// service read as plain text, a plain text made the program's HTML, rich
// text without outside resources, control characters taken out, a text
// cut to a column, a template filled in one pass. None crashes, and each
// keeps its promise.
//
// Input: one byte choosing the routine, then the text (UTF-8).
#include "platform/db/TextColumns.h"
#include "platform/office/TemplateFiller.h"
#include "shell/HtmlText.h"
#include "startup/UpdateCheck.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "outside_text_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 6) {
    case 0: {
        const QString news = kv::NewsText(text);
        require(kv::db::TextLength(news) <= kv::kNewsChars, "the news is no longer than its limit");
        require(!kv::db::HasControlCharacters(news, true), "the news holds no control character");
        require(!news.startsWith(u' ') && !news.endsWith(u' '), "the news has no blanks at its ends");
        break;
    }
    case 1: {
        // Nothing of the text is markup: the tags are the program's links
        // (an address's scheme in any case, as it was written) and line
        // breaks alone.
        const QString html = kv::PlainTextToHtml(text);
        static const QRegularExpression tag(QStringLiteral("<(?!a href=\"(?i:https?)://[^\"<>]*\">|/a>|br>)"));
        require(!html.contains(tag), "a plain text makes no tag of its own");
        break;
    }
    case 2: {
        const QString safe = kv::WithoutOutsideResources(text);
        static const QRegularExpression picture(QStringLiteral("<\\s*img\\b[^>]*"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression source(QStringLiteral("\\bsrc\\s*+=\\s*+[\"']?+\\s*+(?!:/|qrc:|idx:)"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression url(QStringLiteral("\\burl\\s*\\("), QRegularExpression::CaseInsensitiveOption);
        auto pictures = picture.globalMatch(safe);
        while (pictures.hasNext()) {
            const QString img = pictures.next().captured();
            require(img.contains(QRegularExpression(QStringLiteral("\\bsrc\\s*="), QRegularExpression::CaseInsensitiveOption))
                        && !img.contains(source),
                    "a picture left names the program's own sources only");
        }
        // A text without a tag is no markup: a "url(" in it is words, and
        // stays as it is.
        require(!safe.contains(url) || !text.contains(u'<'), "no CSS url is left in markup");
        require(kv::WithoutOutsideResources(safe) == safe, "the result is what it gives");
        break;
    }
    case 3: {
        for (const bool lines : {false, true}) {
            const QString clean = kv::db::WithoutControlCharacters(text, lines);
            require(!kv::db::HasControlCharacters(clean, lines), "no control character is left");
            require(clean.size() <= text.size(), "nothing is added");
        }
        break;
    }
    case 4: {
        for (qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(50), qsizetype(255)}) {
            const QString cut = kv::db::LeftText(text, n);
            require(kv::db::TextLength(cut) <= n, "the cut keeps to the column");
            require(text.startsWith(cut), "the cut is the text's start");
            require(!(cut.size() < text.size() && !cut.isEmpty() && cut.back().isHighSurrogate()
                      && text[cut.size()].isLowSurrogate()),
                    "no pair is cut in two");
        }
        break;
    }
    default: {
        // The text's first half the values, its second the template: a
        // value comes out as it went in.
        kv::office::TemplateFiller filler;
        const qsizetype half = text.size() / 2;
        filler.set(QStringLiteral("$А$"), text.left(half)).set(QStringLiteral("$Б$"), QStringLiteral("$А$"));
        const QString filled = filler.fill(QStringLiteral("[$А$|$Б$]"));
        require(filled == u'[' + text.left(half) + QStringLiteral("|$А$]"), "values are not filled again");
        filler.fill(text.mid(half));
        break;
    }
    }
    return 0;
}
