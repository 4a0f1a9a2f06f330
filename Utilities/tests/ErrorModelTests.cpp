/*
 * Tests how an error and its chain of causes fold into one NSError. Each level adds its type and
 * domain names to a dotted domain, the innermost level supplies the code, and each cause's user
 * information nests under its own key while the deepest description rises to the top. TestError
 * sets every piece by hand, ArchiveError turns payload errors into causes, and PlainError has to
 * be wrapped first. The later tests cover that wrapping for platform errors and exception
 * pointers.
 */
#include <Utilities/EnumerableError.h>
#include <Utilities/NSErrorTransformableWrapper.h>

#include <gtest/gtest.h>

using Platform::NSError;
using Platform::NSLocalizedDescriptionKey;
using Platform::NSUnderlyingErrorKey;
using namespace Utilities;

namespace {

/// A hand-made adopter: every requirement set by the test.
class TestError : public NSErrorTransformable {
public:
    TestError(QString type, QString domain, qint64 code) : m_type(std::move(type)), m_domain(std::move(domain)), m_code(code) {}

    // The setters return a reference to this object, even when it is a temporary. The chained
    // result must therefore be copied before the statement ends, as a declaration by value or
    // share() does.
    TestError& describedAs(QString text) { m_description = std::move(text); return *this; }
    TestError& withInfo(QVariantMap info) { m_info = std::move(info); return *this; }
    TestError& over(TransformableErrorPtr cause) { m_cause = std::move(cause); return *this; }

    QString typeName() const override { return m_type; }
    QString moduleName() const override { return QStringLiteral("Tests"); }
    QString transformableDomainName() const override { return m_domain; }
    qint64 transformableErrorCode() const override { return m_code; }
    std::optional<QVariantMap> transformableUserInfo() const override { return m_info; }
    std::optional<QString> transformableLocalizedDescription() const override { return m_description; }
    // Null ends the chain: this level is then the innermost and its code is the one reported.
    TransformableErrorPtr transformableUnderlyingError() const override { return m_cause; }

private:
    QString m_type;
    QString m_domain;
    qint64 m_code;
    std::optional<QString> m_description;
    std::optional<QVariantMap> m_info;
    TransformableErrorPtr m_cause;
};

// Copies the error to the heap, so a temporary built in the same expression can serve as a cause.
TransformableErrorPtr share(const TestError& error) { return std::make_shared<TestError>(error); }

/// An error enumeration whose case `failed` carries (path, optional error, optional error).
class ArchiveError : public EnumerableError {
public:
    // The position is the error code: failed is 0, closed is 1.
    enum class Code { failed, closed };
    ArchiveError(Code code, std::exception_ptr first = {}, std::exception_ptr second = {})
        : m_code(code), m_first(std::move(first)), m_second(std::move(second)) {}

    QString typeName() const override { return QStringLiteral("ArchiveError"); }
    QString moduleName() const override { return QStringLiteral("Tests"); }
    QString caseLabel() const override {
        return m_code == Code::failed ? QStringLiteral("failed") : QStringLiteral("closed");
    }
    qint64 transformableErrorCode() const override { return qint64(m_code); }

protected:
    // Null pointers are left out and the order is kept. The first remaining error becomes the
    // cause, so one passed only as the second argument still counts.
    QList<std::exception_ptr> payloadErrors() const override {
        QList<std::exception_ptr> errors;
        for (const auto& error : {m_first, m_second}) {
            if (error) {
                errors << error;
            }
        }
        return errors;
    }

private:
    Code m_code;
    std::exception_ptr m_first;
    std::exception_ptr m_second;
};

/// A plain error of the system that does not adopt the error model.
class PlainError : public Platform::Error {
public:
    QString typeName() const override { return QStringLiteral("PlainError"); }
    QString moduleName() const override { return QStringLiteral("Tests"); }
    // Differs from ArchiveError's 0 and 1, so a check on the code tells which error supplied it.
    qint64 errorCode() const override { return 5; }
};

QVariantMap described(const QString& text) { return {{NSLocalizedDescriptionKey, text}}; }

} // namespace

TEST(ErrorModel, WorkedExampleChainsDomainKeepsInnermostCodeAndNestsUserInformation) {
    const TestError outer = TestError("A", "a", 1).describedAs("D1").over(share(TestError("B", "b", 7).describedAs("D2")));

    const NSError error = outer.nsError();

    // "A.a" and "B.b" join with a dot. The code is B's 7, not A's 1. D2 replaces D1 at the top and
    // appears again in the dictionary keyed "B.b", the cause's own type and domain.
    EXPECT_EQ(error.domain(), "A.a.B.b");
    EXPECT_EQ(error.code(), 7);
    EXPECT_EQ(error.userInfo(), (QVariantMap{{NSLocalizedDescriptionKey, "D2"}, {"B.b", described("D2")}}));
    EXPECT_EQ(outer.formattedLocalizedDescription(), "D2");
}

TEST(ErrorModel, AnErrorWithNothingGivesAnEmptyUserInformation) {
    const TestError bare("A", "a", 3);
    // With no information, description or cause the map is empty, whereas the missing description
    // stays nullopt rather than an empty text.
    EXPECT_EQ(bare.formattedUserInfo(), QVariantMap());
    EXPECT_EQ(bare.nsError(), NSError("A.a", 3, {}));
    EXPECT_EQ(bare.formattedLocalizedDescription(), std::nullopt);
}

TEST(ErrorModel, ChainedDomainTrimsEveryOuterDotButKeepsInnerOnes) {
    struct Case {
        const char* outerDomain;
        const char* innerDomain;
        bool withCause;
        const char* expected;
    };
    // Dots are trimmed only at the ends of the joined name. An empty domain first gives "A.",
    // which becomes "A"; "a." over "b" gives "A.a." plus "." plus "B.b", and its double dot stays
    // because it is inside.
    const Case cases[] = {
        {"a", "", false, "A.a"},
        {"", "", false, "A"},
        {"a", "b.", true, "A.a.B.b"},
        {"a", "", true, "A.a.B"},
        {"a.", "b", true, "A.a..B.b"},
        {".a", "b", true, "A..a.B.b"},
    };
    for (const Case& c : cases) {
        TestError error("A", c.outerDomain, 0);
        if (c.withCause) {
            error.over(share(TestError("B", c.innerDomain, 0)));
        }
        EXPECT_EQ(error.chainedDomainName(), c.expected) << c.outerDomain << " / " << c.innerDomain;
    }
    // An empty type and the domain "." join to dots alone, so trimming leaves nothing.
    EXPECT_EQ(TestError("", ".", 0).chainedDomainName(), "");
}

TEST(ErrorModel, OwnDescriptionLosesToItsLocalizedDescriptionAndToDeeperLevels) {
    // Both sources fill the same key: the information map says "mine", the description says "D1",
    // and the description wins. The unrelated entry "k" is kept.
    const TestError own = TestError("A", "a", 1).withInfo({{NSLocalizedDescriptionKey, "mine"}, {"k", 1}}).describedAs("D1");
    EXPECT_EQ(own.nsError().userInfo(), (QVariantMap{{NSLocalizedDescriptionKey, "D1"}, {"k", 1}}));

    // B has no description of its own, so D3 passes from C through B's dictionary up to the top,
    // where it also beats D1.
    const TestError middle = TestError("B", "b", 2).over(share(TestError("C", "c", 3).describedAs("D3")));
    const TestError top = TestError("A", "a", 1).describedAs("D1").over(share(middle));
    const QVariantMap info = top.chainedUserInfo();
    EXPECT_EQ(info.value(NSLocalizedDescriptionKey), "D3");
    EXPECT_EQ(info.value("B.b").toMap().value(NSLocalizedDescriptionKey), "D3");
    // Dictionaries nest as the causes do: "C.c" lies inside "B.b", not beside it at the top.
    EXPECT_EQ(info.value("B.b").toMap().value("C.c").toMap(), described("D3"));
    EXPECT_EQ(top.innermostErrorCode(), 3);
    EXPECT_EQ(top.chainedDomainName(), "A.a.B.b.C.c");
}

TEST(ErrorModel, OwnEntryUnderTheCauseKeyLosesToTheNestedDictionary) {
    // The key formed from the cause's type and domain belongs to the cause: the string "own" is
    // replaced by B's dictionary, not merged with it.
    const TestError error = TestError("A", "a", 1).withInfo({{"B.b", "own"}}).over(share(TestError("B", "b", 2).withInfo({{"x", 1}})));
    EXPECT_EQ(error.chainedUserInfo(), (QVariantMap{{"B.b", QVariantMap{{"x", 1}}}}));
}

TEST(ErrorModel, FormattedDescriptionShowsThisLevelsCode) {
    const TestError error = TestError("A", "a", 1).over(share(TestError("B", "b", 7).describedAs("D2")));
    const QString description = error.formattedDescription();
    // The text shows the outer error's own code, 1, after the full chained domain, while nsError()
    // below reports the innermost code, 7. The two must not be expected to agree.
    EXPECT_TRUE(description.startsWith("A.a.B.b:1\n{\n")) << description.toStdString();
    EXPECT_TRUE(description.contains("NSLocalizedDescription = D2;")) << description.toStdString();
    // A key containing a dot is quoted, and each nested dictionary is indented by four more
    // spaces.
    EXPECT_TRUE(description.contains("\"B.b\" = {\n        NSLocalizedDescription = D2;\n    };")) << description.toStdString();
    EXPECT_EQ(error.nsError().code(), 7);
}

TEST(ErrorModel, WrappedPlatformErrorFollowsItsUnderlyingErrorAsASecondLevel) {
    const NSError inner("POSIX", 2, described("No such file"));
    // The error stored under NSUnderlyingErrorKey becomes a level of its own. Its entry therefore
    // leaves the user information, and a dictionary keyed "NSError.POSIX" takes its place. Both
    // levels have the type name NSError, which is why it occurs twice in the domain.
    const NSError outer("Files", 4, {{"path", "/x"}, {NSUnderlyingErrorKey, QVariant::fromValue(inner)}});

    const NSError chained = wrappedTransformableError(outer).nsError();

    EXPECT_EQ(chained.domain(), "NSError.Files.NSError.POSIX");
    EXPECT_EQ(chained.code(), 2);
    EXPECT_EQ(chained.userInfo(), (QVariantMap{{"path", "/x"},
                                               {NSLocalizedDescriptionKey, "No such file"},
                                               {"NSError.POSIX", described("No such file")}}));
}

TEST(ErrorModel, UnderlyingEntryThatIsNoErrorObjectIsDroppedAndNotFollowed) {
    // A string cannot be followed as a cause, so the chain ends here with code 4, and the entry is
    // removed as well.
    const NSError outer("Files", 4, {{NSUnderlyingErrorKey, "not an error"}});
    const NSErrorTransformableWrapper wrapper(outer);
    EXPECT_EQ(wrapper.transformableUnderlyingError(), nullptr);
    EXPECT_EQ(wrapper.nsError(), NSError("NSError.Files", 4, {}));
}

TEST(ErrorModel, EnumerationCaseTakesTheFirstPayloadErrorAsItsCause) {
    const auto first = std::make_exception_ptr(ArchiveError(ArchiveError::Code::closed));
    const auto second = std::make_exception_ptr(PlainError());
    const ArchiveError error(ArchiveError::Code::failed, first, second);

    EXPECT_EQ(error.transformableDomainName(), "failed");
    EXPECT_EQ(error.nsError().domain(), "ArchiveError.failed.ArchiveError.closed");
    // The code 1 comes from the closed error passed first; the failed case itself has 0 and the
    // ignored second error has 5.
    EXPECT_EQ(error.nsError().code(), 1);
    EXPECT_EQ(ArchiveError(ArchiveError::Code::failed).transformableUnderlyingError(), nullptr);
}

TEST(ErrorModel, PayloadErrorThatDoesNotAdoptIsWrappedUnderItsBridgedClassName) {
    const ArchiveError error(ArchiveError::Code::failed, std::make_exception_ptr(PlainError()));
    // The class name of the bridged object is read at run time instead of being written into the
    // expected domain. The rest, "Tests.PlainError", is the module and type name of the error.
    const NSError bridged = PlainError().toNSError();
    EXPECT_EQ(error.nsError().domain(), "ArchiveError.failed." + bridged.className() + ".Tests.PlainError");
    EXPECT_EQ(error.nsError().code(), 5);
}

TEST(ErrorModel, AsTransformableErrorKeepsAnAdopterAndWrapsAnythingElse) {
    const auto adopter = std::make_exception_ptr(ArchiveError(ArchiveError::Code::closed));
    const TransformableErrorPtr same = asTransformableError(adopter);
    try {
        std::rethrow_exception(adopter);
    } catch (const ArchiveError& thrown) {
        // Equal addresses show that the result points at the exception object itself, not at a
        // copy. This relies on rethrow_exception delivering the stored object, which the standard
        // leaves to the implementation.
        EXPECT_EQ(same.get(), &thrown);
    }

    const auto plain = std::make_exception_ptr(PlainError());
    const auto asWrapper = std::dynamic_pointer_cast<const NSErrorTransformableWrapper>(asTransformableError(plain));
    ASSERT_NE(asWrapper, nullptr);
    EXPECT_EQ(asWrapper->errorTypeName(), PlainError().toNSError().className());
    EXPECT_EQ(asWrapper->error(), PlainError().toNSError());
    // The entry point decides the type name: these two functions use the C++ error's own name,
    // while asTransformableError above uses the class of the bridged object.
    EXPECT_EQ(NSErrorTransformableWrapper::fromErrorValue(plain).errorTypeName(), "PlainError");
    EXPECT_EQ(wrappedOptionalTransformableError(plain)->errorTypeName(), "PlainError");
    // A null exception pointer means no error and gives nullopt instead of an empty wrapper.
    EXPECT_EQ(wrappedOptionalTransformableError(nullptr), std::nullopt);
}

TEST(ErrorModel, ThrownPlatformErrorIsWrappedUnchanged) {
    const NSError object("Domain", 9, {{"k", "v"}});
    const auto thrown = std::make_exception_ptr(Platform::NSErrorException(object));
    // The wrapper holds the NSError carried by the exception, with domain "Domain". Only nsError()
    // puts the type name in front, giving "NSError.Domain".
    EXPECT_EQ(wrappedTransformableError(thrown).error(), object);
    EXPECT_EQ(wrappedTransformableError(thrown).errorTypeName(), "NSError");
    EXPECT_EQ(asTransformableError(object)->nsError(), NSError("NSError.Domain", 9, {{"k", "v"}}));
}

TEST(ErrorModel, AdoptingKeepsThePlatformsOwnBridging) {
    const TestError error = TestError("A", "a", 1).describedAs("D1");
    // The platform's bridging uses module and type name, "Tests.A", and takes in neither the
    // domain "a" nor the description D1.
    EXPECT_EQ(error.toNSError().domain(), "Tests.A");
    EXPECT_EQ(error.toNSError().userInfo(), QVariantMap());
}
