#include "ui/HtmlLabel.h"

#include "shell/HtmlText.h"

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

QString THtmlLabel::plainText() const
{
    return HtmlToPlainText(m_html);
}

}  // namespace kv::ui
