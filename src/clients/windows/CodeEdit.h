// The code field of the information position and document kind cards: a
// placeholder between dollar signs. Entered while empty it offers "$$" with
// the caret between them; left holding only "$$" it is emptied again. The
// link "Скопировать" beside it copies the whole code.
#pragma once

#include <QLineEdit>

namespace kv {

class TCodeEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TCodeEdit(QWidget* parent = nullptr);

    // Selects the code and puts it on the clipboard.
    void CopyCode();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

}  // namespace kv
