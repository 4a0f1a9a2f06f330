#pragma once

#include <QByteArray>
#include <QString>

#include <openssl/evp.h>

#include <memory>

namespace Utilities::detail {

/// An incremental MD5 hash (OpenSSL EVP): update with each block, then finish once.
class Md5Digest {
public:
    Md5Digest();
    void update(const QByteArray& block);
    /// The 16-byte digest as two lowercase hexadecimal digits per byte.
    QString finish();

private:
    struct FreeContext {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, FreeContext> m_context;
};

} // namespace Utilities::detail
