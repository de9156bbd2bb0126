// Every limit of every editor of the program's windows
// (tests/support/ProgramWindows.cpp) comes from the schema as the upgrade
// steps leave it: an editor that writes a column takes the column's length,
// one that writes a part of a column no more than the column holds, and any
// other limit is declared as the limit of a format. A limit typed by hand
// that nobody holds against the schema fails here.
#include "clients/Clients.h"
#include "clients/CompanyGroups.h"
#include "clients/Customers.h"
#include "firms/Firms.h"
#include "firms/PayConditions.h"
#include "firms/PerformerTags.h"
#include "firms/Terms.h"
#include "fleet/Drivers.h"
#include "fleet/Trailers.h"
#include "fleet/Vehicles.h"
#include "order/CalcFormulas.h"
#include "performers/PerformerContacts.h"
#include "performers/Performers.h"
#include "platform/db/Schema.h"
#include "platform/db/TextColumns.h"
#include "shell/windows/ChildWindowHost.h"
#include "shell/windows/DesktopUnit.h"
#include "startup/CurrentSchema.h"
#include "support/LayoutCheck.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"
#include "support/TestDatabase.h"
#include "ui/BackstageView.h"
#include "ui/TextLimits.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using Kind = test::ProgramWindow::Kind;

namespace {

constexpr int kNoLimit = 32767;  // QLineEdit's own

void flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::SettleLayouts();
}

QString where(const QString& window, const QLineEdit* e)
{
    QString name = e->objectName();
    if (name.isEmpty() && e->parentWidget())
        name = e->parentWidget()->objectName() + QStringLiteral("/(editor)");
    return window + u' ' + name;
}

// What is wrong with the limits of the window's editors.
QStringList limitFaults(const QString& window, QWidget* w, const db::TextColumns& schema)
{
    QStringList faults;
    for (const QLineEdit* e : w->findChildren<QLineEdit*>()) {
        // The editors inside spin boxes and date fields have their own rules.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
            continue;
        const QString column = ui::LimitColumn(e);
        if (!column.isEmpty()) {
            const qsizetype dot = column.indexOf(u'.');
            const int length = schema.length(column.left(dot), column.mid(dot + 1));
            if (length == 0)
                faults << where(window, e) + QStringLiteral(": %1 is no text column of the schema").arg(column);
            else if (ui::LimitIsPart(e) || ui::LimitIsFormat(e) ? e->maxLength() > length : e->maxLength() != length)
                faults << where(window, e)
                              + QStringLiteral(": limit %1, the column %2 holds %3").arg(e->maxLength()).arg(column).arg(length);
        } else if (e->maxLength() != kNoLimit && !ui::LimitIsFormat(e)) {
            faults << where(window, e) + QStringLiteral(": limit %1 typed by hand").arg(e->maxLength());
        }
    }
    return faults;
}

}  // namespace

TEST(EditorLimits, EveryLimitIsAColumnsLengthAPartOfOneOrAFormat)
{
    // Questions a window asks on its way answered "No".
    test::ModalAnswerer no([](QDialog* d) { d->reject(); });
    test::TestDatabase tdb(db::Backend::SQLite);
    AppContext ctx;
    test::StartContext(ctx, tdb);
    auto desk = std::make_unique<TDesktopForm>(ctx);
    test::SignInAsTheProgramDoes(*desk);
    desk->showNormal();
    desk->resize(1280, 800);
    test::SettleLayouts();
    test::FindProgramWindow(QStringLiteral("OrdersListForm"))->open(*desk);
    flush();
    const db::TextColumns schema = db::TextColumns::FromTables(CurrentTables());

    QStringList faults;
    for (const test::ProgramWindow& pw : test::ProgramWindows()) {
        SCOPED_TRACE(pw.name.toStdString());
        QWidget* w = pw.name == u"OrdersListForm" ? desk->MDI_OrdersListForm.data() : pw.open(*desk);
        ASSERT_NE(w, nullptr);
        flush();
        faults << limitFaults(pw.name, w, schema);
        switch (pw.kind) {
        case Kind::Child:
            desk->Host().CloseAll();
            break;
        case Kind::Dialog:
            w->close();
            break;
        case Kind::SettingsPage:
            desk->RibbonBackstageViewCloseUp();
            break;
        }
        flush();
    }
    EXPECT_EQ(faults, QStringList());
    desk.reset();
    flush();
}

// The contract's letters: the column took 30 characters once and 100 since
// an upgrade step; the card takes what the column holds now.
TEST(EditorLimits, TheSchemaIsTheOneAfterTheUpgrades)
{
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Договоры"), QStringLiteral("Literal")), 100);
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("ИспДоговоры"), QStringLiteral("Literal")), 100);
    EXPECT_EQ(db::TextColumnLength(QStringLiteral("Клиенты"), QStringLiteral("EMAIL")), 255);
}

// The lengths some stores still keep by hand (what they store is cut to
// them) are their columns' lengths; the parts of a column fit in it together.
TEST(EditorLimits, TheLimitsStoresKeepAreTheColumns)
{
    struct Whole {
        int limit;
        const char* table;
        const char* column;
    };
    const Whole wholes[] = {
        {driver_limits::Name, "Водители", "Водитель"},
        {driver_limits::INN, "Водители", "ИНН"},
        {driver_limits::SNILS, "Водители", "СНИЛС"},
        {driver_limits::DriverDoc, "Водители", "DriverDoc"},
        {driver_limits::DriveCat, "Водители", "DriveCat"},
        {driver_limits::DriveCatInfo, "Водители", "DriveCatInfo"},
        {driver_limits::Address, "Водители", "Прописка"},
        {driver_limits::Address, "Водители", "ПМЖ"},
        {driver_limits::MedDoc, "Водители", "MedDoc"},
        {driver_limits::DOPOG, "Водители", "DOPOG"},
        {driver_limits::BlockReason, "Водители", "BlockReason"},
        {driver_limits::VerifiedComment, "Водители", "VerifiedComment"},
        {vehicle_limits::Make, "Авто", "Марка"},
        {vehicle_limits::Number, "Авто", "Номер"},
        {vehicle_limits::STS, "Авто", "STS"},
        {vehicle_limits::MadeYear, "Авто", "MadeYear"},
        {vehicle_limits::District, "Авто", "Стоянка"},
        {vehicle_limits::DiagCard, "Авто", "DiagCard"},
        {vehicle_limits::DOPOG, "Авто", "DOPOG"},
        {vehicle_limits::Description, "Авто", "Описание"},
        {trailer_limits::Make, "Прицепы", "ПрицепМарка"},
        {trailer_limits::Number, "Прицепы", "ПрицепНомер"},
        {trailer_limits::District, "Прицепы", "Стоянка"},
        {trailer_limits::DOPOG, "Прицепы", "DOPOG"},
        {trailer_limits::SanInfo, "Прицепы", "SanInfo"},
        {kTagLength, "Метки", "Метка"},
        {kGroupNameLength, "CompanyGroup", "GroupName"},
        {kFormulaLength, "Формулы", "Formula"},
    };
    for (const Whole& w : wholes)
        EXPECT_EQ(w.limit, db::TextColumnLength(QString::fromUtf8(w.table), QString::fromUtf8(w.column)))
            << w.table << "." << w.column;

    struct Parts {
        int together;  // the parts with their separator
        const char* table;
        const char* column;
    };
    const Parts parts[] = {
        {driver_limits::Phone + 1 + driver_limits::AddPhone, "Водители", "Телефон"},
        {contact_limits::Phone + 1 + contact_limits::AddPhone, "ИспКонтакты", "Телефон"},
        {2 * customer_limits::Phone + 1, "Заказчики", "Телефон"},
        {client_limits::INN + 1 + client_limits::KPP, "Клиенты", "ИННКПП"},
        {2 * performer_limits::Inn + 1, "Исполнители", "ИспИННКПП"},
        {2 * firm_limits::InnPart + 1, "Фирмы", "INNKPP"},
        {terms_limits::DocExchange, "Клиенты", "DocExchange"},
        // A wording of the payment terms becomes a counterparty's terms.
        {kPayCondLength, "Клиенты", "PayCond"},
        {kPayCondLength, "Исполнители", "PayCond"},
    };
    for (const Parts& p : parts)
        EXPECT_LE(p.together, db::TextColumnLength(QString::fromUtf8(p.table), QString::fromUtf8(p.column)))
            << p.table << "." << p.column;
}
