# Removes what `cmake --install` put down, as listed in its manifest:
#   cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake
# Only the listed files go, and the project's own share/doc/rcpcnv folder
# once it is empty. The manifest itself is removed last: a second run stops
# with a message that there is nothing to uninstall.

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR
    "Nothing to uninstall: ${MANIFEST} does not exist "
    "(cmake --install of this build folder writes it).")
endif()

file(STRINGS "${MANIFEST}" installed_files)
foreach(installed ${installed_files})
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
file(REMOVE "${MANIFEST}")
