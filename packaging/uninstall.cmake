# Removes what `cmake --install` put down, as listed in its manifest:
#   cmake -DMANIFEST=BUILD/install_manifest.txt \
#         -DDESTDIR_RECORD=BUILD/install_destdir.txt -P uninstall.cmake
# The manifest names the files without the DESTDIR of a staged install; the
# record holds that DESTDIR (empty for a plain install). Only the listed
# files go, and the project's own share/doc/rcpcnv folder once it is empty.
# The manifest and the record are removed last: a second run stops with a
# message that there is nothing to uninstall.

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR
    "Nothing to uninstall: ${MANIFEST} does not exist "
    "(cmake --install of this build folder writes it).")
endif()
set(destdir "")
if(EXISTS "${DESTDIR_RECORD}")
  file(READ "${DESTDIR_RECORD}" destdir)
endif()

file(STRINGS "${MANIFEST}" listed_files)
foreach(listed ${listed_files})
  set(installed "${destdir}${listed}")
  if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
    message(STATUS "Removing ${installed}")
    file(REMOVE "${installed}")
    if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
      message(FATAL_ERROR "Cannot remove ${installed}")
    endif()
  else()
    message(STATUS "Already gone: ${installed}")
  endif()
  get_filename_component(folder "${installed}" DIRECTORY)
  get_filename_component(folder_name "${folder}" NAME)
  file(GLOB left_in_folder "${folder}/*")
  if(folder_name STREQUAL "rcpcnv" AND IS_DIRECTORY "${folder}" AND
     NOT left_in_folder)
    message(STATUS "Removing ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE "${MANIFEST}" "${DESTDIR_RECORD}")
