// What the HTTP, FTP and mail clients share of libcurl: the one-time
// initialisation, the TLS rules and the texts of its failures.
#pragma once

#include <QString>

#include <curl/curl.h>

namespace kv::net::detail {

// curl_global_init, once per process.
void InitCurl();

// Certificates and host names verified, TLS 1.2 at least; caFile replaces
// the system's certificates when not empty.
void SetTlsRules(CURL* curl, const QString& caFile);

// The failure as the user reads it: what went wrong in Russian, and
// libcurl's own words for it.
QString FailureText(CURLcode code, const char* errorBuffer);

// An easy handle freed at the end of the scope.
struct EasyHandle {
    CURL* curl = curl_easy_init();
    ~EasyHandle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
    EasyHandle() = default;
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;
};

// A header list freed at the end of the scope.
struct StringList {
    curl_slist* list = nullptr;
    void append(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
    ~StringList() { curl_slist_free_all(list); }
    StringList() = default;
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;
};

}  // namespace kv::net::detail
