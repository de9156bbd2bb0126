#include "fleet/windows/DriverTarifUnit.h"

#include "shell/AppContext.h"
#include "shell/windows/ChildWindowHost.h"
#include "ui/MoneyEdit.h"
#include "ui/TextLimits.h"
#include "ui/WindowSize.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

TDriverTarifForm::TDriverTarifForm(AppContext& ctx) : TCatalogueCardForm(ctx)
{
    setWindowTitle(QStringLiteral("Условия водителя"));
    auto* col = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    // "Тарифы".
    auto* rates = new QWidget(Pages);
    auto* rcol = new QVBoxLayout(rates);
    rcol->addWidget(new QLabel(QStringLiteral("Тарификация:"), rates));
    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(new QLabel(QStringLiteral("Процент"), rates));
    Percent = new ui::TNumberEdit(0, 0, 999, rates, QStringLiteral("Процент от суммы заказа"));
    Percent->setObjectName(QStringLiteral("Percent"));
    Percent->setValue(0);
    Percent->setMaximumWidth(Percent->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    Percent->installEventFilter(this);
    percentRow->addWidget(new QLabel(QStringLiteral("от суммы заказа:"), rates));
    percentRow->addWidget(Percent);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), rates));
    percentRow->addStretch(1);
    rcol->addLayout(percentRow);
    auto* grid = new QGridLayout;
    const QString unit = QStringLiteral(" /") + (ctx.caches().Currency.trimmed().isEmpty()
                                                     ? QString()
                                                     : QStringLiteral(" ") + ctx.caches().Currency.trimmed());
    const QString fourth = ctx.options().system.UseTKM ? QStringLiteral("1 т·км") : QStringLiteral("1 м3");
    const QStringList captions = {QStringLiteral("1 час"), QStringLiteral("1 км"), QStringLiteral("1 т"), fourth};
    const char* names[] = {"WorkerPrice", "WorkerMileage", "WorkerTonn", "WorkerKub"};
    ui::TMoneyEdit** fields[] = {&WorkerPrice, &WorkerMileage, &WorkerTonn, &WorkerKub};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(captions[i] + unit, rates);
        grid->addWidget(label, 0, i);
        *fields[i] = new ui::TMoneyEdit(rates, captions[i]);
        (*fields[i])->setObjectName(QString::fromLatin1(names[i]));
        grid->addWidget(*fields[i], 1, i);
        if (i == 3)
            KubLabel = label;
    }
    rcol->addLayout(grid);
    rcol->addStretch(1);
    Pages->addTab(rates, QStringLiteral("Тарифы"));

    // "Условия".
    auto* terms = new QWidget(Pages);
    auto* tcol = new QVBoxLayout(terms);
    auto* blockRow = new QHBoxLayout;
    Block = new QCheckBox(QStringLiteral("Заблокировать"), terms);
    Block->setObjectName(QStringLiteral("Block"));
    blockRow->addWidget(Block);
    blockRow->addWidget(new QLabel(QStringLiteral("— добавить в черный список"), terms), 1);
    tcol->addLayout(blockRow);
    auto* reason = new QFormLayout;
    BlockReasonLabel = new QLabel(QStringLiteral("Обоснование"), terms);
    BlockReason = new QLineEdit(terms);
    BlockReason->setObjectName(QStringLiteral("BlockReason"));
    ui::LimitToColumn(BlockReason, QStringLiteral("Водители"), QStringLiteral("BlockReason"));
    reason->addRow(BlockReasonLabel, BlockReason);
    tcol->addLayout(reason);
    CheckWorkerPanel = new QWidget(terms);
    CheckWorkerPanel->setObjectName(QStringLiteral("CheckWorkerPanel"));
    auto* check = new QFormLayout(CheckWorkerPanel);
    check->setContentsMargins(0, 0, 0, 0);
    Verified = new QCheckBox(QStringLiteral("Проверен службой безопасности"), CheckWorkerPanel);
    Verified->setObjectName(QStringLiteral("Verified"));
    check->addRow(Verified);
    VerifiedCommentLabel = new QLabel(QStringLiteral("Комментарий"), CheckWorkerPanel);
    VerifiedComment = new QLineEdit(CheckWorkerPanel);
    VerifiedComment->setObjectName(QStringLiteral("VerifiedComment"));
    ui::LimitToColumn(VerifiedComment, QStringLiteral("Водители"), QStringLiteral("VerifiedComment"));
    check->addRow(VerifiedCommentLabel, VerifiedComment);
    tcol->addWidget(CheckWorkerPanel);
    tcol->addStretch(1);
    Pages->addTab(terms, QStringLiteral("Условия"));
    col->addWidget(Pages, 1);
    col->addLayout(ButtonRow());

    SetMode(1);
    CheckWorkerPanel->setVisible(ctx.options().system.EnableCheckWorkers);
    CheckWorkerPanel->setEnabled(ctx.rights().ACCESS_WORKER_CHECK);
    for (QWidget* w : {static_cast<QWidget*>(BlockReasonLabel), static_cast<QWidget*>(BlockReason),
                       static_cast<QWidget*>(VerifiedCommentLabel), static_cast<QWidget*>(VerifiedComment)})
        w->hide();
    connect(Block, &QCheckBox::toggled, this, [this](bool on) {
        BlockReasonLabel->setVisible(on);
        BlockReason->setVisible(on);
        if (on && !m_filling)
            BlockReason->setFocus();
    });
    connect(Verified, &QCheckBox::toggled, this, [this](bool on) {
        VerifiedCommentLabel->setVisible(on);
        VerifiedComment->setVisible(on);
        if (on && !m_filling && VerifiedComment->text().isEmpty())
            VerifiedComment->setText(this->ctx().session().UserFullName.left(driver_limits::VerifiedComment));
    });
    HelpPage = QStringLiteral("voditeli.html");
    ui::SetDesignedSize(this, {440, 250});
    ui::KeepFrameAround(this);
}

TDriverTarifForm* TDriverTarifForm::Open(TChildWindowHost& host, int driverId, const QString& driverName,
                                         const QString& baseName)
{
    const DriverTerms terms = DriverStore(host.app()).Terms(driverId);
    return OpenChildWindow<TDriverTarifForm>(
        host, {.name = baseName, .buttonCaption = QStringLiteral("Условия водителя: ") + driverName},
        {.prepare =
             [&](TDriverTarifForm& w) {
                 w.Driver_ID = driverId;
                 w.ID = driverId;
                 w.LoadTerms(terms);
             },
         .load = [](TDriverTarifForm& w) { w.OKBtn->setFocus(); }});
}

void TDriverTarifForm::LoadTerms(const DriverTerms& t)
{
    m_filling = true;
    Percent->setValue(t.Percent);
    WorkerPrice->setValue(t.Hour);
    WorkerMileage->setValue(t.Km);
    WorkerTonn->setValue(t.Tonne);
    WorkerKub->setValue(t.Cube);
    BlockReason->setText(t.BlockReason);
    VerifiedComment->setText(t.VerifiedComment);
    Block->setChecked(t.Block);
    Verified->setChecked(t.Verified);
    m_filling = false;
}

DriverTerms TDriverTarifForm::collect() const
{
    DriverTerms t;
    t.Percent = Percent->intValue();
    t.Hour = WorkerPrice->value();
    t.Km = WorkerMileage->value();
    t.Tonne = WorkerTonn->value();
    t.Cube = WorkerKub->value();
    t.Block = Block->isChecked();
    t.BlockReason = BlockReason->text();
    t.Verified = Verified->isChecked();
    t.VerifiedComment = VerifiedComment->text();
    return t;
}

Refusal TDriverTarifForm::Store()
{
    ctx().CheckConnection();
    return DriverStore(ctx()).SaveTerms(Driver_ID, collect());
}

bool TDriverTarifForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Percent) {
        if (event->type() == QEvent::FocusIn && Percent->text() == u"0")
            Percent->clear();
        else if (event->type() == QEvent::FocusOut && Percent->text().trimmed().isEmpty())
            Percent->setText(QStringLiteral("0"));
    }
    return TCatalogueCardForm::eventFilter(watched, event);
}

}  // namespace kv
