# Part of the installation: removes the .comment section from the installed
# program, once strip (cmake --install --strip, cpack) has run. Expects
# RCPCNV_OBJCOPY and RCPCNV_PROGRAM (the program's path under the prefix).
set(program "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${RCPCNV_PROGRAM}")
execute_process(COMMAND "${RCPCNV_OBJCOPY}" --remove-section=.comment
                        "${program}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Cannot remove the .comment section of ${program}")
endif()
