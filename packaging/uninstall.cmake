# Removes what `cmake --install` put down, as listed in its manifest:
#   cmake -DMANIFEST=BUILD/install_manifest.txt \
#         -DDESTDIR_RECORD=BUILD/install_destdir.txt \
#         -DFOLDERS_RECORD=BUILD/install_folders.txt -P uninstall.cmake
# The manifest names the files without the DESTDIR of a staged install; the
# record holds that DESTDIR (empty for a plain install). Only the listed
# files go, then the folders that the installs made (FOLDERS_RECORD, full
# names) and the project's own folders named rcpcnv, each once it is empty:
# a folder that holds anything else stays. The lists are removed last: a
# second run stops with a message that there is nothing to uninstall.

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR
    "Nothing to uninstall: ${MANIFEST} does not exist "
    "(cmake --install of this build folder writes it).")
endif()
# Removes FOLDER when it is empty, by rmdir, which the system refuses for a
# folder that holds anything: a file put there meanwhile is never lost.
function(remove_if_empty folder)
  if(NOT IS_DIRECTORY "${folder}" OR IS_SYMLINK "${folder}")
    return()
  endif()
  execute_process(COMMAND rmdir -- "${folder}" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(STATUS "Removed the empty folder ${folder}")
  endif()
endfunction()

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
  if(folder_name STREQUAL "rcpcnv")
    remove_if_empty("${folder}")
  endif()
endforeach()
if(EXISTS "${FOLDERS_RECORD}")
  file(STRINGS "${FOLDERS_RECORD}" made_folders)
  # A folder before the folder it holds.
  list(SORT made_folders ORDER DESCENDING)
  foreach(folder ${made_folders})
    remove_if_empty("${folder}")
  endforeach()
endif()
file(REMOVE "${MANIFEST}" "${DESTDIR_RECORD}" "${FOLDERS_RECORD}")
