#include <Fundrel/ErrorClassification.h>

#include <gtest/gtest.h>

#include <stdexcept>

using Platform::NSError;
using Platform::NSURLErrorDomain;

namespace {

std::exception_ptr thrown(const NSError& error) { return std::make_exception_ptr(Platform::NSErrorException(error)); }

} // namespace

TEST(ErrorClassification, ClassifiesErrorsByExactDomainAndCode) {
    const struct {
        NSError error;
        bool cancel, ssl, untrusted, photoLibrary;
    } cases[] = {
        {NSError(NSURLErrorDomain, -999), true, false, false, false},
        {NSError(NSURLErrorDomain, -1200), false, true, false, false},
        {NSError(NSURLErrorDomain, -1202), false, false, true, false},
        {NSError(NSURLErrorDomain, -1), false, false, false, false},
        {NSError("OtherDomain", -999), false, false, false, false},
        {NSError("nsurlerrordomain", -999), false, false, false, false},
        {NSError("ALAssetsLibraryErrorDomain", -3310), false, false, false, true},
        {NSError("OtherDomain", -3310), false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.error.domain() + " " + QString::number(c.error.code())));
        EXPECT_EQ(Fundrel::isCancelError(c.error), c.cancel);
        EXPECT_EQ(Fundrel::isSSLError(c.error), c.ssl);
        EXPECT_EQ(Fundrel::isServerCertificateUntrustedError(c.error), c.untrusted);
        EXPECT_EQ(Fundrel::isPhotoLibraryUnavailableData(c.error), c.photoLibrary);
        EXPECT_EQ(Fundrel::isCancelError(thrown(c.error)), c.cancel);
        EXPECT_EQ(Fundrel::isSSLError(thrown(c.error)), c.ssl);
        EXPECT_EQ(Fundrel::isServerCertificateUntrustedError(thrown(c.error)), c.untrusted);
    }
}

TEST(ErrorClassification, TheTaskCancellationErrorIsACancelErrorOnlyAsAThrownError) {
    const auto cancellation = std::make_exception_ptr(Platform::CancellationError());
    EXPECT_TRUE(Fundrel::isCancelError(cancellation));
    EXPECT_TRUE(Fundrel::isCancelError(Platform::CancellationError()));
    EXPECT_FALSE(Fundrel::isCancelError(Platform::CancellationError().toNSError()));
    EXPECT_FALSE(Fundrel::isSSLError(cancellation));
}

TEST(ErrorClassification, OtherErrorsAreNotClassified) {
    EXPECT_FALSE(Fundrel::isCancelError(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_FALSE(Fundrel::isCancelError(std::make_exception_ptr(42)));
    EXPECT_FALSE(Fundrel::isCancelError(std::exception_ptr()));
    EXPECT_FALSE(Fundrel::isServerCertificateUntrustedError(std::exception_ptr()));
}
