# What `cmake --install` puts where, and the packages CPack makes of it
# (scripts/package.sh makes all three):
#   Linux: borvin-host, fidelist and genlist in bin/; the plug-in
#     player_info.so and the winapi library that it and the programs load in
#     lib/player_info/, where borvin-host looks for the plug-in; the man pages
#     of borvin-host and fidelist; the READMEs in share/doc/player-info/ and
#     the sample data in share/player-info/examples/. Packed as the Debian
#     package player-info_VERSION_amd64.deb.
#   Windows (the cross builds): player_info.dll, borvin-host.exe and
#     README-windows.txt side by side, packed as player_info-VERSION-win64.zip
#     or -win32.zip.
# Tests and benchmarks have no install rules: they are never installed.

set(CPACK_PACKAGE_NAME player_info)
set(CPACK_PACKAGE_VENDOR "player_info developers")
set(CPACK_PACKAGE_CONTACT "player_info developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FIDE player information for the games of a Borvin database")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR TGZ)

if(WIN32)
  # The two files a Borvin user copies, with the page that says where.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(PI_WINDOWS_BITS 64)
  else()
    set(PI_WINDOWS_BITS 32)
  endif()
  install(TARGETS player_info borvin-host RUNTIME DESTINATION .)
  configure_file(${CMAKE_SOURCE_DIR}/docs/README-windows.txt.in
    ${CMAKE_BINARY_DIR}/README-windows.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README-windows.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME player_info-${PROJECT_VERSION}-win${PI_WINDOWS_BITS})
  # The files at the archive's top: "Extract All" gives them a folder anyway.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

file(RELATIVE_PATH plugin_dir_from_bin /${PI_INSTALL_BIN_DIR} /${PI_INSTALL_PLUGIN_DIR})
set(PI_INSTALL_DOC_DIR share/doc/player-info)

# The installed programs find the winapi library in the plug-in's folder, the
# plug-in finds it beside itself: wherever the tree is unpacked.
set_target_properties(borvin-host fidelist PROPERTIES
  INSTALL_RPATH "$ORIGIN/${plugin_dir_from_bin}")
set_target_properties(player_info PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS borvin-host fidelist genlist RUNTIME DESTINATION ${PI_INSTALL_BIN_DIR})
install(TARGETS player_info winapi LIBRARY DESTINATION ${PI_INSTALL_PLUGIN_DIR})

install(FILES README.md DESTINATION ${PI_INSTALL_DOC_DIR})
install(FILES borvin/README.md DESTINATION ${PI_INSTALL_DOC_DIR} RENAME README-borvin-host.md)
file(GLOB PI_DOC_PICTURES ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${PI_DOC_PICTURES} DESTINATION ${PI_INSTALL_DOC_DIR}/docs)
install(FILES examples/games.pgn examples/players_list_sample.txt
  DESTINATION share/player-info/examples)

# The man pages, made by help2man from the programs' own --help (each
# command's too), so they always say what the options are. Not in the
# sanitizer build, whose programs report at exit.
find_program(PI_HELP2MAN help2man)
if(PI_HELP2MAN AND NOT PI_SANITIZE)
  set(PI_MAN_PAGES)
  foreach(program borvin-host fidelist)
    if(program STREQUAL "borvin-host")
      set(what "a stand-in Borvin host that runs the player_info plug-in")
    else()
      set(what "the player list of player_info: import, lookup, search, rating history")
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/manpage.sh $<TARGET_FILE:${program}> ${what} ${page}
      DEPENDS ${program} player_info ${CMAKE_SOURCE_DIR}/cmake/manpage.sh
      COMMENT "Man page of ${program}"
      VERBATIM)
    list(APPEND PI_MAN_PAGES ${page})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${PI_MAN_PAGES})
  install(FILES ${PI_MAN_PAGES} DESTINATION share/man/man1)
else()
  message(STATUS "No man pages: help2man is missing (scripts/setup.sh installs it)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_NAME player-info)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The summary is the description's first line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "borvin-host, a stand-in for the Windows chess-database program Borvin,
loads the plug-in player_info.so and runs it on PGN files: it writes each
player's FIDE identifier, title, Elo, sex and federation into the games
(tag, tag-all). fidelist imports FIDE's rating list, looks players up and
keeps the rating history; genlist writes synthetic rating lists.")
# Dependencies on the Debian libraries the programs link (libcurl, libzip,
# the C++ runtime), found by dpkg-shlibdeps; the winapi library is the
# package's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
include(CPack)
