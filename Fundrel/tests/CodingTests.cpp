/*
 * Checks the path from values to JSON and back: keyed containers, error cases with their coding
 * paths, number ranges, the forms of built-in types and the convenience functions. A small Book
 * type goes through most of it, and two helpers turn an expected decoding failure into an error
 * and a path that can be compared. It also separates the functions that throw from those that
 * answer a failure with no value, and sorted output from output in encoding order.
 */
#include <Fundrel/JSONCoding.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Fundrel;

namespace {

struct Book {
    QString title;
    qint64 pages = 0;
    std::optional<QString> series;
    QList<double> ratings;

    static QString codingTypeName() { return QStringLiteral("Book"); }

    void encode(Encoder& encoder) const
    {
        KeyedEncodingContainer container = encoder.container();
        container.encode(title, QStringLiteral("title"));
        container.encode(pages, QStringLiteral("pages"));
        // An empty series writes no key at all, which the round trip relies on for its expected
        // text.
        container.encodeIfPresent(series, QStringLiteral("series"));
        container.encode(ratings, QStringLiteral("ratings"));
    }

    static Book decode(const Decoder& decoder)
    {
        const KeyedDecodingContainer container = decoder.container();
        // The values must stand in the order of the fields. A braced list is evaluated from left
        // to right, so a missing title is reported before other problems.
        return {container.decode<QString>(QStringLiteral("title")), container.decode<qint64>(QStringLiteral("pages")),
                container.decodeIfPresent<QString>(QStringLiteral("series")),
                container.decode<QList<double>>(QStringLiteral("ratings"))};
    }

    friend bool operator==(const Book&, const Book&) = default;
};

template <typename T>
DecodingError decodingError(const QByteArray& json)
{
    try {
        decodeJSON<T>(json);
    } catch (const DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "decoded " << json.constData();
    return DecodingError::dataCorrupted({});
}

// Flattens the path to texts; a position in an array appears as "Index 1", counted from 0.
QStringList pathOf(const DecodingError& error)
{
    QStringList path;
    for (const CodingKey& key : error.context().codingPath)
        path.append(key.stringValue);
    return path;
}

} // namespace

TEST(Coding, RoundTripsAKeyedValue)
{
    const Book book{QStringLiteral("Saga"), 120, std::nullopt, {4.5, 3}};
    const QByteArray json = toJSONData(book);
    // Keys come out sorted, not in the order encode wrote them, and the double 3 has no fraction
    // part.
    EXPECT_EQ(json, QByteArray(R"({"pages":120,"ratings":[4.5,3],"title":"Saga"})"));
    EXPECT_EQ(decodeJSON<Book>(json), book);
    // An explicit null counts as absent for an optional field.
    EXPECT_EQ(decodeJSON<Book>(R"({"title":"Saga","pages":1,"series":null,"ratings":[]})").series, std::nullopt);
}

TEST(Coding, ErrorsCarryTheirCaseAndPath)
{
    // Both title and series are absent, but the error names title, as series may be missing.
    const DecodingError missing = decodingError<Book>(R"({"pages":1,"ratings":[]})");
    EXPECT_EQ(missing.value(), DecodingError::Case::keyNotFound);
    EXPECT_EQ(missing.key().stringValue, QStringLiteral("title"));
    EXPECT_EQ(missing.toNSError().code(), 4865);

    const DecodingError mismatch = decodingError<Book>(R"({"title":"a","pages":1,"ratings":[1,"x"]})");
    EXPECT_EQ(mismatch.value(), DecodingError::Case::typeMismatch);
    // The path leads from the key to the element that failed, the second rating.
    EXPECT_EQ(pathOf(mismatch), (QStringList{"ratings", "Index 1"}));
    EXPECT_EQ(mismatch.context().debugDescription, QStringLiteral("Expected to decode Double but found a string instead."));
    EXPECT_EQ(mismatch.toNSError().domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(mismatch.toNSError().code(), 4864);

    // Null for a required field is a case of its own, distinct from a missing key and from a wrong
    // type.
    const DecodingError null = decodingError<Book>(R"({"title":null,"pages":1,"ratings":[]})");
    EXPECT_EQ(null.value(), DecodingError::Case::valueNotFound);

    const DecodingError notJSON = decodingError<Book>("{\"title\":");
    EXPECT_EQ(notJSON.value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(notJSON.context().debugDescription, QStringLiteral("The given data was not valid JSON."));
    EXPECT_TRUE(notJSON.context().underlyingError);
    // The text must hold exactly one value, so two values and none are both refused.
    EXPECT_EQ(decodingError<qint64>("1 2").value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(decodingError<qint64>("").value(), DecodingError::Case::dataCorrupted);
}

TEST(Coding, NumbersDecodeOnlyWhenTheyFit)
{
    // This value must not pass through a double, which would round it up to 2^63, outside the
    // range.
    EXPECT_EQ(decodeJSON<qint64>("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(decodeJSON<int>("-5"), -5);
    EXPECT_EQ(decodeJSON<double>("1e300"), 1e300);
    // A number that does not fit the target is corrupted data: a fraction for an integer, 300 for
    // 8 bits, a negative for an unsigned type. A number where a Boolean is expected is a type
    // mismatch instead.
    EXPECT_EQ(decodingError<qint64>("1.5").value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(decodingError<qint64>("1e30").value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(decodingError<qint8>("300").value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(decodingError<quint32>("-1").value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(decodingError<float>("1e300").value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(decodingError<bool>("1").value(), DecodingError::Case::typeMismatch);
    // JSON has no form for NaN or infinity, so encoding throws, also for an element inside a list.
    EXPECT_THROW(toJSONData(std::nan("")), EncodingError);
    EXPECT_THROW(toJSONData(QList<double>{1, std::numeric_limits<double>::infinity()}), EncodingError);
}

TEST(Coding, BuiltInValuesUseThePlatformForms)
{
    // Bytes travel as Base64 text, and "*" lies outside its alphabet.
    EXPECT_EQ(toJSONData(QByteArray("hi")), QByteArray(R"("aGk=")"));
    EXPECT_EQ(decodeJSON<QByteArray>(R"("aGk=")"), QByteArray("hi"));
    EXPECT_EQ(decodingError<QByteArray>(R"("a*b")").value(), DecodingError::Case::dataCorrupted);
    // Dates are written as seconds from a reference point 978307200 seconds after the Unix epoch,
    // so 978307260 becomes 60.
    EXPECT_EQ(toJSONData(QDateTime::fromSecsSinceEpoch(978307260, Qt::UTC)), QByteArray("60"));
    EXPECT_EQ(decodeJSON<QDateTime>("60"), QDateTime::fromSecsSinceEpoch(978307260, Qt::UTC));
    EXPECT_EQ(decodingError<QDateTime>("1e300").value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(decodeJSON<QUrl>(R"("https://example.com/a")"), QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_EQ(decodingError<QUrl>(R"("")").value(), DecodingError::Case::dataCorrupted);
    EXPECT_EQ(toJSONData(std::optional<int>()), QByteArray("null"));
    const QMap<QString, int> map{{"a", 1}, {"b", 2}};
    // The extra parentheses keep the macro from splitting its argument at the comma of the
    // template.
    EXPECT_EQ((decodeJSON<QMap<QString, int>>(toJSONData(map))), map);
}

TEST(JSONCoding, FromGivesNoValueForEveryFailure)
{
    // An invalid variant, a null pointer and empty bytes all mean no value, without an exception.
    EXPECT_EQ(from<Book>(QVariant()), std::nullopt);
    EXPECT_EQ(from<Book>(QVariant::fromValue(nullptr)), std::nullopt);
    EXPECT_EQ(from<Book>(QVariant(QByteArray())), std::nullopt);
    EXPECT_EQ(fromJSONString<Book>(QString()), std::nullopt);
    EXPECT_EQ(fromJSONString<Book>(QStringLiteral("{}")), std::nullopt);
    // A lone surrogate has no valid UTF-8 form, so the text cannot become JSON.
    EXPECT_EQ(fromJSONString<QString>(QString(QChar(0xD800))), std::nullopt);
    EXPECT_EQ(from<QString>(QVariant(QStringLiteral("lone text"))), std::nullopt);
    EXPECT_EQ(from<QList<int>>(QVariantList{1, 2}), (QList<int>{1, 2}));
    const QVariantMap dictionary{{"title", "Saga"}, {"pages", 3}, {"ratings", QVariantList{1.5}}};
    // The dictionary has no series key, and the integer 3 and the list of doubles reach their
    // typed fields.
    EXPECT_EQ(from<Book>(dictionary), (Book{"Saga", 3, std::nullopt, {1.5}}));
    // The producer's bytes are read as JSON text; a producer that returns nothing gives no value.
    EXPECT_EQ(fromJSONProducer<int>([] { return std::optional<QVariant>(QVariant(QByteArray("7"))); }), 7);
    EXPECT_EQ(fromJSONProducer<int>([] { return std::optional<QVariant>(); }), std::nullopt);
}

TEST(JSONCoding, ToFunctionsPassErrorsOn)
{
    EXPECT_EQ(toJSONString(QStringLiteral("é")), QStringLiteral("\"é\""));
    const QVariantMap dictionary = toJSONDictionary(Book{"Saga", 3, "S", {}});
    EXPECT_EQ(dictionary.value("series"), QVariant("S"));
    // An array encodes well but is no dictionary, so the failure appears as a decoding error.
    EXPECT_THROW(toJSONDictionary(QList<int>{1}), DecodingError);
    // A type that writes nothing has no JSON form, and encoding it must throw rather than give
    // empty text.
    struct Silent {
        void encode(Encoder&) const {}
    };
    EXPECT_THROW(toJSONData(Silent{}), EncodingError);
}

TEST(JSONCoding, AnyEncodableAddsNoNesting)
{
    // The wrapper leaves no trace in the output: the wrapped values stand directly in the array,
    // whatever their types.
    EXPECT_EQ(toJSONData(QList<AnyEncodable>{AnyEncodable(5)}), QByteArray("[5]"));
    EXPECT_EQ(toJSONData(QList<AnyEncodable>{AnyEncodable(QStringLiteral("a")), AnyEncodable(Book{"T", 1, {}, {}})}),
              QByteArray(R"(["a",{"pages":1,"ratings":[],"title":"T"}])"));
}

TEST(Coding, JSONTextKeepsTheEncodingOrderAndEscapesSlashes)
{
    Encoder encoder;
    EXPECT_FALSE(encoder.jsonText(false)) << "nothing encoded";
    // The container writes into the encoder's own state, so values added after a call of jsonText
    // appear in the next one.
    KeyedEncodingContainer container = encoder.container();
    container.encode(QStringLiteral("a/b"), QStringLiteral("zeta"));
    container.encode(QList<int>{1, 2}, QStringLiteral("alpha"));
    // Asking for the nested container is enough to create the empty object.
    container.nestedContainer(QStringLiteral("empty"));
    container.encode(0.5, QStringLiteral("mid"));
    container.encode(QStringLiteral("replaced"), QStringLiteral("zeta")); // keeps its place
    EXPECT_EQ(encoder.jsonText(false), QByteArray(R"({"zeta":"replaced","alpha":[1,2],"empty":{},"mid":0.5})"));
    container.encode(QStringLiteral("\"q\" / \\"), QStringLiteral("zeta"));
    // The indented form puts a space on both sides of the colon, indents by two spaces and keeps
    // an empty object on one line. Quotes, slashes and backslashes are escaped.
    EXPECT_EQ(encoder.jsonText(true), QByteArray("{\n  \"zeta\" : \"\\\"q\\\" \\/ \\\\\",\n  \"alpha\" : [\n    1,\n    2\n  ],\n"
                                                 "  \"empty\" : {},\n  \"mid\" : 0.5\n}"));
}
