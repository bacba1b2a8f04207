# The version as the files of the program need it, all from TELM_VERSION
# (see CMakeLists.txt): the four-part file version that Windows shows, a
# configured header for C++ and the resource script, and the manifest.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "TELM_VERSION must be major.minor.patch, not '${TELM_VERSION}'")
endif()
set(TELM_FILE_VERSION ${PROJECT_VERSION}.0)
configure_file(${CMAKE_SOURCE_DIR}/resources/version.h.in
               ${CMAKE_BINARY_DIR}/generated/resources/version.h @ONLY)
# The manifest names the processor of this build (Windows will not start an
# exe whose manifest names another) and ships without its comments, which
# are for the reader of the source, not bytes in every exe.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(TELM_MANIFEST_PROCESSOR x86)
else()
    set(TELM_MANIFEST_PROCESSOR amd64)
endif()
file(READ ${CMAKE_SOURCE_DIR}/resources/app.manifest.in manifest)
string(REGEX REPLACE "[ ]*<!--[^>]*-->\n" "" manifest "${manifest}")
string(CONFIGURE "${manifest}" manifest @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/resources/app.manifest CONTENT "${manifest}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/resources/app.manifest.in)
