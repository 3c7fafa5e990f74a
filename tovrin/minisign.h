#pragma once
// minisign's public key and detached signature, as the operator's `minisign -G` and `minisign -S`
// write them, and the check of an update archive against them. The two readers take outside text
// and accept only the exact form; the cryptography is libsodium's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
    MinisignKeyId keyId{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    // "ED": the signature is over the BLAKE2b-512 hash of the file; "Ed" (legacy): over the file.
    bool prehashed = true;
    MinisignKeyId keyId{};
    std::array<std::uint8_t, 64> signature{};
    // The text after "trusted comment: ", covered by the global signature.
    std::string trustedComment;
    // Over `signature` followed by `trustedComment`.
    std::array<std::uint8_t, 64> globalSignature{};
};

// The public key's base64 line, as `minisign -G` prints it: "Ed", the key id and the Ed25519 key.
// Nothing may stand before or after it.
std::optional<MinisignPublicKey> ReadMinisignPublicKey(const std::string& text);

// A .minisig file: four lines ("\n", or "\r\n"), the last one's line end optional. No NUL byte.
std::optional<MinisignSignature> ReadMinisignSignature(const std::string& text);

// The name that the trusted comment's "file:" field gives (fields are separated by tabs). None
// when no field or more than one field names a file.
std::optional<std::string> TrustedCommentFile(const std::string& comment);

// Why an archive is not taken; Good when it is.
enum class SignatureCheck {
    Good,
    BadForm,           // the signature file cannot be read
    OtherKey,          // signed by a key with another id
    BadSignature,      // the archive is not the one signed
    BadGlobalSignature,  // the trusted comment was changed, or the key is not the signer's
    OtherFile,         // the trusted comment names another archive
    NoCrypto,          // the library could not be started, or the file not held for the check
};

// Checks one archive against the configured key and its signature file, in this order: the
// file's form, the key id, the signature over the archive, the global signature over signature
// and trusted comment, and the trusted comment's file name. The first two are known once the
// object is made; the archive's bytes are then given in order, in pieces of any size.
class MinisignCheck {
public:
    MinisignCheck(const MinisignPublicKey& key, const std::string& signatureFile);
    MinisignCheck(const MinisignCheck&) = delete;
    MinisignCheck& operator=(const MinisignCheck&) = delete;
    ~MinisignCheck();

    // Good while the archive is still worth reading.
    SignatureCheck Early() const { return m_early; }
    // The archive's size, when known: a legacy signature needs the whole archive at hand.
    void Reserve(std::uint64_t size);
    void Add(const void* data, std::size_t size);
    // `archiveName`: the name the archive was fetched under. Once the result is known, it stays.
    SignatureCheck Finish(const std::string& archiveName);

private:
    SignatureCheck Verify(const std::string& archiveName);

    MinisignPublicKey m_key;
    MinisignSignature m_signature;
    SignatureCheck m_early = SignatureCheck::Good;
    std::optional<SignatureCheck> m_result;
    // The BLAKE2b state for a prehashed signature ...
    struct HashState;
    std::unique_ptr<HashState> m_hash;
    // ... or the whole archive for a legacy one, which signs the file itself.
    std::vector<unsigned char> m_message;
    bool m_outOfMemory = false;
};
