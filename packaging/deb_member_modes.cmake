# Run by cpack once it has made the Debian package (CPACK_PACKAGE_FILES),
# before it copies it into the build folder. cpack's ar archive, the outer
# layer of a .deb, gives its three members (debian-binary, control.tar.gz,
# data.tar.gz) the modes of the files it wrote them from, and so the
# builder's umask (0600 under umask 077). Each member's mode becomes 0644,
# what any other umask gives, so that the package is the same bytes for
# every builder; the members themselves are left as they are. The mode is
# a field of eight ASCII bytes in each member's 60-byte header, written in
# place with dd.

find_program(dd_program dd)
if(NOT dd_program)
  message(FATAL_ERROR "Making the Debian package needs dd (coreutils)")
endif()
set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/member-mode.txt")
file(WRITE "${mode_file}" "100644  ")
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" package_size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  # Header: name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n".
  set(header_at 8)
  while(header_at LESS package_size)
    file(READ "${package}" header OFFSET ${header_at} LIMIT 60)
    string(LENGTH "${header}" header_length)
    if(NOT header_length EQUAL 60 OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${package}: no member header at ${header_at}")
    endif()
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT mode STREQUAL "100644  ")
      math(EXPR mode_at "${header_at} + 40")
      execute_process(
        COMMAND "${dd_program}" "of=${package}" bs=1 seek=${mode_at} count=8
                conv=notrunc status=none
        INPUT_FILE "${mode_file}"
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "Cannot set the member modes of ${package}")
      endif()
    endif()
    # Members start at even offsets.
    math(EXPR header_at
         "${header_at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
file(REMOVE "${mode_file}")
