// libzip loaded when the first document is read or written, not with the
// program: it and what it needs (OpenSSL's libcrypto, bzip2) are a good part
// of a start's work when loaded and bound at start, and a start that makes
// no document needs none of them. The functions of libzip that the package
// code calls are defined here with libzip's own declarations (zip.h), hidden
// from other libraries, and forward to the library's functions found at the
// first call; without the library a package can be neither read nor made
// (no source is made), and says so as of a damaged file.
// (Declared without their export attribute: defined here, hidden.)
#define ZIP_EXTERN
#include <zip.h>

#include "platform/sys/OnDemandLibrary.h"

#include <cstring>
#include <type_traits>

namespace {

struct Api {
    int (*close)(zip_t*) = nullptr;
    void (*discard)(zip_t*) = nullptr;
    void (*error_fini)(zip_error_t*) = nullptr;
    void (*error_init)(zip_error_t*) = nullptr;
    int (*fclose)(zip_file_t*) = nullptr;
    zip_int64_t (*file_add)(zip_t*, const char*, zip_source_t*, zip_flags_t) = nullptr;
    int (*file_set_mtime)(zip_t*, zip_uint64_t, time_t, zip_flags_t) = nullptr;
    zip_file_t* (*fopen_index)(zip_t*, zip_uint64_t, zip_flags_t) = nullptr;
    zip_int64_t (*fread)(zip_file_t*, void*, zip_uint64_t) = nullptr;
    zip_int64_t (*get_num_entries)(zip_t*, zip_flags_t) = nullptr;
    zip_t* (*open_from_source)(zip_source_t*, int, zip_error_t*) = nullptr;
    int (*set_file_compression)(zip_t*, zip_uint64_t, zip_int32_t, zip_uint32_t) = nullptr;
    zip_source_t* (*source_buffer)(zip_t*, const void*, zip_uint64_t, int) = nullptr;
    zip_source_t* (*source_buffer_create)(const void*, zip_uint64_t, int, zip_error_t*) = nullptr;
    int (*source_close)(zip_source_t*) = nullptr;
    void (*source_free)(zip_source_t*) = nullptr;
    void (*source_keep)(zip_source_t*) = nullptr;
    int (*source_open)(zip_source_t*) = nullptr;
    zip_int64_t (*source_read)(zip_source_t*, void*, zip_uint64_t) = nullptr;
    int (*source_stat)(zip_source_t*, zip_stat_t*) = nullptr;
    int (*stat_index)(zip_t*, zip_uint64_t, zip_flags_t, zip_stat_t*) = nullptr;
    void (*stat_init)(zip_stat_t*) = nullptr;
    bool loaded = false;
};

// The library's functions, found at the first call (kept for the run);
// nothing when the library or one of them is missing.
const Api& api()
{
    static kv::sys::OnDemandLibrary library(QStringLiteral("zip"), 4);
    static const Api a = [] {
        Api found;
        bool all = true;
        auto find = [&](const char* name, auto& f) {
            f = library.function<std::remove_reference_t<decltype(f)>>(name);
            all = all && f;
        };
        find("zip_close", found.close);
        find("zip_discard", found.discard);
        find("zip_error_fini", found.error_fini);
        find("zip_error_init", found.error_init);
        find("zip_fclose", found.fclose);
        find("zip_file_add", found.file_add);
        find("zip_file_set_mtime", found.file_set_mtime);
        find("zip_fopen_index", found.fopen_index);
        find("zip_fread", found.fread);
        find("zip_get_num_entries", found.get_num_entries);
        find("zip_open_from_source", found.open_from_source);
        find("zip_set_file_compression", found.set_file_compression);
        find("zip_source_buffer", found.source_buffer);
        find("zip_source_buffer_create", found.source_buffer_create);
        find("zip_source_close", found.source_close);
        find("zip_source_free", found.source_free);
        find("zip_source_keep", found.source_keep);
        find("zip_source_open", found.source_open);
        find("zip_source_read", found.source_read);
        find("zip_source_stat", found.source_stat);
        find("zip_stat_index", found.stat_index);
        find("zip_stat_init", found.stat_init);
        found.loaded = all;
        return found;
    }();
    return a;
}

}  // namespace

#define KV_ZIP_FORWARD extern "C" __attribute__((visibility("hidden")))

KV_ZIP_FORWARD int zip_close(zip_t* z)
{
    return api().loaded ? api().close(z) : -1;
}

KV_ZIP_FORWARD void zip_discard(zip_t* z)
{
    if (api().loaded)
        api().discard(z);
}

KV_ZIP_FORWARD void zip_error_init(zip_error_t* error)
{
    if (api().loaded)
        api().error_init(error);
    else
        std::memset(error, 0, sizeof(*error));
}

KV_ZIP_FORWARD void zip_error_fini(zip_error_t* error)
{
    if (api().loaded)
        api().error_fini(error);
}

KV_ZIP_FORWARD int zip_fclose(zip_file_t* f)
{
    return api().loaded ? api().fclose(f) : -1;
}

KV_ZIP_FORWARD zip_int64_t zip_file_add(zip_t* z, const char* name, zip_source_t* source, zip_flags_t flags)
{
    return api().loaded ? api().file_add(z, name, source, flags) : -1;
}

KV_ZIP_FORWARD int zip_file_set_mtime(zip_t* z, zip_uint64_t index, time_t mtime, zip_flags_t flags)
{
    return api().loaded ? api().file_set_mtime(z, index, mtime, flags) : -1;
}

KV_ZIP_FORWARD zip_file_t* zip_fopen_index(zip_t* z, zip_uint64_t index, zip_flags_t flags)
{
    return api().loaded ? api().fopen_index(z, index, flags) : nullptr;
}

KV_ZIP_FORWARD zip_int64_t zip_fread(zip_file_t* f, void* buffer, zip_uint64_t size)
{
    return api().loaded ? api().fread(f, buffer, size) : -1;
}

KV_ZIP_FORWARD zip_int64_t zip_get_num_entries(zip_t* z, zip_flags_t flags)
{
    return api().loaded ? api().get_num_entries(z, flags) : -1;
}

KV_ZIP_FORWARD zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error)
{
    return api().loaded ? api().open_from_source(source, flags, error) : nullptr;
}

KV_ZIP_FORWARD int zip_set_file_compression(zip_t* z, zip_uint64_t index, zip_int32_t method, zip_uint32_t level)
{
    return api().loaded ? api().set_file_compression(z, index, method, level) : -1;
}

KV_ZIP_FORWARD zip_source_t* zip_source_buffer(zip_t* z, const void* data, zip_uint64_t size, int freeWhenDone)
{
    return api().loaded ? api().source_buffer(z, data, size, freeWhenDone) : nullptr;
}

KV_ZIP_FORWARD zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t size, int freeWhenDone,
                                                       zip_error_t* error)
{
    return api().loaded ? api().source_buffer_create(data, size, freeWhenDone, error) : nullptr;
}

KV_ZIP_FORWARD int zip_source_close(zip_source_t* source)
{
    return api().loaded ? api().source_close(source) : -1;
}

KV_ZIP_FORWARD void zip_source_free(zip_source_t* source)
{
    if (api().loaded)
        api().source_free(source);
}

KV_ZIP_FORWARD void zip_source_keep(zip_source_t* source)
{
    if (api().loaded)
        api().source_keep(source);
}

KV_ZIP_FORWARD int zip_source_open(zip_source_t* source)
{
    return api().loaded ? api().source_open(source) : -1;
}

KV_ZIP_FORWARD zip_int64_t zip_source_read(zip_source_t* source, void* buffer, zip_uint64_t size)
{
    return api().loaded ? api().source_read(source, buffer, size) : -1;
}

KV_ZIP_FORWARD int zip_source_stat(zip_source_t* source, zip_stat_t* st)
{
    return api().loaded ? api().source_stat(source, st) : -1;
}

KV_ZIP_FORWARD int zip_stat_index(zip_t* z, zip_uint64_t index, zip_flags_t flags, zip_stat_t* st)
{
    return api().loaded ? api().stat_index(z, index, flags, st) : -1;
}

KV_ZIP_FORWARD void zip_stat_init(zip_stat_t* st)
{
    if (api().loaded)
        api().stat_init(st);
    else
        std::memset(st, 0, sizeof(*st));
}
