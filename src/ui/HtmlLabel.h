// A label of the program's small HTML (bold, line breaks, coloured fonts,
// links). It keeps the text as it was set, for copying.
#pragma once

#include <QLabel>

namespace kv::ui {

class THtmlLabel : public QLabel {
    Q_OBJECT

public:
    explicit THtmlLabel(QWidget* parent = nullptr);

    void setHTMLText(const QString& html);
    const QString& HTMLText() const { return m_html; }
    // The text without tags, as a user copies it.
    QString plainText() const;

Q_SIGNALS:
    // The text was set anew.
    void htmlChanged();

private:
    QString m_html;
};

}  // namespace kv::ui
