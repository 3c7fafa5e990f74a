// The TinyXML we build carries Debian's security fixes and our own. Without them these inputs hang
// the parser, trip an assertion or read past the text (seen by the host build's AddressSanitizer),
// so this must run in a build with assertions on.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>

namespace {

// Parses on a worker thread; a parse that never ends fails the whole program.
bool ParseEnds(const char* text, TiXmlEncoding encoding) {
    auto done = std::async(std::launch::async, [=] {
        TiXmlDocument doc;
        doc.Parse(text, nullptr, encoding);
        return doc.Error();
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "TinyXML did not finish parsing: the fix is missing\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    done.get();
    return true;
}

TEST(TinyXmlPatches, AssertionsAreOn) {
#ifdef NDEBUG
    FAIL() << "build with assertions (Debug) to prove the fixes";
#endif
}

// A lone UTF-8 lead byte 0xEF near the end once made the location tracker loop for ever.
TEST(TinyXmlPatches, LoneUtf8LeadByteEnds) {
    EXPECT_TRUE(ParseEnds("<a \xef>", TIXML_ENCODING_UTF8));
    EXPECT_TRUE(ParseEnds("<a b=\xef\"", TIXML_ENCODING_UTF8));
}

// A declaration that ends after white space once reached an assertion.
TEST(TinyXmlPatches, DeclarationEndingInWhiteSpaceEnds) {
    EXPECT_TRUE(ParseEnds("<?xml ", TIXML_DEFAULT_ENCODING));
    EXPECT_TRUE(ParseEnds("<?xml version=\"1.0\" ", TIXML_DEFAULT_ENCODING));
}

// A multi-byte UTF-8 sequence cut short by the end of the text once made the text reader step over
// the terminating zero. The text sits in a heap block of its exact size so that a read past it shows.
TEST(TinyXmlPatches, Utf8SequenceCutShortAtTheEndStaysInTheText) {
    const char* const cases[] = {"\xef\xbb\xbf<a>x\xe1", "\xef\xbb\xbf<a>\xf0\x9f", "\xef\xbb\xbf<a b='1'>\xe1"};
    for (const char* text : cases) {
        const size_t n = std::strlen(text);
        std::unique_ptr<char[]> exact(new char[n + 1]);
        std::memcpy(exact.get(), text, n + 1);
        TiXmlDocument doc;
        doc.Parse(exact.get());
        EXPECT_TRUE(doc.Error()) << text;  // the element is never closed
    }
}

// The parser recursed once per level of nesting with no bound, so a few thousand nested elements
// ran the stack out. The bound lets TIXML_MAX_ELEMENT_DEPTH levels through and refuses one more.
TEST(TinyXmlPatches, NestingDeeperThanTheBoundIsAnError) {
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "<a>";
        for (int i = 0; i < levels; ++i) text += "</a>";
        return text;
    };
    const int bound = TiXmlBase::TIXML_MAX_ELEMENT_DEPTH;
    TiXmlDocument deepest;
    deepest.Parse(nested(bound).c_str());
    EXPECT_FALSE(deepest.Error()) << deepest.ErrorDesc();
    for (int levels : {bound + 1, 100000}) {
        TiXmlDocument doc;
        doc.Parse(nested(levels).c_str());
        EXPECT_TRUE(doc.Error()) << levels;
        EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_TOO_DEEP) << levels;
        EXPECT_STREQ(doc.ErrorDesc(), "Error: elements nested too deeply.");
    }
}

}  // namespace
