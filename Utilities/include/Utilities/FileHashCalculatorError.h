#pragma once

#include <Utilities/EnumerableError.h>

namespace Utilities {

/// Failure of hashing a file. The file layer's own error is not kept.
///
/// | case                        | code | raised when                          |
/// | `unableToCalculateHash`     | 0    | reading a chunk of the file fails    |
/// | `unableToCreateFileHandle`  | 1    | the file cannot be opened for reading |
/// | `unableToCloseFileHandle`   | 2    | closing the file after hashing fails |
class FileHashCalculatorError final : public EnumerableError {
public:
    enum class Code { unableToCalculateHash, unableToCreateFileHandle, unableToCloseFileHandle };

    explicit FileHashCalculatorError(Code code) : m_code(code) {}

    Code code() const { return m_code; }

    QString typeName() const override { return QStringLiteral("FileHashCalculatorError"); }
    QString moduleName() const override { return QStringLiteral("Utilities"); }
    qint64 errorCode() const override { return qint64(m_code); }

    QString caseLabel() const override;
    qint64 transformableErrorCode() const override { return qint64(m_code); }

    bool operator==(const FileHashCalculatorError& other) const { return m_code == other.m_code; }

private:
    Code m_code;
};

} // namespace Utilities
