/*
 * Computes message digests through OpenSSL's EVP functions, either in one call over bytes in
 * memory or piece by piece through a context. The constructor starts the context, update feeds it,
 * and finish takes the result and starts it again with the same algorithm, so one object can
 * digest several messages in turn. Reading from a descriptor uses that same piecewise path.
 */
#include "Digest.h"

#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

namespace {

const EVP_MD* mdOf(Digest::Algorithm algorithm)
{
    switch (algorithm) {
    case Digest::Algorithm::MD5:
        return EVP_md5();
    case Digest::Algorithm::SHA1:
        return EVP_sha1();
    case Digest::Algorithm::SHA256:
        return EVP_sha256();
    case Digest::Algorithm::SHA512:
        return EVP_sha512();
    }
    // Reached only by a value outside the enumeration.
    return EVP_sha256();
}

} // namespace

struct Digest::Context {
    EVP_MD_CTX* context { EVP_MD_CTX_new() };
    ~Context() { EVP_MD_CTX_free(context); }
};

Digest::Digest(Algorithm algorithm)
    : m_algorithm(algorithm)
    , m_context(std::make_unique<Context>())
{
    EVP_DigestInit_ex(m_context->context, mdOf(m_algorithm), nullptr);
}

Digest::~Digest() = default;

void Digest::update(std::string_view bytes) { update(bytes.data(), bytes.size()); }

void Digest::update(const void* bytes, std::size_t length)
{
    if (length)
        EVP_DigestUpdate(m_context->context, bytes, length);
}

// The buffer has room for the longest digest and is then cut to the real length, such as 32 bytes
// for SHA-256. A failure gives empty data.
Data Digest::finish()
{
    Data digest(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    if (EVP_DigestFinal_ex(m_context->context, digest.data(), &length) != 1)
        length = 0;
    digest.resize(length);
    EVP_DigestInit_ex(m_context->context, mdOf(m_algorithm), nullptr);
    return digest;
}

Data Digest::compute(Algorithm algorithm, std::string_view bytes)
{
    Data digest(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, mdOf(algorithm), nullptr) != 1)
        length = 0;
    digest.resize(length);
    return digest;
}

std::string Digest::hexString(const Data& digest, bool uppercase)
{
    const char* digits = uppercase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string result;
    result.reserve(digest.size() * 2);
    for (auto byte : digest) {
        // The high four bits come first: 0xAF becomes "af".
        result += digits[byte >> 4];
        result += digits[byte & 0xF];
    }
    return result;
}

// Reads from the descriptor's current position and neither rewinds nor closes it, so a caller that
// has already read from it gets the digest of the rest.
std::optional<Data> Digest::computeFromDescriptor(Algorithm algorithm, int descriptor, int* errorNumber)
{
    constexpr std::size_t kChunk = 1 << 20;
    // Only a hint to read ahead; its result does not matter, for instance on a pipe.
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<unsigned char> buffer(kChunk);
    Digest digest(algorithm);
    for (;;) {
        auto count = ::read(descriptor, buffer.data(), buffer.size());
        if (count == 0)
            return digest.finish();
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errorNumber)
                *errorNumber = errno;
            return std::nullopt;
        }
        digest.update(buffer.data(), static_cast<std::size_t>(count));
    }
}
