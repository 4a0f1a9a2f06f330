/*
 * Checks how bridgeError turns an exception pointer into an NSError, whether it holds one of the
 * program's own Error types, a wrapped NSError, a cancellation or something foreign. SampleError
 * supplies fixed names and a fixed code, so the expected domain and code can be read straight off
 * the class. The last test leaves bridging aside and reads a nested NSError back out of the user
 * information.
 */
#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Platform;

namespace {

class SampleError final : public Error {
public:
    QString typeName() const override { return QStringLiteral("SecureWriteError"); }
    QString moduleName() const override { return QStringLiteral("CoreFileSystem"); }
    qint64 errorCode() const override { return 2; }
};

} // namespace

TEST(Error, BridgesOurErrorsWithModuleAndTypeAsDomain) {
    const NSError e = bridgeError(std::make_exception_ptr(SampleError()));
    EXPECT_EQ(e.domain(), "CoreFileSystem.SecureWriteError");
    EXPECT_EQ(e.code(), 2);
    EXPECT_STREQ(SampleError().what(), "CoreFileSystem.SecureWriteError 2");
}

TEST(Error, BridgesThrownPlatformErrorsUnchanged) {
    const NSError original(NSURLErrorDomain, -999, {{NSLocalizedDescriptionKey, "cancelled"}});
    EXPECT_EQ(bridgeError(std::make_exception_ptr(NSErrorException(original))), original);
}

TEST(Error, BridgesForeignErrorsWithoutThrowing) {
    const NSError std = bridgeError(std::make_exception_ptr(std::runtime_error("boom")));
    // A std::exception keeps its what() text as the description; a thrown int has no such text and
    // lands in the catch-all domain.
    EXPECT_EQ(std.domain(), "std.exception");
    EXPECT_EQ(std.localizedDescription(), "boom");
    EXPECT_EQ(bridgeError(std::make_exception_ptr(42)).domain(), "UnknownError");
}

TEST(Error, CancellationIsRecognisedAndBridgedAsTheRuntimeDoes) {
    const auto cancel = std::make_exception_ptr(CancellationError());
    EXPECT_TRUE(isTaskCancellation(cancel));
    EXPECT_FALSE(isTaskCancellation(std::make_exception_ptr(SampleError())));
    // Rethrowing a null exception_ptr is undefined behaviour, so null needs an answer of its own.
    EXPECT_FALSE(isTaskCancellation(nullptr));
    EXPECT_EQ(bridgeError(cancel).domain(), "Swift.CancellationError");
    EXPECT_EQ(bridgeError(cancel).code(), 1);
}

TEST(NSError, UnderlyingErrorIsReadFromTheUserInformation) {
    const NSError inner(QStringLiteral("Inner"), 7);
    const NSError outer(QStringLiteral("Outer"), 1,
                        {{NSUnderlyingErrorKey, QVariant::fromValue(inner)}});
    ASSERT_TRUE(outer.underlyingError().has_value());
    EXPECT_EQ(*outer.underlyingError(), inner);
    // A value of another type under the key counts as no underlying error.
    EXPECT_FALSE(NSError(QStringLiteral("X"), 1, {{NSUnderlyingErrorKey, "text"}})
                     .underlyingError()
                     .has_value());
}
