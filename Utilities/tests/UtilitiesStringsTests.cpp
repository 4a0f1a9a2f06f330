/*
 * Checks that localized texts come from a bundle on disk, that a key absent from its table falls
 * back to the given default, and that format escapes are resolved. The first test reads the
 * installed bundle, the second writes a temporary one whose single entry is known.
 */
#include <Utilities/UtilitiesStrings.h>

#include "ModuleBundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Utilities;

TEST(UtilitiesStrings, ComeFromTheInstalledModuleBundle) {
    EXPECT_TRUE(detail::moduleBundle().bundlePath().endsWith("/VoreraZadu_Utilities.bundle"));
    EXPECT_EQ(L10n::ErrorAlertMessage::PhotoLibrary::UnavailableData::title(), "Photo Library Error");
    EXPECT_EQ(L10n::ErrorAlertMessage::PhotoLibrary::UnavailableData::message(),
              "Unable to access you photo library.\nCheck Kaviro permissions in the System Settings.");
    EXPECT_EQ(L10n::MailComposer::ContactUs::MailRequired::title(), "Mail app required");
    EXPECT_TRUE(L10n::MailComposer::ContactUs::MailRequired::message().startsWith(
        "It looks like the iOS Mail app is not installed or is not configured.\nTo attach files"));
}

TEST(UtilitiesStrings, MissingEntryGivesTheEnglishDefaultAndEscapesAreFormatted) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("en.lproj"));
    QFile table(folder.filePath("en.lproj/Localizable.strings"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("\"Other\" = \"100%% sure\";\n");
    // Closing flushes the table to disk before the bundle is opened and read.
    table.close();
    const auto bundle = Platform::Bundle::open(folder.path());
    ASSERT_TRUE(bundle);

    EXPECT_EQ(detail::localizedModuleString(*bundle, "ErrorAlertMessage.PhotoLibrary.UnavailableData.title",
                                            "Photo Library Error"),
              "Photo Library Error");
    // The default "x" differs from the entry, so a missed lookup would show; the doubled percent
    // sign comes out as one.
    EXPECT_EQ(detail::localizedModuleString(*bundle, "Other", "x"), "100% sure");
}
