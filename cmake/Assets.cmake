# The game's resource folder in the build tree: ${CMAKE_BINARY_DIR}/assets.
#
# Every committed file under assets/ is copied there (again whenever it
# changes), and the font comes from Debian's fonts-mplus. assets/DB is not
# ours to fill: the dictionary tool writes its database into the build's
# assets/DB, so nothing here copies into or cleans that folder.

set(SOLOCHAIN_FONT_SOURCE "/usr/share/fonts/opentype/mplus/Mplus2-Medium.otf"
    CACHE FILEPATH "M PLUS 2 Medium, installed as the game's only font")
if(NOT EXISTS "${SOLOCHAIN_FONT_SOURCE}")
  message(FATAL_ERROR
    "The game's font is missing: ${SOLOCHAIN_FONT_SOURCE} does not exist.\n"
    "Install Debian's fonts-mplus (scripts/setup does), or point SOLOCHAIN_FONT_SOURCE at "
    "an M PLUS 2 Medium font file.")
endif()

set(SOLOCHAIN_ASSETS_DIR "${CMAKE_BINARY_DIR}/assets")

file(GLOB_RECURSE _solochain_asset_files CONFIGURE_DEPENDS
     RELATIVE "${CMAKE_SOURCE_DIR}/assets" "${CMAKE_SOURCE_DIR}/assets/*")
list(FILTER _solochain_asset_files EXCLUDE REGEX "^DB/")

set(_solochain_asset_outputs "")
foreach(rel IN LISTS _solochain_asset_files)
  set(src "${CMAKE_SOURCE_DIR}/assets/${rel}")
  set(dst "${SOLOCHAIN_ASSETS_DIR}/${rel}")
  add_custom_command(OUTPUT "${dst}"
    COMMAND ${CMAKE_COMMAND} -E copy "${src}" "${dst}"
    DEPENDS "${src}"
    COMMENT "Copying asset ${rel}"
    VERBATIM)
  list(APPEND _solochain_asset_outputs "${dst}")
endforeach()

set(_solochain_font_output "${SOLOCHAIN_ASSETS_DIR}/Font/mgenplus-2m-medium.ttf")
add_custom_command(OUTPUT "${_solochain_font_output}"
  COMMAND ${CMAKE_COMMAND} -E copy "${SOLOCHAIN_FONT_SOURCE}" "${_solochain_font_output}"
  DEPENDS "${SOLOCHAIN_FONT_SOURCE}"
  COMMENT "Installing the font as Font/mgenplus-2m-medium.ttf"
  VERBATIM)
list(APPEND _solochain_asset_outputs "${_solochain_font_output}")

# The font's licence (SIL OFL 1.1) asks that its notice travel with every copy.
set(SOLOCHAIN_FONT_NOTICE "/usr/share/doc/fonts-mplus/copyright"
    CACHE FILEPATH "Copyright and licence notice of the game's font")
if(EXISTS "${SOLOCHAIN_FONT_NOTICE}")
  set(_solochain_notice_output "${SOLOCHAIN_ASSETS_DIR}/Font/mgenplus-2m-medium.LICENSE.txt")
  add_custom_command(OUTPUT "${_solochain_notice_output}"
    COMMAND ${CMAKE_COMMAND} -E copy "${SOLOCHAIN_FONT_NOTICE}" "${_solochain_notice_output}"
    DEPENDS "${SOLOCHAIN_FONT_NOTICE}"
    VERBATIM)
  list(APPEND _solochain_asset_outputs "${_solochain_notice_output}")
else()
  message(WARNING "The font's licence notice ${SOLOCHAIN_FONT_NOTICE} is missing; it will not be installed beside the font.")
endif()

add_custom_target(assets ALL DEPENDS ${_solochain_asset_outputs})
if(TARGET solochain)
  add_dependencies(solochain assets)
endif()

include(GNUInstallDirs)
install(DIRECTORY "${SOLOCHAIN_ASSETS_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/solochain/assets")
