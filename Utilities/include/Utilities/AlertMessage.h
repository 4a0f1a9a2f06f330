#pragma once

#include <Platform/NSError.h>

#include <QString>

namespace Utilities {

/// The three texts of an alert.
struct AlertMessage {
    QString title;
    QString message;
    /// The caption of the button that closes the alert.
    QString close;

    bool operator==(const AlertMessage&) const = default;
};

/// The alert for a platform error object, computed afresh: the photo library's
/// unavailable-data error gets the module's photo-library title and message, any other
/// error the generic title and its localized description; the button is "Close".
/// Any thread; never fails (a missing strings bundle stops the program).
AlertMessage alertMessage(const Platform::NSError& error);

} // namespace Utilities
