# Fails when the manual page would not show cleanly:
#   cmake -DGROFF=groff -DLEXGROG=lexgrog -DPAGE=rcpcnv.1 -DVERSION=1.1.0 \
#         -P check_man_page.cmake
# groff exits 0 even when it warns, so any message it prints counts as a
# failure. lexgrog reads the NAME line the way man -k and whatis do.

file(STRINGS "${PAGE}" title_line REGEX "^\\.TH ")
if(NOT title_line MATCHES "\"rcpcnv ${VERSION}\"")
  message(FATAL_ERROR
    "${PAGE}: the .TH line does not name rcpcnv ${VERSION}: ${title_line}")
endif()

execute_process(
  COMMAND "${GROFF}" -man -ww -z -Tutf8 "${PAGE}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
  message(FATAL_ERROR
    "${PAGE} does not render cleanly (groff status ${status}):\n${messages}")
endif()

execute_process(
  COMMAND "${LEXGROG}" "${PAGE}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE whatis
  ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR NOT whatis MATCHES "\"rcpcnv - ")
  message(FATAL_ERROR
    "${PAGE}: no NAME line for whatis (lexgrog status ${status}):\n"
    "${whatis}${messages}")
endif()
