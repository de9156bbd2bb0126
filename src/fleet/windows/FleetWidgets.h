// The pieces the fleet's cards share: a date field that can be empty, a date
// beside its "Срок действия:" box, the list of makes offered under a make
// field, and the small builders of labelled fields.
#pragma once

#include "fleet/FleetValues.h"

#include <QDateEdit>
#include <QFrame>
#include <QStringList>

#include <functional>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;

namespace kv {

// A date that may be left empty: shown blank, emptied by Delete (or by
// Backspace over the whole text).
class TDateField : public QDateEdit {
    Q_OBJECT

public:
    explicit TDateField(QWidget* parent = nullptr);

    bool isEmpty() const;
    void clear() override;
    // The date; an invalid date when the field is empty.
    QDate value() const;
    void setValue(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A box and its date: ticking it enables the date and sets it to today,
// unticking it empties and disables the date.
class TTickedDate : public QWidget {
    Q_OBJECT

public:
    TTickedDate(const QString& caption, const char* boxName, const char* dateName, QWidget* parent = nullptr);

    QCheckBox* Box = nullptr;
    TDateField* Date = nullptr;

    TickedDate value() const;
    void setValue(const TickedDate& date);
    // Today as the card's clock tells it (set by the card).
    std::function<QDate()> today;
};

// Up to three makes offered under the make field as it is typed: Down and Up
// move the highlight round, Enter (or a click) takes it, Esc hides the list.
class TMakeSuggestions : public QFrame {
    Q_OBJECT

public:
    // lookUp gives the makes for a typed text.
    TMakeSuggestions(QLineEdit* field, std::function<QStringList(const QString&)> lookUp, QWidget* parent);

    QListWidget* Items = nullptr;

    bool isOpen() const { return isVisible(); }
    // Puts the highlighted make into the field and hides the list.
    void Take();
    void HideFindList();
    // The text of the field changed: the list follows it.
    void ShowFindList(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLineEdit* m_field;
    std::function<QStringList(const QString&)> m_lookUp;
};

// The body sizes, the volume they give, the load capacity and the pallets of
// a vehicle or trailer card, as rows of a form: "Длина, м:", "Ширина, м:",
// "Высота, м:", "Объем, м3:" (read-only, kept up to date), "Грузоподъемность,
// т:", "Количество палет:".
struct MeasureFields {
    QLineEdit* S1 = nullptr;
    QLineEdit* S2 = nullptr;
    QLineEdit* S3 = nullptr;
    QLineEdit* Volume = nullptr;
    QLineEdit* GP = nullptr;
    QLineEdit* KE = nullptr;

    static MeasureFields build(QWidget* parent, QFormLayout* form);
    // Recomputes the volume.
    void CalcVolume() const;
};

// "* Марка а/м:" with the red star.
QLabel* StarredLabel(const QString& text, QWidget* parent);
// A field of a column, as long as the column.
QLineEdit* LineField(QWidget* parent, const char* name, const QString& table, const char* column);
// A field whose text has a form of its own (a number typed as text, a line
// of the passport text): its own limit.
QLineEdit* FormatField(QWidget* parent, const char* name, int maxLength);
// Refuses the characters ' [ ] \ as they are typed in the field.
void RefuseNameCharacters(QLineEdit* field);
// Takes digits, one comma (a point becomes it) and Backspace as typed; with
// count only digits.
void MeasureInput(QLineEdit* field, bool count);

}  // namespace kv
