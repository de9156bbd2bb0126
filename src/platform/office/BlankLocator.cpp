/*
 * Turns names of blanks into paths inside one folder. candidates() builds the ordered list for a
 * request, find() walks it through existing(), which tries the twins of each name, and matchPath()
 * compares each name with the disk piece by piece. When nothing exists, find() still gives a path
 * inside the folder.
 */
#include "platform/office/BlankLocator.h"

#include <QDir>
#include <QFileInfo>

namespace kv::office {

BlankLocator::BlankLocator(QString blanksDir) : m_dir(std::move(blanksDir))
{
    // matchPath() and find() append names directly to m_dir, so the slash must be there.
    if (!m_dir.endsWith(u'/'))
        m_dir += u'/';
}

namespace {

// A path below the folder whose pieces match without regard to case.
QString matchPath(const QString& base, const QString& relative)
{
    QString current = base;
    const QStringList pieces = QString(relative).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Nothing outside the blanks folder: a counterparty's name that
        // steps up a folder finds nothing.
        if (pieces[i] == u'.' || pieces[i] == QStringLiteral(".."))
            return {};
        const QString exact = current + pieces[i];
        const bool last = i + 1 == pieces.size();
        // An exact name is taken without listing the folder. The last piece has to be a file and
        // the earlier ones folders.
        if (last ? QFileInfo(exact).isFile() : QFileInfo(exact).isDir()) {
            current = exact + (last ? QString() : QStringLiteral("/"));
            continue;
        }
        QString found;
        const QDir dir(current);
        const QStringList entries = dir.entryList((last ? QDir::Files : QDir::Dirs) | QDir::NoDotAndDotDot | QDir::Hidden);
        // If several entries differ only in case, the first one listed wins.
        for (const QString& e : entries)
            if (e.compare(pieces[i], Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        if (found.isEmpty())
            return {};
        current += found + (last ? QString() : QStringLiteral("/"));
    }
    return current;
}

QStringList twins(const QString& candidate)
{
    const QString lower = candidate.toLower();
    // "Счет.xls" gives "Счет.xlsx", then "Счет.xls". A name already ending in ".xlsx" does not
    // match and stays alone.
    if (lower.endsWith(QStringLiteral(".xls")) || lower.endsWith(QStringLiteral(".doc")))
        return {candidate + u'x', candidate};
    return {candidate};
}

}  // namespace

QString BlankLocator::existing(const QString& candidate) const
{
    for (const QString& name : twins(candidate)) {
        const QString path = matchPath(m_dir, name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QString BlankLocator::find(const QStringList& candidates) const
{
    for (const QString& c : candidates) {
        const QString path = existing(c);
        if (!path.isEmpty())
            return path;
    }
    if (candidates.isEmpty())
        return {};
    // None there: the last one, named for the message of a missing blank,
    // inside the folder whatever its name says (a kind's blank name that
    // steps up a folder opens nothing outside it).
    QStringList pieces = twins(candidates.last()).first().replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    // "../Счет.xls" has become "../Счет.xlsx" by now and ends as "Счет.xlsx" directly under the
    // folder.
    pieces.removeIf([](const QString& p) { return p == u'.' || p == QStringLiteral(".."); });
    return m_dir + pieces.join(u'/');
}

QString BlankLocator::counterpartFolder(const QString& name)
{
    // The name becomes one piece of a path, so a separator in it would point to some other folder.
    const bool plain = !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u'.' &&
                       name != QStringLiteral("..");
    return plain ? name : QString::fromUtf8(kNoFolder);
}

QStringList BlankLocator::candidates(const BlankRequest& r)
{
    QString stem = r.blank, ext;
    const qsizetype dot = r.blank.lastIndexOf(u'.');
    // A dot in first place does not start an extension; the whole name is then the stem.
    if (dot > 0) {
        stem = r.blank.left(dot);
        ext = r.blank.mid(dot);
    }
    const QString plain = stem + ext;
    const QString signedName = stem + QString::fromUtf8(kSigned) + ext;
    const auto folder = [](const QString& kind, const QString& name) {
        return QString(kind + QStringLiteral("/") + counterpartFolder(name) + QStringLiteral("/"));
    };
    QStringList out;
    const auto both = [&](const QString& dir) {
        if (r.signedFirst)
            out << dir + signedName;
        out << dir + plain;
    };
    // The test is for null, not for empty: an empty but non-null name still adds candidates, under
    // kNoFolder.
    if (!r.performer.isNull())
        both(folder(QStringLiteral("Исполнители"), r.performer));
    if (!r.client.isNull())
        both(folder(QStringLiteral("Клиенты"), r.client));
    // With firmId 3, signedFirst and no counterparties, "Счет.xls" gives "3/Счет_печать.xls",
    // "Счет_печать.xls", "3/Счет.xls", "Счет.xls": a common signed blank goes before the firm's
    // plain one.
    const QString firm = r.firmId > 0 ? QString(QString::number(r.firmId) + QStringLiteral("/")) : QString();
    if (r.signedFirst) {
        if (!firm.isEmpty())
            out << firm + signedName;
        out << signedName;
    }
    if (!firm.isEmpty())
        out << firm + plain;
    out << plain;
    return out;
}

}  // namespace kv::office
