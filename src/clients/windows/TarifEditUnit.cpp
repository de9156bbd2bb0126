/*
 * Builds the tariff card and carries a tariff between its fields and the store. Open fills a card
 * through LoadCard, which keeps what the fields show in m_loaded; Store later passes the store
 * both that snapshot and the fields' present content, gathered by collect(). SetOrderMode reads ID
 * and overwrites the name, so it belongs after LoadCard. ID 0 marks a tariff not stored yet, and
 * both Store and ServicesLinkClick put the stored ID in its place.
 */
#include "clients/windows/TarifEditUnit.h"

#include "clients/windows/RatesPanel.h"
#include "clients/windows/TarificationUnit.h"
#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/ErrorReport.h"
#include "ui/LinkLabel.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

TTarifEditForm::TTarifEditForm(AppContext& ctx) : TCatalogueCardForm(ctx), m_store(ctx)
{
    setWindowTitle(QStringLiteral("Новый тариф"));
    auto* col = new QVBoxLayout(this);
    auto* nameRow = new QFormLayout;
    TarifName = new QLineEdit(this);
    TarifName->setObjectName(QStringLiteral("TarifName"));
    ui::LimitToColumn(TarifName, QStringLiteral("Тарифы"), QStringLiteral("Тариф"));
    nameRow->addRow(new QLabel(QStringLiteral("Наименование: <font color=\"#FF0000\">*</font>"), this), TarifName);
    col->addLayout(nameRow);
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    auto* pageCol = new QVBoxLayout(page);
    Rates = new TRatesPanel(ctx.caches(), page);
    pageCol->addWidget(Rates);
    ServicesLink = new ui::TLinkLabel(QStringLiteral("Дополнительно"), page);
    pageCol->addWidget(ServicesLink);
    pages->addTab(page, QStringLiteral("Тарификация"));
    col->addWidget(pages, 1);
    col->addLayout(ButtonRow());
    connect(ServicesLink, &ui::TLinkLabel::clicked, this, ui::Guard([this] { ServicesLinkClick(); }));
    // The name TTarificationForm::Open gives its window; the two have to stay the same.
    DependentWindows = {QStringLiteral("TarificationForm")};
    HelpPage = QStringLiteral("tipy_transporta_i_tarify.html");
    ui::SetDesignedSize(this, {420, 300});
}

TTarifEditForm* TTarifEditForm::Open(TChildWindowHost& host, const Tariff& t, const QString& typeName,
                                     WindowRef wnd, int prm, const QString& baseName)
{
    const QString caption = t.ID != 0 ? QStringLiteral("Редактирование тарифа") : QStringLiteral("Новый тариф");
    const QString button = t.ID != 0 ? QString(caption + QStringLiteral(": ") + t.Name)
                                     : QString(caption + QStringLiteral(" (") + typeName + u')');
    return OpenChildWindow<TTarifEditForm>(host, {.name = baseName, .buttonCaption = button},
                                           {.prepare =
                                                [&](TTarifEditForm& w) {
                                                    w.Wnd = wnd;
                                                    w.Prm = prm;
                                                    w.setWindowTitle(caption);
                                                    w.LoadCard(t);
                                                },
                                            .load =
                                                [](TTarifEditForm& w) {
                                                    if (w.ID != 0)
                                                        w.OKBtn->setFocus();
                                                    else
                                                        w.TarifName->setFocus();
                                                }});
}

void TTarifEditForm::LoadCard(const Tariff& t)
{
    ID = t.ID;
    AutoType_ID = t.AutoType_ID;
    SetMode(t.ID != 0 ? 1 : 0);
    TarifName->setText(t.Name);
    Rates->setRates(t.Rates);
    // Taken back from the fields rather than copied from t, so a value the widgets show
    // differently does not pass for an edit at the next save.
    m_loaded = collect();
}

void TTarifEditForm::SetOrderMode(const QString& name)
{
    m_orderMode = true;
    TarifName->setText(name);
    TarifName->setEnabled(false);
    OKBtn->setText(QStringLiteral("Применить"));
    ServicesLink->hide();
    // An order's new tariff gets a type of its own; a stored one keeps the type LoadCard set.
    if (ID == 0)
        AutoType_ID = kOrderTariffType;
    // The name came from the caller, not from typing, so the snapshot follows it and it does not
    // count as a change.
    m_loaded.Name = name;
}

Tariff TTarifEditForm::collect() const
{
    return {ID, AutoType_ID, TarifName->text(), Rates->rates()};
}

Refusal TTarifEditForm::Store()
{
    Tariff t = collect();
    // A refusal returns before ID is set and the name handed over, so the card stays as it was.
    if (const Refusal r = m_store.SaveTariff(t, m_loaded, m_orderMode))
        return r;
    ID = t.ID;
    HandOver(14, t.Name);
    return {};
}

void TTarifEditForm::ServicesLinkClick()
{
    // Service prices are opened by tariff ID, so a new tariff is stored first; a refusal opens
    // nothing.
    if (ID == 0) {
        Tariff t = collect();
        if (Refused(m_store.SaveTariff(t, m_orderMode)))
            return;
        ID = t.ID;
        // From here the card edits a stored tariff, and a later save compares with what was just
        // stored.
        m_loaded = t;
        SetMode(1);
    }
    TTarificationForm::Open(*host(), 0, ID, TarifName->text().trimmed());
}

}  // namespace kv
