# Part of `cmake --install` (and of cpack's install into its staging
# folder): makes the folders that the install puts files in, each of mode
# 0755 whatever the umask, as CMake's own install makes them by the umask
# (0700 under umask 077, which would hide a manual page from all but root).
# Folders that exist already are left as they are. The folders made are
# added to RCPCNV_MADE_FOLDERS, which the install keeps in the build folder
# (install_folders.txt) for the uninstall to take back once they are empty.
#
# Included with RCPCNV_INSTALL_FOLDERS set to the folders, relative to the
# prefix, that the install puts files in; rcpcnv_make_install_folder()
# makes one more, as the page's rule does.

function(rcpcnv_make_install_folder relative)
  set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${relative}")
  get_filename_component(path "${path}" ABSOLUTE)
  set(missing)
  while(NOT IS_DIRECTORY "${path}")
    list(PREPEND missing "${path}")
    get_filename_component(parent "${path}" DIRECTORY)
    if(parent STREQUAL path)
      break()
    endif()
    set(path "${parent}")
  endwhile()
  set(made ${RCPCNV_MADE_FOLDERS})
  foreach(folder ${missing})
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    list(APPEND made "${folder}")
  endforeach()
  set(RCPCNV_MADE_FOLDERS ${made} PARENT_SCOPE)
endfunction()

set(RCPCNV_MADE_FOLDERS)
foreach(relative ${RCPCNV_INSTALL_FOLDERS})
  rcpcnv_make_install_folder("${relative}")
endforeach()
