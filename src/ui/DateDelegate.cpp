/*
 * Edits chosen columns with a calendar date field while the model goes on holding text in one
 * fixed format. The view calls createEditor, then setEditorData, and setModelData on commit; each
 * hands other columns to the standard delegate.
 */
#include "ui/DateDelegate.h"

#include <QDateEdit>

namespace kv::ui {

namespace {

const QString kDateText = QStringLiteral("dd.MM.yyyy");

}  // namespace

TDateDelegate::TDateDelegate(QList<int> dateColumns, QObject* parent)
    : QStyledItemDelegate(parent), Today([] { return QDate::currentDate(); }), m_columns(std::move(dateColumns))
{
}

QWidget* TDateDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_columns.contains(index.column()))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* e = new QDateEdit(parent);
    e->setObjectName(QStringLiteral("DateCellEditor"));
    e->setCalendarPopup(true);
    e->setDisplayFormat(kDateText);
    e->setFrame(false);
    return e;
}

void TDateDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* e = qobject_cast<QDateEdit*>(editor);
    if (!e || !m_columns.contains(index.column())) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QDate d = QDate::fromString(index.data(Qt::EditRole).toString().trimmed(), kDateText);
    // Text that names no real date, such as 31.02.2024, opens at Today(), asked anew each time so
    // that a program left running past midnight keeps up. Committing the field unchanged then
    // writes that date into the cell.
    e->setDate(d.isValid() ? d : Today());
}

void TDateDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* e = qobject_cast<QDateEdit*>(editor);
    if (!e || !m_columns.contains(index.column())) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, e->date().toString(kDateText), Qt::EditRole);
}

}  // namespace kv::ui
