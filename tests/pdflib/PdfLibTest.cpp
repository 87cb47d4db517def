/*
 * Checks that quoting wraps text in braces and escapes inner ones, and that a new object reports
 * no error.
 */
#include "PdfLib.h"

#include <gtest/gtest.h>

TEST(PdfLibTest, QuoteEscapesBracesAndBackslashes)
{
    EXPECT_EQ(PdfLibQuote("a b"), "{a b}");
    EXPECT_EQ(PdfLibQuote("x{y}\\z"), "{x\\{y\\}\\\\z}");
}

TEST(PdfLibTest, NewObjectHasNoError)
{
    PDF* p = PDF_new();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PDF_get_errnum(p), 0);
    EXPECT_STREQ(PDF_get_errmsg(p), "");
    PDF_delete(p);
}
