// The grids and texts both pages of the accounting exchange window share.
#pragma once

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QString>
#include <QStringList>
#include <QTableWidget>

namespace kv::exchange1c_grid {

inline const QString kCaption = QStringLiteral("Связь с 1С — обмен данных");
inline const QColor kSilver(192, 192, 192);

// Gives 17 captions, column 0 being the check box; only the caption of column 1 depends on
// workers. The load page sets its column count to 17 to match.
inline QStringList counterpartyHeaders(bool workers)
{
    return {QStringLiteral("Вкл"), workers ? QStringLiteral("Исполнитель") : QStringLiteral("Клиент"),
            QStringLiteral("Полное наименование"), QStringLiteral("Категория"), QStringLiteral("ИНН"),
            QStringLiteral("КПП"), QStringLiteral("ОГРН"), QStringLiteral("ОКПО"), QStringLiteral("Юридический адрес"),
            QStringLiteral("Фактический адрес"), QStringLiteral("Почтовый адрес"), QStringLiteral("Телефон"),
            QStringLiteral("E-mail"), QStringLiteral("Р/с"), QStringLiteral("Банк"), QStringLiteral("К/с"),
            QStringLiteral("БИК")};
}

inline QTableWidget* makeGrid(QWidget* parent, const QString& name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(21);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Callers pair row r of the grid with item r of a list kept beside it, so the rows must stay
    // in the order they were filled.
    g->setSortingEnabled(false);
    return g;
}

inline QTableWidgetItem* checkItem()
{
    auto* it = new QTableWidgetItem;
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    // An item shows a check box only once a check state is set, even if that state is unchecked.
    it->setCheckState(Qt::Unchecked);
    return it;
}

inline QTableWidgetItem* textItem(const QString& text, bool editable)
{
    auto* it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
    return it;
}

// A row without an item in column 0 counts as unchecked.
inline bool isChecked(QTableWidget* g, int row)
{
    const QTableWidgetItem* it = g->item(row, 0);
    return it && it->checkState() == Qt::Checked;
}

inline void setChecked(QTableWidget* g, int row, bool on)
{
    if (QTableWidgetItem* it = g->item(row, 0))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Greys the text of an exported row. Otherwise the empty brush takes the colour away again, so the
// text goes back to the palette's own and a row can be repainted after its mark changes.
inline void paintRow(QTableWidget* g, int row, bool exported)
{
    for (int c = 0; c < g->columnCount(); ++c)
        if (QTableWidgetItem* it = g->item(row, c))
            it->setForeground(exported ? QBrush(kSilver) : QBrush());
}

}  // namespace kv::exchange1c_grid
