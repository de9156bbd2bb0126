/*
 * Shows three sums and an invoice count that the caller has already worked out. Open hands the
 * totals to SetTotals, which puts each sum through MoneyText and writes the read-only fields.
 * Nothing is stored in the window besides the texts, so new figures need another SetTotals call.
 */
#include "finance/windows/PDTotalUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/CatalogueForms.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/WindowSize.h"
#include "ui/ErrorReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TPDTotalForm::TPDTotalForm(AppContext& ctx) : TChildForm(ctx)
{
    setWindowTitle(QStringLiteral("Итого по журналу ПД"));
    auto* col = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    auto caption = [this](const QString& text, const QColor& color) {
        auto* l = new QLabel(text, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
        return l;
    };
    // Makes a read-only field, whose text can still be selected and copied.
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(14);
        f.setBold(true);
        e->setFont(f);
        // Measured after setFont, so the width fits the large bold font. The sample reaches
        // hundreds of millions with kopecks and unit; longer amounts scroll inside the field.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000 000 000,00 руб.")) + 12);
        return e;
    };
    TotalLabel = caption(QStringLiteral("ОБЩАЯ СУММА"), Qt::black);
    Total = field("Total");
    PaidLabel = caption(QStringLiteral("ОПЛАЧЕНО"), QColor(0x00, 0x80, 0x40));
    Paid = field("Paid");
    MustLabel = caption(QStringLiteral("К ОПЛАТЕ"), QColor(0x80, 0x40, 0x40));
    Must = field("Must");
    g->addWidget(TotalLabel, 0, 0);
    g->addWidget(Total, 1, 0);
    g->addWidget(PaidLabel, 2, 0);
    g->addWidget(Paid, 3, 0);
    g->addWidget(MustLabel, 4, 0);
    g->addWidget(Must, 5, 0);
    col->addLayout(g);
    col->addStretch(1);
    auto* bottom = new QHBoxLayout;
    PDCountLabel = new QLabel(QStringLiteral("Количество счетов:  0"), this);
    PDCountLabel->setObjectName(QStringLiteral("PDCountLabel"));
    CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    bottom->addWidget(PDCountLabel);
    bottom->addStretch(1);
    bottom->addWidget(CancelBtn);
    col->addLayout(bottom);
    connect(CancelBtn, &QPushButton::clicked, this, ui::Guard([this] { CloseWindow(); }));
    // Fills the fields from default totals, so they hold formatted amounts even before Open passes
    // the real ones.
    SetTotals({});
    ui::SetDesignedSize(this, {330, 260});
}

// Formats by Russian rules, with a comma before the kopecks. 1234567.89 becomes "1 234 567,89";
// with the kopecks hidden it is rounded, not cut, to "1 234 568". The rounding touches only the
// text, so the three shown sums may then differ by one when added up by hand.
QString TPDTotalForm::MoneyText(Money m) const
{
    const bool hideKopecks = ctx().options().system.EnableOrderHideZeros;
    QString text = QLocale(QLocale::Russian).toString(m.toDouble(), 'f', hideKopecks ? 0 : 2);
    // The Russian locale may group digits with a no-break space; an ordinary space takes its
    // place, so the text can be compared or pasted as plain text.
    text.replace(QChar(0xA0), u' ');
    // A blank currency name is treated like a hidden one, which avoids a trailing space after the
    // number.
    if (!ctx().options().system.EnableOrderHideCurrency && !ctx().caches().Currency.trimmed().isEmpty())
        text += u' ' + ctx().caches().Currency.trimmed();
    return text;
}

// The remainder comes from the totals' own must(), not from the displayed texts, so hidden kopecks
// do not affect it.
void TPDTotalForm::SetTotals(const PDTotals& t)
{
    Total->setText(MoneyText(t.total));
    Paid->setText(MoneyText(t.paid));
    Must->setText(MoneyText(t.must()));
    PDCountLabel->setText(QStringLiteral("Количество счетов:  ") + QString::number(t.count));
}

// F1 and Escape are handled here and go no further; other keys reach the base class.
void TPDTotalForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        OpenHelpPage(ctx(), QStringLiteral("zhurnal_platezhnykh_dokumentov.html"));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        CloseWindow();
        return;
    }
    TChildForm::keyPressEvent(e);
}

TPDTotalForm* TPDTotalForm::Open(TChildWindowHost& host, const PDTotals& totals)
{
    // The totals are captured by value, so the callback does not depend on the caller's object
    // staying alive.
    return OpenChildWindow<TPDTotalForm>(host, {.name = QStringLiteral("PDTotalForm"), .checkConnection = false},
                                         {.prepare = [totals](TPDTotalForm& w) { w.SetTotals(totals); },
                                          .load = [](TPDTotalForm& w) { w.CancelBtn->setFocus(); }});
}

}  // namespace kv
