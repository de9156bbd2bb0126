#include "shell/DesktopUnit.h"

#include "shell/AuditLog.h"

#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

namespace kv {

TDesktopForm* DesktopForm = nullptr;

TDesktopForm::TDesktopForm(QWidget* parent)
    : QMainWindow(parent), m_settings(ADOConnection1, *this)
{
    if (!DesktopForm)
        DesktopForm = this;
    setWindowTitle(QStringLiteral("Kalvaro"));
    setMinimumSize(1024, 640);
    m_mdi = new QMdiArea(this);
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdi);
    m_connectionLabel = new QLabel(this);
    statusBar()->addPermanentWidget(m_connectionLabel);

    PingTimer = new QTimer(this);
    PingTimer->setInterval(60000);
    connect(PingTimer, &QTimer::timeout, this, &TDesktopForm::PingTimerTimer);
}

TDesktopForm::~TDesktopForm()
{
    if (DesktopForm == this)
        DesktopForm = nullptr;
}

void TDesktopForm::FormCreate(RunMode mode, const QString& programDir, const SchemaUpgrade& upgrade)
{
    Mode = mode;
    ProgramDir = programDir;
    RunDesktopCreate(*this, ADOConnection1, m_settings, upgrade);
    if (InternetServer)
        m_connectionLabel->setText(QStringLiteral("Сервер: %1").arg(ADOConnection1.params().host));
    else
        m_connectionLabel->setText(QStringLiteral("База данных: %1").arg(WorkBase));
}

void TDesktopForm::CheckConnection()
{
    kv::CheckConnection(ADOConnection1);
}

void TDesktopForm::PingTimerTimer()
{
    try {
        CheckConnection();
    } catch (const db::DbError& e) {
        // The timer keeps running and tries again a minute later.
        QMessageBox::warning(this, QStringLiteral("Ошибка связи"), e.message());
    }
}

void TDesktopForm::SaveToLog(const QString& action, const QString& description)
{
    kv::SaveToLog(ADOConnection1, *this, action, description);
}

}  // namespace kv
