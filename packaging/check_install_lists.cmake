# The first step of `cmake --install`: stops before a single file is
# copied when the install could not write its lists into the build folder
# at its end (the manifest of what it put down, which the uninstall target
# reads, and the records of the DESTDIR and of the folders it made beside
# it), as such an install would leave files that no uninstall knows of.
# After a `sudo cmake --install`, the lists belong to root, and an install
# without sudo from the same build folder may not replace them. Expects
# RCPCNV_BUILD_FOLDER.
#
# Run as `cmake -DPROBE=FILE -P check_install_lists.cmake`, it opens FILE
# for appending and writes nothing, failing when it may not write it.
if(DEFINED PROBE)
  file(APPEND "${PROBE}" "")
  return()
endif()

if(CMAKE_INSTALL_COMPONENT)
  set(lists "install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(lists install_manifest.txt)
endif()
if(NOT CMAKE_INSTALL_COMPONENT OR
   CMAKE_INSTALL_COMPONENT STREQUAL "install_record")
  list(APPEND lists install_destdir.txt install_folders.txt)
endif()
foreach(name ${lists})
  set(list_file "${RCPCNV_BUILD_FOLDER}/${name}")
  set(existed FALSE)
  if(EXISTS "${list_file}")
    set(existed TRUE)
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DPROBE=${list_file}"
            -P "${CMAKE_CURRENT_LIST_FILE}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT existed)
    file(REMOVE "${list_file}")
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR
      "Nothing installed: this install could not write its list ${list_file}"
      ", which the uninstall target needs to take the files back. When an "
      "install with sudo left it (it then belongs to root), install from a "
      "build folder of your own: cmake --preset release -B build/home && "
      "cmake --build build/home && cmake --install build/home --prefix "
      "~/.local (docs/building.md, Install from the sources). Otherwise run "
      "the install with the rights of the build folder's owner.")
  endif()
endforeach()
