/*
 * Names each error code. The close case breaks out to the final return, which also gives every
 * path a value.
 */
#include <Utilities/FileHashCalculatorError.h>

namespace Utilities {

QString FileHashCalculatorError::caseLabel() const {
    switch (m_code) {
    case Code::unableToCalculateHash:
        return QStringLiteral("unableToCalculateHash");
    case Code::unableToCreateFileHandle:
        return QStringLiteral("unableToCreateFileHandle");
    case Code::unableToCloseFileHandle:
        break;
    }
    return QStringLiteral("unableToCloseFileHandle");
}

} // namespace Utilities
