#pragma once

#include <memory>

namespace Platform::detail {

/// A shared library opened on first need (dlopen), closed with the object. The heavy
/// decoder libraries (libheif, libjxl and what they load in turn) are opened this way: a
/// process that never meets such an image never pays their start-up.
class SharedLibrary {
public:
    /// Opens the library by its file name (its SONAME); `isLoaded()` tells whether it opened.
    explicit SharedLibrary(const char* fileName);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    /// The address of a symbol; null when the library or the symbol is missing.
    void* symbol(const char* name) const;

    /// Sets `function` to the symbol of that name, typed as the function it declares; answers
    /// whether it was found.
    template <class Function>
    bool resolve(Function*& function, const char* name) const {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

private:
    void* m_handle;
};

} // namespace Platform::detail
