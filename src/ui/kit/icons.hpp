#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <cstdint>
#include <string_view>

// The built-in glyphs: small SVG documents on a 24 × 24 view box, compiled in. Each paints in
// "currentColor", so one document serves every colour.

namespace vantor::ui {

namespace icon {
Q_NAMESPACE
QML_NAMED_ELEMENT(Icon)

enum Icon : std::uint8_t {
    Play,
    Pause,
    Previous,
    Next,
    Shuffle,
    Repeat,
    RepeatOne,
    Star,
    StarFilled,
    PlayNext,
    OutputDevice,
    Disc,
    Waveform,
    VolumeHigh,
    VolumeLow,
    VolumeMuted,
    Search,
    Sliders,
    ChevronLeft,
    ChevronRight,
    ArrowUp,
    ArrowDown,
    Close,
    Plus,
    Turntable,
    Playlist,
    History,
    Broadcast,
    QueueMusic,
    Timer,
    Trash,
    Pencil,
    Server,
    Check,
    Download,
};
Q_ENUM_NS(Icon)

}  // namespace icon

using Icon = icon::Icon;

inline constexpr std::size_t icon_count = 35;

/// The icon's document, or none for a number outside the set.
std::string_view icon_document(unsigned icon);

}  // namespace vantor::ui
