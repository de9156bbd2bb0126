#include "fleet/windows/FleetWidgets.h"

#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kv {

namespace {

// The day the empty field holds: shown as a blank.
const QDate kEmptyDay(1800, 1, 1);

class NameCharacterFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString t = static_cast<QKeyEvent*>(event)->text();
        return t.size() == 1 && (t[0] == u'\'' || t[0] == u'[' || t[0] == u']' || t[0] == u'\\');
    }
};

}  // namespace

// ---- TDateField --------------------------------------------------------------------------

TDateField::TDateField(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setMinimumDate(kEmptyDay);
    setSpecialValueText(QStringLiteral(" "));
    clear();
}

bool TDateField::isEmpty() const
{
    return date() == kEmptyDay;
}

void TDateField::clear()
{
    setDate(kEmptyDay);
}

QDate TDateField::value() const
{
    return isEmpty() ? QDate() : date();
}

void TDateField::setValue(const QDate& d)
{
    if (d.isValid() && d > kEmptyDay)
        setDate(d);
    else
        clear();
}

void TDateField::keyPressEvent(QKeyEvent* e)
{
    const bool whole = lineEdit()->selectedText() == lineEdit()->text();
    if (e->key() == Qt::Key_Delete || (e->key() == Qt::Key_Backspace && whole)) {
        clear();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

// ---- TTickedDate -------------------------------------------------------------------------

TTickedDate::TTickedDate(const QString& caption, const char* boxName, const char* dateName, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Box = new QCheckBox(caption, this);
    Box->setObjectName(QString::fromLatin1(boxName));
    Date = new TDateField(this);
    Date->setObjectName(QString::fromLatin1(dateName));
    Date->setEnabled(false);
    row->addWidget(Box);
    row->addWidget(Date);
    row->addStretch(1);
    today = [] { return QDate::currentDate(); };
    connect(Box, &QCheckBox::toggled, this, [this](bool on) {
        Date->setEnabled(on);
        if (on)
            Date->setValue(today());
        else
            Date->clear();
    });
}

TickedDate TTickedDate::value() const
{
    if (!Box->isChecked())
        return std::nullopt;
    return Date->value();
}

void TTickedDate::setValue(const TickedDate& d)
{
    const bool blocked = Box->blockSignals(true);
    Box->setChecked(d.has_value());
    Box->blockSignals(blocked);
    Date->setEnabled(d.has_value());
    Date->setValue(d ? *d : QDate());
}

// ---- TMakeSuggestions ----------------------------------------------------------------------

TMakeSuggestions::TMakeSuggestions(QLineEdit* field, std::function<QStringList(const QString&)> lookUp, QWidget* parent)
    : QFrame(parent), m_field(field), m_lookUp(std::move(lookUp))
{
    setObjectName(QStringLiteral("FindPanel"));
    setFrameShape(QFrame::Box);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(1, 1, 1, 1);
    Items = new QListWidget(this);
    Items->setObjectName(QStringLiteral("FindList"));
    Items->setFocusPolicy(Qt::NoFocus);
    Items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Items->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Items->setMouseTracking(true);
    col->addWidget(Items);
    hide();
    connect(Items, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) { Items->setCurrentItem(item); });
    connect(Items, &QListWidget::itemPressed, this, ui::Guard([this](QListWidgetItem* item) {
        Items->setCurrentItem(item);
        Take();
    }));
    connect(m_field, &QLineEdit::textEdited, this, ui::Guard(this, &TMakeSuggestions::ShowFindList));
    m_field->installEventFilter(this);
}

void TMakeSuggestions::ShowFindList(const QString& text)
{
    if (!m_field->hasFocus()) {
        HideFindList();
        return;
    }
    const QStringList found = text.size() < 2 ? QStringList() : m_lookUp(text);
    if (found.isEmpty()) {
        HideFindList();
        return;
    }
    Items->clear();
    Items->addItems(found.mid(0, 3));
    Items->setCurrentRow(0);
    place();
    show();
    raise();
}

void TMakeSuggestions::place()
{
    const int rows = Items->count();
    const int rowHeight = Items->sizeHintForRow(0) > 0 ? Items->sizeHintForRow(0) : fontMetrics().height() + 4;
    const QPoint under = m_field->mapTo(parentWidget(), QPoint(0, m_field->height()));
    setGeometry(under.x(), under.y(), m_field->width(), rows * rowHeight + 4);
}

void TMakeSuggestions::Take()
{
    if (QListWidgetItem* item = Items->currentItem()) {
        m_field->setText(item->text());
        m_field->setCursorPosition(int(item->text().size()));
    }
    HideFindList();
}

void TMakeSuggestions::HideFindList()
{
    hide();
}

bool TMakeSuggestions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return false;
    if (event->type() == QEvent::FocusOut) {
        HideFindList();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    // The highlight goes round the three places, also when fewer show.
    switch (k->key()) {
    case Qt::Key_Down:
        Items->setCurrentRow((Items->currentRow() + 1) % 3 < Items->count() ? (Items->currentRow() + 1) % 3 : 0);
        return true;
    case Qt::Key_Up: {
        int r = Items->currentRow() - 1;
        if (r < 0)
            r = 2;
        while (r >= Items->count())
            --r;
        Items->setCurrentRow(r);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Take();
        return true;
    case Qt::Key_Escape:
        HideFindList();
        return true;
    default:
        return false;
    }
}

// ---- The sizes ------------------------------------------------------------------------------

MeasureFields MeasureFields::build(QWidget* parent, QFormLayout* form)
{
    MeasureFields m;
    m.S1 = FormatField(parent, "S1", 12);
    m.S2 = FormatField(parent, "S2", 12);
    m.S3 = FormatField(parent, "S3", 12);
    m.Volume = FormatField(parent, "Volume", 20);
    m.Volume->setReadOnly(true);
    m.Volume->setFocusPolicy(Qt::NoFocus);
    m.GP = FormatField(parent, "GP", 12);
    m.KE = FormatField(parent, "KE", 9);
    for (QLineEdit* e : {m.S1, m.S2, m.S3, m.GP})
        MeasureInput(e, false);
    MeasureInput(m.KE, true);
    auto* sizes = new QHBoxLayout;
    const QList<QPair<QString, QLineEdit*>> parts = {{QStringLiteral("Длина, м:"), m.S1},
                                                     {QStringLiteral("Ширина, м:"), m.S2},
                                                     {QStringLiteral("Высота, м:"), m.S3}};
    for (const auto& [caption, field] : parts) {
        auto* cell = new QVBoxLayout;
        cell->addWidget(new QLabel(caption, parent));
        cell->addWidget(field);
        sizes->addLayout(cell);
    }
    form->addRow(sizes);
    form->addRow(QStringLiteral("Объем, м3:"), m.Volume);
    form->addRow(QStringLiteral("Грузоподъемность, т:"), m.GP);
    form->addRow(QStringLiteral("Количество палет:"), m.KE);
    for (QLineEdit* e : {m.S1, m.S2, m.S3})
        QObject::connect(e, &QLineEdit::textChanged, parent, [m] { m.CalcVolume(); });
    return m;
}

void MeasureFields::CalcVolume() const
{
    Volume->setText(VolumeText(S1->text(), S2->text(), S3->text()));
}

// ---- Builders ------------------------------------------------------------------------------

QLabel* StarredLabel(const QString& text, QWidget* parent)
{
    return new QLabel(QStringLiteral("<font color=\"#FF0000\">*</font> ") + text, parent);
}

QLineEdit* LineField(QWidget* parent, const char* name, const QString& table, const char* column)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::LimitToColumn(e, table, QString::fromUtf8(column));
    return e;
}

QLineEdit* FormatField(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::LimitToFormat(e, maxLength);
    return e;
}

void RefuseNameCharacters(QLineEdit* field)
{
    field->installEventFilter(new NameCharacterFilter(field));
}

void MeasureInput(QLineEdit* field, bool count)
{
    const QRegularExpression rx(count ? QStringLiteral("[0-9]*") : QStringLiteral("[0-9]*[,.]?[0-9]*"));
    field->setValidator(new QRegularExpressionValidator(rx, field));
}

}  // namespace kv
