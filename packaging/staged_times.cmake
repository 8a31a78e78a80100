# Included by the scripts that cpack runs once it has installed into its
# staging folder (CPACK_TEMPORARY_INSTALL_DIRECTORY), before it packs: makes
# every staged folder 0755, and gives every staged file and folder the time
# SOURCE_DATE_EPOCH (seconds since 1970); when it is not set, the time of
# the last commit of the git checkout that holds the sources; and without
# one (a tree unpacked from a release tarball, or git not installed), the
# time of the changelog's newest entry: so that the same sources always
# give the same package bytes, whatever the folder and the umask.
# SOURCE_DIRECTORY is the project's source folder.

if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(package_time "")
  # The commit's time only where the source folder is the top of a checkout
  # (not a tarball unpacked inside another one) and git is installed.
  find_program(git_program git)
  if(git_program AND EXISTS "${SOURCE_DIRECTORY}/.git")
    execute_process(
      COMMAND "${git_program}" -C "${SOURCE_DIRECTORY}" log -1 --format=%ct
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(package_time "${commit_time}")
    endif()
  endif()
  if(package_time STREQUAL "")
    set(changelog "${SOURCE_DIRECTORY}/packaging/changelog")
    include("${SOURCE_DIRECTORY}/packaging/changelog_time.cmake")
    set(package_time "${RCPCNV_CHANGELOG_EPOCH}")
  endif()
  # cpack itself reads it too, for the times in the package's own headers.
  set(ENV{SOURCE_DATE_EPOCH} "${package_time}")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
if(NOT staged)
  message(FATAL_ERROR "Nothing staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
# Every folder 0755, whatever the umask of the build that staged them.
file(CHMOD ${staged} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
     OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
execute_process(
  COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} ${staged}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Cannot set the time of the staged files: ${status}")
endif()
