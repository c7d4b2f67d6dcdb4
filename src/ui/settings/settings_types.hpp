#pragma once

#include "app/settings_tasks.hpp"

#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

// The settings controller lives in a folder without QML, so its type is named to QML here.

struct SettingsTasksType {
    Q_GADGET
    QML_FOREIGN(vantor::SettingsTasks)
    QML_NAMED_ELEMENT(SettingsTasks)
    QML_UNCREATABLE("Made by the player's root")
};

}  // namespace vantor::ui
