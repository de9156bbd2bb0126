/*
 * Loading is tried once under a once_flag, so a failed load is not repeated and later lookups use
 * the pointer it left.
 */
#include "platform/sys/OnDemandLibrary.h"

namespace kv::sys {

bool OnDemandLibrary::loaded()
{
    std::call_once(m_once, [this] {
        auto* library = new QLibrary(m_name, m_version);
        if (library->load())
            m_library = library;
        else
            delete library;
    });
    return m_library != nullptr;
}

QFunctionPointer OnDemandLibrary::resolve(const char* name)
{
    return loaded() ? m_library->resolve(name) : nullptr;
}

}  // namespace kv::sys
