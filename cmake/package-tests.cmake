# Tests of the packages (see cmake/packaging.cmake), included from
# tests/CMakeLists.txt after the end-to-end tests exist. The screenshots of
# the window come first, in the shared Wine session; the packages are made
# from them; the package test then installs, runs and uninstalls them in a
# Wine prefix of its own, so that installing touches no other test's state.
set_tests_properties(e2e_test_package_screenshots PROPERTIES FIXTURES_SETUP guide_shots)

add_test(NAME package_build
         COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${CMAKE_BINARY_DIR}
                 -P ${CMAKE_SOURCE_DIR}/cmake/make-package.cmake)
set_tests_properties(package_build PROPERTIES FIXTURES_REQUIRED guide_shots
                     FIXTURES_SETUP package TIMEOUT 600 RESOURCE_LOCK packages)

set_tests_properties(e2e_test_package PROPERTIES FIXTURES_REQUIRED package)

# --- Deployment: the MSI, signing, the stripped and reproducible exe. ---
# The tests read the version and the product identity from here, never
# typing them again. A second tree configured with another version builds
# the exe alone and packs it (signed with a throw-away certificate, reusing
# this tree's screenshots): the version test, the MSI upgrade and the
# signing tests use its packages. The other version is the next minor
# release of this one, so that whatever version CMakeLists.txt holds, the
# upgrade tests compare two versions, the other one the newer.
math(EXPR telm_next_minor "${PROJECT_VERSION_MINOR} + 1")
set(TELM_OTHER_VERSION ${PROJECT_VERSION_MAJOR}.${telm_next_minor}.0)
set(TELM_OTHER_DIR ${CMAKE_BINARY_DIR}/other-version)
# The toolchain file as the extra builds take it, whatever form it was given in.
if(IS_ABSOLUTE "${CMAKE_TOOLCHAIN_FILE}" OR NOT CMAKE_TOOLCHAIN_FILE)
    set(telm_toolchain "${CMAKE_TOOLCHAIN_FILE}")
else()
    set(telm_toolchain ${CMAKE_SOURCE_DIR}/${CMAKE_TOOLCHAIN_FILE})
endif()
set(TELM_PACKAGE_TEST_ENV
    "TELM_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "TELM_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "TELM_EXE=$<TARGET_FILE:TelmMedTool>"
    "TELM_UNINSTALL_CORE=${TELM_UNINSTALL_CORE_NAME}.exe"
    "TELM_DRIVER=$<TARGET_FILE:telm_driver>"
    "TELM_VERSION=${PROJECT_VERSION}"
    "TELM_UPGRADE_CODE=${TELM_UPGRADE_CODE}"
    "TELM_WIN32_DIR=${TELM_WIN32_DIR}"
    "TELM_OTHER_VERSION=${TELM_OTHER_VERSION}"
    "TELM_OTHER_DIR=${TELM_OTHER_DIR}"
    "TELM_TOOLCHAIN_FILE=${telm_toolchain}"
    "TELM_C_COMPILER=${CMAKE_C_COMPILER}"
    "TELM_BUILD_TYPE=${CMAKE_BUILD_TYPE}")

set(DEPLOY_DIR ${CMAKE_SOURCE_DIR}/tests/deploy)
# The package test reads the packages' places through tests/deploy/deploy.py.
# Every test that reads the release folder holds the packages lock, as do
# those that write it: package_msi packs the release again, in place.
set_property(TEST e2e_test_package APPEND PROPERTY ENVIRONMENT ${TELM_PACKAGE_TEST_ENV})
set_property(TEST e2e_test_package APPEND PROPERTY RESOURCE_LOCK packages)

# telm_package_test(NAME SCRIPT): a pytest file of tests/deploy/.
function(telm_package_test name script)
    add_test(NAME ${name} COMMAND /usr/bin/python3 -m pytest -p no:cacheprovider -q -rfE
                                  ${DEPLOY_DIR}/${script})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${TELM_PACKAGE_TEST_ENV}"
                         TIMEOUT 900 RESOURCE_LOCK packages)
endfunction()

add_test(NAME package_other_version
         COMMAND /usr/bin/python3 ${DEPLOY_DIR}/make_other_version.py)
set_tests_properties(package_other_version PROPERTIES ENVIRONMENT "${TELM_PACKAGE_TEST_ENV}"
                     FIXTURES_REQUIRED guide_shots FIXTURES_SETUP other_version
                     TIMEOUT 900 RESOURCE_LOCK packages)

telm_package_test(package_version test_version.py)
telm_package_test(package_msi test_msi.py)
telm_package_test(package_signing test_signing.py)
telm_package_test(package_nsis_running test_nsis_running.py)
telm_package_test(package_nsis_refusals test_nsis_refusals.py)
telm_package_test(package_sbom test_sbom.py)
telm_package_test(package_nsis_uninstall test_nsis_uninstall.py)
set_tests_properties(package_version package_msi package_signing package_nsis_running
                     package_nsis_refusals package_sbom package_nsis_uninstall
                     PROPERTIES FIXTURES_REQUIRED "package;other_version")
# The shipped exes beside planted DLLs of the names they delay-load.
telm_package_test(package_dll_search test_dll_search.py)
set_tests_properties(package_dll_search PROPERTIES FIXTURES_REQUIRED package)
telm_package_test(exe_reproducible test_reproducible.py)
set_tests_properties(exe_reproducible PROPERTIES FIXTURES_REQUIRED package)
# A version edited in CMakeLists.txt reaches the exe on the next build of an
# existing tree, and -DTELM_VERSION overrides it (a copy of the sources in a
# tree of its own that builds the exe alone).
telm_package_test(version_edit test_version_edit.py)
# The licence texts of the notices against the Debian copyright files they
# come from; needs no package.
telm_package_test(package_notices test_notices.py)

# Nothing that ships imports a function that Windows 7 SP1 without updates
# lacks: the exes (read with their symbols, for the delay-import table), the
# setup (whose stub is also the uninstaller NSIS writes) and every NSIS plugin
# of the setup's target (x86-unicode, the stub's), whichever of them it packs.
# (The 32-bit tree checks its exes as exe_minimum_windows; the setup that
# holds them is made here.)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    file(GLOB TELM_NSIS_PLUGINS /usr/share/nsis/Plugins/x86-unicode/*.dll)
    add_test(NAME package_minimum_windows
             COMMAND python3 ${DEPLOY_DIR}/check_minimum_windows.py
                     $<TARGET_FILE:TelmMedTool> $<TARGET_FILE:telm_uninstall>
                     ${TELM_PACKAGE_DIR}/${TELM_SETUP_NAME} ${TELM_NSIS_PLUGINS})
    set_tests_properties(package_minimum_windows PROPERTIES FIXTURES_REQUIRED package
                         RESOURCE_LOCK packages)
endif()

# The 32-bit build's packages beside the 64-bit ones (the 32-bit tree of the
# same sources, TELM_WIN32_DIR of cmake/packaging.cmake): its ZIP, MSI,
# symbols and bill of materials join the release and its SHA256SUMS. Its
# files are staged by package_build, whose setup holds both builds.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_test(NAME package_build_win32
             COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${TELM_WIN32_DIR} -DSTEP=package
                     -DRELEASE_TREE=${CMAKE_BINARY_DIR}
                     -P ${CMAKE_SOURCE_DIR}/cmake/make-package-win32.cmake)
    # After package_msi, which packs the 64-bit release again (and so removes
    # what this adds to it).
    set_tests_properties(package_build_win32 PROPERTIES FIXTURES_REQUIRED package
                         FIXTURES_SETUP package_win32 DEPENDS package_msi
                         TIMEOUT 600 RESOURCE_LOCK packages)
    telm_package_test(package_msi_win32 test_msi_win32.py)
    set_tests_properties(package_msi_win32 PROPERTIES FIXTURES_REQUIRED package_win32)
    # The one setup installs the build that fits the Windows it runs on.
    telm_package_test(package_setup_both test_setup_both.py)
    set_tests_properties(package_setup_both PROPERTIES FIXTURES_REQUIRED package)
    # The 32-bit build's bill of materials is read beside the 64-bit one's.
    set_property(TEST package_sbom APPEND PROPERTY FIXTURES_REQUIRED package_win32)
    # The 32-bit exes are held to Windows 7 in their own tree (exe_minimum_windows).
endif()
