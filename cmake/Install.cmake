# What `cmake --install` puts beside the binary (installed by the top list):
# the desktop entry and its icon, and the local keyword service with its
# data. The game's resource folder is installed by cmake/Assets.cmake, to
# ${CMAKE_INSTALL_DATADIR}/solochain/assets, where the installed binary
# looks for it (../share/solochain/assets from its own folder).

install(FILES ${CMAKE_SOURCE_DIR}/desktop/solochain.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/solochain.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

if(TARGET solochain-keywords)
  install(TARGETS solochain-keywords RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/tools/keywords/keywords.db DESTINATION ${CMAKE_INSTALL_DATADIR}/solochain)
endif()

# The Java host's classes, found by an installed `solochain --host java`
# from its own folder (../share/solochain/java), as its resources are.
if(SOLOCHAIN_JAVA_FOUND)
  install(DIRECTORY ${SOLOCHAIN_JAVA_CLASSES}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/solochain/java)
endif()
