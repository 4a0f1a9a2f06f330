#pragma once

#include <Platform/Error.h>

namespace Fundrel {

/// An image whose bitmap would not fit in the memory the process may still use. Bridged as
/// "Fundrel.ImageMemoryError", code 0.
class ImageMemoryError final : public Platform::Error {
public:
    enum class Case { unableToFitImageInMemory };

    ImageMemoryError(quint64 estimatedSize, quint64 freeMemory)
        : m_estimatedSize(estimatedSize), m_freeMemory(freeMemory) {}

    Case value() const { return Case::unableToFitImageInMemory; }
    /// The estimate of the image's bitmap, in bytes.
    quint64 estimatedSize() const { return m_estimatedSize; }
    /// The memory the system reported as still available, in bytes.
    quint64 freeMemory() const { return m_freeMemory; }

    QString typeName() const override { return QStringLiteral("ImageMemoryError"); }
    QString moduleName() const override { return QStringLiteral("Fundrel"); }
    qint64 errorCode() const override { return qint64(value()); }

    friend bool operator==(const ImageMemoryError& a, const ImageMemoryError& b)
    {
        return a.m_estimatedSize == b.m_estimatedSize && a.m_freeMemory == b.m_freeMemory;
    }

private:
    quint64 m_estimatedSize;
    quint64 m_freeMemory;
};

} // namespace Fundrel
