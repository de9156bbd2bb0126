/*
 * Connects the clipboard to the requisites service and to JoinLines, passing an empty string to
 * the service when there is no clipboard.
 */
#include "shell/windows/ExtractDataUnit.h"

#include "shell/ExtractData.h"

#include <QApplication>
#include <QClipboard>

namespace kv {

void ExtractClipboard(ExtractData& service)
{
    const QClipboard* clipboard = QApplication::clipboard();
    service.ExtractClipboard(clipboard ? clipboard->text() : QString());
}

void GetFullStr()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    const QString text = clipboard->text();
    if (text.isEmpty())
        return;
    const QString line = JoinLines(text);
    // Written back only when joining changed something, since setText replaces the clipboard's
    // whole content, other formats included.
    if (line != text)
        clipboard->setText(line);
}

}  // namespace kv
