/*
 * Declares an incremental MD5 digest whose running state, bit count and partial block live in the
 * object, so each message in progress needs its own.
 */
#pragma once
// MD5 (RFC 1321).

#include <cstdint>

#include "loader/core/message_digest.h"

class CMD5 final : public IMessageDigest {
public:
    CMD5();

    void AddData(const unsigned char* data, int32_t length) override;
    void FinalDigest(unsigned char* out) override;
    void Reset() override;
    void Transform() override;

private:
    void TransformBlock(const unsigned char* block);

    bool m_bDataAdded;
    uint32_t m_state[4];
    uint32_t m_count[2];  // bits added, low word first
    unsigned char m_block[64];
};
