/*
 * Checks how UIImageDecodingError turns into a Platform::NSError: its domain, code and user
 * information. Simple cases are built from the enum alone, while unableToReadData and
 * unableToDecode also take underlying errors, which the helper thrown() wraps as exception
 * pointers. An underlying error's domain is appended to the outer one.
 */
#include <ComicPageExtraction/UIImageDecodingError.h>

#include <gtest/gtest.h>

using ComicPageExtraction::UIImageDecodingError;
using Case = UIImageDecodingError::Case;

namespace {
// Makes the exception pointer without a throw and catch in each test; it holds its own copy of the
// error.
std::exception_ptr thrown(const UIImageDecodingError& error) {
    return std::make_exception_ptr(error);
}
} // namespace

TEST(UIImageDecodingError, CasesCarryTheirCodesAndLabelsAsDomain) {
    const QList<std::pair<Case, QString>> cases{
        {Case::unableToGetCGImage, "unableToGetCGImage"},
        {Case::unableToCreateCGContext, "unableToCreateCGContext"},
        {Case::unableToDrawImageFromContext, "unableToDrawImageFromContext"},
        {Case::invalidData, "invalidData"},
        {Case::unableToDecodeWebP, "unableToDecodeWebP"},
        {Case::unableToPrepareForDisplay, "unableToPrepareForDisplay"},
        {Case::unableToDecodeAnimatedImage, "unableToDecodeAnimatedImage"},
    };
    for (const auto& [errorCase, label] : cases) {
        const UIImageDecodingError error(errorCase);
        const Platform::NSError object = error.nsError();
        EXPECT_EQ(object.domain(), "UIImageDecodingError." + label);
        // The code is the enumerator's own value, so reordering the enum can change the reported
        // codes.
        EXPECT_EQ(object.code(), qint64(errorCase));
        EXPECT_FALSE(object.userInfo().contains(Platform::NSLocalizedDescriptionKey));
    }
}

TEST(UIImageDecodingError, UnreadableDataCarriesThePathAndItsCause) {
    const auto error = UIImageDecodingError::unableToReadData(
        "/pages/01.jpg", thrown(UIImageDecodingError(Case::invalidData)));
    const Platform::NSError object = error.nsError();
    EXPECT_EQ(object.domain(), "UIImageDecodingError.unableToReadData.UIImageDecodingError.invalidData");
    EXPECT_EQ(object.code(), 3);
    EXPECT_EQ(object.userInfo().value("path").toString(), "/pages/01.jpg");
}

TEST(UIImageDecodingError, UndecodableImageCarriesAllErrorsAndTheLastAsCause) {
    const auto error = UIImageDecodingError::unableToDecode(
        {thrown(UIImageDecodingError(Case::unableToPrepareForDisplay)),
         thrown(UIImageDecodingError(Case::unableToGetCGImage))});
    // The last error in the list is the cause, so its label ends the domain, not that of the
    // first.
    EXPECT_EQ(error.nsError().domain(), "UIImageDecodingError.unableToDecode.UIImageDecodingError.unableToGetCGImage");
    EXPECT_EQ(error.nsError().code(), 0);
    const QVariantList errors = error.transformableUserInfo()->value("errors").toList();
    // Stops the test here on a wrong count, since the next line indexes the list.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].value<Platform::NSError>().code(), 7);

    // An empty list leaves no cause, and the code is then 8, where the list above gave 0.
    const auto empty = UIImageDecodingError::unableToDecode({});
    EXPECT_EQ(empty.transformableUnderlyingError(), nullptr);
    EXPECT_EQ(empty.nsError().code(), 8);
}
