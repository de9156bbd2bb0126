#include "ui/StatusPanels.h"

#include "shell/WindowProtocol.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kv::ui {

namespace {

// The program's font, at which the panels have their designed widths.
constexpr double kDesignedPoints = 9.0;
// The room left of and right of a panel's text.
constexpr int kTextMargins = 14;

}  // namespace

TStatusPanels::TStatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    setMouseTracking(true);
    fitToFont();
    for (int i = 0; i < kStatusPanelCount; ++i) {
        m_texts.append(QString());
        m_bold.append(false);
    }
}

double TStatusPanels::scale() const
{
    const double points = font().pointSizeF();
    return points > kDesignedPoints ? points / kDesignedPoints : 1.0;
}

int TStatusPanels::panelWidth(int index) const
{
    // The designed width at the font, or what the text needs.
    QFont f = font();
    f.setBold(m_bold.value(index));
    const int text = QFontMetrics(f).horizontalAdvance(m_texts.value(index)) + kTextMargins;
    return std::max(int(kStatusPanelWidths[index] * scale() + 0.5), text);
}

QRect TStatusPanels::panelRect(int index) const
{
    int x = 0;
    for (int i = 0; i < kStatusPanelCount; ++i) {
        const int w = panelWidth(i);
        if (i == index)
            return QRect(x, 0, w, height());
        x += w;
    }
    return {};
}

int TStatusPanels::designedX(int x) const
{
    // The same place within the same panel at the designed widths.
    int real = 0;
    int designed = 0;
    for (int i = 0; i < kStatusPanelCount; ++i) {
        const int w = panelWidth(i);
        if (x < real + w)
            return designed + (x - real) * kStatusPanelWidths[i] / w;
        real += w;
        designed += kStatusPanelWidths[i];
    }
    return designed + x - real;
}

void TStatusPanels::fitToFont()
{
    setFixedHeight(std::max(24, fontMetrics().height() + 8));
    update();
}

void TStatusPanels::changeEvent(QEvent* e)
{
    QStatusBar::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        fitToFont();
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

void TStatusPanels::setNote(const QString& text)
{
    m_note = text;
    update();
}

void TStatusPanels::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    p.setPen(QColor(0xD2, 0xD2, 0xD2));
    p.drawLine(0, 0, width(), 0);
    int x = 0;
    for (int i = 0; i < kStatusPanelCount; ++i) {
        const int w = panelWidth(i);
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
    if (!m_note.isEmpty() && width() - x > 40) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(QRect(x + 8, 1, width() - x - 16, height() - 1), Qt::AlignVCenter | Qt::AlignRight,
                   fontMetrics().elidedText(m_note, Qt::ElideLeft, width() - x - 16));
    }
}

void TStatusPanels::mouseMoveEvent(QMouseEvent* e)
{
    Q_EMIT mouseMovedAt(designedX(int(e->position().x())));
    QStatusBar::mouseMoveEvent(e);
}

void TStatusPanels::mousePressEvent(QMouseEvent* e)
{
    Q_EMIT mousePressedAt(designedX(int(e->position().x())), e->globalPosition().toPoint(), e->button());
    QStatusBar::mousePressEvent(e);
}

}  // namespace kv::ui
