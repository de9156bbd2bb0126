#include "ui/TextLimits.h"

#include "platform/db/TextColumns.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QValidator>

#include <algorithm>

namespace kv::ui {

namespace {

// Refuses a change that leaves the text ill-formed, then asks the editor's
// own validator, if it had one.
class WellFormedValidator : public QValidator {
public:
    WellFormedValidator(const QValidator* inner, QObject* parent) : QValidator(parent), m_inner(inner) {}

    State validate(QString& input, int& pos) const override
    {
        if (!QStringView(input).isValidUtf16())
            return Invalid;
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }
    void fixup(QString& input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    QPointer<const QValidator> m_inner;
};

QString withoutLoneSurrogates(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate()) {
            out += c;
        }
    }
    return out;
}

}  // namespace

void RefuseIllFormedText(QLineEdit* edit)
{
    if (dynamic_cast<const WellFormedValidator*>(edit->validator()))
        return;
    edit->setValidator(new WellFormedValidator(edit->validator(), edit));
}

namespace {

const char* const kColumnProperty = "kvLimitColumn";
const char* const kKindProperty = "kvLimitKind";

// The limit, never below the length of the text the editor holds (which
// setMaxLength would cut).
void setLimit(QLineEdit* edit, int length)
{
    edit->setMaxLength(std::max(length, int(edit->text().size())));
}

}  // namespace

void LimitToColumn(QLineEdit* edit, const QString& table, const QString& column)
{
    const int length = db::TextColumnLength(table, column);
    if (length > 0)
        setLimit(edit, length);
    edit->setProperty(kColumnProperty, QString(table + u'.' + column));
    edit->setProperty(kKindProperty, QStringLiteral("column"));
    RefuseIllFormedText(edit);
}

void LimitToPartOf(QLineEdit* edit, int length, const QString& table, const QString& column)
{
    setLimit(edit, length);
    edit->setProperty(kColumnProperty, QString(table + u'.' + column));
    edit->setProperty(kKindProperty, QStringLiteral("part"));
    RefuseIllFormedText(edit);
}

void LimitToFormat(QLineEdit* edit, int length, const QString& table, const QString& column)
{
    setLimit(edit, length);
    if (!table.isEmpty())
        edit->setProperty(kColumnProperty, QString(table + u'.' + column));
    edit->setProperty(kKindProperty, QStringLiteral("format"));
}

QString LimitColumn(const QLineEdit* edit)
{
    return edit->property(kColumnProperty).toString();
}

bool LimitIsPart(const QLineEdit* edit)
{
    return edit->property(kKindProperty).toString() == u"part";
}

bool LimitIsFormat(const QLineEdit* edit)
{
    return edit->property(kKindProperty).toString() == u"format";
}

void RefuseIllFormedText(QPlainTextEdit* edit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const QString text = edit->toPlainText();
        if (QStringView(text).isValidUtf16())
            return;
        const int position = edit->textCursor().position();
        edit->setPlainText(withoutLoneSurrogates(text));
        QTextCursor c = edit->textCursor();
        c.setPosition(qMin(position, int(edit->toPlainText().size())));
        edit->setTextCursor(c);
    });
}

}  // namespace kv::ui
