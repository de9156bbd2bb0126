// The main window's status bar: six text panels (order count, selected
// count, journal filter or period, signed-in user, kind of printed request,
// chosen firms), each of its standard width or as wide as its text needs in
// the bar's font, and a note at the right end. It reports mouse moves and
// presses with their distance from the bar's left edge; the main window
// decides what the zones do (by the panels' widths now).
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
    // The panels' widths now: the standard one, or what the text needs.
    QList<int> panelWidths() const;

Q_SIGNALS:
    void mouseMovedAt(int x);
    void mousePressedAt(int x, const QPoint& globalPos, Qt::MouseButton button);

protected:
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QStringList m_texts;
    QList<bool> m_bold;
    QString m_note;
};

}  // namespace kv::ui
