/*
 * Stacks three notices in one frame and keeps the frame itself hidden while all of them are.
 * Showing a notice starts its one-shot timer, and the timer hides it again; the download panel has
 * no timer. Each change of a panel must be followed by updateVisibility, or the frame stays out of
 * step with its content. Clicks are only passed on as signals, and the owner decides what they do.
 */
#include "startup/windows/UpdatePanelsUnit.h"

#include "ui/HtmlLabel.h"
#include "ui/ErrorReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TUpdatePanels::TUpdatePanels(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("UpdatePanels"));
    setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(6, 4, 6, 4);

    NewVersionPanel = new QWidget(this);
    NewVersionPanel->setObjectName(QStringLiteral("NewVersionPanel"));
    auto* nv = new QHBoxLayout(NewVersionPanel);
    nv->setContentsMargins(0, 0, 0, 0);
    NewVersionLabel = new QPushButton(QStringLiteral("Доступна новая версия"), NewVersionPanel);
    NewVersionLabel->setObjectName(QStringLiteral("NewVersionLabel"));
    NewVersionLabel->setFlat(true);
    NewVersionLabel->setCursor(Qt::PointingHandCursor);
    QFont bold = NewVersionLabel->font();
    bold.setBold(true);
    NewVersionLabel->setFont(bold);
    nv->addWidget(NewVersionLabel);
    nv->addStretch(1);
    NewVersionTimer = new QTimer(this);
    NewVersionTimer->setSingleShot(true);
    NewVersionTimer->setInterval(7000);
    connect(NewVersionTimer, &QTimer::timeout, this, ui::Guard([this] {
        NewVersionPanel->hide();
        updateVisibility();
    }));
    // The click is only forwarded: the notice stays until its timer runs out.
    connect(NewVersionLabel, &QPushButton::clicked, this, &TUpdatePanels::newVersionClicked);
    col->addWidget(NewVersionPanel);

    NewsPanel = new QWidget(this);
    NewsPanel->setObjectName(QStringLiteral("NewsPanel"));
    auto* news = new QHBoxLayout(NewsPanel);
    news->setContentsMargins(0, 0, 0, 0);
    News = new ui::THtmlLabel(NewsPanel);
    News->setObjectName(QStringLiteral("News"));
    News->setWordWrap(true);
    News->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(News, &QLabel::linkActivated, this, &TUpdatePanels::linkClicked);
    news->addWidget(News, 1);
    NewsCloseBtn = new QPushButton(QStringLiteral("×"), NewsPanel);
    NewsCloseBtn->setObjectName(QStringLiteral("NewsCloseBtn"));
    NewsCloseBtn->setFlat(true);
    NewsCloseBtn->setToolTip(QStringLiteral("Скрыть новости"));
    news->addWidget(NewsCloseBtn, 0, Qt::AlignTop);
    NewsShowTime = new QTimer(this);
    NewsShowTime->setSingleShot(true);
    NewsShowTime->setInterval(60000);
    // Shared by the timer and the close button. The stop matters for the button, which may come
    // before the minute is over; after a timeout the timer is already stopped.
    const auto hideNews = [this] {
        NewsShowTime->stop();
        NewsPanel->hide();
        updateVisibility();
    };
    connect(NewsShowTime, &QTimer::timeout, this, hideNews);
    connect(NewsCloseBtn, &QPushButton::clicked, this, hideNews);
    col->addWidget(NewsPanel);

    UpdatePanel = new QWidget(this);
    UpdatePanel->setObjectName(QStringLiteral("UpdatePanel"));
    auto* up = new QHBoxLayout(UpdatePanel);
    up->setContentsMargins(0, 0, 0, 0);
    UpdateLabel = new QLabel(QStringLiteral("Загрузка обновления:"), UpdatePanel);
    up->addWidget(UpdateLabel);
    UpdateProgressBar = new QProgressBar(UpdatePanel);
    UpdateProgressBar->setObjectName(QStringLiteral("UpdateProgressBar"));
    up->addWidget(UpdateProgressBar, 1);
    col->addWidget(UpdatePanel);

    // Hidden explicitly, because updateVisibility asks isHidden() and a child never hidden would
    // count as shown.
    NewVersionPanel->hide();
    NewsPanel->hide();
    UpdatePanel->hide();
    updateVisibility();
}

void TUpdatePanels::ShowNewVersion()
{
    NewVersionPanel->show();
    // Starting a running timer begins its interval anew: a second call after 5 s keeps the notice
    // until 12 s after the first.
    NewVersionTimer->start();
    updateVisibility();
}

void TUpdatePanels::ShowNews(const QString& text)
{
    News->setOutsideText(text);
    NewsPanel->show();
    NewsShowTime->start();
    updateVisibility();
}

void TUpdatePanels::updateVisibility()
{
    // isHidden() tells a panel's own state. isVisible() would be false for each child of a hidden
    // frame, and the frame could then never come back.
    setVisible(!NewVersionPanel->isHidden() || !NewsPanel->isHidden() || !UpdatePanel->isHidden());
}

}  // namespace kv
