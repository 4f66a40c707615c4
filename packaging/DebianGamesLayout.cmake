# Run by CPack on its staging tree, after the install and before the package is made: Debian keeps
# the programs of games in /usr/games, not /usr/bin. The game finds its data relative to its own
# folder, and games/ stands beside share/ as bin/ does, so only the file moves.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/bin/vortrack")
  message(FATAL_ERROR "DebianGamesLayout: no ${usr}/bin/vortrack to move to games/")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/vortrack" "${usr}/games/vortrack")
file(GLOB left "${usr}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${usr}/bin")
endif()
