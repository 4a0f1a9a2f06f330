/*
 * Checks the encoding of names for the file system, the layer's default values and the JSON form
 * of paths. Name tests run a table of strings through both directions. Path tests encode a path
 * with bookmarks for its URL and its security scope, decode it again and compare, then damage the
 * JSON or remove the file to see which error results.
 */
#include "FileSystemTestSupport.h"

#include <FileSystem/FileManagerDefaults.h>
#include <FileSystem/FileSystemNameCompatibility.h>
#include <FileSystem/PathCoding.h>

#include <QJsonDocument>

using namespace CoreFileSystem;
using namespace CoreFileSystem::Testing;

TEST(FileSystemNames, EncodeAndDecodeTheTwoCharacters)
{
    struct Case { const char* text; const char* encoded; const char* decoded; };
    // Each row encodes text, then decodes the encoded form. The two ends differ when the text
    // already holds a marker: "a@slash@b" is encoded unchanged but decoded to "a/b". In the last
    // row "@slash@" uses up the middle "@", so "colon@" has no opening sign left and stays as it
    // is.
    const Case cases[] = {
        {"AC/DC: Live", "AC@slash@DC@colon@ Live", "AC/DC: Live"},
        {"plain", "plain", "plain"},
        {"//", "@slash@@slash@", "//"},
        {"a@slash@b", "a@slash@b", "a/b"},
        {"@slash@colon@", "@slash@colon@", "/colon@"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toEncodedFileSystemCompatible(c.text), c.encoded) << c.text;
        EXPECT_EQ(fromEncodedFileSystemCompatible(c.encoded), c.decoded) << c.text;
    }
}

TEST(FileManagerDefaults, StartWithTheLayersValues)
{
    EXPECT_EQ(defaultFolderEnumeratorOptions().rawValue, 1u);
    EXPECT_EQ(defaultFolderEnumeratorIncludingPropertiesForKeys(), QStringList{"NSURLIsDirectoryKey"});
    EXPECT_EQ(defaultURLResourceValues().isExcludedFromBackup, true);
    EXPECT_EQ(defaultURLResourceValues().isHidden, false);
    EXPECT_EQ(FileManagerError::unableToDelete({}).toNSError().domain(), "CoreFileSystem.FileManagerError");
    EXPECT_EQ(FileManagerError::unableToDelete({}).toNSError().code(), 1);
}

class PathCodingTest : public FileSystemTest {};

TEST_F(PathCodingTest, KindsEncodeAsOneKeyHoldingAnEmptyContainer)
{
    EXPECT_EQ(QJsonDocument(encode(Path::Kind::file)).toJson(QJsonDocument::Compact), R"({"file":{}})");
    EXPECT_EQ(QJsonDocument(encode(Path::Kind::folder)).toJson(QJsonDocument::Compact), R"({"folder":{}})");
    // An unknown key next to a known one is ignored; only the known keys are counted.
    EXPECT_EQ(decodePathKind(QJsonObject{{"folder", QJsonObject()}, {"other", 1}}), Path::Kind::folder);
    // No key, two known keys and a lone unknown key all fail with the same error.
    for (const char* text : {R"({})", R"({"file":{},"folder":{}})", R"({"other":{}})"}) {
        try {
            decodePathKind(QJsonDocument::fromJson(text).object());
            FAIL() << text;
        } catch (const Fundrel::DecodingError& error) {
            EXPECT_EQ(error.value(), Fundrel::DecodingError::Case::typeMismatch);
            EXPECT_EQ(error.context().debugDescription, "Invalid number of keys found, expected one.");
        }
    }
}

TEST_F(PathCodingTest, RoundTripWithTheThreeKeys)
{
    makeFile("Books/a.cbz");
    // The second URL is the security scope. With Books as the scope, the relative path is "a.cbz",
    // and it must still be that after decoding.
    const Path path = Path::fromFileURL(QUrl::fromLocalFile(at("Books/a.cbz")), QUrl::fromLocalFile(at("Books")));
    const QJsonObject encoded = encode(path);
    // QJsonObject returns its keys sorted, so the list can be compared directly.
    EXPECT_EQ(encoded.keys(), (QStringList{"kind", "securityScopeURLBookmark", "urlBookmark"}));
    const Path decoded = decodePath(encoded);
    EXPECT_EQ(decoded.absolutePath(), path.absolutePath());
    EXPECT_EQ(decoded.relativePath(), "a.cbz");
    EXPECT_TRUE(decoded.isFile());
    EXPECT_EQ(filePath(decoded.securityScopeURL()), at("Books"));
}

TEST_F(PathCodingTest, EncodingAMissingFileCreatesItOnlyForTheCall)
{
    const Path missing = folder().appendingFile("new/f.cbz");
    const QJsonObject encoded = encode(missing);
    // A bookmark needs an existing item, so encoding creates the file and removes it again. The
    // parent folder made for it stays.
    EXPECT_FALSE(exists("new/f.cbz"));
    EXPECT_TRUE(exists("new"));
    makeFile("new/f.cbz");
    // The bookmark was taken from the short-lived file, yet it resolves to the new one created at
    // the same path.
    EXPECT_EQ(decodePath(encoded).absolutePath(), at("new/f.cbz"));
}

TEST_F(PathCodingTest, DecodingRefusesBadInput)
{
    makeFile("a");
    QJsonObject encoded = encode(file("a"));
    QJsonObject missingKey = encoded;
    missingKey.remove("urlBookmark");
    EXPECT_THROW(decodePath(missingKey), Fundrel::DecodingError);

    QJsonObject foreign = encoded;
    // This is valid Base64, but the bytes are a bare path and not a bookmark, so decoding must
    // report corruption and not open that path.
    foreign["urlBookmark"] = QString::fromLatin1(QByteArray("/etc/passwd").toBase64());
    const auto corrupt = thrownError([&] { decodePath(foreign); });
    EXPECT_EQ(corrupt.code(), Platform::NSFileReadCorruptFileError);

    // Now the bookmark is intact and only its target is missing, which has to give a different
    // code from the corrupt one above.
    QFile::remove(at("a"));
    const auto gone = thrownError([&] { decodePath(encoded); });
    EXPECT_EQ(gone.code(), Platform::NSFileNoSuchFileError);
    // Unlike encode(), asking for the bookmark of a missing file does not create the file; the
    // result is empty.
    EXPECT_FALSE(file("a").bookmarkData().has_value());
}
