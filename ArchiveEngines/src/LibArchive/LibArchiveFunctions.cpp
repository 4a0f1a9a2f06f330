/*
 * Opens libarchive with dlopen the first time its functions are asked for and hands out one table
 * of function pointers for the rest of the process. The load yields either a full table or an
 * error text, and the accessor turns that text into an `ArchiveFailure`. Callers therefore never
 * receive a table with some pointers missing.
 */
#include "LibArchive/LibArchiveFunctions.h"

#include "LibArchive/ArchiveReader.h"

#include <QString>

#include <dlfcn.h>

namespace FilePacking::detail {

namespace {

struct Loaded {
    LibArchiveFunctions functions{};
    QString error;
};

// The cast takes its type from the field, while dlsym matches the name alone, so the compiler
// cannot notice a name paired with the wrong field.
template <class Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

Loaded load() {
    Loaded loaded;
    // Never closed: handles and the reader's functions may be in use until the process ends.
    void* library = dlopen(FILE_PACKING_LIBARCHIVE_NAME, RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW binds the symbols during the open, so a missing dependency shows up here as null
    // and not at a later call.
    if (library == nullptr) {
        // dlerror may give null, and an empty text would pass for success in `libArchive()`, so
        // the library name is used in its place.
        const char* error = dlerror();
        loaded.error = QString::fromLocal8Bit(error ? error : FILE_PACKING_LIBARCHIVE_NAME);
        return loaded;
    }
    LibArchiveFunctions& f = loaded.functions;
    // A field added to the table needs its own line here: the table starts zeroed, so a forgotten
    // one would stay null while `complete` is still true.
    const bool complete =
        resolve(library, "archive_entry_birthtime", f.entry_birthtime)
        && resolve(library, "archive_entry_birthtime_is_set", f.entry_birthtime_is_set)
        && resolve(library, "archive_entry_filetype", f.entry_filetype)
        && resolve(library, "archive_entry_hardlink", f.entry_hardlink)
        && resolve(library, "archive_entry_is_data_encrypted", f.entry_is_data_encrypted)
        && resolve(library, "archive_entry_mtime", f.entry_mtime)
        && resolve(library, "archive_entry_pathname", f.entry_pathname)
        && resolve(library, "archive_entry_pathname_utf8", f.entry_pathname_utf8)
        && resolve(library, "archive_entry_size", f.entry_size)
        && resolve(library, "archive_entry_size_is_set", f.entry_size_is_set)
        && resolve(library, "archive_entry_symlink_utf8", f.entry_symlink_utf8)
        && resolve(library, "archive_errno", f.errorNumber)
        && resolve(library, "archive_error_string", f.error_string)
        && resolve(library, "archive_read_data", f.read_data)
        && resolve(library, "archive_read_data_skip", f.read_data_skip)
        && resolve(library, "archive_read_free", f.read_free)
        && resolve(library, "archive_read_new", f.read_new)
        && resolve(library, "archive_read_next_header", f.read_next_header)
        && resolve(library, "archive_read_open_filename", f.read_open_filename)
        && resolve(library, "archive_read_support_format_7zip", f.read_support_format_7zip)
        && resolve(library, "archive_read_support_format_rar", f.read_support_format_rar)
        && resolve(library, "archive_read_support_format_rar5", f.read_support_format_rar5)
        && resolve(library, "archive_read_support_format_zip_seekable", f.read_support_format_zip_seekable)
        && resolve(library, "archive_read_set_read_callback", f.read_set_read_callback)
        && resolve(library, "archive_read_set_skip_callback", f.read_set_skip_callback)
        && resolve(library, "archive_read_set_seek_callback", f.read_set_seek_callback)
        && resolve(library, "archive_read_set_callback_data", f.read_set_callback_data)
        && resolve(library, "archive_read_open1", f.read_open1)
        && resolve(library, "archive_set_error", f.set_error);
    if (!complete) {
        loaded.error = QStringLiteral("%1 lacks a function the reader needs").arg(QLatin1String(FILE_PACKING_LIBARCHIVE_NAME));
        // The chain stops at the first missing name with the earlier pointers already set;
        // clearing drops that half-filled table.
        loaded.functions = {};
    }
    return loaded;
}

} // namespace

const LibArchiveFunctions& libArchive() {
    // A failed load is kept too: later calls throw the same message without trying dlopen again.
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty()) {
        throw ArchiveFailure(ArchiveFailure::Kind::CannotOpen,
                             QStringLiteral("The archive library could not be opened: %1").arg(loaded.error));
    }
    return loaded.functions;
}

} // namespace FilePacking::detail
