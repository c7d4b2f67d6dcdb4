# What `cmake --install` puts where. Both programs carry everything they load (the QML, the
# icons, the browser's files) inside themselves, so the installed tree is the programs, the
# player's decoding module where it looks for it, and what the desktop needs to offer the player
# in its menus.

include(GNUInstallDirs)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS vantor-web RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET vantor)
    if(APPLE)
        # vantor.app, with the icon among its resources and the values of its Info.plist. Qt's
        # frameworks are not copied in: macdeployqt does that for a bundle that is handed on.
        set(icon ${packaging}/macos/vantor.icns)
        target_sources(vantor PRIVATE ${icon})
        set_source_files_properties(${icon} TARGET_DIRECTORY vantor PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
        set_target_properties(vantor PROPERTIES
            MACOSX_BUNDLE ON
            MACOSX_BUNDLE_INFO_PLIST ${packaging}/macos/Info.plist.in
            MACOSX_BUNDLE_BUNDLE_NAME vantor
            MACOSX_BUNDLE_GUI_IDENTIFIER org.vantor.player
            MACOSX_BUNDLE_ICON_FILE vantor.icns
            MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
            MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION})
        install(TARGETS vantor BUNDLE DESTINATION .)
        install(TARGETS vantor_decoding_module LIBRARY DESTINATION vantor.app/Contents/PlugIns)
    else()
        install(TARGETS vantor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
        install(TARGETS vantor_decoding_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vantor)
        install(FILES ${packaging}/linux/vantor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        install(FILES ${PROJECT_SOURCE_DIR}/src/ui/assets/vantor.svg
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    endif()
endif()
