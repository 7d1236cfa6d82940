#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A keyboard layout, input method or palette the user types through. Its properties are texts under
// the names below; the back end that made a source keeps it as the same object while it lives.
class TextInputSource {
public:
    // Property names.
    static inline const std::string propertyLocalizedName = "TISPropertyLocalizedName";
    static inline const std::string propertyInputSourceID = "TISPropertyInputSourceID";
    static inline const std::string propertyBundleID = "TISPropertyBundleID";
    static inline const std::string propertyInputSourceCategory = "TISPropertyInputSourceCategory";
    static inline const std::string propertyInputSourceType = "TISPropertyInputSourceType";
    // Values of the category property.
    static inline const std::string categoryKeyboard = "TISCategoryKeyboardInputSource";
    static inline const std::string categoryPalette = "TISCategoryPaletteInputSource";
    static inline const std::string categoryInk = "TISCategoryInkInputSource";
    // Values of the type property.
    static inline const std::string typeKeyboardLayout = "TISTypeKeyboardLayout";
    static inline const std::string typeKeyboardInputMethodWithoutModes = "TISTypeKeyboardInputMethodWithoutModes";
    static inline const std::string typeKeyboardInputMethodModeEnabled = "TISTypeKeyboardInputMethodModeEnabled";
    static inline const std::string typeKeyboardInputMode = "TISTypeKeyboardInputMode";
    static inline const std::string typeCharacterPalette = "TISTypeCharacterPalette";
    static inline const std::string typeKeyboardViewer = "TISTypeKeyboardViewer";
    static inline const std::string typeInk = "TISTypeInk";

    explicit TextInputSource(std::map<std::string, std::string> properties)
        : m_properties(std::move(properties))
    {
    }

    // The property's text, or nothing when the source lacks it.
    std::optional<std::string> property(const std::string& name) const;

private:
    std::map<std::string, std::string> m_properties;
};

using TextInputSourceRef = std::shared_ptr<const TextInputSource>;

// Status codes of the changing operations.
inline constexpr std::int32_t noErr = 0;
// The request is not supported or names a source the back end does not know.
inline constexpr std::int32_t paramErr = -50;

// Where the sources come from: the session's keyboard settings, or a fake in tests. Called on the
// main thread.
class TextInputSourceBackend {
public:
    virtual ~TextInputSourceBackend() = default;

    // The enabled sources, or every installed one.
    virtual std::vector<TextInputSourceRef> sources(bool includeAllInstalled) = 0;
    // The enabled sources that can type ASCII.
    virtual std::vector<TextInputSourceRef> asciiCapableSources() = 0;

    // The source keys are typed through now, and the layout it uses; nullptr when there is none.
    virtual TextInputSourceRef currentKeyboard() = 0;
    virtual TextInputSourceRef currentKeyboardLayout() = 0;
    // The ASCII-capable source (and layout) used now or last.
    virtual TextInputSourceRef currentASCIICapableKeyboard() = 0;
    virtual TextInputSourceRef currentASCIICapableKeyboardLayout() = 0;

    // Changing sources: a back end that cannot answers paramErr.
    virtual std::int32_t enable(const TextInputSourceRef&) { return paramErr; }
    virtual std::int32_t disable(const TextInputSourceRef&) { return paramErr; }
    virtual std::int32_t select(const TextInputSourceRef&) { return paramErr; }
    virtual std::int32_t deselect(const TextInputSourceRef&) { return paramErr; }
};

// The back end in use and the notification that the current source changed.
class TextInputSources {
public:
    // Posted on the main thread whenever the current keyboard source changes; no object.
    static inline const std::string keyboardSelectionDidChangeNotification
        = "NSTextInputContextKeyboardSelectionDidChangeNotification";

    // The session back end until another is set. Any thread.
    static std::shared_ptr<TextInputSourceBackend> backend();
    static void setBackend(std::shared_ptr<TextInputSourceBackend> backend);

    // Posts the notification on the main thread: at once there, else queued to it.
    static void postKeyboardSelectionDidChange();
};

} // namespace platform
