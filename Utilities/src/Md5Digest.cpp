/*
 * Wraps OpenSSL's EVP calls, which return 1 on success; other results become exceptions.
 */
#include "Md5Digest.h"

#include <new>
#include <stdexcept>

namespace Utilities::detail {

// The context is owned before initialization, so a throw below still frees it.
Md5Digest::Md5Digest() : m_context(EVP_MD_CTX_new()) {
    if (!m_context) {
        throw std::bad_alloc();
    }
    if (EVP_DigestInit_ex(m_context.get(), EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 is not available");
    }
}

void Md5Digest::update(const QByteArray& block) {
    if (EVP_DigestUpdate(m_context.get(), block.constData(), std::size_t(block.size())) != 1) {
        throw std::runtime_error("MD5 update failed");
    }
}

QString Md5Digest::finish() {
    // Sized for the largest EVP digest; MD5 fills 16 bytes, giving 32 digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1) {
        throw std::runtime_error("MD5 finish failed");
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

} // namespace Utilities::detail
