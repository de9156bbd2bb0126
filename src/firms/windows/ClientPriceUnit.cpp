#include "firms/windows/ClientPriceUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"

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
    connect(Source, &QComboBox::activated, this, [this] { QTimer::singleShot(1, CancelBtn, [this] { CancelBtn->setFocus(); }); });
    auto percent = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        auto* v = new QDoubleValidator(0, 100, 4, e);
        v->setLocale(QLocale(QLocale::Russian));
        v->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(v);
        return e;
    };
    Insure = percent("Insure");
    InsureLabel = new QLabel(QStringLiteral("Страхование, %:"), this);
    Bonus = percent("Bonus");
    TermsForm->addRow(QStringLiteral("Источник заказа:"), Source);
    TermsForm->addRow(InsureLabel, Insure);
    TermsForm->addRow(QStringLiteral("Бонус клиенту, %:"), Bonus);
    const bool insurance = ctx.options().system.InsuranceService;
    Insure->setVisible(insurance);
    InsureLabel->setVisible(insurance);

    auto* edo = new QWidget(this);
    auto* edoCol = new QVBoxLayout(edo);
    edoCol->addWidget(new QLabel(QStringLiteral("Идентификатор участника документооборота:"), edo));
    DocExchange = new QLineEdit(edo);
    DocExchange->setObjectName(QStringLiteral("DocExchange"));
    DocExchange->setMaxLength(terms_limits::DocExchange);
    edoCol->addWidget(DocExchange);
    edoCol->addStretch(1);
    Pages->addTab(edo, QStringLiteral("ЭДО"));
    Conditions = new QPlainTextEdit(this);
    Conditions->setObjectName(QStringLiteral("Conditions"));
    OtherForm->addRow(new QLabel(QStringLiteral("Особенности:"), OtherPage));
    OtherForm->addRow(Conditions);
    Pages->addTab(OtherPage, QStringLiteral("Прочее"));
}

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
    Insure->setText(PercentText(t.Insure));
    Bonus->setText(PercentText(t.Bonus));
    DocExchange->setText(t.DocExchange);
    Conditions->setPlainText(t.Conditions);
}

void TClientPriceForm::collectOwn(CounterpartyTerms& t) const
{
    const int i = Source->currentIndex();
    t.SourceID = i > 0 && i <= m_sources.size() ? m_sources[i - 1].first : 0;
    // A hidden insurance field keeps the stored value.
    t.Insure = Insure->isVisibleTo(this) || ctx().options().system.InsuranceService ? PercentValue(Insure->text()) : m_storedInsure;
    t.Bonus = PercentValue(Bonus->text());
    t.DocExchange = DocExchange->text();
    t.Conditions = Conditions->toPlainText();
}

}  // namespace kv
