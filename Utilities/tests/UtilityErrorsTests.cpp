/*
 * Checks how errors turn into platform errors and from there into alert texts. Code names must
 * survive parsing and printing, the domain string is built from type, domain and case name, and
 * the alert depends on the error's domain and code together. The last test passes an error type
 * from another library through the same conversion.
 */
#include <Utilities/AlertMessage.h>
#include <Utilities/NSErrorTransformableWrapper.h>
#include <Utilities/UIError.h>

#include <Fundrel/ImageMemoryError.h>

#include <gtest/gtest.h>

using namespace Utilities;
using Platform::NSError;

TEST(UIError, CodesParseFromTheirExactCaseNames) {
    EXPECT_EQ(UIError::codeFromRawValue("indexOutOfBounds"), UIError::Code::indexOutOfBounds);
    EXPECT_EQ(UIError::codeFromRawValue("realmInitializationRaceCondition"),
              UIError::Code::realmInitializationRaceCondition);
    // One capital letter is enough to give none, so parsing is case-sensitive.
    EXPECT_EQ(UIError::codeFromRawValue("IndexOutOfBounds"), std::nullopt);
    EXPECT_EQ(UIError::codeFromRawValue(""), std::nullopt);
    EXPECT_EQ(UIError::rawValue(UIError::Code::sfSymbolDoesNotExist), "sfSymbolDoesNotExist");
}

TEST(UIError, BridgesWithTheTypeNameTwiceAndCodeZero) {
    const QVariantMap info{{"symbol", "star"}, {"os version", "18.0"}};
    EXPECT_EQ(UIError(UIError::Code::sfSymbolDoesNotExist, "SFSymbols", info).nsError(),
              NSError("UIError.UIError.SFSymbols.sfSymbolDoesNotExist", 0, info));
    // An empty domain keeps its place, hence the two dots in a row, and absent info becomes an
    // empty dictionary.
    EXPECT_EQ(UIError(UIError::Code::inconsistency, "", std::nullopt).nsError(),
              NSError("UIError.UIError..inconsistency", 0, {}));
    EXPECT_EQ(UIError(UIError::Code::indexOutOfBounds, "D", {}).transformableErrorCode(), 0);
}

TEST(AlertMessage, PhotoLibraryUnavailableDataGetsItsOwnTexts) {
    EXPECT_EQ(alertMessage(NSError("ALAssetsLibraryErrorDomain", -3310)),
              (AlertMessage{"Photo Library Error",
                            "Unable to access you photo library.\nCheck Kaviro permissions in the System Settings.",
                            "Close"}));
}

TEST(AlertMessage, AnyOtherErrorGetsTheGenericTitleAndItsDescription) {
    // Same domain as the special case but code -3311 instead of -3310, so a match on the domain
    // alone would fail here.
    const NSError photos("ALAssetsLibraryErrorDomain", -3311, {{Platform::NSLocalizedDescriptionKey, "Busy"}});
    EXPECT_EQ(alertMessage(photos), (AlertMessage{"Something went wrong...", "Busy", "Close"}));
    const NSError bare("Files", 4);
    EXPECT_EQ(alertMessage(bare).message, bare.localizedDescription());
}

TEST(ImageMemoryError, TakesPartInTheErrorModelWithItsSizesAndDescription) {
    const auto error = asTransformableError(std::make_exception_ptr(Fundrel::ImageMemoryError(1000, 500)));
    const QString description = "Unable to fit image in memory. Estimated size: 1000, free memory: 500";
    EXPECT_EQ(error->nsError(),
              NSError("ImageMemoryError.unableToFitImageInMemory", 0,
                      {{"estimatedSize", QVariant::fromValue<quint64>(1000)},
                       {"freeMemory", QVariant::fromValue<quint64>(500)},
                       {Platform::NSLocalizedDescriptionKey, description}}));
    // QVariant compares numbers across integer types, so the equality above could hold for a plain
    // int as well; the stored type needs its own check.
    EXPECT_EQ(error->nsError().userInfo().value("estimatedSize").metaType(), QMetaType::fromType<quint64>());
    EXPECT_EQ(error->formattedLocalizedDescription(), description);
}
