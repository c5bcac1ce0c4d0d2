# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a room of the code leans on what lies above it: a source file in the room that
# includes a header of a forbidden folder or of a forbidden Qt module, or a target of the room
# that links, directly or through another, a forbidden target.
#
#     cmake -DROOM_DIR=<source>/tune -DFORBIDDEN_DIRS=contest|ui|app
#           [-DFORBIDDEN_HEADER_DIRS=<qt>/QtWidgets|<qt>/QtGui]
#           -DROOM_TARGETS=a|b -DFORBIDDEN_LINKS=<pairs> -P room_stands_alone.cmake
#
# ROOM_TARGETS names the room's targets whose links were read, FORBIDDEN_LINKS the forbidden
# targets they reach (both separated by "|"), as the build's configuration found them.

if(NOT IS_DIRECTORY "${ROOM_DIR}")
  message(FATAL_ERROR "no folder at '${ROOM_DIR}'")
endif()
if(NOT ROOM_TARGETS)
  message(FATAL_ERROR "no targets of '${ROOM_DIR}' were read for their links")
endif()
get_filename_component(room "${ROOM_DIR}" NAME)

file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${ROOM_DIR}/*.h" "${ROOM_DIR}/*.hpp" "${ROOM_DIR}/*.cpp" "${ROOM_DIR}/*.cc")
if(NOT sources)
  message(FATAL_ERROR "no sources found in '${ROOM_DIR}'")
endif()
string(REPLACE "|" ";" header_dirs "${FORBIDDEN_HEADER_DIRS}")

set(found "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name "${ROOM_DIR}" "${source}")
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "^#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
    set(forbidden FALSE)
    if(header MATCHES "^(\\.\\./)*(${FORBIDDEN_DIRS})/")
      set(forbidden TRUE)
    endif()
    foreach(dir IN LISTS header_dirs)
      get_filename_component(module "${dir}" NAME)
      string(REGEX REPLACE "^${module}/" "" bare "${header}")
      if(EXISTS "${dir}/${bare}" AND NOT IS_DIRECTORY "${dir}/${bare}")
        set(forbidden TRUE)
      endif()
    endforeach()
    if(forbidden)
      string(APPEND found "\n  ${room}/${name}: ${line}")
    endif()
  endforeach()
endforeach()

string(REPLACE "|" ";" links "${FORBIDDEN_LINKS}")
foreach(link IN LISTS links)
  string(APPEND found "\n  links ${link}")
endforeach()

if(found)
  message(FATAL_ERROR "${room}/ leans on what lies above it:${found}")
endif()
string(REPLACE "|" ", " targets "${ROOM_TARGETS}")
message(STATUS "${room}/ includes and links nothing above it (targets: ${targets})")
