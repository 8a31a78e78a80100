# Included by the scripts that cpack runs once it has installed into its
# staging folder (CPACK_TEMPORARY_INSTALL_DIRECTORY), before it packs: gives
# every staged file and folder the time SOURCE_DATE_EPOCH (seconds since
# 1970), or the time of the last commit when it is not set, so that the same
# sources always give the same package bytes. SOURCE_DIRECTORY is the
# project's source folder.

if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  execute_process(
    COMMAND git -C "${SOURCE_DIRECTORY}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT commit_time MATCHES "^[0-9]+$")
    message(FATAL_ERROR
      "The package takes its files' time from SOURCE_DATE_EPOCH or, "
      "without it, from the last commit, and this is no git checkout: set "
      "SOURCE_DATE_EPOCH (seconds since 1970).")
  endif()
  # cpack itself reads it too, for the times in the package's own headers.
  set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
if(NOT staged)
  message(FATAL_ERROR "Nothing staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
execute_process(
  COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} ${staged}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Cannot set the time of the staged files: ${status}")
endif()
