// The one filling of a template's placeholders ("$КЛИЕНТ$", "$ДАТА$" or
// any code a user gave) for every text the program composes: e-mails, SMS,
// the line texts of documents and Word blanks. The template is read once,
// from left to right: where a name stands it is replaced by its value and
// the reading goes on after it, so a value is never searched for
// placeholders (a client named "$ПАСПОРТ$" stays that name and shows no
// passport). Where several names start at one place, the longest is taken.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kv::office {

class TemplateFiller {
public:
    explicit TemplateFiller(Qt::CaseSensitivity names = Qt::CaseSensitive);

    // The value of a name. The first value given for a name holds; later
    // ones are not taken. An empty name is not taken.
    TemplateFiller& set(const QString& name, const QString& value);
    // A value worked out only when its name stands in a text filled (once).
    TemplateFiller& setLazy(const QString& name, std::function<QString()> value);
    // A value put in place of the name's first occurrence only, of all the
    // texts this filler fills; later occurrences stay as they stand. A name
    // given again takes the next occurrence with its new value (first only),
    // or every occurrence left (set); once every occurrence is taken, a name
    // given again changes nothing.
    TemplateFiller& setFirstOnly(const QString& name, const QString& value);

    bool has(const QString& name) const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The names and their values in the order given (lazy values worked
    // out).
    QList<QPair<QString, QString>> values() const;

    // A place of the text where a name stands, and the value that replaces
    // it.
    struct Place {
        qsizetype start = 0;
        qsizetype length = 0;
        QString value;
    };
    // The places of the text, from left to right, that never overlap.
    QList<Place> places(QStringView text) const;
    // The text with its places filled.
    QString fill(QStringView text) const;

private:
    struct Entry {
        QString name;
        QString value;
        std::function<QString()> lazy;
        int times = 0;  // 0 every occurrence, else this many first ones
        int used = 0;
        QStringList later;             // the values of occurrences 2 … times
        std::shared_ptr<Entry> rest;   // the value of every occurrence after them
    };
    TemplateFiller& add(Entry e);
    const QString& valueOf(Entry& e) const;
    QChar key(QChar c) const;

    Qt::CaseSensitivity m_cs;
    mutable QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;          // the name (folded without regard to case)
    QHash<QChar, QList<qsizetype>> m_byFirst;  // longest names first
};

}  // namespace kv::office
