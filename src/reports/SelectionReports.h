// The reports on the orders chosen in the orders journal: the documents
// existence report, the attached documents and the document-handover
// register. The chosen IDs
// reach the statement as one bound list; the rows follow the journal's
// order sequence, or the order of choice when the choice is scattered
// over more than 90 runs of consecutive IDs.
#pragma once

#include "reports/ReportFrame.h"

#include <QList>

#include <functional>
#include <vector>

namespace kv::report {

// Progress of a report over chosen orders: called with the rows done and
// the rows in all; false stops the report (it then throws ReportStopped).
using ReportProgress = std::function<bool(int done, int total)>;

struct ReportStopped {};

// The runs of consecutive IDs in the sorted choice ("5, 6, 7, 10" is two
// runs): above 90 the rows come in the order of choice.
int OrderListRuns(QList<int> ids);

// The rows of the statement (its record numbers) in the order they are
// written: the statement's own, or the order of choice when the choice is
// scattered. The statement carries the order's ID as "ID".
std::vector<int> SelectionRowOrder(db::Query& q, const QList<int>& orders);
// Reports the rows done; throws ReportStopped when the user stops.
void SelectionStep(const ReportProgress& progress, int done, int total);

// Row 1: the title, bold, 11 pt, 24 pt high, top-aligned, merged from A to
// lastCol.
void OneLineTitle(office::Sheet& s, const QString& title, int lastCol);

office::Workbook BuildDocumentsExistReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});
QString DocumentsExistReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});

// Per order chosen, by ID: its client, performer, driver, the user who
// created it and the descriptions of its attached files, a line each.
office::Workbook BuildAttachmentReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});
QString AttachmentReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});

office::Workbook BuildDocsPassReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});
QString DocsPassReport(AppContext& ctx, const QList<int>& orders, const ReportProgress& progress = {});

}  // namespace kv::report
