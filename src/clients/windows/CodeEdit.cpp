/*
 * Focus entry and exit work as a pair: what the first fills in, the second takes back if
 * unchanged, so a mere visit leaves the code empty.
 */
#include "clients/windows/CodeEdit.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

namespace kv {

TCodeEdit::TCodeEdit(QWidget* parent) : QLineEdit(parent) {}

void TCodeEdit::CopyCode()
{
    selectAll();
    QApplication::clipboard()->setText(text());
}

void TCodeEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (text().isEmpty()) {
        setText(QStringLiteral("$$"));
        // After the focus handling has placed the caret at the end.
        QTimer::singleShot(0, this, ui::Guard([this] {
            // The text may have changed before this queued call runs; the caret then stays put.
            if (text() == u"$$")
                setCursorPosition(1);
        }));
    }
}

void TCodeEdit::focusOutEvent(QFocusEvent* e)
{
    // Cleared before the base class emits editingFinished, so its receivers do not see the bare
    // pair.
    if (text() == u"$$")
        clear();
    QLineEdit::focusOutEvent(e);
}

}  // namespace kv
