// A shared library that the program does not link but loads when one of its
// functions is first wanted, so that a start loads neither it nor what it
// needs (the transfers' libcurl, the documents' libzip):
//
//   static OnDemandLibrary curl(QStringLiteral("curl"), 4);   // libcurl.so.4
//   if (auto init = curl.function<CURL* (*)()>("curl_easy_init")) ...
//
// Loaded once, kept for the run; a missing library or function is null.
#pragma once

#include <QLibrary>
#include <QString>

#include <mutex>

namespace kv::sys {

class OnDemandLibrary {
public:
    // The library of that name ("curl") and major version (libcurl.so.4).
    OnDemandLibrary(const QString& name, int version) : m_name(name), m_version(version) {}
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    template <class F>
    F function(const char* name)
    {
        return reinterpret_cast<F>(resolve(name));
    }
    // Whether the library is there (loaded by the call when it was not).
    bool loaded();

private:
    QFunctionPointer resolve(const char* name);

    QString m_name;
    int m_version;
    std::once_flag m_once;
    QLibrary* m_library = nullptr;  // kept for the run
};

}  // namespace kv::sys
