/*
 * Shows HTML in a label after passing it through ToRichText, and replaces rich tooltips by
 * filtered ones. Both setters end in setHTMLText, which stores the source before the label
 * changes, so HTMLText and plainText answer from the source and not from the converted form.
 */
#include "ui/HtmlLabel.h"

#include "shell/HtmlText.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

namespace kv::ui {

THtmlLabel::THtmlLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
}

void THtmlLabel::setHTMLText(const QString& html)
{
    m_html = html;
    setText(ToRichText(html));
    Q_EMIT htmlChanged();
}

void THtmlLabel::setOutsideText(const QString& text)
{
    setHTMLText(PlainTextToHtml(text));
}

namespace {

// Shows a control's rich hint without what would load from outside.
class SafeHints : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* w = static_cast<QWidget*>(watched);
        const QString hint = w->toolTip();
        if (hint.isEmpty() || !Qt::mightBeRichText(hint))
            return QObject::eventFilter(watched, event);
        const QString safe = WithoutOutsideResources(hint);
        // A hint the filter left unchanged is shown by Qt in the usual way; a changed one is shown
        // here and its event consumed.
        if (safe == hint)
            return QObject::eventFilter(watched, event);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), safe, w);
        return true;
    }
};

}  // namespace

void RefuseOutsideResources(QApplication& app)
{
    // The property on the application keeps a second call from installing a second filter.
    if (app.property("kvSafeHints").toBool())
        return;
    app.setProperty("kvSafeHints", true);
    app.installEventFilter(new SafeHints(&app));
}

QString THtmlLabel::plainText() const
{
    return HtmlToPlainText(m_html);
}

}  // namespace kv::ui
