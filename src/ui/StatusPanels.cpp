/*
 * Draws a status bar by hand instead of filling it with child widgets. The setters store a panel's
 * text or weight and call update(); paintEvent later reads that state, asks panelWidths for the
 * layout and draws from left to right. Widths are worked out afresh on each call, so they follow
 * the texts and font of the moment. The mouse handlers send out a bare position, which a listener
 * has to compare with panelWidths to find the panel.
 */
#include "ui/StatusPanels.h"

#include "shell/WindowProtocol.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kv::ui {

TStatusPanels::TStatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    // Without tracking, Qt sends move events just while a button is held, and mouseMovedAt would
    // stay silent on plain hovering.
    setMouseTracking(true);
    setFixedHeight(qMax(24, fontMetrics().height() + 8));
    // One entry for each panel goes into both lists here; the loops below index them up to
    // kStatusPanelCount without a check.
    for (int i = 0; i < kStatusPanelCount; ++i) {
        m_texts.append(QString());
        m_bold.append(false);
    }
}

void TStatusPanels::setPanelText(int index, const QString& text)
{
    if (index < 0 || index >= m_texts.size())
        return;
    m_texts[index] = text;
    update();
}

QString TStatusPanels::panelText(int index) const
{
    return m_texts.value(index);
}

void TStatusPanels::setPanelBold(int index, bool bold)
{
    if (index < 0 || index >= m_bold.size() || m_bold[index] == bold)
        return;
    m_bold[index] = bold;
    update();
}

bool TStatusPanels::panelBold(int index) const
{
    return m_bold.value(index);
}

void TStatusPanels::changeEvent(QEvent* e)
{
    // Taller with a larger font.
    if (e->type() == QEvent::FontChange)
        setFixedHeight(qMax(24, fontMetrics().height() + 8));
    QStatusBar::changeEvent(e);
}

void TStatusPanels::setNote(const QString& text)
{
    m_note = text;
    update();
}

namespace {

// A panel's text stands 8 pixels in from its left edge and 6 from its right.
constexpr int kTextMargins = 14;

}  // namespace

QList<int> TStatusPanels::panelWidths() const
{
    QList<int> widths;
    for (int i = 0; i < kStatusPanelCount; ++i) {
        QFont f = font();
        f.setBold(m_bold[i]);
        // Text 100 pixels wide in a panel of standard width 90 gives 100 + 14 + 2 = 116;
        // paintEvent then has 116 - 14 = 102 pixels for it and elides nothing.
        widths << qMax(kStatusPanelWidths[i], QFontMetrics(f).horizontalAdvance(m_texts[i]) + kTextMargins + 2);
    }
    return widths;
}

void TStatusPanels::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    p.setPen(QColor(0xD2, 0xD2, 0xD2));
    p.drawLine(0, 0, width(), 0);
    const QList<int> widths = panelWidths();
    int x = 0;
    for (int i = 0; i < kStatusPanelCount; ++i) {
        const int w = widths[i];
        p.setPen(QColor(0x44, 0x44, 0x44));
        QFont f = font();
        f.setBold(m_bold[i]);
        p.setFont(f);
        p.drawText(QRect(x + 8, 1, w - kTextMargins, height() - 1), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(m_texts[i], Qt::ElideRight, w - kTextMargins));
        x += w;
        p.setPen(QColor(0xD0, 0xD0, 0xD0));
        p.drawLine(x - 1, 5, x - 1, height() - 5);
    }
    p.setFont(font());
    // With 41 pixels left the note gets 41 - 16 = 25; with 40 or fewer it is left out.
    if (!m_note.isEmpty() && width() - x > 40) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(QRect(x + 8, 1, width() - x - 16, height() - 1), Qt::AlignVCenter | Qt::AlignRight,
                   fontMetrics().elidedText(m_note, Qt::ElideLeft, width() - x - 16));
    }
}

void TStatusPanels::mouseMoveEvent(QMouseEvent* e)
{
    Q_EMIT mouseMovedAt(int(e->position().x()));
    QStatusBar::mouseMoveEvent(e);
}

void TStatusPanels::mousePressEvent(QMouseEvent* e)
{
    Q_EMIT mousePressedAt(int(e->position().x()), e->globalPosition().toPoint(), e->button());
    QStatusBar::mousePressEvent(e);
}

}  // namespace kv::ui
