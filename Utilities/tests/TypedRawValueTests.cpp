/*
 * Checks that a string or integer wrapped in a tagged type compares, hashes and codes like the
 * bare value, while wrappers with different tags cannot be compared at all. The coding tests send
 * the wrapper through the encoder and decoder as a field of a small keyed record, so a failure
 * also has a key to report.
 */
#include <Utilities/TypedRawValue.h>

#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

using namespace Utilities;

namespace {

// The tags are declared but need no definition, because they serve only as template arguments.
struct BookTag;
struct SeriesTag;
using BookID = TypedRawValue<BookTag, QString>;
using SeriesID = TypedRawValue<SeriesTag, QString>;
using PageNumber = TypedRawValue<BookTag, qint64>;

// Inside a requires expression an invalid comparison yields false instead of a compile error,
// which lets the static_assert below negate it.
template <class A, class B>
concept Comparable = requires(A a, B b) { a == b; };

struct Shelf {
    BookID book;
    void encode(Fundrel::Encoder& encoder) const {
        Fundrel::KeyedEncodingContainer container = encoder.container();
        container.encode(book, "book");
    }
    static Shelf decode(const Fundrel::Decoder& decoder) { return {decoder.container().decode<BookID>("book")}; }
};

} // namespace

static_assert(!Comparable<BookID, SeriesID>, "tags make distinct types");

TEST(TypedRawValue, ComparesAndHashesByRawValueAndTakesLiterals) {
    const BookID literal = "a";
    EXPECT_EQ(literal, BookID(QStringLiteral("a")));
    EXPECT_NE(literal, BookID("b"));
    EXPECT_EQ(BookID::fromRawValue("a")->rawValue(), "a");
    const BookID character = QChar('x');
    EXPECT_EQ(character.rawValue(), "x");
    const PageNumber page = 7;
    EXPECT_EQ(page.rawValue(), 7);
    EXPECT_EQ(QSet<BookID>({"a", "a", "b"}).size(), 2);
    EXPECT_EQ(qHash(literal), qHash(QStringLiteral("a")));
}

TEST(TypedRawValue, CodesAsThePlainRawValue) {
    Fundrel::Encoder encoder;
    Fundrel::encodeValue(encoder, Shelf{"a"});
    EXPECT_EQ(encoder.value(), QJsonValue(QJsonObject{{"book", "a"}}));
    EXPECT_EQ(Fundrel::decodeValue<Shelf>(Fundrel::Decoder(*encoder.value())).book, BookID("a"));
}

TEST(TypedRawValue, DecodingANumberAsAStringFailsWithTheDecodersTypeMismatch) {
    try {
        Fundrel::decodeValue<Shelf>(Fundrel::Decoder(QJsonObject{{"book", 3}}));
        // Reached only when nothing was thrown; without it a successful decode would pass the
        // test.
        ADD_FAILURE() << "decoded";
    } catch (const Fundrel::DecodingError& error) {
        EXPECT_EQ(error.value(), Fundrel::DecodingError::Case::typeMismatch);
        EXPECT_EQ(error.type(), "String");
        EXPECT_EQ(error.context().codingPath, Fundrel::CodingPath({Fundrel::CodingKey::key("book")}));
    }
}
