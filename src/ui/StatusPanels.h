// The main window's status bar: six text panels of fixed widths (order count,
// selected count, journal filter or period, signed-in user, kind of printed
// request, chosen firms) and a note at the right end. At a font larger than
// the program's the panels widen with it, and a panel whose text needs more
// room takes it. It reports mouse moves and presses with their distance from
// the bar's left edge as the designed widths count it (the same place within
// the same panel), so that the zones stay over their panels; the main window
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
    // Where a panel lies, at the font the bar has.
    QRect panelRect(int index) const;

Q_SIGNALS:
    void mouseMovedAt(int x);
    void mousePressedAt(int x, const QPoint& globalPos, Qt::MouseButton button);

protected:
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // The designed widths times this; 1 at the program's font or smaller.
    double scale() const;
    int panelWidth(int index) const;
    int designedX(int x) const;
    void fitToFont();

    QStringList m_texts;
    QList<bool> m_bold;
    QString m_note;
};

}  // namespace kv::ui
