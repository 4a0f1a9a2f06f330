#include <Fundrel/HTTPStatusCode.h>

#include <Platform/NSError.h>

#include <gtest/gtest.h>

using namespace Fundrel;
using Case = HTTPStatusCode::Case;

TEST(HTTPStatusCode, ReadsCodesOfTheList)
{
    EXPECT_EQ(HTTPStatusCode::fromRawValue(308), HTTPStatusCode(Case::permenantRedirect));
    for (int code : {103, 509, 0, 419, 600, -1})
        EXPECT_EQ(HTTPStatusCode::fromRawValue(code), std::nullopt) << code;
    int cases = 0;
    for (int code = 0; code < 1000; ++code) {
        if (const auto status = HTTPStatusCode::fromRawValue(code)) {
            EXPECT_EQ(status->rawValue(), code);
            ++cases;
        }
    }
    EXPECT_EQ(cases, 66);
}

TEST(HTTPStatusCode, ClassifiesByHundreds)
{
    EXPECT_EQ(HTTPStatusCode(Case::IMUsed).responseType(), HTTPStatusCode::ResponseType::success);
    EXPECT_EQ(HTTPStatusCode(Case::clientClosedRequest).responseType(), HTTPStatusCode::ResponseType::clientError);
    EXPECT_EQ(HTTPStatusCode(Case::networkAuthenticationRequired).responseType(),
              HTTPStatusCode::ResponseType::serverError);
    EXPECT_EQ(HTTPStatusCode(Case::continue_).responseType(), HTTPStatusCode::ResponseType::informational);
    EXPECT_FALSE(HTTPStatusCode(Case::permenantRedirect).isAnError());
    EXPECT_TRUE(HTTPStatusCode(Case::badRequest).isAnError());
    EXPECT_FALSE(HTTPStatusCode(Case::internalServerError).isClientError());
    EXPECT_TRUE(HTTPStatusCode(Case::internalServerError).isServerError());
    const Platform::NSError error = HTTPStatusCode(Case::notFound).toNSError();
    EXPECT_EQ(error.domain(), QStringLiteral("Fundrel.HTTPStatusCode"));
    EXPECT_EQ(error.code(), 404);
}
