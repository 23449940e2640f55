#include "Base64.h"
#include "Digest.h"

#include <gtest/gtest.h>

TEST(Digest, KnownVectorsAtOnceAndInPieces)
{
    using A = Digest::Algorithm;
    EXPECT_EQ(Digest::hex(A::MD5, ""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Digest::hex(A::MD5, "abc", true), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Digest::hex(A::SHA1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Digest::hex(A::SHA256, "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Digest::hex(A::SHA512, "abc").substr(0, 32), "ddaf35a193617abacc417349ae204131");

    Digest digest(A::SHA256);
    digest.update("a");
    digest.update(std::string_view("bc"));
    EXPECT_EQ(Digest::hexString(digest.finish()), Digest::hex(A::SHA256, "abc"));
    EXPECT_EQ(Digest::hexString(digest.finish()), Digest::hex(A::SHA256, "")); // starts afresh
}

TEST(Base64, EncodesWithPaddingAndDecodesStrictly)
{
    const std::pair<const char*, const char*> vectors[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" },
        { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "\xFF\xFE", "//4=" } };
    for (auto [plain, encoded] : vectors) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(Base64::encode(plain), encoded);
        auto decoded = Base64::decode(encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    for (const char* bad : { "Zg", "Zg=", "Zm9v\n", " Zm9v", "Zg==Zg==", "Z===", "====", "Zm-v", "Zm9v====" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Base64::decode(bad), std::nullopt);
    }
}
