# The version as the files of the program need it, all from TELM_VERSION
# (see CMakeLists.txt): the four-part file version that Windows shows, a
# configured header for C++ and the resource script, and the manifest.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "TELM_VERSION must be major.minor.patch, not '${TELM_VERSION}'")
endif()
set(TELM_FILE_VERSION ${PROJECT_VERSION}.0)
configure_file(${CMAKE_SOURCE_DIR}/resources/version.h.in
               ${CMAKE_BINARY_DIR}/generated/resources/version.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/app.manifest.in
               ${CMAKE_BINARY_DIR}/generated/resources/app.manifest @ONLY)
