#pragma once

#include <Platform/Image.h>
#include <Platform/UI/AssociatedObjects.h>

#include <QKeySequence>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QWidget;

namespace Platform {

/// Attributes of a menu element, as a bit set.
enum class UIMenuElementAttributes : std::uint32_t { none = 0, disabled = 1, destructive = 2, hidden = 4, keepsMenuPresented = 8 };
constexpr UIMenuElementAttributes operator|(UIMenuElementAttributes a, UIMenuElementAttributes b) {
    return UIMenuElementAttributes(std::uint32_t(a) | std::uint32_t(b));
}

enum class UIMenuElementState { off = 0, on = 1, mixed = 2 };

/// Modifier keys of a key command, as a bit set (the platform's values).
enum class UIKeyModifierFlags : std::uint32_t {
    none = 0,
    alphaShift = 1u << 16,
    shift = 1u << 17,
    control = 1u << 18,
    alternate = 1u << 19,
    command = 1u << 20,
    numericPad = 1u << 21,
};
constexpr UIKeyModifierFlags operator|(UIKeyModifierFlags a, UIKeyModifierFlags b) {
    return UIKeyModifierFlags(std::uint32_t(a) | std::uint32_t(b));
}

/// A menu action: a title and what choosing it does. A shared object (its handler is
/// called with it).
class UIAction {
public:
    using Handler = std::function<void(UIAction&)>;
    struct Options {
        QString title{};
        QString subtitle{};
        Image image{};
        Image selectedImage{};
        QString identifier{};
        QString discoverabilityTitle{};
        UIMenuElementAttributes attributes = UIMenuElementAttributes::none;
        UIMenuElementState state = UIMenuElementState::off;
        Handler handler{};
    };
    explicit UIAction(Options options) : m_options(std::move(options)) {}

    const QString& title() const { return m_options.title; }
    void setTitle(QString title) { m_options.title = std::move(title); }
    const QString& subtitle() const { return m_options.subtitle; }
    const Image& image() const { return m_options.image; }
    const Image& selectedImage() const { return m_options.selectedImage; }
    const QString& identifier() const { return m_options.identifier; }
    const QString& discoverabilityTitle() const { return m_options.discoverabilityTitle; }
    UIMenuElementAttributes attributes() const { return m_options.attributes; }
    void setAttributes(UIMenuElementAttributes attributes) { m_options.attributes = attributes; }
    UIMenuElementState state() const { return m_options.state; }
    void setState(UIMenuElementState state) { m_options.state = state; }
    /// Calls the handler (nothing when the action is disabled).
    void perform();

private:
    Options m_options;
};

/// A command of the menus and the keyboard: a title, an action (a name its responder
/// understands) and attributes. Objects attached to it live with it.
class UICommand {
public:
    struct Options {
        QString title{};
        Image image{};
        QString action{};
        QVariant propertyList{};
        std::vector<QString> alternates{};
        QString discoverabilityTitle{};
        UIMenuElementAttributes attributes = UIMenuElementAttributes::none;
        UIMenuElementState state = UIMenuElementState::off;
    };
    explicit UICommand(Options options) : m_options(std::move(options)) {}
    virtual ~UICommand() = default;
    UICommand(const UICommand&) = delete;
    UICommand& operator=(const UICommand&) = delete;

    const QString& title() const { return m_options.title; }
    void setTitle(QString title) { m_options.title = std::move(title); }
    const Image& image() const { return m_options.image; }
    const QString& action() const { return m_options.action; }
    const QVariant& propertyList() const { return m_options.propertyList; }
    const std::vector<QString>& alternates() const { return m_options.alternates; }
    const QString& discoverabilityTitle() const { return m_options.discoverabilityTitle; }
    UIMenuElementAttributes attributes() const { return m_options.attributes; }
    void setAttributes(UIMenuElementAttributes attributes) { m_options.attributes = attributes; }
    UIMenuElementState state() const { return m_options.state; }
    void setState(UIMenuElementState state) { m_options.state = state; }

    AssociatedObjects& associations() { return m_associations; }

private:
    Options m_options;
    AssociatedObjects m_associations;
};

/// A command bound to a key and modifiers.
class UIKeyCommand : public UICommand {
public:
    /// Carriage return (13) and backspace (8).
    static const QString& inputReturn();
    static const QString& inputBackspace();

    UIKeyCommand(Options options, QString input, UIKeyModifierFlags modifierFlags)
        : UICommand(std::move(options)), m_input(std::move(input)), m_modifierFlags(modifierFlags) {}

    const QString& input() const { return m_input; }
    UIKeyModifierFlags modifierFlags() const { return m_modifierFlags; }
    /// The key sequence Qt matches (the platform's command key is Qt's Ctrl).
    QKeySequence keySequence() const;

private:
    QString m_input;
    UIKeyModifierFlags m_modifierFlags;
};

/// Installs `command` on `responder`: when its key sequence is pressed in the responder's
/// window, `perform` runs with the command (the responder that the command's action reaches).
/// The binding goes with the responder or with the returned action.
QAction* addKeyCommand(QWidget* responder, std::shared_ptr<UIKeyCommand> command,
                       std::function<void(UIKeyCommand&)> perform);

} // namespace Platform
