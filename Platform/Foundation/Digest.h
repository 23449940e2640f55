#pragma once

#include "Value.h"

#include <memory>
#include <optional>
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

    // The digest of everything readable from the descriptor, read in large pieces and never held whole;
    // nothing with `errorNumber` set when a read fails (EISDIR for a folder).
    static std::optional<Data> computeFromDescriptor(Algorithm algorithm, int descriptor, int* errorNumber = nullptr);

    void update(std::string_view bytes);
    void update(const void* bytes, std::size_t length);
    // The digest of everything fed so far; the object starts afresh afterwards.
    Data finish();

private:
    struct Context;
    Algorithm m_algorithm;
    std::unique_ptr<Context> m_context;
};
