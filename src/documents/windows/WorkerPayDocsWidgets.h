// The widgets the performer documents wizard is built of, shared by its
// two source files.
#pragma once

#include "ui/TextLimits.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace kv {

namespace workerdocs {

inline const QString kSearchPrompt = QStringLiteral(" Найти по ИНН или наименованию");
// Every array here is parallel, one entry per kind in the order invoice, VAT invoice, act,
// transfer document. Index 3 is "УПД" here, "UPDDoc" in kKindNames and "UPDDate" in kDateNames, so
// a reordering or insertion has to be made in all of them at once.
inline const char* const kKindCaptions[] = {"Счет", "Сч-ф", "Акт", "УПД"};
inline const char* const kKindHints[] = {"Счет на оплату", "Счет-фактура", "Акт выполненных работ",
                                  "Универсальный передаточный документ"};
inline const char* const kKindNames[] = {"AccountDoc", "FaktAccountDoc", "ActDoc", "UPDDoc"};
inline const char* const kNumberNames[] = {"AccountNumber", "FaktAccountNumber", "ActNumber", "UPDNumber"};
inline const char* const kPostfixNames[] = {"AccPostfix", "FakPostfix", "ActPostfix", "UPDPostfix"};
inline const char* const kDateNames[] = {"AccountDate", "FaktAccountDate", "ActDate", "UPDDate"};

// Builds a read-only list that selects one whole row at a time. It starts with no rows, and the
// columns carry no captions because both headers are hidden; the last column still stretches to
// fill the width, since a hidden header goes on laying out its sections.
inline QTableWidget* grid(QWidget* parent, const QString& name, int columns)
{
    auto* g = new QTableWidget(0, columns, parent);
    g->setObjectName(name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

inline QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

// A field of a form of its own (digits of a number, a search keyword).
inline QLineEdit* field(QWidget* parent, const QString& name, int maxLength, const QString& pattern = {})
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    ui::LimitToFormat(e, maxLength);
    // Without a pattern only the length limit applies. QRegularExpressionValidator matches the
    // whole text, so a pattern needs no anchors, and the edit owns the validator as its parent and
    // deletes it.
    if (!pattern.isEmpty())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    return e;
}

inline QCheckBox* box(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace workerdocs

}  // namespace kv
