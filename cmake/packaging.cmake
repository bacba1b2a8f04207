# The packages a hospital's IT deploys: a portable ZIP folder and a per-user
# NSIS installer (the project's own template, cmake/NSIS.template.in), made by
# CPack, and a per-machine MSI made by wixl (cmake/TelmMedTool.wxs); each
# holds the stripped exe, the user guide rendered to HTML and the third-party
# notices, all staged in ship/ (and signed there when a certificate is given,
# see cmake/sign-file.sh). Names inside the packages stay ASCII: the ZIP and
# NSIS tools mangle others.
#
# The guide shows screenshots that the end-to-end tests take of the current
# program, so the packages are made after them: cmake/make-package.cmake
# renders the guide and runs CPack (see the package_build test and
# `make package`).

set(TELM_GUIDE_DIR ${CMAKE_BINARY_DIR}/guide)
set(TELM_GUIDE_HTML ${TELM_GUIDE_DIR}/user-guide.zh-CN.html)
set(TELM_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packages)
set(TELM_SHIP_DIR ${CMAKE_BINARY_DIR}/ship)
# win64 or win32 (cmake/mingw-w64-i686.cmake), the build the packages hold.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(TELM_ARCHITECTURE win32)
else()
    set(TELM_ARCHITECTURE win64)
endif()
set(TELM_PACKAGE_NAME TelmMedTool-${PROJECT_VERSION}-${TELM_ARCHITECTURE})

# The MSI's product identity. The UpgradeCode never changes; the ProductCode
# is derived from it and the version, so that two builds of one version are
# one product and a new version is a new product that upgrades the old one.
set(TELM_UPGRADE_CODE C64113A8-3511-4618-86A0-E4C2CC795455)
# The 32-bit MSI is a product of its own (one PC holds one of the two): its
# UpgradeCode is derived from the 64-bit one, so is never typed twice.
if(TELM_ARCHITECTURE STREQUAL win32)
    string(UUID TELM_UPGRADE_CODE NAMESPACE ${TELM_UPGRADE_CODE} NAME "TelmMedTool win32"
           TYPE SHA1 UPPER)
endif()
string(UUID TELM_PRODUCT_CODE NAMESPACE ${TELM_UPGRADE_CODE} NAME "TelmMedTool ${PROJECT_VERSION}"
       TYPE SHA1 UPPER)

# The one per-user setup of both builds, made in the 64-bit tree: it installs
# the build that fits the running Windows, so its name carries no build.
set(TELM_SETUP_NAME TelmMedTool-${PROJECT_VERSION}-setup.exe)
# The 32-bit build tree of the same sources (`make build-win32`), whose files
# the setup holds beside the 64-bit ones and whose packages join the release.
if(TELM_ARCHITECTURE STREQUAL win64)
    set(TELM_WIN32_DIR ${CMAKE_BINARY_DIR}/../win32 CACHE PATH
        "The 32-bit build tree of the same sources, whose files the setup and the release hold")
    get_filename_component(TELM_WIN32_DIR ${TELM_WIN32_DIR} ABSOLUTE)
endif()

# The stub that makensis builds the setup and its uninstaller from (32-bit,
# so that it starts on 32-bit Windows too; Unicode; solid LZMA: the
# template's Target and CPACK_NSIS_COMPRESSOR below); the bill of materials
# names NSIS by the Debian package that holds it.
find_file(TELM_NSIS_STUB lzma_solid-x86-unicode PATHS /usr/share/nsis/Stubs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TELM_NSIS_STUB)
    message(FATAL_ERROR "the NSIS stub lzma_solid-x86-unicode was not found: install nsis")
endif()

# What cmake/make-package.cmake needs of this configuration.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package-settings.cmake CONTENT [[
set(TELM_SOURCE_DIR "@CMAKE_SOURCE_DIR@")
set(TELM_VERSION "@PROJECT_VERSION@")
set(TELM_FILE_VERSION "@TELM_FILE_VERSION@")
set(TELM_PACKAGE_NAME "@TELM_PACKAGE_NAME@")
set(TELM_PACKAGE_DIR "@TELM_PACKAGE_DIR@")
set(TELM_SHIP_DIR "@TELM_SHIP_DIR@")
set(TELM_GUIDE_HTML "@TELM_GUIDE_HTML@")
set(TELM_STRIPPED_EXE "@CMAKE_BINARY_DIR@/stripped/TelmMedTool.exe")
set(TELM_UNINSTALL_EXE "@CMAKE_BINARY_DIR@/stripped/@TELM_UNINSTALL_NAME@.exe")
set(TELM_UNINSTALL_CORE_NAME "@TELM_UNINSTALL_CORE_NAME@")
set(TELM_DEBUG_FILE "@CMAKE_BINARY_DIR@/TelmMedTool.debug")
set(TELM_EXE_MAP "@CMAKE_BINARY_DIR@/TelmMedTool.map")
set(TELM_UNINSTALL_MAP "@CMAKE_BINARY_DIR@/@TELM_UNINSTALL_NAME@.map")
set(TELM_NSIS_STUB "@TELM_NSIS_STUB@")
set(TELM_SETUP_NAME "@TELM_SETUP_NAME@")
set(TELM_WIN32_DIR "@TELM_WIN32_DIR@")
set(TELM_ICON "@CMAKE_BINARY_DIR@/resources/app.ico")
set(TELM_UPGRADE_CODE "@TELM_UPGRADE_CODE@")
set(TELM_PRODUCT_CODE "@TELM_PRODUCT_CODE@")
set(TELM_HELP_LINK "@TELM_HELP_LINK@")
set(TELM_CONTACT "@TELM_CONTACT@")
set(TELM_CXX_COMPILER "@CMAKE_CXX_COMPILER@")
set(TELM_FAST_FLOAT_HEADER "@TELM_FAST_FLOAT_ROOT@/fast_float/fast_float.h")
]] @ONLY)

# CPack installs what is already built rather than building everything
# (the tests included) again: the package step runs after the build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
install(PROGRAMS ${TELM_SHIP_DIR}/TelmMedTool.exe DESTINATION .)
install(FILES ${TELM_SHIP_DIR}/user-guide.zh-CN.html ${TELM_SHIP_DIR}/THIRD-PARTY-NOTICES.txt
        DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME TelmMedTool)
set(CPACK_PACKAGE_VENDOR TelmMedSuite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Varnel pediatric dehydration fluid plan")
set(CPACK_PACKAGE_FILE_NAME ${TELM_PACKAGE_NAME})
set(CPACK_PACKAGE_INSTALL_DIRECTORY TelmMedTool)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY TelmMedTool)
set(CPACK_PACKAGE_DIRECTORY ${TELM_PACKAGE_DIR})
# The ZIP unpacks to one folder named like the package.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_TELM_FILE_VERSION ${TELM_FILE_VERSION})  # from cmake/version.cmake
set(CPACK_TELM_FINALIZE_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/finalize-uninstaller.sh)
set(CPACK_TELM_UNINSTALL_CORE_COPY ${TELM_SHIP_DIR}/${TELM_UNINSTALL_CORE_NAME}.exe)
string(REGEX REPLACE "\\.exe$" "" CPACK_TELM_SETUP_FILE_NAME ${TELM_SETUP_NAME})

set(CPACK_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack-generators.cmake)
set(CPACK_NSIS_PACKAGE_NAME TelmMedTool)
set(CPACK_NSIS_DISPLAY_NAME TelmMedTool)
set(CPACK_NSIS_INSTALLED_ICON_NAME TelmMedTool.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/resources/app.ico)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The entry starts Uninstall.exe (staged and signed in ship/, but installed
# by the installer alone), which runs the uninstaller NSIS writes under
# another name; what both say and return is written in CMakeLists.txt.
set(CPACK_NSIS_UNINSTALL_NAME ${TELM_UNINSTALL_CORE_NAME})
set(CPACK_TELM_UNINSTALL_FRONT_NAME ${TELM_UNINSTALL_NAME}.exe)
set(CPACK_TELM_UNINSTALL_FRONT ${TELM_SHIP_DIR}/${CPACK_TELM_UNINSTALL_FRONT_NAME})
set(CPACK_TELM_EXIT_RUNNING ${TELM_EXIT_RUNNING})
set(CPACK_TELM_EXIT_INCOMPLETE ${TELM_EXIT_INCOMPLETE})
# Where the Add/Remove entries of both installers send users (CMakeLists.txt).
set(CPACK_TELM_HELP_LINK ${TELM_HELP_LINK})
set(CPACK_TELM_CONTACT ${TELM_CONTACT})
set(CPACK_TELM_UNINSTALL_TITLE ${TELM_UNINSTALL_TITLE})
set(CPACK_TELM_UNINSTALL_WHILE_RUNNING "${TELM_UNINSTALL_WHILE_RUNNING}")

include(CPack)
