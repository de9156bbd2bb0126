// Small panels of the order page: the "далее" pictures beside the client's
// and the performer's quick search boxes, the time range of the start and
// the end (">>" shows it, "<<" on it hides it), and the focus that goes to
// the store button after a choice in a list.
#include "order/windows/OrderUnit.h"

#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/RibbonIcons.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimeEdit>
#include <QToolButton>

namespace kv {

namespace {

// Shows the picture while its box has the focus.
class SearchPictureFocus : public QObject {
public:
    SearchPictureFocus(TOrderForm* form, QLineEdit* box) : QObject(form), m_form(form), m_box(box)
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            m_form->ShowSearchPictures();
        return false;
    }

private:
    TOrderForm* m_form;
    QLineEdit* m_box;
};

// The picture goes right after the box, in the box's own row.
void placeAfter(QWidget* box, QWidget* picture)
{
    for (QHBoxLayout* row : box->parentWidget()->findChildren<QHBoxLayout*>()) {
        const int at = row->indexOf(box);
        if (at >= 0) {
            row->insertWidget(at + 1, picture);
            return;
        }
    }
}

}  // namespace

void TOrderForm::buildSearchPictures()
{
    const auto picture = [this](QLineEdit* box, const char* name, void (TOrderForm::*next)()) {
        auto* b = new QToolButton(box->parentWidget());
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(ui::RibbonIcon(QStringLiteral("next-match"), true, 16));
        b->setToolTip(QStringLiteral("далее"));
        b->setAutoRaise(true);
        // A click leaves the focus in the box: the picture stays and the
        // next click goes on from the match.
        b->setFocusPolicy(Qt::NoFocus);
        QSizePolicy keep = b->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        b->setSizePolicy(keep);
        b->hide();
        placeAfter(box, b);
        connect(b, &QToolButton::clicked, this, ui::Guard([this, next] { (this->*next)(); }));
        new SearchPictureFocus(this, box);
        return b;
    };
    NextSearch = picture(ClientSearch, "NextSearch", &TOrderForm::NextSearchClick);
    NextWorkerSearch = picture(WorkerSearch, "NextWorkerSearch", &TOrderForm::NextWorkerSearchClick);
}

void TOrderForm::buildChoiceFocus()
{
    // Once the list has closed: the timer fires after it. A choice made by
    // the quick searches leaves the focus in their box.
    for (QComboBox* box : {ClientName, ClientFaceCombo, AutoType, TarifName, WorkerName, AutoCombo, DriverCombo,
                           OrderSourceCombo, SpecCombo, AgentCombo, ClientPayType, CurrencyType, WorkerPayType,
                           OrderState, CLT_Firm, WRK_Firm})
        connect(box, &QComboBox::activated, this, ui::Guard([this] {
            if (m_model && !ClientSearch->hasFocus() && !WorkerSearch->hasFocus())
                focusOk();
        }));
}

void TOrderForm::ShowSearchPictures()
{
    if (!m_model)
        return;
    const OrderControlRules& rules = m_model->rules;
    NextSearch->setVisible(rules.visible(QStringLiteral("NextSearch")) && ClientSearch->isEnabled() &&
                           ClientSearch->hasFocus());
    NextWorkerSearch->setVisible(rules.visible(QStringLiteral("NextWorkerSearch")) && WorkerSearch->isEnabled() &&
                                 WorkerSearch->hasFocus());
}

void TOrderForm::ShowTimePeriodBtnClick()
{
    if (!m_model || !StartTimeTo->isEnabled())
        return;
    OrderRecord& r = m_model->record;
    const QTime midnight(0, 0);
    // An end of the range not given yet starts from the time itself.
    if (!StartTimeTo->time().isValid() || StartTimeTo->time() == midnight)
        StartTimeTo->setTime(StartTime->time());
    if (!EndTimeTo->time().isValid() || EndTimeTo->time() == midnight)
        EndTimeTo->setTime(EndTime->time());
    r.TimeWindows = true;
    r.StartTimeTo = StartTimeTo->time();
    r.EndTimeTo = EndTimeTo->time();
    TimePeriodPanel->setVisible(true);
}

void TOrderForm::HideTimePeriodBtnClick()
{
    if (!m_model || !StartTimeTo->isEnabled())
        return;
    OrderRecord& r = m_model->record;
    r.TimeWindows = false;
    r.StartTimeTo = r.EndTimeTo = QTime();
    TimePeriodPanel->setVisible(false);
}

// ---- Required fields ------------------------------------------------------------------------

namespace {

// The caption's own text, kept when the asterisk is added.
constexpr char kPlainCaption[] = "kvPlainCaption";

QLabel* captionOf(const QWidget* window, const QWidget* field)
{
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == field)
            return l;
    return nullptr;
}

void markCaption(QLabel* caption, bool required)
{
    if (!caption)
        return;
    QString plain = caption->property(kPlainCaption).toString();
    // A caption set anew (the source's detail) is its plain text again.
    if (plain.isEmpty() || (caption->text() != plain && !caption->text().startsWith(plain + u'<')))
        plain = caption->text();
    caption->setProperty(kPlainCaption, plain);
    caption->setTextFormat(Qt::RichText);
    caption->setText(required && !plain.isEmpty() ? plain.toHtmlEscaped() + QStringLiteral("<font color=\"#FF0000\">*</font>")
                                                  : plain.toHtmlEscaped());
}

}  // namespace

void TOrderForm::markRequiredFields()
{
    if (!m_model)
        return;
    const bool order = !m_model->preorder();
    for (QWidget* field : {static_cast<QWidget*>(ClientName), static_cast<QWidget*>(ClientFaceCombo),
                           static_cast<QWidget*>(AutoType)})
        markCaption(captionOf(this, field), true);
    markCaption(captionOf(this, OrderSourceCombo), order);
    markCaption(SpecLabel, order);
    markCaption(captionOf(this, StartDate), order && m_model->options.RequiredOrderTime);
}

void TOrderForm::focusMissingField(int step)
{
    QWidget* field = nullptr;
    auto empty = [](QComboBox* box) { return box->currentText().trimmed().isEmpty(); };
    switch (step) {
    case 1:
        for (QComboBox* box : {ClientName, ClientFaceCombo, AutoType})
            if (!field && empty(box))
                field = box;
        break;
    case 2: field = OrderSourceCombo; break;
    case 3: field = SpecCombo; break;
    case 4:
    case 5: field = StartDate; break;
    case 6: field = StartTime; break;
    default: break;
    }
    if (!field || !field->isEnabled())
        return;
    Pager->setCurrentWidget(OrderPage);
    field->setFocus(Qt::OtherFocusReason);
    if (auto* scroll = OrderPage->findChild<QScrollArea*>())
        scroll->ensureWidgetVisible(field);
}

}  // namespace kv
