/*
 * Checks the JSON form of FileExtension and ComicExtension in both directions. The helper encoded
 * turns a value into JSON, decodingError runs a decode that has to fail and hands back what it
 * threw, and the tests compare the results with literal JSON or an expected error case. The last
 * test also fixes the system version, because whether jxl decodes depends on it.
 */
#include <ComicFileFormats/FileExtension.h>

#include <Fundrel/Coding.h>

#include <Platform/SystemVersion.h>

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ComicFileFormats;
using Fundrel::DecodingError;

namespace {

template <class T>
QJsonValue encoded(const T& value) {
    Fundrel::Encoder encoder;
    Fundrel::encodeValue(encoder, value);
    // An encoder left without a value gives a null QJsonValue, which then shows up as a mismatch
    // in the caller's comparison.
    return encoder.value().value_or(QJsonValue());
}

template <class T>
DecodingError decodingError(const QJsonValue& json) {
    try {
        Fundrel::decodeValue<T>(Fundrel::Decoder(json));
    } catch (const DecodingError& error) {
        return error;
    }
    // Reached only when the decode succeeded. The failure is recorded here; the error returned
    // next merely satisfies the return type, so a caller's check for dataCorrupted may still pass.
    ADD_FAILURE() << "decoded";
    return DecodingError::dataCorrupted({});
}

} // namespace

TEST(FormatCoding, FileExtensionCodesItsCaseAndPayloadUnderOneKey) {
    const QJsonValue json = encoded(FileExtension::comic(ComicExtension::CBZ));
    EXPECT_EQ(json, QJsonValue(QJsonObject{{"comic", QJsonObject{{"_0", "cbz"}}}}));
    const FileExtension cases[] = {FileExtension::comic(ComicExtension::CBZ),
                                   FileExtension::rawImage(ComicPageImageSupportedExtension::WEBP),
                                   FileExtension::unknown("PNG")};
    for (const FileExtension& value : cases) {
        EXPECT_TRUE(Fundrel::decodeValue<FileExtension>(Fundrel::Decoder(encoded(value))) == value)
            << value.formatted().toStdString();
    }
}

TEST(FormatCoding, FileExtensionWithOtherThanOneKeyIsATypeMismatch) {
    // Two keys, no key, and one key that names no case: the unknown key video gets the same
    // message as a wrong number of keys.
    for (const QJsonObject& object : {QJsonObject{{"comic", QJsonObject{{"_0", "cbz"}}}, {"unknown", QJsonObject{{"_0", "x"}}}},
                                      QJsonObject{}, QJsonObject{{"video", QJsonObject{{"_0", "mp4"}}}}}) {
        const DecodingError error = decodingError<FileExtension>(object);
        EXPECT_EQ(error.value(), DecodingError::Case::typeMismatch);
        EXPECT_EQ(error.context().debugDescription, "Invalid number of keys found, expected one.");
        EXPECT_EQ(error.type(), "FileExtension");
        EXPECT_EQ(error.toNSError().domain(), "NSCocoaErrorDomain");
        EXPECT_EQ(error.toNSError().code(), 4864);
    }
}

TEST(FormatCoding, ExtensionsCodeAsTheirRawValuesAndRefuseOthers) {
    EXPECT_EQ(encoded(ComicExtension(ComicExtension::sevenZ)), QJsonValue("7z"));
    EXPECT_EQ(Fundrel::decodeValue<ComicExtension>(Fundrel::Decoder(QJsonValue("cb7"))), ComicExtension::CB7);
    // Text outside the raw values is corrupted data, a number is the wrong type. CBZ is refused
    // because decoding matches the lower-case raw value exactly.
    EXPECT_EQ(decodingError<ComicExtension>(QJsonValue("CBZ")).value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(decodingError<ComicExtension>(QJsonValue(1)).value(), DecodingError::Case::typeMismatch);

    const QJsonValue jxl = QJsonObject{{"rawImage", QJsonObject{{"_0", "jxl"}}}};
    Platform::SystemVersion::Override version({16, 0});
    // The refused payload surfaces as dataCorrupted, not as the key mismatch above, since rawImage
    // itself is a valid single key.
    EXPECT_EQ(decodingError<FileExtension>(jxl).value(), DecodingError::Case::dataCorrupted);
}
