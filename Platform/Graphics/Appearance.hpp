#pragma once

#include <memory>
#include <string>

namespace platform {

// A named look (dark or light). Objects are shared: every lookup of a name gives the same object.
class Appearance {
public:
    static constexpr const char* darkAquaName = "NSAppearanceNameDarkAqua";
    static constexpr const char* aquaName = "NSAppearanceNameAqua";

    // The appearance of that name; nullptr for a name the system does not know.
    static std::shared_ptr<Appearance> named(const std::string& name);

    const std::string& name() const { return m_name; }
    bool isDark() const { return m_dark; }

    // The application's own appearance (nullptr: follow the system).
    static std::shared_ptr<Appearance> applicationAppearance();
    static void setApplicationAppearance(std::shared_ptr<Appearance> appearance);
    // The system's appearance: light unless set (a desktop setting may change it).
    static std::shared_ptr<Appearance> systemAppearance();
    static void setSystemAppearance(std::shared_ptr<Appearance> appearance);
    // The application's effective appearance: its own, else the system's.
    static std::shared_ptr<Appearance> effectiveApplicationAppearance();
    // Posted on the default notification centre, on the thread that made the change, when a change
    // of the application's own or the system's appearance changed the application's effective one.
    static constexpr const char* effectiveApplicationAppearanceDidChangeNotification
        = "EffectiveApplicationAppearanceDidChange";

    // The appearance named colours resolve against on this thread: the innermost scope's, else the
    // application's effective appearance.
    static std::shared_ptr<Appearance> current();

    // Makes an appearance current on this thread for its lifetime (drawing a view with its own look).
    class Scope {
    public:
        explicit Scope(std::shared_ptr<Appearance> appearance);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<Appearance> m_previous;
    };

    Appearance(std::string name, bool dark)
        : m_name(std::move(name))
        , m_dark(dark)
    {
    }

private:
    std::string m_name;
    bool m_dark;
};

} // namespace platform
