#pragma once

#include <Platform/UI/CAEmitterLayer.h>

namespace KaviroUI {

/// An emitter of small orange, randomly tinted stars ("star1" and "star2" of the module
/// bundle), shooting upwards and falling back like a fountain, or spreading in all
/// directions. The owner adds it to a view, places it (`emitterPosition`) and removes it.
/// A star missing from the bundle leaves its cell without a picture (nothing drawn).
/// Main thread.
class ShootingStarsLayer : public Platform::CAEmitterLayer {
public:
    enum class Mode { shootingUpwards, allDirections };

    explicit ShootingStarsLayer(Mode mode, quint32 seed = 1);

    Mode mode() const { return m_mode; }

    /// The platform's standard orange.
    static QColor orange();

private:
    static Platform::CAEmitterCell star1(Mode mode);
    static Platform::CAEmitterCell star2(Mode mode);

    Mode m_mode = Mode::shootingUpwards;
};

} // namespace KaviroUI
