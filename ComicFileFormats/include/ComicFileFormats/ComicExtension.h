#pragma once

#include <ComicFileFormats/ComicExtensionError.h>

#include <Platform/Concurrency/Async.h>

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <type_traits>

namespace Fundrel {
class Decoder;
class Encoder;
} // namespace Fundrel

namespace ComicFileFormats {

namespace detail {
template <class>
struct AsyncValue;
template <class T>
struct AsyncValue<Platform::Async<T>> {
    using type = T;
};
} // namespace detail

/// A comic file format, named by its file extension alone (nothing looks at contents).
///
/// The declaration order — cbr, rar, cbz, zip, 7z, cb7, pdf, epub — is that of `allCases()`
/// and of every fallback. Equality and hashing go by the raw value; coded as the raw
/// value. An immutable value.
class ComicExtension {
public:
    enum Value { CBR, RAR, CBZ, ZIP, sevenZ, CB7, PDF, ePUB };

    constexpr ComicExtension(Value value) : m_value(value) {}

    /// The format of a file extension, in any letter case (lower-cased without locale);
    /// nothing is trimmed, so ".cbz" or " cbz" name no format.
    /// Throws `ComicExtensionError`: `missingExtension` for an empty text,
    /// `invalidExtension` with the lower-cased text when it names no format.
    explicit ComicExtension(const QString& fileExtension);

    /// Exact, case-sensitive match of a raw value.
    static std::optional<ComicExtension> fromRawValue(const QString& rawValue);

    constexpr Value value() const { return m_value; }
    /// "cbr", "rar", "cbz", "zip", "7z", "cb7", "pdf", "epub".
    QString rawValue() const;
    /// How the case prints itself in text: its name ("CBR", "sevenZ", "ePUB").
    QString caseName() const;

    static QList<ComicExtension> allCases();
    static QList<ComicExtension> allExtensions() { return allCases(); }
    /// Exactly CBR and CBZ.
    static QList<ComicExtension> comicOnlyExtensions();
    bool isComicOnly() const { return m_value == CBR || m_value == CBZ; }
    /// The raw values of all cases, in declaration order.
    static QStringList allFileExtensions();

    /// Whether the file name's last path extension, lower-cased, names a format.
    static bool isValidComicExtension(const QString& fileName);

    /// Opens a file optimistically: awaits `operation` with the format the extension names,
    /// and when that fails, or the extension names none, with every other format in
    /// declaration order, one attempt after the other, until one succeeds.
    ///
    /// A success after a fallback logs (info) "File is not a ComicExtension file. Falling
    /// back to <case name>". When every attempt fails, rethrows the error of the attempt
    /// with the extension's own format, or the `ComicExtensionError` of an extension that
    /// names none; the fallback attempts' errors are dropped. An error of the operation,
    /// cancellation included, is one failed attempt: the operation decides whether to fail
    /// fast. Runs in the caller's task; the operation decides where its own work runs.
    /// `operation` is called as `Async<T>(ComicExtension)` and kept until the last attempt.
    template <class Operation,
              class T = typename detail::AsyncValue<std::invoke_result_t<Operation&, ComicExtension>>::type>
    static Platform::Async<T> optimistic(QString fileExtension, Operation operation);

    friend constexpr bool operator==(ComicExtension a, ComicExtension b) { return a.m_value == b.m_value; }

    /// Coded as its raw value; decoding another text fails as corrupted data.
    void encode(Fundrel::Encoder& encoder) const;
    static ComicExtension decode(const Fundrel::Decoder& decoder);
    static QString codingTypeName() { return QStringLiteral("ComicExtension"); }

private:
    static void logFallback(ComicExtension format);

    Value m_value;
};

inline size_t qHash(ComicExtension format, size_t seed = 0) {
    return qHash(format.rawValue(), seed);
}

template <class Operation, class T>
Platform::Async<T> ComicExtension::optimistic(QString fileExtension, Operation operation) {
    std::exception_ptr firstError;
    std::optional<ComicExtension> passedOver;
    try {
        passedOver = ComicExtension(fileExtension);
    } catch (const ComicExtensionError&) {
        firstError = std::current_exception();
    }
    if (passedOver) {
        try {
            co_return co_await operation(*passedOver);
        } catch (...) {
            firstError = std::current_exception();
        }
    }
    for (const ComicExtension format : allCases()) {
        if (passedOver && format == *passedOver) {
            continue;
        }
        bool succeeded = false;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await operation(format);
            } else {
                value.emplace(co_await operation(format));
            }
            succeeded = true;
        } catch (...) {
            // One failed fallback attempt; only the first error is reported.
        }
        if (succeeded) {
            logFallback(format);
            if constexpr (std::is_void_v<T>) {
                co_return;
            } else {
                co_return std::move(*value);
            }
        }
    }
    std::rethrow_exception(firstError);
}

} // namespace ComicFileFormats
