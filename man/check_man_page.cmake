# Fails when the manual page would not show cleanly:
#   cmake -DGROFF=groff -DLEXGROG=lexgrog -DPAGE=rcpcnv.1 -DVERSION=1.2.0 \
#         -P check_man_page.cmake
# The page holds no control byte but line feeds and tabs (a form feed typed
# where troff's \f was meant shows as a stray character on some devices and
# not at all on others). groff exits 0 even when it warns, so any message it
# prints, on any of the devices that groff-base brings, counts as a failure.
# lexgrog reads the NAME line the way man -k and whatis do.

file(STRINGS "${PAGE}" title_line REGEX "^\\.TH ")
if(NOT title_line MATCHES "\"rcpcnv ${VERSION}\"")
  message(FATAL_ERROR
    "${PAGE}: the .TH line does not name rcpcnv ${VERSION}: ${title_line}")
endif()

# The page's bytes as hexadecimal pairs, each after a blank, so that a
# search finds whole bytes only.
file(READ "${PAGE}" page_hex HEX)
string(REGEX REPLACE "(..)" " \\1" page_bytes "${page_hex}")
string(REGEX MATCH " (0[0-8]|0[b-f]|1[0-9a-f]|7f)" control_byte
       "${page_bytes}")
if(control_byte)
  string(FIND "${page_bytes}" "${control_byte}" position)
  string(SUBSTRING "${page_bytes}" 0 ${position} before)
  string(REGEX MATCHALL " 0a" line_ends "${before}")
  list(LENGTH line_ends line)
  math(EXPR line "${line} + 1")
  string(STRIP "${control_byte}" control_byte)
  message(FATAL_ERROR
    "${PAGE}:${line}: control byte 0x${control_byte}; a page holds none but "
    "line feeds and tabs (\\f, not a form feed, changes the font)")
endif()

foreach(device utf8 ascii latin1 ps)
  execute_process(
    COMMAND "${GROFF}" -man -ww -z -T${device} "${PAGE}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE messages)
  if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
    message(FATAL_ERROR
      "${PAGE} does not render cleanly for groff's ${device} device "
      "(status ${status}):\n${messages}")
  endif()
endforeach()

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
