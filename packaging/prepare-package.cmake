# Run by CPack on the staged package files (CPACK_PRE_BUILD_SCRIPTS), before they are packed:
# - the program loses the sections nobody reads (.comment, .note), as dh_strip does;
# - the shipped title font, a copy of the system's Carlito Bold, becomes a relative link to it
#   (the package depends on the font's package; Debian wants no second copies of fonts).
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/games/kestrelle")
  message(FATAL_ERROR "prepare-package: no program in ${usr}/games")
endif()

find_program(OBJCOPY objcopy REQUIRED)
execute_process(COMMAND "${OBJCOPY}" --remove-section=.comment --remove-section=.note "${usr}/games/kestrelle"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "prepare-package: objcopy failed on ${usr}/games/kestrelle")
endif()

set(system_font "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf")
set(shipped "${usr}/share/games/kestrelle/calibri-bold.ttf")
if(CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr" AND EXISTS "${system_font}" AND EXISTS "${shipped}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${system_font}" "${shipped}" RESULT_VARIABLE differs)
  if(NOT differs)
    file(REMOVE "${shipped}")
    file(CREATE_LINK "../../fonts/truetype/crosextra/Carlito-Bold.ttf" "${shipped}" SYMBOLIC)
  endif()
endif()
