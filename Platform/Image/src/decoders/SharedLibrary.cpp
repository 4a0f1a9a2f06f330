/*
 * Holds one dlopen handle from construction to destruction; a failed open leaves it null, so
 * lookups answer null and nothing is closed.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

namespace Platform::detail {

SharedLibrary::SharedLibrary(const char* fileName) : m_handle(dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {}

SharedLibrary::~SharedLibrary() {
    if (m_handle != nullptr) {
        dlclose(m_handle);
    }
}

void* SharedLibrary::symbol(const char* name) const {
    return m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}

} // namespace Platform::detail
