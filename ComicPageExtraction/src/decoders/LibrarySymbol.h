#pragma once

#include <dlfcn.h>

namespace ComicPageExtraction::detail {

/// Sets `function` to the symbol of that name in a library opened with dlopen, typed as the
/// function it declares; answers whether it was found.
template <class Function>
bool resolveSymbol(void* library, Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(::dlsym(library, name));
    return function != nullptr;
}

} // namespace ComicPageExtraction::detail
