# The last step of `cmake --install` (not of cpack's): keeps in
# RCPCNV_FOLDERS_RECORD the folders that installs from this build folder
# made (RCPCNV_MADE_FOLDERS, from install_folders.cmake), for the uninstall
# target to remove once they are empty. The folders an earlier install made
# stay listed while they exist, as an install over it makes none of them
# again.
set(folders ${RCPCNV_MADE_FOLDERS})
if(EXISTS "${RCPCNV_FOLDERS_RECORD}")
  file(STRINGS "${RCPCNV_FOLDERS_RECORD}" earlier)
  foreach(folder ${earlier})
    if(IS_DIRECTORY "${folder}")
      list(APPEND folders "${folder}")
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES folders)
list(JOIN folders "\n" lines)
if(folders)
  string(APPEND lines "\n")
endif()
file(WRITE "${RCPCNV_FOLDERS_RECORD}" "${lines}")
