// The send queue: rows of SendTask, each asking for one order request (1 the
// client's, 2 the performer's) to be mailed as PDF to an address on behalf
// of a user. The rows are written by the program's users or by an outside
// writer (the mobile application); the background run of the program
// (started with "SendMode") builds and mails them.
//
// A row is pending while Done is not set (null, 0 or false) and it was not
// given up. A run takes a row by a guarded update (its own mark in Claim), so
// two runs, on one workstation or on several, never work one row; a mark
// older than kClaimLifetimeMinutes is a run that died and may be taken over.
// The row is marked done only once the mail went. A failure that may pass
// (the mail server, the document's build, missing mail settings) is tried
// again later, with a pause that doubles from one minute, up to kMaxTries
// tries; then, or at once for a row that can never go (unknown or inactive
// user, no right, no order in the user's scope, an address that is not the
// order's counterparty's, an unknown kind), the row is given up: Done and
// Failed set, the reason in Error.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class AppContext;

inline constexpr int kMaxTries = 5;
inline constexpr int kClaimLifetimeMinutes = 30;

struct SendTaskRow {
    int ID = 0;
    QString EMail;
    int DocType = 0;
    int Order_ID = 0;
    int User_ID = 0;
    int Tries = 0;
};

// What became of the rows a run saw.
struct SendRunReport {
    int sent = 0;
    int retried = 0;   // left for a later run
    int failed = 0;    // given up
    int skipped = 0;   // taken by another run meanwhile
    QStringList errors;
};

// The document builders of the two kinds: the file of the order's request.
// They throw (DocumentError, office::OfficeError, db::DbError) when the
// document cannot be made.
struct SendBuilders {
    std::function<QString(AppContext&, int orderId)> client;
    std::function<QString(AppContext&, int orderId)> performer;
};
// The program's builders.
SendBuilders DefaultSendBuilders();

class SendQueue {
public:
    explicit SendQueue(AppContext& ctx);

    // The rows a run may take now, oldest first.
    QList<SendTaskRow> Pending();
    // Takes the row for this run; false when another run holds it or it is
    // no longer pending.
    bool Claim(int id);
    // The row this run holds, as it is now (its writer may have changed it
    // since the run saw it); nothing when it is not held by this run.
    std::optional<SendTaskRow> Held(int id);
    void MarkSent(int id);
    // One more try failed: a later run tries again after a pause, or the
    // row is given up after the last try (false).
    bool MarkRetry(const SendTaskRow& row, const QString& error);
    void MarkFailed(int id, const QString& error);

    QString token() const { return m_token; }

private:
    AppContext& m_ctx;
    QString m_token;
};

struct SendRunOptions {
    SendBuilders builders = DefaultSendBuilders();
    // Certificates to trust instead of the system's (tests).
    QString caFile;
    // The wait for the mail server, in seconds; 0 the settings' own.
    int mailTimeoutSeconds = 0;
    // Told before each row with the number done and the number seen.
    std::function<void(int done, int total)> progress;
};

// The background run: every row pending when it starts, each as its user.
// Database errors of the queue itself reach the caller (the rows taken stay
// marked until their mark is old).
SendRunReport RunSendTask(AppContext& ctx, const SendRunOptions& options = {});

}  // namespace kv
