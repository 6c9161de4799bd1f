# Install rules and the Debian package (`make package`, scripts/package.sh).
#
# The layout is the Debian games layout, under any prefix (/usr in the package):
#   games/kestrelle                          the program; it finds its resources at
#   share/games/kestrelle/                   ../share/games/kestrelle from its own folder
#   share/applications/<id>.desktop          the menu entry
#   share/icons/hicolor/NxN/apps/<id>.png    the icons the content tool draws, 48 to 512
#   share/metainfo/<id>.metainfo.xml         AppStream metadata: screenshots, release notes
#   share/doc/kestrelle/                     copyright (licences of the art and fonts), changelog.gz
#   share/man/man6/kestrelle.6.gz
# Dependencies come from the linked libraries (dpkg-shlibdeps), plus the font the engine reads
# for texts that name none.

# The game's own package id and version (game/config.h) name and number the package too.
file(STRINGS "${CMAKE_SOURCE_DIR}/game/config.h" app_meta REGEX "app(PackageId|Version) = \"")
string(REGEX MATCH "appPackageId = \"([^\"]+)\"" _ "${app_meta}")
set(KESTRELLE_APP_ID "${CMAKE_MATCH_1}")
string(REGEX MATCH "appVersion = \"([0-9.]+)\"" _ "${app_meta}")
set(KESTRELLE_VERSION "${CMAKE_MATCH_1}")
if(NOT KESTRELLE_APP_ID OR NOT KESTRELLE_VERSION)
  message(FATAL_ERROR "Packaging: no appPackageId or appVersion in game/config.h")
endif()
# A deployment value: the project's public address, for the package's and the metadata's links
# and the screenshots' URLs (docs/screenshots/ published under it).
set(KESTRELLE_PROJECT_URL "https://kestrelle.example.org" CACHE STRING "The project's public web address")
set(KESTRELLE_MAINTAINER "Kestrelle developers <maintainers@kestrelle.example.org>"
    CACHE STRING "The package's maintainer")

# Installing (and CPack) builds nothing itself: scripts/package.sh and the package test build the
# game, its resources and the files below first, not every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(packaging_src "${CMAKE_SOURCE_DIR}/packaging")
set(packaging_out "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${packaging_out}")

configure_file("${packaging_src}/${KESTRELLE_APP_ID}.metainfo.xml.in"
               "${packaging_out}/${KESTRELLE_APP_ID}.metainfo.xml" @ONLY)
configure_file("${packaging_src}/kestrelle.6.in" "${packaging_out}/kestrelle.6" @ONLY)

# Compressed without names or times, so the same sources give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(packaging_gz)
foreach(pair "changelog|${packaging_src}/changelog" "kestrelle.6|${packaging_out}/kestrelle.6")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  add_custom_command(OUTPUT "${packaging_out}/${name}.gz"
                     COMMAND ${GZIP_PROGRAM} -9n -c "${source}" > "${packaging_out}/${name}.gz"
                     DEPENDS "${source}" VERBATIM)
  list(APPEND packaging_gz "${packaging_out}/${name}.gz")
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${packaging_gz})

# The shipped program is hardened as Debian builds its packages: checked string and memory calls
# (release builds; they need the optimiser) and every symbol bound at start.
foreach(target kestrelle kestrelle_ui kestrelle_model kestrelle_engine kestrelle_effects engine_core)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE $<$<CONFIG:Release>:_FORTIFY_SOURCE=2>)
  endif()
endforeach()
target_link_options(kestrelle PRIVATE -Wl,-z,relro,-z,now)

install(TARGETS kestrelle RUNTIME DESTINATION games)
install(DIRECTORY "${KESTRELLE_RESOURCES_DIR}/" DESTINATION share/games/kestrelle
        PATTERN ".assetgen*" EXCLUDE PATTERN "*.tmp*" EXCLUDE)
foreach(size 48 64 128 256 512)
  install(FILES "${KESTRELLE_RESOURCES_DIR}/icons/${size}x${size}.png"
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${KESTRELLE_APP_ID}.png)
endforeach()
install(FILES "${packaging_src}/${KESTRELLE_APP_ID}.desktop" DESTINATION share/applications)
install(FILES "${packaging_out}/${KESTRELLE_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${packaging_src}/copyright" "${packaging_out}/changelog.gz" DESTINATION share/doc/kestrelle)
install(FILES "${packaging_out}/kestrelle.6.gz" DESTINATION share/man/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME kestrelle)
set(CPACK_PACKAGE_VERSION "${KESTRELLE_VERSION}")
set(CPACK_PACKAGE_CONTACT "${KESTRELLE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KESTRELLE_PROJECT_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spot-the-difference picture game")
set(CPACK_PACKAGE_DESCRIPTION
    "Every level is a pair of nearly identical pictures with six differences.
Click where they differ, pan and zoom both pictures together, and spend a
loupe to have a difference pointed out. Play the main sequence of pictures,
a new picture every day, bonus groups opened with keys, and duels against an
opponent who finds differences on a schedule of its own.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Run on the staged files before they are packed: the last touches Debian asks of a package.
set(CPACK_PRE_BUILD_SCRIPTS "${packaging_src}/prepare-package.cmake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-crosextra-carlito")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
