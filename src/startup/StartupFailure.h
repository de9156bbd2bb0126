#pragma once

#include <QString>

#include <exception>

namespace kv {

// A failure that ends the program before its main window exists: shown in a
// plain system message box, then the process ends with exit code 0.
struct StartupFailure : std::exception {
    StartupFailure(QString t, QString x, QString about = {})
        : title(std::move(t)), text(std::move(x)), supportAbout(std::move(about)) {}
    const char* what() const noexcept override { return "startup failure"; }

    // What the start's message box shows: the text, then what happens next.
    QString message() const { return ending.isEmpty() ? text : text + QStringLiteral("\n\n") + ending; }

    QString title;
    QString text;
    // What the program does next ("Программа будет закрыта…"): told only
    // where the failure ends the start, not where a running program that
    // tried another database goes on with its own.
    QString ending;
    // When set, the product's support page about this is opened as well.
    QString supportAbout;
};

}  // namespace kv
