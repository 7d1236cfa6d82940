#pragma once

#include <string>

namespace platform {

// Quality-of-service classes. Linux has no equivalent: worker threads take a nice value from the
// class where they can, otherwise the class is kept as metadata.
enum class QoSClass { background, utility, default_, userInitiated, userInteractive, unspecified };

struct DispatchQoS {
    QoSClass qosClass = QoSClass::default_;
    int relativePriority = 0;

    static DispatchQoS background() { return { QoSClass::background, 0 }; }
    static DispatchQoS utility() { return { QoSClass::utility, 0 }; }
    static DispatchQoS default_() { return { QoSClass::default_, 0 }; }
    static DispatchQoS userInitiated() { return { QoSClass::userInitiated, 0 }; }
    static DispatchQoS userInteractive() { return { QoSClass::userInteractive, 0 }; }
    static DispatchQoS unspecified() { return { QoSClass::unspecified, 0 }; }

    bool operator==(const DispatchQoS&) const = default;
};

std::string description(QoSClass qosClass);

} // namespace platform
