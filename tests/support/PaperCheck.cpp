#include "support/PaperCheck.h"

#include "platform/office/TextMeasurer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <vector>

namespace kv::test {

namespace {

// The em of a word box: pdftotext makes a word of the converter's PDF 1.3
// em tall (its font's box), the baseline at 0.70 of it from the top and the
// top of the small letters at 0.31.
constexpr double kBoxEms = 1.3;
// The band of the small letters inside a word box, as parts of its height
// from the top: every letter and digit has ink there.
constexpr double kBandTop = 0.35, kBandBottom = 0.67;
// A pixel darker than this is ink.
constexpr int kInk = 160;

bool runTool(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

struct Gray {
    int width = 0, height = 0;
    QByteArray pixels;
    bool ink(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        return uchar(pixels[qsizetype(y) * width + x]) < kInk;
    }
};

// A binary PGM ("P5") as pdftoppm writes it.
bool readPgm(const QString& file, Gray& g)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    qsizetype at = 0;
    const auto token = [&]() {
        for (;;) {
            while (at < data.size() && std::isspace(uchar(data[at])))
                ++at;
            if (at < data.size() && data[at] == '#') {
                while (at < data.size() && data[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        const qsizetype from = at;
        while (at < data.size() && !std::isspace(uchar(data[at])))
            ++at;
        return data.mid(from, at - from);
    };
    if (token() != "P5")
        return false;
    g.width = token().toInt();
    g.height = token().toInt();
    const int max = token().toInt();
    ++at;  // the one blank after the header
    if (g.width <= 0 || g.height <= 0 || max != 255 || data.size() - at < qsizetype(g.width) * g.height)
        return false;
    g.pixels = data.mid(at, qsizetype(g.width) * g.height);
    return true;
}

bool hasLetterOrDigit(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// What is wrong with the ink of a word on its rendered page; "" when it is
// whole.
QString inkFault(const Gray& g, const PaperWord& w, double scale)
{
    const int x0 = int(std::floor(w.xMin * scale)), x1 = int(std::ceil(w.xMax * scale));
    const int y0 = int(std::floor(w.yMin * scale)), y1 = int(std::ceil(w.yMax * scale));
    const int width = std::max(1, x1 - x0), height = std::max(1, y1 - y0);
    const double emPx = (w.yMax - w.yMin) / kBoxEms * scale;

    // Rules of the form that run through the box are no ink of the word: a
    // row dark across a long word, a column dark from its top to bottom.
    std::vector<bool> ruleRow(std::size_t(height), false), ruleCol(std::size_t(width), false);
    if (width >= 1.5 * emPx) {
        for (int y = 0; y < height; ++y) {
            int n = 0;
            for (int x = 0; x < width; ++x)
                n += g.ink(x0 + x, y0 + y);
            ruleRow[std::size_t(y)] = n >= 0.95 * width;
        }
    }
    for (int x = 0; x < width; ++x) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            n += g.ink(x0 + x, y0 + y);
        ruleCol[std::size_t(x)] = height >= 6 && n >= 0.97 * height;
    }
    const auto inkIn = [&](int xa, int xb, int ya, int yb) {
        int n = 0;
        for (int y = std::max(ya, 0); y < std::min(yb, height); ++y) {
            if (ruleRow[std::size_t(y)])
                continue;
            for (int x = std::max(xa, 0); x < std::min(xb, width); ++x)
                if (!ruleCol[std::size_t(x)])
                    n += g.ink(x0 + x, y0 + y);
        }
        return n;
    };

    // Dashes and underscores are rules themselves.
    if (!hasLetterOrDigit(w.text)) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += g.ink(x0 + x, y0 + y);
        return n >= 2 ? QString() : QStringLiteral("no ink");
    }

    const int bandTop = int(std::floor(kBandTop * height)), bandBottom = int(std::ceil(kBandBottom * height));
    const int bandMiddle = (bandTop + bandBottom) / 2;
    if (inkIn(0, width, bandTop, bandMiddle) < 2 || inkIn(0, width, bandMiddle, bandBottom) < 2)
        return inkIn(0, width, 0, height) < 2 ? QStringLiteral("no ink") : QStringLiteral("cut across its height");
    // Each letter and digit where the font puts it (the word's box shared
    // out by the characters' widths): ink in its middle, its edges left
    // alone, from the box's top to its bottom.
    QList<double> advances;
    double total = 0;
    for (const QChar c : w.text) {
        advances << office::TextMeasurer::widthPt(QString(c), QStringLiteral("Arial"), 10, false);
        total += advances.last();
    }
    double x = 0;
    for (qsizetype i = 0; i < w.text.size(); ++i) {
        const double from = x * width / total, to = (x + advances[i]) * width / total;
        x += advances[i];
        const QChar c = w.text[i];
        if (!c.isLetterOrNumber())
            continue;
        // A wide character has ink in its left and in its right part (a cut
        // through its last stroke shows), a narrow one in its middle ("1"
        // and "J" lean to one side).
        const double em = (w.yMax - w.yMin) / kBoxEms * scale;
        const bool wide = to - from >= 0.45 * em && c != u'1' && c != u'J';
        const std::pair<double, double> parts[] = {{0.15, 0.45}, {0.55, 0.85}};
        const std::pair<double, double> middle[] = {{0.2, 0.8}};
        bool inked = true;
        for (const auto& [a, b] : wide ? std::span<const std::pair<double, double>>(parts) : std::span<const std::pair<double, double>>(middle)) {
            const int xa = int(std::floor(from + a * (to - from))), xb = std::max(xa + 1, int(std::ceil(from + b * (to - from))));
            inked = inked && inkIn(xa, xb, 0, height) >= 1;
        }
        if (!inked)
            return i == 0 ? QStringLiteral("no ink at its start")
                          : QStringLiteral("cut at «%1» (%2 of %3 pt)")
                                .arg(w.text.left(i + 1))
                                .arg(std::lround(from / scale))
                                .arg(std::lround(width / scale));
    }
    return {};
}

// Whether two words of different lines lie on each other: the boxes of
// two lines one under the other touch (a box is taller than the lines'
// distance), words on each other share most of their height.
bool crossing(const PaperWord& a, const PaperWord& b)
{
    const double w = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
    const double h = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
    const double lower = std::min(a.yMax - a.yMin, b.yMax - b.yMin);
    const double narrower = std::min(a.xMax - a.xMin, b.xMax - b.xMin);
    return w > 0.2 * narrower && h > 0.4 * lower;
}

}  // namespace

QString PaperLine::text() const
{
    QStringList parts;
    for (const PaperWord& w : words)
        parts << w.text;
    return parts.join(u' ');
}

bool PaperToolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

QList<PaperPage> PdfTextLines(const QString& pdf)
{
    QList<PaperPage> pages;
    QTemporaryDir dir;
    QString error;
    const QString html = dir.filePath(QStringLiteral("text.html"));
    if (!dir.isValid() || !runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, html}, &error))
        return pages;
    QFile f(html);
    if (!f.open(QIODevice::ReadOnly))
        return pages;
    QXmlStreamReader x(&f);
    const auto num = [&x](const char* name) { return x.attributes().value(QString::fromLatin1(name)).toDouble(); };
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = x.name();
        if (name == u"page") {
            pages.append(PaperPage{num("width"), num("height"), {}});
        } else if (name == u"line" && !pages.isEmpty()) {
            pages.last().lines.append(PaperLine{});
        } else if (name == u"word" && !pages.isEmpty() && !pages.last().lines.isEmpty()) {
            PaperWord w;
            w.xMin = num("xMin");
            w.yMin = num("yMin");
            w.xMax = num("xMax");
            w.yMax = num("yMax");
            w.text = x.readElementText();
            pages.last().lines.last().words.append(w);
        }
    }
    return pages;
}

QList<PaperFault> WholeOnPaperFaults(const QString& pdf, const QStringList& expected, int dpi)
{
    QList<PaperFault> faults;
    QTemporaryDir dir;
    QString error;
    if (!dir.isValid()
        || !runTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf, dir.filePath(QStringLiteral("p"))},
                    &error)) {
        faults.append({0, pdf, {}, error.isEmpty() ? QStringLiteral("no scratch folder") : error});
        return faults;
    }
    // p-1.pgm or p-01.pgm ... by the number of pages.
    std::map<int, QString> rendered;
    static const QRegularExpression pageFile(QStringLiteral("^p-(\\d+)\\.pgm$"));
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = pageFile.match(name);
        if (m.hasMatch())
            rendered[m.captured(1).toInt()] = dir.filePath(name);
    }
    const QList<PaperPage> pages = PdfTextLines(pdf);
    if (pages.isEmpty() || int(rendered.size()) != pages.size()) {
        faults.append({0, pdf, {}, QStringLiteral("%1 pages of text, %2 rendered").arg(pages.size()).arg(rendered.size())});
        return faults;
    }
    // The expected texts among the pages' lines: each text, broken into
    // its words (and after its hyphens), is found as runs of words that
    // stand one after the other in lines of the pages, as a cell's lines
    // print among the other cells' texts.
    QList<QStringList> lines;
    for (const PaperPage& page : pages)
        for (const PaperLine& line : page.lines) {
            QStringList words;
            for (const PaperWord& w : line.words)
                words << w.text;
            lines << words;
        }
    for (const QString& text : expected) {
        QStringList tokens;
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            qsizetype from = 0;
            for (qsizetype i = 1; i + 1 < word.size(); ++i)
                if (word[i] == u'-' || word[i] == u'—' || word[i] == u'/') {
                    tokens << word.mid(from, i + 1 - from);
                    from = i + 1;
                }
            tokens << word.mid(from);
        }
        // The longest run of tokens from i that a line holds; 0 for none.
        const auto run = [&](qsizetype i) {
            qsizetype best = 0;
            for (const QStringList& words : lines)
                for (qsizetype start = 0; start < words.size(); ++start) {
                    qsizetype t = i, k = start;
                    while (t < tokens.size() && k < words.size()) {
                        const QString& w = words[k];
                        // A hyphenated word the line did not break: the
                        // tokens it is made of (0 when none).
                        qsizetype joined = 0;
                        {
                            QString made;
                            for (qsizetype n = t; n < tokens.size() && w.startsWith(made + tokens[n]); ++n) {
                                made += tokens[n];
                                if (made == w) {
                                    joined = n + 1 - t;
                                    break;
                                }
                            }
                        }
                        if (w == tokens[t]) {
                            ++t;
                        } else if (joined > 1) {
                            t += joined;
                        } else if (t == i && w.endsWith(tokens[t])) {
                            ++t;  // the text after another, printed close to it
                        } else if (w.startsWith(tokens[t]) && w.size() > tokens[t].size()) {
                            ++t;  // the text before another
                            ++k;
                            break;
                        } else {
                            break;
                        }
                        ++k;
                    }
                    best = std::max(best, t - i);
                }
            return best;
        };
        for (qsizetype i = 0; i < tokens.size();) {
            const qsizetype n = run(i);
            if (n == 0) {
                faults.append({0, text, tokens[i], QStringLiteral("not on the pages")});
                break;
            }
            i += n;
        }
    }
    const double scale = dpi / 72.0;
    for (int p = 0; p < pages.size(); ++p) {
        const PaperPage& page = pages[p];
        Gray g;
        if (!readPgm(rendered[p + 1], g)) {
            faults.append({p + 1, {}, {}, QStringLiteral("the rendered page is unreadable")});
            continue;
        }
        // Each word with its line, in the order of their tops.
        struct Placed {
            const PaperWord* word;
            int line;
        };
        std::vector<Placed> placed;
        for (int l = 0; l < page.lines.size(); ++l) {
            const PaperLine& line = page.lines[l];
            for (const PaperWord& w : line.words) {
                placed.push_back({&w, l});
                QString why;
                constexpr double slack = 1.0;
                static const QRegularExpression hashes(QStringLiteral("^#{2,}$"));
                if (w.xMin < -slack || w.yMin < -slack || w.xMax > page.width + slack || w.yMax > page.height + slack)
                    why = QStringLiteral("beyond the page");
                else if (hashes.match(w.text).hasMatch())
                    why = QStringLiteral("a number too wide for its cell");
                else
                    why = inkFault(g, w, scale);
                if (!why.isEmpty()) {
                    faults.append({p + 1, line.text(), w.text, why});
                    break;  // one fault a line
                }
            }
        }
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.word->yMin < b.word->yMin; });
        std::vector<bool> crossed(std::size_t(page.lines.size()), false);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const PaperWord& a = *placed[i].word;
            for (std::size_t j = i + 1; j < placed.size() && placed[j].word->yMin < a.yMax; ++j) {
                const PaperWord& b = *placed[j].word;
                if (placed[j].line == placed[i].line)
                    continue;
                if (crossing(a, b) && !crossed[std::size_t(placed[i].line)]) {
                    crossed[std::size_t(placed[i].line)] = true;
                    faults.append({p + 1, page.lines[placed[i].line].text(), a.text,
                                   QStringLiteral("crossed by «%1»").arg(page.lines[placed[j].line].text())});
                }
            }
        }
    }
    return faults;
}

QString DescribePaperFaults(const QList<PaperFault>& faults, int limit)
{
    QStringList out;
    for (int i = 0; i < faults.size() && i < limit; ++i) {
        const PaperFault& f = faults[i];
        out << QStringLiteral("page %1: «%2» at «%3»: %4").arg(f.page).arg(f.line.left(160), f.word, f.why);
    }
    if (faults.size() > limit)
        out << QStringLiteral("… and %1 more").arg(faults.size() - limit);
    return out.join(u'\n');
}

}  // namespace kv::test
