#include "settings/result.h"

#include <gtest/gtest.h>

using zelto::Failure;
using zelto::Result;

namespace {

// Success is never read from the text: an empty value succeeds and a failure without words fails,
// which the old empty-means-success strings could not tell apart.
TEST(Result, SuccessAndFailureDoNotDependOnTheText)
{
    const Result<QString> emptyValue = QString();
    EXPECT_TRUE(emptyValue.ok());
    EXPECT_TRUE(emptyValue.error().isEmpty());

    const Result<QString> silentFailure = Failure{QString()};
    EXPECT_FALSE(silentFailure.ok());
    EXPECT_EQ(silentFailure.valueOr(QStringLiteral("fallback")), QStringLiteral("fallback"));

    const Result<void> silentVoid = Failure{QString()};
    EXPECT_FALSE(silentVoid.ok());
}

} // namespace
