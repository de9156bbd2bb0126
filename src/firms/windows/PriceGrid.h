// A grid of own prices: a hidden key column, the tick "Вкл.", the name and
// the value columns (times as HH:MM, money with two decimals). A ticked
// line is one the owner has its own values for: editing a value ticks its
// line when any value is not zero and unticks it otherwise; unticking
// resets the values; ticked values are bold.
#pragma once

#include "firms/PriceLines.h"

#include <QTableWidget>

namespace kv {

class TPriceGrid : public QTableWidget {
    Q_OBJECT

public:
    TPriceGrid(const QString& nameHeader, const QStringList& valueHeaders, const QList<PriceKind>& kinds,
               QWidget* parent = nullptr);

    void setLines(const QList<PriceLine>& lines);
    QList<PriceLine> lines() const;

    // Writes a typed value into a cell as the editor does (row, value index).
    void setValueText(int row, int index, const QString& text);
    void setTicked(int row, bool on);
    bool ticked(int row) const;

Q_SIGNALS:
    // A value's editing ended.
    void valueEdited();
    // Enter outside a cell's editor.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void normalize(int row, int column);
    void follow(int row);
    void paintLine(int row);
    QString zeroText(PriceKind k) const;

    QList<PriceKind> m_kinds;
    bool m_filling = false;
};

}  // namespace kv
