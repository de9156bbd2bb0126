// A label of the program's small HTML (bold, line breaks, coloured fonts,
// links). It keeps the text as it was set, for copying.
#pragma once

#include <QLabel>

class QApplication;

namespace kv::ui {

class THtmlLabel : public QLabel {
    Q_OBJECT

public:
    explicit THtmlLabel(QWidget* parent = nullptr);

    void setHTMLText(const QString& html);
    const QString& HTMLText() const { return m_html; }
    // The text without tags, as a user copies it.
    QString plainText() const;

    // A text from outside (a web service, a peer) as plain text: nothing
    // of it is markup; its http and https addresses become links and its
    // line breaks stay.
    void setOutsideText(const QString& text);

Q_SIGNALS:
    // The text was set anew.
    void htmlChanged();

private:
    QString m_html;
};

// The hints of the program's controls load no picture or file but the
// program's own resources (WithoutOutsideResources), as its labels, grid
// cells and messages do: a hint holding a text from outside that names
// "/dev/zero" or a huge file shows nothing in its place. Set once at the
// start.
void RefuseOutsideResources(QApplication& app);

}  // namespace kv::ui
