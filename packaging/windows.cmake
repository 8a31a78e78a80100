# The Windows installation: rcpcnv.exe, README.md and the licence terms side
# by side in one folder, and the ZIP that `cpack` makes of it, whose folder
# rcpcnv-VERSION-windows-x86_64 a user unpacks wherever suits.

install(TARGETS rcpcnv RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION .
        RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME rcpcnv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "RCPCNV authors")
set(CPACK_PACKAGE_FILE_NAME
    rcpcnv-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
