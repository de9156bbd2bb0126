/*
 * Adds the client's own fields to the shared terms window: order source, insurance, bonus,
 * exchange identifier and notes. The constructor places them on the base form's pages, Open hands
 * over the client and starts the load, loadOwn fills the fields from the stored terms and
 * collectOwn reads them back. The last two share m_sources, which maps the chosen line to a key,
 * and m_storedInsure, so collectOwn relies on loadOwn having run first.
 */
#include "firms/windows/ClientPriceUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

TClientPriceForm::TClientPriceForm(AppContext& ctx) : TTermsFormBase(ctx, TermsOwner::Client)
{
    setWindowTitle(QStringLiteral("Условия клиента"));
    Source = new QComboBox(this);
    Source->setObjectName(QStringLiteral("Source"));
    // The activated signal comes from the user's choice, not from setCurrentIndex, so loading does
    // not move the focus. The timer lets the list finish with the event first, and with CancelBtn
    // as its context it lapses if the button is destroyed.
    connect(Source, &QComboBox::activated, this, ui::Guard([this] { QTimer::singleShot(1, CancelBtn, ui::Guard([this] { CancelBtn->setFocus(); })); }));
    auto percent = [this](const char* name, const QString& caption) {
        auto* e = new ui::TNumberEdit(4, 0, 100, this, caption);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Insure = percent("Insure", QStringLiteral("Страхование, %"));
    InsureLabel = new QLabel(QStringLiteral("Страхование, %:"), this);
    Bonus = percent("Bonus", QStringLiteral("Бонус клиенту, %"));
    TermsForm->addRow(QStringLiteral("Источник заказа:"), Source);
    TermsForm->addRow(InsureLabel, Insure);
    TermsForm->addRow(QStringLiteral("Бонус клиенту, %:"), Bonus);
    // Hidden rather than left out, so loadOwn and collectOwn can use the field without a null
    // check.
    const bool insurance = ctx.options().system.InsuranceService;
    Insure->setVisible(insurance);
    InsureLabel->setVisible(insurance);

    auto* edo = new QWidget(this);
    auto* edoCol = new QVBoxLayout(edo);
    edoCol->addWidget(new QLabel(QStringLiteral("Идентификатор участника документооборота:"), edo));
    DocExchange = new QLineEdit(edo);
    DocExchange->setObjectName(QStringLiteral("DocExchange"));
    // A participant identifier of the document flow: at most 46 characters.
    ui::LimitToFormat(DocExchange, terms_limits::DocExchange, QStringLiteral("Клиенты"), QStringLiteral("DocExchange"));
    edoCol->addWidget(DocExchange);
    edoCol->addStretch(1);
    Pages->addTab(edo, QStringLiteral("ЭДО"));
    Conditions = new QPlainTextEdit(this);
    Conditions->setObjectName(QStringLiteral("Conditions"));
    OtherForm->addRow(new QLabel(QStringLiteral("Особенности:"), OtherPage));
    OtherForm->addRow(Conditions);
    Pages->addTab(OtherPage, QStringLiteral("Прочее"));
}

// loadOwn reads OwnerID, so it has to be set before LoadData runs. The prepare step captures the
// arguments by reference and so must run before Open returns.
TClientPriceForm* TClientPriceForm::Open(TChildWindowHost& host, int clientId, const QString& name)
{
    return OpenChildWindow<TClientPriceForm>(host, {.name = QStringLiteral("ClientPriceForm"),
                                                    .buttonCaption = QStringLiteral("Условия клиента: ") + name},
                                             {.prepare =
                                                  [&](TClientPriceForm& w) {
                                                      w.OwnerID = clientId;
                                                      w.CurName = name;
                                                  },
                                              .load = [](TClientPriceForm& w) { w.LoadData(); }});
}

void TClientPriceForm::loadOwn(const CounterpartyTerms& t)
{
    m_sources = TermsStore(ctx(), TermsOwner::Client, OwnerID).Sources();
    Source->clear();
    Source->addItem(QStringLiteral("(По умолчанию)"));
    int at = 0;
    for (int i = 0; i < m_sources.size(); ++i) {
        Source->addItem(m_sources[i].second);
        if (m_sources[i].first == t.SourceID)
            at = i + 1;
    }
    Source->setCurrentIndex(at);
    m_storedInsure = t.Insure;
    Insure->setValue(t.Insure);
    Bonus->setValue(t.Bonus);
    DocExchange->setText(t.DocExchange);
    Conditions->setPlainText(t.Conditions);
}

void TClientPriceForm::collectOwn(CounterpartyTerms& t) const
{
    const int i = Source->currentIndex();
    t.SourceID = i > 0 && i <= m_sources.size() ? m_sources[i - 1].first : 0;
    // A hidden insurance field keeps the stored value.
    t.Insure = Insure->isVisibleTo(this) || ctx().options().system.InsuranceService ? Insure->value() : m_storedInsure;
    t.Bonus = Bonus->value();
    t.DocExchange = DocExchange->text();
    t.Conditions = Conditions->toPlainText();
}

}  // namespace kv
