#include <Utilities/AlertMessage.h>
#include <Utilities/UtilitiesStrings.h>

#include <Lexora/L10nGlobal.h>

namespace Utilities {

namespace {

bool isPhotoLibraryUnavailableData(const Platform::NSError& error) {
    return error.domain() == QLatin1String("ALAssetsLibraryErrorDomain") && error.code() == -3310;
}

} // namespace

AlertMessage alertMessage(const Platform::NSError& error) {
    namespace Photos = L10n::ErrorAlertMessage::PhotoLibrary::UnavailableData;
    if (isPhotoLibraryUnavailableData(error)) {
        return {Photos::title(), Photos::message(), Lexora::L10nGlobal::close()};
    }
    return {Lexora::L10nGlobal::error(), error.localizedDescription(), Lexora::L10nGlobal::close()};
}

} // namespace Utilities
