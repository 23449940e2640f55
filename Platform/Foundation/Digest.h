#pragma once

#include "Value.h"

#include <memory>
#include <string>
#include <string_view>

// Message digests computed by OpenSSL, at once or fed in pieces (for files). A Digest object is owned by
// its creator and used on one thread at a time.
class Digest {
public:
    enum class Algorithm { MD5, SHA1, SHA256, SHA512 };

    static Data compute(Algorithm algorithm, std::string_view bytes);
    // Each byte as two hexadecimal digits, lower or upper case, without separators.
    static std::string hexString(const Data& digest, bool uppercase = false);
    static std::string hex(Algorithm algorithm, std::string_view bytes, bool uppercase = false)
    {
        return hexString(compute(algorithm, bytes), uppercase);
    }

    explicit Digest(Algorithm algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void update(std::string_view bytes);
    void update(const void* bytes, std::size_t length);
    // The digest of everything fed so far; the object starts afresh afterwards.
    Data finish();

private:
    struct Context;
    Algorithm m_algorithm;
    std::unique_ptr<Context> m_context;
};
