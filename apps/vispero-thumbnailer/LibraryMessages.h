#pragma once

namespace VisperoThumbnailer {

/// Keeps what the C libraries under Qt write straight to standard error (libpng's and
/// libtiff's complaints, printed on success too) off the host's standard error, and what
/// they print on standard output off it too: while it lives, descriptors 2 and 1 are an
/// anonymous file; `finish()` puts the real standard error back (standard output goes nowhere)
/// and writes each captured line to the debug log (category
/// "VisperoThumbnailer.LibraryMessages", off unless QT_LOGGING_RULES turns it on). The host's
/// own line goes to `standardError()`, the real one, at any time, and so do the reports of an
/// address sanitizer in builds that have one. One per process, made and finished on the main
/// thread.
class LibraryMessages {
public:
    LibraryMessages();
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    /// Restores standard error and logs what was captured; later calls do nothing.
    void finish();

    /// The descriptor of the real standard error.
    static int standardError();

    /// Whether the debug log shows the library messages (QT_LOGGING_RULES turns
    /// "VisperoThumbnailer.LibraryMessages" debug lines on). Any thread.
    static bool areShown();

private:
    int m_capture = -1;
};

} // namespace VisperoThumbnailer
