// The exchange store through which a dialog hands a result back to the window
// that opened it: one row per window number, slots 1 to 255 of text, an empty
// text meaning that nothing was handed over.
//
// A row belongs to one window, not to a number: every window that takes a
// number gets a new identity (WindowRef::serial). A dialog keeps the WindowRef
// of its opener; when the opener has closed meanwhile and another window has
// taken the same number, what the dialog writes is dropped instead of reaching
// the stranger.
#pragma once

#include <QHash>
#include <QString>

namespace kv {

struct WindowRef {
    int number = 0;       // the window's number (its Tag)
    quint64 serial = 0;   // which window held the number

    bool isNull() const { return number <= 0 || serial == 0; }
    friend bool operator==(const WindowRef&, const WindowRef&) = default;
};

class ParamExchangeStore {
public:
    static constexpr int kSlots = 255;

    // A window takes this number: its row starts empty and belongs to it.
    WindowRef Claim(int number);
    // The window with this number has gone: its row is emptied and belongs
    // to nobody until the next Claim.
    void Release(int number);
    // Whether w still holds its number.
    bool Holds(const WindowRef& w) const;

    // Hands a text to window w. Nothing is written, and false returned, when
    // w is null or no longer holds its number, or the slot is not 1 to 255.
    bool Put(const WindowRef& w, int slot, const QString& value);
    // The text in w's slot; "" when there is none or w no longer holds the row.
    QString Get(const WindowRef& w, int slot) const;
    // Reads and empties the slot.
    QString Take(const WindowRef& w, int slot);
    void Clear(const WindowRef& w, int slot);

private:
    struct Row {
        quint64 serial = 0;
        QHash<int, QString> slots;
    };
    QHash<int, Row> m_rows;
    quint64 m_lastSerial = 0;
};

}  // namespace kv
