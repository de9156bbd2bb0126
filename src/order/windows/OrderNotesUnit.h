// The notes of an order edited without its window (the journal's double
// click on the notes column): a modal dialog "Заказ № …" with the notes as
// they are, line breaks and "; " kept as typed.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kv {

class TOrderNotesForm : public QDialog {
    Q_OBJECT

public:
    explicit TOrderNotesForm(QWidget* parent = nullptr);

    QPlainTextEdit* Notes = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

}  // namespace kv
