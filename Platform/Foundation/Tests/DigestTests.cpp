/*
 * Checks digests against known results, fed at once, in pieces and from an open descriptor, and
 * Base64 in both directions. Results from pieces or a descriptor are compared with the one-call
 * digest of the same bytes, which the known vectors vouch for.
 */
#include "Base64.h"
#include "Digest.h"
#include "TemporaryDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(Digest, KnownVectorsAtOnceAndInPieces)
{
    using A = Digest::Algorithm;
    EXPECT_EQ(Digest::hex(A::MD5, ""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Digest::hex(A::MD5, "abc", true), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Digest::hex(A::SHA1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Digest::hex(A::SHA256, "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Only the first 32 of the 128 hex digits are compared.
    EXPECT_EQ(Digest::hex(A::SHA512, "abc").substr(0, 32), "ddaf35a193617abacc417349ae204131");

    Digest digest(A::SHA256);
    digest.update("a");
    digest.update(std::string_view("bc"));
    EXPECT_EQ(Digest::hexString(digest.finish()), Digest::hex(A::SHA256, "abc"));
    EXPECT_EQ(Digest::hexString(digest.finish()), Digest::hex(A::SHA256, "")); // starts afresh
}

// Larger than one read, so the pieces must join up; a folder is a read error, not an empty digest.
TEST(Digest, OfADescriptorReadInPieces)
{
    TemporaryDirectory folder;
    // The 17 bytes past 3 MiB make the length uneven, so the last piece is a short one.
    std::string contents(3 * (1 << 20) + 17, '\0');
    // The second term shifts the pattern every 4096 bytes, so neighbouring blocks differ and
    // swapping or repeating one would change the digest.
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 7 + i / 4096);
    auto path = folder.writeFile("big.bin", contents);
    int file = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    auto digest = Digest::computeFromDescriptor(Digest::Algorithm::SHA256, file);
    ::close(file);
    ASSERT_TRUE(digest);
    EXPECT_EQ(Digest::hexString(*digest), Digest::hex(Digest::Algorithm::SHA256, contents));

    // Opening a folder for reading succeeds on Linux. It is the read that fails, with EISDIR.
    int directory = ::open(folder.path().c_str(), O_RDONLY);
    int error = 0;
    EXPECT_FALSE(Digest::computeFromDescriptor(Digest::Algorithm::MD5, directory, &error));
    EXPECT_EQ(error, EISDIR);
    ::close(directory);
}

TEST(Base64, EncodesWithPaddingAndDecodesStrictly)
{
    // The last pair reaches the end of the alphabet: FF FE splits into 63, 63 and 56, giving "//4"
    // and one padding sign.
    const std::pair<const char*, const char*> vectors[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" },
        { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "\xFF\xFE", "//4=" } };
    for (auto [plain, encoded] : vectors) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(Base64::encode(plain), encoded);
        auto decoded = Base64::decode(encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    // Missing, surplus or early padding, white space and the URL-safe "-" must all be refused, not
    // skipped over.
    for (const char* bad : { "Zg", "Zg=", "Zm9v\n", " Zm9v", "Zg==Zg==", "Z===", "====", "Zm-v", "Zm9v====" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Base64::decode(bad), std::nullopt);
    }
}
