/*
 * Loads the map page and polls its text until a distance appears or the time limit runs out.
 * FormCreate takes the request and starts the load together with m_limit; the end of a load starts
 * Timer1, whose ticks look for the distance. A distance is written as the answer and announced by
 * answered(), while giveUp stops both timers, keeps the reason in m_failure and emits failed().
 */
#include "route/windows/RouteMainForm.h"

#include "platform/ini/IniFile.h"

#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace kv::route {

TMainForm::TMainForm(const QString& helperFolder, bool show, QWidget* parent)
    : QWidget(parent), m_folder(helperFolder), m_show(show), m_settings(ReadHelperSettings(helperFolder))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Маршрут"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    Notice = new QLabel(this);
    Notice->setObjectName(QStringLiteral("Notice"));
    Notice->setWordWrap(true);
    Notice->setMargin(6);
    Notice->setStyleSheet(QStringLiteral("background: #FFF4CE; color: #000000;"));
    Notice->hide();
    col->addWidget(Notice);
    Chromium1 = new QWebEngineView(this);
    Chromium1->setObjectName(QStringLiteral("Chromium1"));
    Chromium1->setUrl(QUrl(QStringLiteral("about:blank")));
    col->addWidget(Chromium1, 1);
    resize(1084, 793);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    // Runs from the start of the load, so it covers both the loading and the wait for the
    // distance.
    m_limit = new QTimer(this);
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        giveUp(QStringLiteral("Страница карты не показала расстояние за %1 с.").arg(m_settings.timeLimitMs / 1000) +
               m_loadError);
    });
    // A page that failed to load is named in the time-out's message.
    connect(Chromium1->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // A failed load is only remembered here; the time limit still decides the end. The blank
        // page set above is left out, as it says nothing about the map.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.url() != QUrl(QStringLiteral("about:blank")))
            m_loadError = QStringLiteral(" Страница не загрузилась: ошибка %1.").arg(info.errorCode());
    });
    connect(Chromium1, &QWebEngineView::loadFinished, this, [this] { Chromium1LoadEnd(); });
}

// False means there is nothing to wait for: the reason is in m_failure and failed() is not
// emitted. The request file is used up even when the page address turns out to be missing.
bool TMainForm::FormCreate()
{
    const std::optional<RouteRequest> request = TakeRequest(m_folder);
    if (!request) {
        m_failure = QStringLiteral("Нет запроса маршрута.");
        return false;
    }
    m_request = *request;
    if (m_settings.mapPage.isEmpty()) {
        const QString why = QStringLiteral("Не задан адрес веб-сервиса карт (config.ini, [Service] Host).");
        m_failure = why;
        if (!m_show)
            return false;
        // The map window asked for opens and says why no map is there.
        giveUp(why);
        return true;
    }
    Chromium1->load(QUrl(MapPageAddress(m_settings.mapPage, m_request, m_show)));
    m_limit->start(m_settings.timeLimitMs);
    return true;
}

void TMainForm::Chromium1LoadEnd()
{
    // The blank page ends its load here too. After a failure the windowless run polls no more, but
    // the visible map does, so a later load can still bring an answer.
    if ((!m_failure.isEmpty() && !m_show) || m_settings.mapPage.isEmpty())
        return;
    if (!Timer1->isActive())
        Timer1->start();
}

void TMainForm::Timer1Timer()
{
    // The text asked for now is looked at by a later tick.
    Chromium1->page()->toPlainText([self = QPointer<TMainForm>(this)](const QString& text) {
        if (self)
            self->mySource = text;
    });
    if (!mySource.contains(QStringLiteral("км")))
        return;
    const std::optional<QString> way = DistanceFromPageText(mySource);
    if (!way)
        return;
    // Stopped before writing, so that no further tick or time-out follows the answer.
    Timer1->stop();
    m_limit->stop();
    try {
        WriteAnswer(m_folder, m_request, *way);
    } catch (const IniError& e) {
        giveUp(QStringLiteral("Ответ не записан: ") + e.message());
        return;
    }
    Notice->hide();
    Q_EMIT answered();
}

void TMainForm::giveUp(const QString& why)
{
    Timer1->stop();
    m_limit->stop();
    m_failure = why;
    // The label shows rich text, so the reason is escaped to keep "<" or "&" in an error message
    // literal.
    Notice->setText(QStringLiteral("<b>Не удалось</b> получить расстояние. ") + why.toHtmlEscaped());
    Notice->show();
    // Emitted last, since a receiver reads the reason through failure().
    Q_EMIT failed();
}

}  // namespace kv::route
