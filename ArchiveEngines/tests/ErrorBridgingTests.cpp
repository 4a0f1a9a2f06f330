// How the engines' errors reach the platform error object: the domains and codes callers
// and stored reports rely on.
#include <ArchiveEngines/ArchiveLibraryError.h>
#include <ArchiveEngines/RarError.h>
#include <ArchiveEngines/UnpackError.h>
#include <ArchiveEngines/ZipError.h>

#include <gtest/gtest.h>

using namespace FilePacking;

namespace {

TEST(ErrorBridging, ZipErrorCasesAreNumberedInDeclarationOrder)
{
    // The numbers are written out rather than derived from the enum, so a change in the numbering
    // fails here instead of silently giving callers other codes.
    const struct {
        ZipError error;
        qint64 code;
    } cases[] = {
        {ZipError::unableToOpenFile(1), 0},
        {ZipError::unableToReadFileInfo(1), 1},
        {ZipError::unableToCreateFileContainer("/x", 1), 2},
        {ZipError::unableToWriteFile("/x", 1), 3},
        {ZipError::undefinedError("text"), 4},
        {ZipError(ZipError::Case::RequiredDestinationPathNotDefined), 5},
        {ZipError(ZipError::Case::UnableToReadZipFileAttributes), 6},
        {ZipError(ZipError::Case::UnableToOpenZipFile), 7},
        {ZipError(ZipError::Case::UnableToExtractDataFromADirectory), 8},
        {ZipError::unableToExtractData(1), 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.toNSError().domain(), QStringLiteral("FilePacking.ZipError"));
        EXPECT_EQ(c.error.toNSError().code(), c.code);
        // Errors built with a path or an index are also expected to bridge with an empty userInfo.
        EXPECT_TRUE(c.error.toNSError().userInfo().isEmpty());
    }
}

TEST(ErrorBridging, RarErrorKindsAreNumberedInDeclarationOrder)
{
    // The position in this array is the expected code: missingPassword stands sixth, so its code
    // is 5. A new kind has to be added here and in the loop bound below.
    const RarError::Kind kinds[] = {RarError::Kind::noMemory,     RarError::Kind::badData,
                                    RarError::Kind::badArchive,   RarError::Kind::unknownFormat,
                                    RarError::Kind::openError,    RarError::Kind::missingPassword,
                                    RarError::Kind::unknown};
    for (int code = 0; code < 7; ++code) {
        const RarError error(kinds[code], "detail");
        EXPECT_EQ(error.toNSError().domain(), QStringLiteral("FilePacking.RarError"));
        EXPECT_EQ(error.toNSError().code(), code);
    }
}

TEST(ErrorBridging, UnpackErrorIsAPlainErrorWithCodeOne)
{
    const UnpackError error(std::make_exception_ptr(ZipError(ZipError::Case::UnableToOpenZipFile)));
    EXPECT_EQ(error.toNSError().domain(), QStringLiteral("FilePacking.UnpackError"));
    // The code stays 1 although the wrapped ZipError would itself bridge to 7, so callers have to
    // look at the underlying error to tell causes apart.
    EXPECT_EQ(error.toNSError().code(), 1);
    EXPECT_TRUE(error.toNSError().userInfo().isEmpty());
    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(error.underlying<ZipError>());
    EXPECT_EQ(error.underlying<ZipError>()->which(), ZipError::Case::UnableToOpenZipFile);
    // Asking for a type other than the wrapped one gives an empty result, so callers can try one
    // engine's error type after another.
    EXPECT_FALSE(error.underlying<RarError>());
}

TEST(ErrorBridging, TheLibraryErrorCarriesItsMessage)
{
    const ArchiveLibraryError error(ArchiveLibraryError::Kind::encrypted, "Encryption is not supported");
    EXPECT_EQ(error.toNSError().domain(), QStringLiteral("FilePacking.ArchiveLibraryError"));
    EXPECT_EQ(error.toNSError().code(), 3);
    // The text given to the constructor comes back unchanged as the description.
    EXPECT_EQ(error.toNSError().localizedDescription(), QStringLiteral("Encryption is not supported"));
}

} // namespace
