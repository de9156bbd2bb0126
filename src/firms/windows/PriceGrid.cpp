/*
 * Shows price lines in table cells and reads them back, so the cells themselves hold the data
 * between setLines and lines. Editing a cell goes from the delegate into the model and returns as
 * itemChanged, where the text is brought to its standard form, the tick is set from the values and
 * the line is repainted. The code changes cells too, and m_filling marks those changes so that the
 * handler passes over them. Beside its text a value cell carries the number it was filled with
 * and, for a line read from the database, the number read there.
 */
#include "firms/windows/PriceGrid.h"

#include "platform/db/Money.h"
#include "ui/CaptionHeader.h"
#include "ui/ErrorReport.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

#include <utility>

namespace kv {

namespace {

// Columns 0 to 2 are the key, the tick and the name, so value i stands in column 3 + i and its
// kind is m_kinds[column - 3].
constexpr int kFirstValue = 3;
// The value a cell was filled with, kept beside the text it shows.
constexpr int kLoadedRole = Qt::UserRole + 1;
// The value of a line as read from the database.
constexpr int kReadRole = Qt::UserRole + 2;

QString moneyText(qint64 kopecks)
{
    // The Russian locale groups thousands with a no-break space, which the editor's validator
    // would refuse, so the spaces are taken out: 123456 becomes "1234,56".
    return QLocale(QLocale::Russian).toString(double(kopecks) / 100.0, 'f', 2).remove(QChar(0xA0)).remove(u' ');
}

// Times are typed through the mask HH:MM; prices take digits and a comma.
class ValueDelegate : public QStyledItemDelegate {
public:
    ValueDelegate(const QList<PriceKind>& kinds, QObject* parent) : QStyledItemDelegate(parent), m_kinds(kinds) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        const int i = index.column() - kFirstValue;
        if (i >= 0 && i < m_kinds.size() && m_kinds[i] == PriceKind::Minutes) {
            e->setInputMask(QStringLiteral("90:00;_"));
        } else {
            // Up to twelve digits, then optionally a comma and up to two decimals. Empty text
            // passes, a minus sign does not.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,12}(,[0-9]{0,2})?")), e));
        }
        return e;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // A time is read with its unfilled positions in place ("13:3_"): the
        // text of a masked editor leaves them out and would shift the digits.
        const int i = index.column() - kFirstValue;
        auto* e = static_cast<QLineEdit*>(editor);
        if (i >= 0 && i < m_kinds.size() && m_kinds[i] == PriceKind::Minutes)
            model->setData(index, e->displayText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    QList<PriceKind> m_kinds;
};

}  // namespace

TPriceGrid::TPriceGrid(const QString& nameHeader, const QStringList& valueHeaders, const QList<PriceKind>& kinds,
                       QWidget* parent)
    : QTableWidget(0, kFirstValue + int(valueHeaders.size()), parent), m_kinds(kinds)
{
    ui::TCaptionHeader::Install(this);
    QStringList headers = {QString(), QStringLiteral("Вкл."), nameHeader};
    headers << valueHeaders;
    setHorizontalHeaderLabels(headers);
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    horizontalHeader()->setFont(bold);
    setColumnHidden(0, true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    for (int c = kFirstValue; c < columnCount(); ++c)
        horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new ValueDelegate(m_kinds, this));
    // itemChanged comes for a new font or tick as well as for new text, and for changes made by
    // code as well as by the user. Without the m_filling test the handler would set itself off
    // again.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling)
            return;
        if (item->column() == 1) {
            // Ticking by hand changes no value. Unticking writes zeros under the flag, otherwise
            // each setText would run normalize and follow and emit valueEdited.
            if (item->checkState() != Qt::Checked) {
                m_filling = true;
                for (int c = kFirstValue; c < columnCount(); ++c)
                    this->item(item->row(), c)->setText(zeroText(m_kinds[c - kFirstValue]));
                m_filling = false;
            }
            paintLine(item->row());
        } else if (item->column() >= kFirstValue) {
            // The order matters: follow reads the cells through lines(), so the text must be
            // normalized first. Listeners of valueEdited then find the value and the tick already
            // in agreement.
            normalize(item->row(), item->column());
            follow(item->row());
            Q_EMIT valueEdited();
        }
    });
    // A zero value is emptied when clicked, so that the new value is typed
    // into an empty cell.
    connect(this, &QTableWidget::cellClicked, this, ui::Guard([this](int row, int column) {
        if (column < kFirstValue)
            return;
        QTableWidgetItem* it = item(row, column);
        if (it->text() == zeroText(m_kinds[column - kFirstValue])) {
            // The flag keeps the handler from turning the empty text straight back into a zero
            // before the editor opens.
            m_filling = true;
            it->setText(QString());
            m_filling = false;
        }
        editItem(it);
    }));
}

QString TPriceGrid::zeroText(PriceKind k) const
{
    return k == PriceKind::Minutes ? QStringLiteral("00:00") : QStringLiteral("0,00");
}

void TPriceGrid::keyPressEvent(QKeyEvent* e)
{
    // While a cell is being edited, Enter is left to the base class and enterPressed is not
    // emitted.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        Q_EMIT enterPressed();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

// Replaces the whole content. The flag is held for the entire fill, so that no half-built row
// reaches the itemChanged handler, which expects all cells of a row to exist.
void TPriceGrid::setLines(const QList<PriceLine>& lines)
{
    m_filling = true;
    setRowCount(0);
    setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const PriceLine& l = lines[r];
        setItem(r, 0, new QTableWidgetItem(QString::number(l.id)));
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(l.on ? Qt::Checked : Qt::Unchecked);
        // The line as read, handed back with the line: a save writes only
        // what changed since.
        if (l.loaded)
            tick->setData(kLoadedRole, l.loadedOn);
        setItem(r, 1, tick);
        auto* name = new QTableWidgetItem(l.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(r, 2, name);
        for (int i = 0; i < m_kinds.size(); ++i) {
            // A line with fewer values than the grid has columns shows zeros in the rest.
            const qint64 v = i < l.values.size() ? l.values[i] : 0;
            auto* value = new QTableWidgetItem(m_kinds[i] == PriceKind::Minutes ? MinutesText(v) : moneyText(v));
            // Two numbers are kept: the one shown now, which lines() needs for times the parser
            // refuses, and the one from the database, which goes back in loadedValues. They may
            // differ when the line was changed before it came here.
            value->setData(kLoadedRole, v);
            if (l.loaded)
                value->setData(kReadRole, i < l.loadedValues.size() ? l.loadedValues[i] : 0);
            setItem(r, kFirstValue + i, value);
        }
        paintLine(r);
    }
    m_filling = false;
}

// Rebuilds the lines from the cells, in row order. Text that does not parse as an amount counts as
// 0.
QList<PriceLine> TPriceGrid::lines() const
{
    QList<PriceLine> out;
    for (int r = 0; r < rowCount(); ++r) {
        PriceLine l;
        l.id = item(r, 0)->text().toInt();
        l.name = item(r, 2)->text();
        l.on = item(r, 1)->checkState() == Qt::Checked;
        // setLines stores this role only for lines marked as loaded, so its mere presence is the
        // mark and its content is the tick as read.
        const QVariant loadedOn = item(r, 1)->data(kLoadedRole);
        l.loaded = loadedOn.isValid();
        l.loadedOn = loadedOn.toBool();
        for (int i = 0; i < m_kinds.size(); ++i) {
            const QTableWidgetItem* cell = item(r, kFirstValue + i);
            const QString text = cell->text();
            qint64 v = 0;
            if (m_kinds[i] == PriceKind::Minutes) {
                // A stored time the editor does not take (a day or more)
                // stays as it is while its cell shows it untouched.
                const QVariant loaded = cell->data(kLoadedRole);
                if (!ParseMinutes(text, &v) && loaded.isValid() && text == MinutesText(loaded.toLongLong()))
                    v = loaded.toLongLong();
            } else {
                Money m;
                if (Money::parse(text, &m))
                    v = m.kopecks();
            }
            l.values << v;
            if (l.loaded)
                l.loadedValues << cell->data(kReadRole).toLongLong();
        }
        out << l;
    }
    return out;
}

// Bypasses the editor with its mask and validator. The change still arrives at the itemChanged
// handler, so the text is normalized and the tick follows.
void TPriceGrid::setValueText(int row, int index, const QString& text)
{
    item(row, kFirstValue + index)->setText(text);
}

// Has the effect of a click on the tick: clearing a set tick also resets the values of the line.
void TPriceGrid::setTicked(int row, bool on)
{
    item(row, 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool TPriceGrid::ticked(int row) const
{
    return item(row, 1)->checkState() == Qt::Checked;
}

// Rewrites a cell in the form lines() reads. An unreadable time, an unreadable amount and a
// negative amount all become zero.
void TPriceGrid::normalize(int row, int column)
{
    QTableWidgetItem* it = item(row, column);
    const PriceKind k = m_kinds[column - kFirstValue];
    QString text;
    if (k == PriceKind::Minutes) {
        qint64 v = 0;
        text = ParseMinutes(it->text(), &v) ? MinutesText(v) : QStringLiteral("00:00");
    } else {
        Money m;
        text = Money::parse(it->text(), &m) && m.kopecks() >= 0 ? moneyText(m.kopecks()) : QStringLiteral("0,00");
    }
    if (text != it->text()) {
        m_filling = true;
        it->setText(text);
        m_filling = false;
    }
}

void TPriceGrid::follow(int row)
{
    // lines() reads the whole grid to get this one row, so the cost of an edit grows with the
    // number of rows.
    const PriceLine l = lines()[row];
    // The tick is changed under the flag, so the handler does not repaint the line. That is why
    // paintLine is called here directly.
    m_filling = true;
    item(row, 1)->setCheckState(l.anyValue() ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    paintLine(row);
}

void TPriceGrid::paintLine(int row)
{
    const bool on = ticked(row);
    // setFont also raises itemChanged, and on a value cell that would lead through follow back
    // into this method without end. The former flag is put back instead of false, because setLines
    // calls this in the middle of its own fill.
    const bool filling = std::exchange(m_filling, true);
    for (int c = kFirstValue; c < columnCount(); ++c) {
        if (QTableWidgetItem* it = item(row, c)) {
            QFont f = it->font();
            f.setBold(on);
            it->setFont(f);
        }
    }
    m_filling = filling;
}

}  // namespace kv
