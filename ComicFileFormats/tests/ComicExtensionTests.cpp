/*
 * Checks comic extension parsing, listing and error bridging against literal texts, codes and
 * orders. Expected values are written out instead of being taken from the table, so a changed
 * spelling, a moved row or a renumbered error code shows up as a failure. Refusals go through a
 * helper that turns the thrown error into a value to compare.
 */
#include <ComicFileFormats/ComicExtension.h>

#include <gtest/gtest.h>

using namespace ComicFileFormats;

namespace {

ComicExtensionError parseError(const QString& text) {
    try {
        // The braces create a temporary; with parentheses this line would declare a variable named
        // `text`.
        ComicExtension{text};
    } catch (const ComicExtensionError& error) {
        return error;
    }
    // Records the failure without ending the test. The value returned next is one that parsing
    // does not throw, so the caller's comparison fails as well.
    ADD_FAILURE() << "no error for " << text.toStdString();
    return ComicExtensionError::unexpected();
}

} // namespace

TEST(ComicExtension, ParsesAnExtensionInAnyLetterCase) {
    struct Case {
        const char* text;
        ComicExtension expected;
    };
    const Case cases[] = {{"cbz", ComicExtension::CBZ}, {"CbZ", ComicExtension::CBZ},
                          {"CB7", ComicExtension::CB7}, {"7z", ComicExtension::sevenZ},
                          {"EPUB", ComicExtension::ePUB}, {"rar", ComicExtension::RAR}};
    for (const Case& c : cases) {
        // The streamed text tells which row failed, since the loop shares one line.
        EXPECT_EQ(ComicExtension(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(ComicExtension, RefusesMissingAndUnknownExtensionsWithTheLowerCasedText) {
    EXPECT_EQ(parseError(""), ComicExtensionError::missingExtension());
    EXPECT_EQ(parseError("jpg"), ComicExtensionError::invalidExtension("jpg"));
    EXPECT_EQ(parseError("JPG").fileExtension(), "jpg");
    // The dot, like the space below, is part of the text and must come back unchanged in the
    // error.
    EXPECT_EQ(parseError(".cbz"), ComicExtensionError::invalidExtension(".cbz"));
    EXPECT_EQ(parseError(" cbz"), ComicExtensionError::invalidExtension(" cbz"));
}

TEST(ComicExtension, RawValueMatchIsExact) {
    EXPECT_EQ(ComicExtension::fromRawValue("cbz"), ComicExtension::CBZ);
    EXPECT_EQ(ComicExtension::fromRawValue("CBZ"), std::nullopt);
}

TEST(ComicExtension, ListsKeepTheDeclarationOrder) {
    EXPECT_EQ(ComicExtension::allFileExtensions(),
              QStringList({"cbr", "rar", "cbz", "zip", "7z", "cb7", "pdf", "epub"}));
    QStringList names;
    // Going through `allCases()` checks its order and also that each enumerator indexes its own
    // table row.
    for (const ComicExtension format : ComicExtension::allCases()) {
        names << format.caseName();
    }
    EXPECT_EQ(names, QStringList({"CBR", "RAR", "CBZ", "ZIP", "sevenZ", "CB7", "PDF", "ePUB"}));
    EXPECT_EQ(ComicExtension::comicOnlyExtensions(),
              QList<ComicExtension>({ComicExtension::CBR, ComicExtension::CBZ}));
    for (const ComicExtension format : ComicExtension::allCases()) {
        // `isComicOnly()` and `comicOnlyExtensions()` each spell out the two formats, so both need
        // checking when one changes.
        EXPECT_EQ(format.isComicOnly(), format == ComicExtension::CBR || format == ComicExtension::CBZ);
    }
}

TEST(ComicExtension, ValidComicExtensionLooksAtTheLastExtensionOnly) {
    EXPECT_TRUE(ComicExtension::isValidComicExtension("Book.EPub"));
    EXPECT_TRUE(ComicExtension::isValidComicExtension("a.b.cb7"));
    // A bare "cbz" is a name without a path extension, though the same text parses as a format.
    EXPECT_FALSE(ComicExtension::isValidComicExtension("cbz"));
    EXPECT_FALSE(ComicExtension::isValidComicExtension("issue.cbz.txt"));
}

TEST(ComicExtensionError, BridgesWithPinnedDomainsCodesAndUserInformation) {
    // The bridged domain is the type name, a dot and the case's own domain name. The code is the
    // enumerator's position, so reordering `Code` breaks these expectations.
    EXPECT_EQ(ComicExtensionError::missingExtension().nsError(),
              Platform::NSError("ComicExtensionError.missingExtension", 0, {}));
    EXPECT_EQ(ComicExtensionError::invalidExtension("jpg").nsError(),
              Platform::NSError("ComicExtensionError.invalidExtension.jpg", 1, {{"file_extension", "jpg"}}));
    EXPECT_EQ(ComicExtensionError::unexpected().nsError(),
              Platform::NSError("ComicExtensionError.unexpected", 2, {}));
    EXPECT_EQ(ComicExtensionError::missingExtension().fileExtension(), std::nullopt);
    EXPECT_EQ(ComicExtensionError::invalidExtension("jpg").transformableUnderlyingError(), nullptr);
}
