// The main window's status bar: six text panels of fixed widths (order count,
// selected count, journal filter or period, signed-in user, kind of printed
// request, chosen firms) and a note at the right end. It reports mouse moves
// and presses with their distance from the bar's left edge; the main window
// decides what the zones do.
#pragma once

#include <QStatusBar>
#include <QStringList>

namespace kv::ui {

class TStatusPanels : public QStatusBar {
    Q_OBJECT

public:
    explicit TStatusPanels(QWidget* parent = nullptr);

    int panelCount() const { return int(m_texts.size()); }
    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    // A panel's text in bold (the journal's selection kind).
    void setPanelBold(int index, bool bold);
    bool panelBold(int index) const;
    // The text at the right end (where the data lives).
    void setNote(const QString& text);
    QString note() const { return m_note; }

Q_SIGNALS:
    void mouseMovedAt(int x);
    void mousePressedAt(int x, const QPoint& globalPos, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QStringList m_texts;
    QList<bool> m_bold;
    QString m_note;
};

}  // namespace kv::ui
