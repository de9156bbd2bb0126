/*
 * Shows release notes in a modal window, turning plain text into simple HTML. ShowInnovations
 * fills the browser and sets Tag before it calls GetFormat, which reads both and replaces the text
 * with its formatted form. Clicked links leave through openLink.
 */
#include "startup/windows/InnovationsUnit.h"

#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

TInnovationsForm::TInnovationsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InnovationsForm"));
    setWindowTitle(QStringLiteral("Инновации Kalvaro"));
    setSizeGripEnabled(true);
    auto* col = new QVBoxLayout(this);
    Innovations = new QTextBrowser(this);
    Innovations->setObjectName(QStringLiteral("Innovations"));
    // The browser must not follow links itself, or a click would replace the notes; it only
    // reports them through anchorClicked.
    Innovations->setOpenLinks(false);
    col->addWidget(Innovations);
    connect(Innovations, &QTextBrowser::anchorClicked, this, ui::Guard([this](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (openLink && (scheme == u"http" || scheme == u"https"))
            openLink(url.toString());
    }));
    ui::SetDesignedSize(this, {640, 520});
}

void TInnovationsForm::GetFormat()
{
    // Found anywhere in a line: "3.2.15" makes the whole line bold, "3.5.1" does not.
    static const QRegularExpression version(QStringLiteral("3\\.[0-4]\\."));
    static const QRegularExpression address(QStringLiteral("(https?://[^\\s<>\"]+)"));
    const QStringList lines = Innovations->toPlainText().split(u'\n');
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap\">");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Escaped before the tags are added, so that "<" or "&" in the notes shows as typed while
        // the tags added below still work.
        QString line = lines[i].toHtmlEscaped();
        line.replace(address, QStringLiteral("<a href=\"\\1\">\\1</a>"));
        if (lines[i].contains(version))
            line = QStringLiteral("<b>") + line + QStringLiteral("</b>");
        if (i == 0 && Tag == 1)
            line = QStringLiteral("<span style=\"color:#0080C0\">") + line + QStringLiteral("</span>");
        html += line + QStringLiteral("<br>");
    }
    html += QStringLiteral("</div>");
    Innovations->setHtml(html);
    Innovations->moveCursor(QTextCursor::Start);
    Innovations->setReadOnly(true);
}

void ShowInnovations(QWidget* parent, const QString& notes, bool published,
                     std::function<void(const QString&)> openLink)
{
    TInnovationsForm form(parent);
    form.openLink = std::move(openLink);
    form.Innovations->setPlainText(notes);
    form.Tag = published ? 1 : 0;
    form.GetFormat();
    // exec() returns when the window closes, so the form can live on the stack.
    form.exec();
}

}  // namespace kv
