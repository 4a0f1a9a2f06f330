#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace FilePacking::detail {

/// The libarchive functions the reader calls, from the library opened (dlopen) on first use
/// rather than linked: a process that meets no RAR or 7z archive (a thumbnailer on a ZIP
/// comic or a picture) does not load libarchive and the codecs it brings.
struct LibArchiveFunctions {
    decltype(&::archive_entry_birthtime) entry_birthtime;
    decltype(&::archive_entry_birthtime_is_set) entry_birthtime_is_set;
    decltype(&::archive_entry_filetype) entry_filetype;
    decltype(&::archive_entry_hardlink) entry_hardlink;
    decltype(&::archive_entry_is_data_encrypted) entry_is_data_encrypted;
    decltype(&::archive_entry_mtime) entry_mtime;
    decltype(&::archive_entry_pathname) entry_pathname;
    decltype(&::archive_entry_pathname_utf8) entry_pathname_utf8;
    decltype(&::archive_entry_size) entry_size;
    decltype(&::archive_entry_size_is_set) entry_size_is_set;
    decltype(&::archive_entry_symlink_utf8) entry_symlink_utf8;
    decltype(&::archive_errno) errorNumber;
    decltype(&::archive_error_string) error_string;
    decltype(&::archive_read_data) read_data;
    decltype(&::archive_read_data_skip) read_data_skip;
    decltype(&::archive_read_free) read_free;
    decltype(&::archive_read_new) read_new;
    decltype(&::archive_read_next_header) read_next_header;
    decltype(&::archive_read_open_filename) read_open_filename;
    decltype(&::archive_read_support_format_7zip) read_support_format_7zip;
    decltype(&::archive_read_support_format_rar) read_support_format_rar;
    decltype(&::archive_read_support_format_rar5) read_support_format_rar5;
    decltype(&::archive_read_support_format_zip_seekable) read_support_format_zip_seekable;
    decltype(&::archive_read_set_read_callback) read_set_read_callback;
    decltype(&::archive_read_set_skip_callback) read_set_skip_callback;
    decltype(&::archive_read_set_seek_callback) read_set_seek_callback;
    decltype(&::archive_read_set_callback_data) read_set_callback_data;
    decltype(&::archive_read_open1) read_open1;
    decltype(&::archive_set_error) set_error;
};

/// The functions, the library opened on the first call (thread-safe) and kept for the life of
/// the process. Throws `ArchiveFailure(CannotOpen)` when the library cannot be opened.
const LibArchiveFunctions& libArchive();

} // namespace FilePacking::detail
