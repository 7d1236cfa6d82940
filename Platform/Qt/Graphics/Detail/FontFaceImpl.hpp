#pragma once

// The Qt font inside a FontFace.
#include "Platform/Qt/Graphics/FontFace.hpp"

#include <QFont>
#include <QFontMetricsF>

#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

namespace platform::qt {

struct FontFace::Impl {
    Impl(QFont font, QFontMetricsF metrics)
        : font(std::move(font))
        , metrics(std::move(metrics))
    {
    }
    QFont font;
    QFontMetricsF metrics;

    // Texts cut to a width, as drawn again each frame: measuring and eliding shape the text twice.
    // Copies of the face may be used on several threads.
    struct TruncationKey {
        std::string text;
        double width;
        TextTruncation truncation;
        bool operator==(const TruncationKey&) const = default;
    };
    struct TruncationKeyHash {
        std::size_t operator()(const TruncationKey& key) const
        {
            return std::hash<std::string> {}(key.text) ^ (std::hash<double> {}(key.width) << 1)
                ^ static_cast<std::size_t>(key.truncation);
        }
    };
    mutable std::mutex truncationLock;
    mutable std::unordered_map<TruncationKey, std::string, TruncationKeyHash> truncations;
};

} // namespace platform::qt
