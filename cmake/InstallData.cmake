# Brings the installation folder up to the shipped data without losing what the user changed there:
#   cmake -DSOURCE=<shipped folder> -DDESTINATION=<installation folder> -DMANIFEST=<file> -P InstallData.cmake
# A missing file is copied. A file that still holds what was last shipped takes the new shipped version.
# A file that differs from what was last shipped (edited by hand, saved by the template designer, written
# by the program) is kept as it is and named. MANIFEST (outside the installation folder) records, for each
# shipped file, the hash of the version last put in place.
foreach(var SOURCE DESTINATION MANIFEST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallData.cmake needs -D${var}=...")
  endif()
endforeach()

set(shipped_before "")
if(EXISTS "${MANIFEST}")
  file(STRINGS "${MANIFEST}" shipped_before)
endif()

file(GLOB_RECURSE files RELATIVE "${SOURCE}" LIST_DIRECTORIES false "${SOURCE}/*")
list(SORT files)
set(manifest "")
foreach(file IN LISTS files)
  set(from "${SOURCE}/${file}")
  set(to "${DESTINATION}/${file}")
  file(SHA256 "${from}" shipped)
  set(recorded "")
  foreach(line IN LISTS shipped_before)
    if(line MATCHES "^([0-9a-f]+) (.*)$" AND CMAKE_MATCH_2 STREQUAL file)
      set(recorded "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(put "${shipped}")
  if(NOT EXISTS "${to}")
    get_filename_component(folder "${to}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${from}" "${to}")
  else()
    file(SHA256 "${to}" installed)
    if(installed STREQUAL shipped)
      # Already the shipped version.
    elseif(recorded STREQUAL installed)
      # Untouched since it was shipped: the new version takes its place.
      file(COPY_FILE "${from}" "${to}")
    else()
      # Changed in the installation folder (or there before any was shipped): kept.
      message(STATUS "Kept ${to}: it differs from the shipped version")
      set(put "${recorded}")
    endif()
  endif()
  if(NOT put STREQUAL "")
    string(APPEND manifest "${put} ${file}\n")
  endif()
endforeach()
file(WRITE "${MANIFEST}.new" "${manifest}")
file(RENAME "${MANIFEST}.new" "${MANIFEST}")
