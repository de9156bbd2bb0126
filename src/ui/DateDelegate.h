// Date columns of an editable grid: the cell keeps its date as the text
// "dd.mm.yyyy" and is edited with the date field and its calendar, as the
// program's date fields are; the other columns keep the plain text editor.
#pragma once

#include <QDate>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>

namespace kv::ui {

class TDateDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    TDateDelegate(QList<int> dateColumns, QObject* parent);

    // The date an empty or unreadable cell starts from; today by default.
    std::function<QDate()> Today;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QList<int> m_columns;
};

}  // namespace kv::ui
