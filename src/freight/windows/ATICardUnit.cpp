/*
 * Shows a firm's exchange summary in a read-only window and looks it up by INN. OpenAtiCard is the
 * way in: it asks the exchange service for the summary, then opens the card, or the token dialog
 * when there is no accepted token. The card is built empty, and Fill puts in the values before it
 * is shown. The two page buttons carry their addresses in their tooltips, which is where the click
 * handler reads them.
 */
#include "freight/windows/ATICardUnit.h"


#include "freight/AtiExchange.h"
#include "order/CounterpartyInn.h"
#include "freight/windows/AtiUnit.h"
#include "shell/AppContext.h"
#include "shell/Opener.h"
#include "shell/windows/CatalogueForms.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {

// Only the exchange's own web pages are opened from a card.
bool webAddress(const QString& s)
{
    // Strict mode refuses a malformed address where the default mode would try to mend it. An
    // empty text, a bare name and a file: address fail as well, having no http or https scheme.
    const QUrl u(s, QUrl::StrictMode);
    return u.isValid() && (u.scheme() == u"https" || u.scheme() == u"http") && !u.host().isEmpty();
}

}  // namespace

TATICardForm::TATICardForm(AppContext& ctx) : TChildForm(ctx)
{
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Makes one read-only line and adds it to the form at once, so the order of the calls below is
    // the order on screen. The object name lets the field be found by name.
    auto field = [&](const QString& caption, const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(caption, e);
        return e;
    };
    ATICode = field(QStringLiteral("Код в АТИ:"), "ATICode");
    Firm = field(QStringLiteral("Полное название фирмы:"), "Firm");
    FirmType = field(QStringLiteral("Профиль деятельности фирмы:"), "FirmType");
    City = field(QStringLiteral("Город:"), "City");
    Score = field(QStringLiteral("Количество звезд фирмы:"), "Score");
    Claims = field(QStringLiteral("Количество претензий:"), "Claims");
    Recommendations = field(QStringLiteral("Количество рекомендаций:"), "Recommendations");
    // Built by hand and not with the helper, because its long caption needs a label of its own
    // with word wrap.
    Bad = new QLineEdit(this);
    Bad->setObjectName(QStringLiteral("Bad"));
    Bad->setReadOnly(true);
    auto* badCaption =
        new QLabel(QStringLiteral("Количество упоминаний фирмы на форуме \"Недобросовестные партнеры\":"), this);
    badCaption->setWordWrap(true);
    form->addRow(badCaption, Bad);
    OGRN = field(QStringLiteral("ОГРН фирмы:"), "OGRN");
    v->addLayout(form);
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    FirmCardBtn = new QPushButton(QStringLiteral("Карточка фирмы"), this);
    FirmCardBtn->setObjectName(QStringLiteral("FirmCardBtn"));
    FirmPassportBtn = new QPushButton(QStringLiteral("Паспорт фирмы"), this);
    FirmPassportBtn->setObjectName(QStringLiteral("FirmPassportBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(FirmCardBtn);
    buttons->addWidget(FirmPassportBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    v->addLayout(buttons);
    // One handler serves both buttons; b is captured by value, as the loop variable is gone by the
    // time of a click.
    for (QPushButton* b : {FirmCardBtn, FirmPassportBtn})
        connect(b, &QPushButton::clicked, this, ui::Guard([this, b] {
            // The tooltip is read at the click, so the address Fill sets later is the one used; an
            // address that does not pass simply makes the button do nothing. The this-> is needed
            // because the constructor's parameter ctx hides the method of that name.
            if (webAddress(b->toolTip()))
                this->ctx().opener().open(b->toolTip());
        }));
    connect(CloseBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    ui::SetDesignedSize(this, {520, 400});
}

TATICardForm* TATICardForm::Open(TChildWindowHost& host, const freight::FirmSummary& firm)
{
    // The firm is captured by reference, so prepare has to run before Open returns. Focus goes to
    // the close button and not to the first field.
    return OpenChildWindow<TATICardForm>(host, {.name = QStringLiteral("ATICardForm"), .checkConnection = false},
                                         {.prepare = [&](TATICardForm& w) {
                                              w.setWindowTitle(QStringLiteral("Сведения АТИ"));
                                              w.Fill(firm);
                                          },
                                          .load = [](TATICardForm& w) { w.CloseBtn->setFocus(); }});
}

void TATICardForm::Fill(const freight::FirmSummary& firm)
{
    ATICode->setText(firm.atiId);
    Firm->setText(firm.fullName);
    FirmType->setText(firm.firmType);
    City->setText(firm.city);
    Score->setText(firm.score);
    Claims->setText(firm.claims);
    Recommendations->setText(firm.recommendations);
    Bad->setText(firm.bad);
    OGRN->setText(firm.ogrn);
    // After setText the cursor stands at the end, and a long value would show only its tail;
    // position 0 shows its beginning.
    for (QLineEdit* e : {ATICode, Firm, FirmType, City, Score, Claims, Recommendations, Bad, OGRN})
        e->setCursorPosition(0);
    // The tooltip both shows the address to the user and stores it for the click handler. Filling
    // the card again replaces it, so no old firm's link remains.
    FirmCardBtn->setToolTip(firm.infoReference);
    FirmPassportBtn->setToolTip(firm.passportReference);
}

void TATICardForm::keyPressEvent(QKeyEvent* e)
{
    // Both keys return early, so the base class does not handle them a second time; other keys are
    // passed on to it.
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), kAtiHelpPage);
        return;
    }
    TChildForm::keyPressEvent(e);
}

void OpenAtiCard(TChildWindowHost& host, const QString& inn)
{
    freight::AtiExchange& exchange = AtiService(host);
    freight::FirmSummary firm;
    // Card has already told the user of a missing INN or of data not found, so only the two
    // results below need handling, and the summary is used only for Found.
    const auto found = exchange.Card(InnOf(inn), &firm);
    if (found == freight::AtiExchange::Lookup::NoToken) {
        // The token just refused, of its kind: a new one typed replaces it.
        TAtiForm& dialog = AtiDialog(host);
        dialog.ShowKept();
        dialog.exec();
        // The card is not asked for again after the dialog; with a new token in place the user
        // repeats the command.
        return;
    }
    if (found == freight::AtiExchange::Lookup::Found)
        TATICardForm::Open(host, firm);
}

}  // namespace kv
