/*
 * Lays out a notes editor above a save and a cancel button, which merely end the dialog as
 * accepted or rejected. Title, text and storing are the caller's work, so the same dialog can be
 * run again with its text intact.
 */
#include "order/windows/OrderNotesUnit.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TOrderNotesForm::TOrderNotesForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OrderNotesForm"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Заметка:"), this));
    Notes = new QPlainTextEdit(this);
    Notes->setObjectName(QStringLiteral("Notes"));
    // Tab moves on to the buttons instead of typing a tab character into the notes.
    Notes->setTabChangesFocus(true);
    v->addWidget(Notes, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::accept));
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard(this, &QDialog::reject));
    resize(480, 260);
}

}  // namespace kv
