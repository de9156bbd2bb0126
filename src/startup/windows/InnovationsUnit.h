// The what's-new window: the release notes built into the program, or those
// of the published version (its first line in blue). Modal, sizeable.
#pragma once

#include <QDialog>

#include <functional>

class QTextBrowser;

namespace kv {

class TInnovationsForm : public QDialog {
    Q_OBJECT

public:
    explicit TInnovationsForm(QWidget* parent = nullptr);

    // The notes as plain text (set with setPlainText), read-only once
    // formatted.
    QTextBrowser* Innovations = nullptr;
    // 1 for the notes of the published version.
    int Tag = 0;
    // Makes the lines of the versions bold ("3.0." to "3.4."), the first
    // line blue for the published notes, web addresses links; the caret at
    // the start.
    void GetFormat();

    // Opens a link of the notes (an http or https address; replaced in tests).
    std::function<void(const QString&)> openLink;
};

// The notes in the window, shown modally over parent.
void ShowInnovations(QWidget* parent, const QString& notes, bool published,
                     std::function<void(const QString&)> openLink);

}  // namespace kv
