// libcurl loaded when the first transfer begins, not with the program: it
// and the libraries it needs (TLS, Kerberos, LDAP, SSH, IDN...) are a fifth of
// a start's work when loaded and bound at start, and a start that never
// sends anything needs none of them. The functions of libcurl that the
// clients call are defined here with libcurl's own declarations (curl.h),
// hidden from other libraries, and forward to the library's functions found
// at the first call; without the library every transfer fails with the
// error of a handle that could not be made.
// (The functions, not the macros that check the types of their arguments.)
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "platform/sys/OnDemandLibrary.h"

#include <cstdarg>
#include <type_traits>

namespace {

struct Api {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    CURLSH* (*share_init)() = nullptr;
    CURLSHcode (*share_setopt)(CURLSH*, CURLSHoption, ...) = nullptr;
    CURLSHcode (*share_cleanup)(CURLSH*) = nullptr;
    curl_mime* (*mime_init)(CURL*) = nullptr;
    void (*mime_free)(curl_mime*) = nullptr;
    curl_mimepart* (*mime_addpart)(curl_mime*) = nullptr;
    CURLcode (*mime_name)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_filename)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_type)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_data)(curl_mimepart*, const char*, size_t) = nullptr;
    bool loaded = false;
};

// The library's functions, found at the first call (kept for the run);
// nothing when the library or one of them is missing.
const Api& api()
{
    static kv::sys::OnDemandLibrary library(QStringLiteral("curl"), 4);
    static const Api a = [] {
        Api found;
        bool all = true;
        auto find = [&](const char* name, auto& f) {
            f = library.function<std::remove_reference_t<decltype(f)>>(name);
            all = all && f;
        };
        find("curl_global_init", found.global_init);
        find("curl_easy_init", found.easy_init);
        find("curl_easy_cleanup", found.easy_cleanup);
        find("curl_easy_setopt", found.easy_setopt);
        find("curl_easy_perform", found.easy_perform);
        find("curl_easy_getinfo", found.easy_getinfo);
        find("curl_easy_strerror", found.easy_strerror);
        find("curl_slist_append", found.slist_append);
        find("curl_slist_free_all", found.slist_free_all);
        find("curl_share_init", found.share_init);
        find("curl_share_setopt", found.share_setopt);
        find("curl_share_cleanup", found.share_cleanup);
        find("curl_mime_init", found.mime_init);
        find("curl_mime_free", found.mime_free);
        find("curl_mime_addpart", found.mime_addpart);
        find("curl_mime_name", found.mime_name);
        find("curl_mime_filename", found.mime_filename);
        find("curl_mime_type", found.mime_type);
        find("curl_mime_data", found.mime_data);
        found.loaded = all;
        return found;
    }();
    return a;
}

}  // namespace

#define KV_CURL_FORWARD extern "C" __attribute__((visibility("hidden")))

KV_CURL_FORWARD CURLcode curl_global_init(long flags)
{
    return api().loaded ? api().global_init(flags) : CURLE_FAILED_INIT;
}

KV_CURL_FORWARD CURL* curl_easy_init()
{
    return api().loaded ? api().easy_init() : nullptr;
}

KV_CURL_FORWARD void curl_easy_cleanup(CURL* curl)
{
    if (api().loaded && curl)
        api().easy_cleanup(curl);
}

// The option's value passed on as its kind of option takes it (the kinds
// are the ranges of the option numbers, as libcurl itself reads them).
KV_CURL_FORWARD CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    if (!api().loaded || !curl)
        return CURLE_BAD_FUNCTION_ARGUMENT;
    va_list values;
    va_start(values, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = api().easy_setopt(curl, option, va_arg(values, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = api().easy_setopt(curl, option, va_arg(values, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = api().easy_setopt(curl, option, va_arg(values, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = api().easy_setopt(curl, option, va_arg(values, curl_off_t));
    else
        result = api().easy_setopt(curl, option, va_arg(values, void*));
    va_end(values);
    return result;
}

KV_CURL_FORWARD CURLcode curl_easy_perform(CURL* curl)
{
    return api().loaded && curl ? api().easy_perform(curl) : CURLE_FAILED_INIT;
}

// Every information is asked for with a pointer to where it goes.
KV_CURL_FORWARD CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    if (!api().loaded || !curl)
        return CURLE_BAD_FUNCTION_ARGUMENT;
    va_list values;
    va_start(values, info);
    const CURLcode result = api().easy_getinfo(curl, info, va_arg(values, void*));
    va_end(values);
    return result;
}

KV_CURL_FORWARD const char* curl_easy_strerror(CURLcode code)
{
    return api().loaded ? api().easy_strerror(code) : "libcurl.so.4 is missing";
}

KV_CURL_FORWARD curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    return api().loaded ? api().slist_append(list, text) : list;
}

KV_CURL_FORWARD void curl_slist_free_all(curl_slist* list)
{
    if (api().loaded && list)
        api().slist_free_all(list);
}

KV_CURL_FORWARD CURLSH* curl_share_init()
{
    return api().loaded ? api().share_init() : nullptr;
}

// The shared data's kinds go as whole numbers, the rest as pointers.
KV_CURL_FORWARD CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...)
{
    if (!api().loaded || !share)
        return CURLSHE_INVALID;
    va_list values;
    va_start(values, option);
    CURLSHcode result;
    if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)
        result = api().share_setopt(share, option, va_arg(values, int));
    else
        result = api().share_setopt(share, option, va_arg(values, void*));
    va_end(values);
    return result;
}

KV_CURL_FORWARD CURLSHcode curl_share_cleanup(CURLSH* share)
{
    return api().loaded && share ? api().share_cleanup(share) : CURLSHE_INVALID;
}

KV_CURL_FORWARD curl_mime* curl_mime_init(CURL* curl)
{
    return api().loaded && curl ? api().mime_init(curl) : nullptr;
}

KV_CURL_FORWARD void curl_mime_free(curl_mime* mime)
{
    if (api().loaded && mime)
        api().mime_free(mime);
}

KV_CURL_FORWARD curl_mimepart* curl_mime_addpart(curl_mime* mime)
{
    return api().loaded && mime ? api().mime_addpart(mime) : nullptr;
}

KV_CURL_FORWARD CURLcode curl_mime_name(curl_mimepart* part, const char* name)
{
    return api().loaded && part ? api().mime_name(part, name) : CURLE_BAD_FUNCTION_ARGUMENT;
}

KV_CURL_FORWARD CURLcode curl_mime_filename(curl_mimepart* part, const char* name)
{
    return api().loaded && part ? api().mime_filename(part, name) : CURLE_BAD_FUNCTION_ARGUMENT;
}

KV_CURL_FORWARD CURLcode curl_mime_type(curl_mimepart* part, const char* type)
{
    return api().loaded && part ? api().mime_type(part, type) : CURLE_BAD_FUNCTION_ARGUMENT;
}

KV_CURL_FORWARD CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size)
{
    return api().loaded && part ? api().mime_data(part, data, size) : CURLE_BAD_FUNCTION_ARGUMENT;
}
