# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the tune's code leans on the game: a source file in tune/ that includes a header of
# contest/, ui/ or app/, or a target of tune/ that links a target made in those folders. The
# tune's code is built and tested on its own, and the game builds on it, never the other way.
#
#     cmake -DTUNE_DIR=<source>/tune -DTUNE_TARGETS=a|b -DGAME_LINKS=<pairs> -P tune_stands_alone.cmake
#
# TUNE_TARGETS names the targets of tune/ whose links were read, GAME_LINKS the game targets
# they reach (both separated by "|"), as the build's configuration found them.

if(NOT IS_DIRECTORY "${TUNE_DIR}")
  message(FATAL_ERROR "no tune folder at '${TUNE_DIR}'")
endif()
if(NOT TUNE_TARGETS)
  message(FATAL_ERROR "no targets of tune/ were read for their links")
endif()

file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${TUNE_DIR}/*.h" "${TUNE_DIR}/*.hpp" "${TUNE_DIR}/*.cpp" "${TUNE_DIR}/*.cc")
if(NOT sources)
  message(FATAL_ERROR "no sources found in '${TUNE_DIR}'")
endif()

set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\./)*(contest|ui|app)/")
  foreach(line IN LISTS includes)
    file(RELATIVE_PATH name "${TUNE_DIR}" "${source}")
    string(STRIP "${line}" line)
    string(APPEND found "\n  tune/${name}: ${line}")
  endforeach()
endforeach()

string(REPLACE "|" ";" links "${GAME_LINKS}")
foreach(link IN LISTS links)
  string(APPEND found "\n  links ${link}")
endforeach()

if(found)
  message(FATAL_ERROR "tune/ leans on the game:${found}")
endif()
string(REPLACE "|" ", " targets "${TUNE_TARGETS}")
message(STATUS "tune/ includes and links nothing of the game (targets: ${targets})")
