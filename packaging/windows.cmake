# The Windows installation and the ZIP that `cpack` makes of it: one folder
# rcpcnv (no version in its name, so that a Path entry outlives the next
# release) holding rcpcnv.exe, the browser page where RCPCNV_WEB_PAGE is
# one, READ ME.txt, an example export with its conversion, and the licence
# as plain text. The texts have Windows' line ends (CR LF).

# The page is the web preset's, where that build has made it before this
# one is configured, as for the Debian package (packaging/CMakeLists.txt).
set(RCPCNV_WEB_PAGE ${PROJECT_SOURCE_DIR}/build/web/rcpcnv.html CACHE FILEPATH
    "The browser page (its built HTML file) to put in the Windows ZIP")
set(folder rcpcnv)
set(texts ${PROJECT_BINARY_DIR}/windows-texts)

install(TARGETS rcpcnv RUNTIME DESTINATION ${folder})
install(FILES ${PROJECT_SOURCE_DIR}/examples/family.txt
              ${PROJECT_SOURCE_DIR}/examples/family.dkf
        DESTINATION ${folder}/examples)

set(RCPCNV_PAGE_PARAGRAPH "")
if(NOT EXISTS "${RCPCNV_WEB_PAGE}")
  message(STATUS "The Windows ZIP without the browser page: no file "
                 "'${RCPCNV_WEB_PAGE}' (RCPCNV_WEB_PAGE)")
else()
  get_filename_component(page_name ${RCPCNV_WEB_PAGE} NAME)
  install(FILES ${RCPCNV_WEB_PAGE} DESTINATION ${folder})
  set(RCPCNV_PAGE_PARAGRAPH "
The easiest way: double-click ${page_name}, choose your export in the
page that opens in your web browser, and save the converted file. It
works offline, and nothing leaves the computer.
")
  # (The line ends of a text put in are its own.)
  string(REPLACE "\n" "\r\n" RCPCNV_PAGE_PARAGRAPH "${RCPCNV_PAGE_PARAGRAPH}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/read_me_windows.txt.in
               "${texts}/READ ME.txt" @ONLY NEWLINE_STYLE CRLF)
install(FILES "${texts}/READ ME.txt" DESTINATION ${folder})

# The licence in plain words, from the terms in Debian's format in
# packaging/copyright: the holders and the Expat text, unindented.
file(READ ${PROJECT_SOURCE_DIR}/packaging/copyright terms)
string(REGEX MATCH "\nCopyright: ([^\n]*)" holders "${terms}")
set(holders ${CMAKE_MATCH_1})
string(REGEX MATCH "\nLicense: Expat\n( [^\n]*\n)+$" expat "${terms}")
string(REGEX REPLACE "^\nLicense: Expat\n" "" expat "${expat}")
string(REGEX REPLACE "(^|\n) \\.\n" "\\1\n" expat "${expat}")
string(REGEX REPLACE "(^|\n) " "\\1" expat "${expat}")
if(NOT holders OR NOT expat)
  message(FATAL_ERROR "packaging/copyright: no Copyright or Expat text")
endif()
string(CONCAT licence "RCPCNV, the Expat licence (often called the MIT "
       "licence)\n\nCopyright (c) ${holders}\n\n${expat}")
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${texts}/LICENSE.txt.new "${licence}")
# Rewritten only when it changed, so that its time, and the build, stay.
file(COPY_FILE ${texts}/LICENSE.txt.new ${texts}/LICENSE.txt ONLY_IF_DIFFERENT)
install(FILES ${texts}/LICENSE.txt DESTINATION ${folder})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME rcpcnv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "RCPCNV authors")
set(CPACK_PACKAGE_FILE_NAME
    rcpcnv-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
# The folder rcpcnv is the ZIP's only entry at the top.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# (rcpcnv.exe is stripped when it is linked.)
set(CPACK_STRIP_FILES OFF)
# The entries' times from SOURCE_DATE_EPOCH or the last commit, as in the
# Debian package: the same commit gives the same ZIP.
configure_file(${PROJECT_SOURCE_DIR}/packaging/prepare_zip.cmake.in
               ${PROJECT_BINARY_DIR}/prepare_zip.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/prepare_zip.cmake)
include(CPack)
