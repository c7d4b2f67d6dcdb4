/*
 * Registers the controllers' types with this QML module through small structs that hold no data
 * and only carry registration macros. QML_FOREIGN points at the real class, QML_NAMED_ELEMENT
 * gives the name that QML writes, and QML_UNCREATABLE lets QML use the type for properties while
 * refusing to create one, with the given message. The structs don't depend on one another. A
 * further controller needs its header among the includes and a struct of the same form.
 */
#pragma once

#include "app/appearance.hpp"
#include "app/columns.hpp"
#include "app/covers.hpp"
#include "app/edits.hpp"
#include "app/library_store.hpp"
#include "app/navigator.hpp"
#include "app/notices.hpp"
#include "app/pins.hpp"
#include "app/playback.hpp"
#include "app/playback_clock.hpp"
#include "app/preferences.hpp"
#include "app/saved_searches.hpp"
#include "app/sync.hpp"
#include "app/tag_editor.hpp"
#include "app/vantor_view.hpp"

#include <QtQml/qqmlregistration.h>

// The controllers live in a folder without QML, so their types are named to QML here. Views get
// them through the root's properties and never make one.

namespace vantor::ui {

// QML sees the element name and not the name of the struct, so the struct can be renamed freely,
// while a changed element name breaks the QML that uses it.
struct VantorViewType {
    // Makes moc read the struct and gives it the meta-object in which the QML macros leave their
    // entries, without making it a QObject.
    Q_GADGET
    QML_FOREIGN(vantor::VantorView)
    QML_NAMED_ELEMENT(VantorView)
    QML_UNCREATABLE("Made by the player's root")
};

struct NoticesType {
    Q_GADGET
    QML_FOREIGN(vantor::Notices)
    QML_NAMED_ELEMENT(Notices)
    QML_UNCREATABLE("Made by the player's root")
};

struct PreferencesType {
    Q_GADGET
    QML_FOREIGN(vantor::Preferences)
    QML_NAMED_ELEMENT(Preferences)
    QML_UNCREATABLE("Made by the player's root")
};

struct LibraryStoreType {
    Q_GADGET
    QML_FOREIGN(vantor::LibraryStore)
    QML_NAMED_ELEMENT(LibraryStore)
    QML_UNCREATABLE("Made by the player's root")
};

struct EditsType {
    Q_GADGET
    QML_FOREIGN(vantor::Edits)
    QML_NAMED_ELEMENT(Edits)
    QML_UNCREATABLE("Made by the player's root")
};

struct CoversType {
    Q_GADGET
    QML_FOREIGN(vantor::Covers)
    QML_NAMED_ELEMENT(Covers)
    QML_UNCREATABLE("Made by the player's root")
};

struct PlaybackClockType {
    Q_GADGET
    QML_FOREIGN(vantor::PlaybackClock)
    QML_NAMED_ELEMENT(PlaybackClock)
    QML_UNCREATABLE("Made by the player's root")
};

struct PlaybackType {
    Q_GADGET
    QML_FOREIGN(vantor::Playback)
    QML_NAMED_ELEMENT(Playback)
    QML_UNCREATABLE("Made by the player's root")
};

struct AppearanceType {
    Q_GADGET
    QML_FOREIGN(vantor::Appearance)
    QML_NAMED_ELEMENT(Appearance)
    QML_UNCREATABLE("Made by the player's root")
};

struct SyncType {
    Q_GADGET
    QML_FOREIGN(vantor::Sync)
    QML_NAMED_ELEMENT(Sync)
    QML_UNCREATABLE("Made by the player's root")
};

struct NavigatorType {
    Q_GADGET
    QML_FOREIGN(vantor::Navigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_UNCREATABLE("Made by the player's root")
};

struct SavedSearchesType {
    Q_GADGET
    QML_FOREIGN(vantor::SavedSearches)
    QML_NAMED_ELEMENT(SavedSearches)
    QML_UNCREATABLE("Made by the player's root")
};

struct PinsType {
    Q_GADGET
    QML_FOREIGN(vantor::Pins)
    QML_NAMED_ELEMENT(Pins)
    QML_UNCREATABLE("Made by the player's root")
};

struct ColumnsType {
    Q_GADGET
    QML_FOREIGN(vantor::Columns)
    QML_NAMED_ELEMENT(Columns)
    QML_UNCREATABLE("Made by the player's root")
};

struct TagEditorType {
    Q_GADGET
    QML_FOREIGN(vantor::TagEditor)
    QML_NAMED_ELEMENT(TagEditor)
    QML_UNCREATABLE("Made by the player's root")
};

// None of the includes is named after this class or the three that follow, so their declarations
// come in through the other headers. Taking out an include that looks unused can therefore break
// these registrations.
struct PlaylistsType {
    Q_GADGET
    QML_FOREIGN(vantor::Playlists)
    QML_NAMED_ELEMENT(Playlists)
    QML_UNCREATABLE("Made by the player's root")
};

struct PlaylistDialogType {
    Q_GADGET
    QML_FOREIGN(vantor::PlaylistDialog)
    QML_NAMED_ELEMENT(PlaylistDialog)
    QML_UNCREATABLE("Made by the player's root")
};

struct MiniPlayerType {
    Q_GADGET
    QML_FOREIGN(vantor::MiniPlayer)
    QML_NAMED_ELEMENT(MiniPlayer)
    QML_UNCREATABLE("Made by the player's root")
};

struct OfflineType {
    Q_GADGET
    QML_FOREIGN(vantor::Offline)
    QML_NAMED_ELEMENT(Offline)
    QML_UNCREATABLE("Made by the player's root")
};

}  // namespace vantor::ui
