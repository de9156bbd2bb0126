/*
 * Holds editors to length limits and cleans the text that enters them. For line editors the limit
 * is Qt's own maximum length, noted in dynamic properties that can be read back, and a validator
 * wrapped around the editor's own one checks the characters. Memos have no validator, so their
 * text is corrected after the change, by handlers on the signals of the editor or its document. An
 * application-wide event filter puts the character rules on editors as they are polished; property
 * and type checks keep that from doubling rules already there.
 */
#include "ui/TextLimits.h"

#include "platform/db/TextColumns.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace kv::ui {

namespace {

// Refuses a change that leaves the text ill-formed, then asks the editor's
// own validator, if it had one.
class WellFormedValidator : public QValidator {
public:
    WellFormedValidator(const QValidator* inner, QObject* parent) : QValidator(parent), m_inner(inner) {}

    State validate(QString& input, int& pos) const override
    {
        // Invalid makes the line editor drop the user's change, whereas control characters,
        // handled next, are cleaned out and the rest goes in.
        if (!QStringView(input).isValidUtf16())
            return Invalid;
        if (db::HasControlCharacters(input, false)) {
            // Pasted text: what is left of it goes in, a line break a blank.
            const qsizetype before = db::WithoutControlCharacters(input.left(pos), false).size();
            // The new cursor position is the cleaned length of the text before the cursor: if two
            // characters are dropped from the first 7, the cursor moves from 7 to 5. It is
            // measured before input is overwritten.
            input = db::WithoutControlCharacters(input, false);
            pos = int(before);
        }
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }
    void fixup(QString& input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    // Not owned. If the inner validator is deleted elsewhere the pointer turns null, and
    // well-formed text then counts as acceptable.
    QPointer<const QValidator> m_inner;
};

QString withoutLoneSurrogates(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is copied as a pair, and ++i steps over the
        // second half. Other surrogates fall through both branches: of high, high, low the first
        // is dropped and the pair stays.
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
    // The rule may be asked for twice, by a limit routine and again on polish; without this test
    // the validator would wrap itself.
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
    // For a column of 50 and a text of 60 characters already shown, the limit becomes 60.
    edit->setMaxLength(std::max(length, int(edit->text().size())));
}

}  // namespace

void LimitToColumn(QLineEdit* edit, const QString& table, const QString& column)
{
    const int length = db::TextColumnLength(table, column);
    if (length > 0)
        setLimit(edit, length);
    // The column is noted even if its length is unknown and no limit was set.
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

void SetStoredText(QLineEdit* edit, const QString& text)
{
    // The limit has to grow before setText, which would cut the text to the old one. It is not
    // lowered again afterwards.
    if (text.size() > edit->maxLength())
        edit->setMaxLength(int(text.size()));
    edit->setText(text);
}

void FollowStoredTexts(QStringList& stored, const QStringList& now, const QList<QLineEdit*>& fields)
{
    if (stored.size() != fields.size() || now.size() != fields.size())
        return;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (now[i] == stored[i])
            continue;
        // With stored "A" and now "B", a field showing "A" turns to "B", while one showing "Ax"
        // keeps what the user typed. Both then count "B" as stored, so the typed field is compared
        // with the newer value next time.
        if (fields[i]->text() == stored[i])
            SetStoredText(fields[i], now[i]);
        stored[i] = now[i];
    }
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

namespace {

// Takes the control characters out of what a change put into the
// document, once the change is done.
class ControlFreeDocument : public QObject {
public:
    // Works in two steps: contentsChange notes the range that was added to, and contentsChanged,
    // sent when the edit is complete, lets fix() clean that range. Being a child of the document,
    // the object goes away with it.
    ControlFreeDocument(QTextDocument* doc, std::function<bool()> readOnly)
        : QObject(doc), m_doc(doc), m_readOnly(std::move(readOnly))
    {
        connect(doc, &QTextDocument::contentsChange, this, [this](int from, int, int added) {
            if (m_fixing || added <= 0)
                return;
            // Several changes within one edit merge into one span: additions at 10 to 12 and 4 to
            // 6 give 4 to 12.
            m_from = m_from < 0 ? from : qMin(m_from, from);
            m_to = qMax(m_to, from + added);
        });
        connect(doc, &QTextDocument::contentsChanged, this, [this] { fix(); });
    }

private:
    void fix()
    {
        const int from = m_from, to = qMin(m_to, m_doc->characterCount());
        // The span is reset before the early returns, so that a change skipped in a read-only
        // editor is not cleaned along with a later one.
        m_from = -1;
        m_to = -1;
        if (m_fixing || from < 0 || (m_readOnly && m_readOnly()))
            return;
        QList<QPair<int, QChar>> changes;  // position, the character it becomes (0: none)
        for (int i = from; i < to; ++i) {
            const QChar c = m_doc->characterAt(i);
            // The document marks the end of a paragraph with this character; removing it would
            // join lines.
            if (c == QChar::ParagraphSeparator || !db::HasControlCharacters(QStringView(&c, 1), true))
                continue;
            const QString kept = db::WithoutControlCharacters(QString(c), true);
            changes.append({i, kept.isEmpty() ? QChar() : kept.front()});
        }
        if (changes.isEmpty())
            return;
        // The corrections below send the same two signals again; the flag makes both handlers pass
        // over them.
        m_fixing = true;
        QTextCursor cursor(m_doc);
        // Joins the correction to the user's edit, so that one undo takes back both and does not
        // bring the control characters back.
        cursor.joinPreviousEditBlock();
        // Runs from the end, since a removal shifts what follows it: with removals at 3 and 7,
        // taking out 3 first would move the other to 6.
        for (qsizetype k = changes.size() - 1; k >= 0; --k) {
            cursor.setPosition(changes[k].first);
            cursor.setPosition(changes[k].first + 1, QTextCursor::KeepAnchor);
            if (changes[k].second.isNull())
                cursor.removeSelectedText();
            else
                cursor.insertText(QString(changes[k].second));
        }
        cursor.endEditBlock();
        m_fixing = false;
    }

    QTextDocument* m_doc;
    std::function<bool()> m_readOnly;
    bool m_fixing = false;
    int m_from = -1, m_to = -1;
};

template <class Edit>
void refuseControls(Edit* edit)
{
    QTextDocument* doc = edit->document();
    if (doc->property("kvControlFree").toBool())
        return;
    doc->setProperty("kvControlFree", true);
    QPointer<Edit> e(edit);
    // A document can outlive its editor, so a vanished editor is treated as read-only and nothing
    // is changed.
    new ControlFreeDocument(doc, [e] { return !e || e->isReadOnly(); });
}

bool insideSpinBox(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p))
            return true;
    return false;
}

class TextInputRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends Polish before a widget is first shown. The event is watched, not consumed: the
        // base class lets it go on to the widget.
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            if (auto* line = qobject_cast<QLineEdit*>(watched)) {
                if (!insideSpinBox(line))
                    RefuseIllFormedText(line);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(watched)) {
                RefuseControlCharacters(memo);
            } else if (auto* rich = qobject_cast<QTextEdit*>(watched)) {
                RefuseControlCharacters(rich);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void LimitPlainText(QPlainTextEdit* edit, int length)
{
    // The last change: where it was made and how many characters it added.
    auto added = std::make_shared<std::pair<int, int>>(0, 0);
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit,
                     [added](int position, int, int count) { *added = {position, count}; });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, length, added] {
        const QString text = edit->toPlainText();
        if (text.size() <= length)
            return;
        const int excess = int(text.size()) - length;
        const auto [position, count] = *added;
        QString kept;
        int at = 0;
        if (count >= excess && position >= 0 && position + count <= text.size()) {
            // Limit 10, five characters put at position 3 of an eight-character text: 13 in all,
            // an excess of 3, so at = 3 + 5 - 3 = 5. Two of the five stay, and the text from
            // position 8 on is joined behind them.
            at = position + count - excess;
            kept = text.left(at) + text.mid(position + count);
        } else {
            at = std::min(edit->textCursor().position(), length);
            kept = text.left(length);
        }
        // setPlainText would otherwise send textChanged and run this handler inside itself. It
        // also moves the cursor to the start, hence the repositioning below.
        const QSignalBlocker block(edit);
        edit->setPlainText(kept);
        QTextCursor c = edit->textCursor();
        c.setPosition(at);
        edit->setTextCursor(c);
    });
}

void RefuseControlCharacters(QPlainTextEdit* edit)
{
    refuseControls(edit);
}

void RefuseControlCharacters(QTextEdit* edit)
{
    refuseControls(edit);
}

void InstallTextInputRules(QApplication& app)
{
    if (app.property("kvTextInputRules").toBool())
        return;
    app.setProperty("kvTextInputRules", true);
    app.installEventFilter(new TextInputRules(&app));
}

void RefuseIllFormedText(QPlainTextEdit* edit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const QString text = edit->toPlainText();
        if (QStringView(text).isValidUtf16())
            return;
        const int position = edit->textCursor().position();
        // This sends textChanged again; the nested run finds well-formed text and returns at once.
        // The text is shorter now, so the old cursor position is capped at its new length.
        edit->setPlainText(withoutLoneSurrogates(text));
        QTextCursor c = edit->textCursor();
        c.setPosition(qMin(position, int(edit->toPlainText().size())));
        edit->setTextCursor(c);
    });
}

}  // namespace kv::ui
