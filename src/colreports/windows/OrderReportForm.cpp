/*
 * Runs a report build while the form stays responsive. RunWithProgress hands the build a callback;
 * each call moves the bar, lets Qt dispatch waiting events and answers whether to go on. An event
 * handled there can reach StopOrClose, which sets m_stop, and the callback then answers false.
 * AddProgressRows has to come before ShowOrderCount and RunWithProgress, since it creates the
 * widgets they use.
 */
#include "colreports/windows/OrderReportForm.h"

#include "documents/PDUnit.h"
#include "shell/AppContext.h"
#include "shell/UserMessages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace kv {

TOrderReportForm::TOrderReportForm(AppContext& ctx) : TChildForm(ctx) {}

void TOrderReportForm::AddProgressRows(QVBoxLayout* root)
{
    OrderCountLabel = new QLabel(this);
    OrderCountLabel->setObjectName(QStringLiteral("OrderCountLabel"));
    root->addWidget(OrderCountLabel);
    auto* progressRow = new QHBoxLayout;
    ProgressLabel = new QLabel(QStringLiteral("Идет формирование:"), this);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    progressRow->addWidget(ProgressLabel);
    progressRow->addWidget(Progress, 1);
    root->addLayout(progressRow);
    ProgressLabel->hide();
    Progress->hide();
}

void TOrderReportForm::ShowOrderCount()
{
    OrderCountLabel->setText(QStringLiteral("Количество заказов:  %1").arg(OrderList.size()));
}

bool TOrderReportForm::RunWithProgress(const QList<QWidget*>& busy, const std::function<bool(const RunProgress&)>& build)
{
    QPointer<TOrderReportForm> self(this);
    const RunProgress progress = [self](int done, int total) {
        if (!self)
            return false;
        // The range goes first, because QProgressBar ignores a value outside its range.
        self->Progress->setRange(0, total);
        self->Progress->setValue(done);
        QCoreApplication::processEvents();
        // self is tested again because the events just dispatched may have destroyed the form.
        return self && !self->m_stop;
    };
    m_running = true;
    m_stop = false;
    for (QWidget* w : busy)
        w->setEnabled(false);
    Progress->setValue(0);
    ProgressLabel->show();
    Progress->show();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // Runs on return and on an exception alike. The widgets in busy are enabled whatever their
    // state was before the run.
    const auto restore = qScopeGuard([self, busy] {
        QGuiApplication::restoreOverrideCursor();
        if (!self)
            return;
        self->m_running = false;
        for (QWidget* w : busy)
            w->setEnabled(true);
        self->ProgressLabel->hide();
        self->Progress->hide();
    });
    try {
        return build(progress);
    } catch (const DocumentError& e) {
        ctx().messages().ShowInformation(e.title(), e.html());
    }
    return false;
}

void TOrderReportForm::StopOrClose()
{
    if (m_running)
        m_stop = true;
    else
        CloseWindow();
}

}  // namespace kv
