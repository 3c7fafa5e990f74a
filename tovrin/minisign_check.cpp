/*
 * Checks an archive against a minisign signature with libsodium, in three stages. The constructor
 * settles what can be known without the archive and picks the mode: a running BLAKE2b hash for a
 * prehashed signature, or a growing copy of the archive for a legacy one. Add feeds whichever is
 * in use, and Finish verifies once and keeps the answer. An early failure turns Reserve and Add
 * into no-ops and comes back from Finish unchanged.
 */
#include <sodium.h>

#include <limits>
#include <new>

#include "tovrin/minisign.h"

struct MinisignCheck::HashState {
    crypto_generichash_state state;
};

MinisignCheck::MinisignCheck(const MinisignPublicKey& key, const std::string& signatureFile)
    : m_key(key) {
    std::optional<MinisignSignature> signature = ReadMinisignSignature(signatureFile);
    if (!signature) {
        m_early = SignatureCheck::BadForm;
        return;
    }
    m_signature = std::move(*signature);
    if (m_signature.keyId != m_key.keyId) {
        m_early = SignatureCheck::OtherKey;
        return;
    }
    // sodium_init returns 1 when the library is already started, so only a negative value is a
    // failure.
    if (sodium_init() < 0) {
        m_early = SignatureCheck::NoCrypto;
        return;
    }
    if (m_signature.prehashed) {
        m_hash = std::make_unique<HashState>();
        crypto_generichash_init(&m_hash->state, nullptr, 0, crypto_generichash_BYTES_MAX);
    }
}

// Defined here because destroying m_hash needs the complete HashState, which the header only
// declares.
MinisignCheck::~MinisignCheck() = default;

void MinisignCheck::Reserve(std::uint64_t size) {
    if (m_early != SignatureCheck::Good || m_hash || m_outOfMemory) return;
    if (size > std::numeric_limits<std::size_t>::max()) {
        m_outOfMemory = true;
        return;
    }
    try {
        m_message.reserve(static_cast<std::size_t>(size));
    } catch (const std::exception&) {
        m_outOfMemory = true;
    }
}

void MinisignCheck::Add(const void* data, std::size_t size) {
    // Once a result exists the hash has been finalized, and its state must not be updated again.
    if (m_early != SignatureCheck::Good || m_result || m_outOfMemory || size == 0) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (m_hash) {
        crypto_generichash_update(&m_hash->state, bytes, size);
        return;
    }
    try {
        m_message.insert(m_message.end(), bytes, bytes + size);
    } catch (const std::exception&) {
        m_outOfMemory = true;
        // Swapping with an empty vector gives the memory back at once; clear() would keep the
        // capacity.
        std::vector<unsigned char>().swap(m_message);
    }
}

SignatureCheck MinisignCheck::Finish(const std::string& archiveName) {
    if (!m_result) {
        m_result = Verify(archiveName);
        std::vector<unsigned char>().swap(m_message);
    }
    return *m_result;
}

SignatureCheck MinisignCheck::Verify(const std::string& archiveName) {
    if (m_early != SignatureCheck::Good) return m_early;
    if (m_outOfMemory) return SignatureCheck::NoCrypto;
    // An empty vector's data() may be null, so an empty archive is verified through a real address
    // with length 0.
    static const unsigned char kNothing = 0;
    unsigned char digest[crypto_generichash_BYTES_MAX];
    const unsigned char* message = m_message.empty() ? &kNothing : m_message.data();
    unsigned long long length = m_message.size();
    if (m_hash) {
        crypto_generichash_final(&m_hash->state, digest, sizeof(digest));
        message = digest;
        length = sizeof(digest);
    }
    if (crypto_sign_verify_detached(m_signature.signature.data(), message, length,
                                    m_key.key.data()) != 0)
        return SignatureCheck::BadSignature;

    // The global signature covers the 64 signature bytes followed by the comment without its
    // prefix. The file name in the comment is relied on only after this has verified.
    std::vector<unsigned char> global(m_signature.signature.begin(), m_signature.signature.end());
    global.insert(global.end(), m_signature.trustedComment.begin(),
                  m_signature.trustedComment.end());
    if (crypto_sign_verify_detached(m_signature.globalSignature.data(), global.data(),
                                    global.size(), m_key.key.data()) != 0)
        return SignatureCheck::BadGlobalSignature;

    const std::optional<std::string> file = TrustedCommentFile(m_signature.trustedComment);
    if (!file || *file != archiveName) return SignatureCheck::OtherFile;
    return SignatureCheck::Good;
}
