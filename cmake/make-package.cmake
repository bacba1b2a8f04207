# Makes the 64-bit build's artefacts of a release in BINARY_DIR/packages: the
# portable ZIP and the per-user setup of both builds (CPack; the 32-bit
# build's files staged by cmake/make-package-win32.cmake in its own tree,
# TELM_WIN32_DIR), the per-machine MSI (wixl,
# cmake/make-msi.cmake), the symbols archive for crash analysis, the bill of
# materials (SPDX, cmake/make_sbom.py) and SHA256SUMS over them all.
#   cmake -DBINARY_DIR=<cross build tree> [-DSHOTS_DIR=<folder>] -P cmake/make-package.cmake
# The user guide is rendered with the screenshots that the end-to-end tests
# took of the current program (BINARY_DIR/guide/shots unless SHOTS_DIR says
# otherwise). Old packages are removed first, so what is there always comes
# from this build. When TELM_SIGN_PFX names a code-signing certificate, the
# exe, Uninstall.exe, the uninstaller, the setup exe and the MSI are signed
# (cmake/sign-file.sh); without one, BINARY_DIR/package-signing.txt says so
# (make package prints it last).
if(NOT BINARY_DIR)
    message(FATAL_ERROR "usage: cmake -DBINARY_DIR=<build tree> -P make-package.cmake")
endif()
include(${BINARY_DIR}/package-settings.cmake)
set(source_dir ${TELM_SOURCE_DIR})
set(sign ${source_dir}/cmake/sign-file.sh)
if(NOT SHOTS_DIR)
    set(SHOTS_DIR ${BINARY_DIR}/guide/shots)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/run-step.cmake)

# python-markdown is Debian's, seen only by /usr/bin/python3.
# The guide's version and package file names are this build's.
execute_process(COMMAND /usr/bin/python3 ${source_dir}/cmake/render_guide.py
                        ${source_dir}/docs/user-guide.zh-CN.md ${SHOTS_DIR} ${TELM_GUIDE_HTML}
                        VERSION=${TELM_VERSION} FILE_VERSION=${TELM_FILE_VERSION}
                        PACKAGE=${TELM_PACKAGE_NAME} HELP_LINK=${TELM_HELP_LINK}
                        CONTACT=${TELM_CONTACT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the user guide could not be rendered (are the screenshots "
                        "in ${SHOTS_DIR}? the test e2e_test_package_screenshots takes them)")
endif()

# Whether the packages are signed, said once more at the end of `make package`
# (its last line, from this file) so that an unsigned build is never mistaken
# for a release.
set(signing_note ${BINARY_DIR}/package-signing.txt)
set(signed_files "the 64-bit and 32-bit exes and uninstallers, the setup and both MSIs")
if("$ENV{TELM_SIGN_PFX}" STREQUAL "")
    set(note "Not signed (${signed_files}): set TELM_SIGN_PFX to a code-signing certificate "
             "(PKCS#12 .pfx) and TELM_SIGN_PASSWORD_FILE to a file holding its password, then "
             "make package again")
    string(CONCAT note ${note})
    message(STATUS "${note}")
    file(WRITE ${signing_note} "${note}\n")
else()
    message(STATUS "Signing with $ENV{TELM_SIGN_PFX}")
    file(WRITE ${signing_note} "Signed with $ENV{TELM_SIGN_PFX} (${signed_files})\n")
endif()

# The time that the packed files carry (the ZIP's entries, the MSI's cabinet
# and summary), so that two packagings of one commit agree: TELM_EPOCH.
include(${source_dir}/cmake/release-epoch.cmake)
set(epoch ${TELM_EPOCH})

# What every package holds, staged under the names it has there.
file(REMOVE_RECURSE ${TELM_SHIP_DIR} ${TELM_PACKAGE_DIR})
file(MAKE_DIRECTORY ${TELM_SHIP_DIR} ${TELM_PACKAGE_DIR})
file(COPY_FILE ${TELM_STRIPPED_EXE} ${TELM_SHIP_DIR}/TelmMedTool.exe)
file(COPY_FILE ${TELM_GUIDE_HTML} ${TELM_SHIP_DIR}/user-guide.zh-CN.html)
file(COPY_FILE ${source_dir}/THIRD-PARTY-NOTICES.txt ${TELM_SHIP_DIR}/THIRD-PARTY-NOTICES.txt)
file(COPY_FILE ${TELM_ICON} ${TELM_SHIP_DIR}/TelmMedTool.ico)
# Uninstall.exe goes into the installer only (cmake/packaging.cmake).
get_filename_component(uninstall_name ${TELM_UNINSTALL_EXE} NAME)
file(COPY_FILE ${TELM_UNINSTALL_EXE} ${TELM_SHIP_DIR}/${uninstall_name})
run("signing the exe" ${sign} ${TELM_SHIP_DIR}/TelmMedTool.exe)
run("signing ${uninstall_name}" ${sign} ${TELM_SHIP_DIR}/${uninstall_name})
file(GLOB staged ${TELM_SHIP_DIR}/*)
run("dating the staged files" touch -d @${epoch} ${staged})

# The 32-bit build's files, staged and signed in its own tree: the setup
# installs them on 32-bit Windows (cmake/NSIS.template.in).
if(NOT EXISTS ${TELM_WIN32_DIR}/package-settings.cmake)
    message(FATAL_ERROR "the setup holds the 32-bit build too: build it first in "
                        "${TELM_WIN32_DIR} (make build-win32)")
endif()
run("staging the 32-bit build" ${CMAKE_COMMAND} -DBINARY_DIR=${TELM_WIN32_DIR} -DSTEP=stage
    -DSHOTS_DIR=${SHOTS_DIR} -P ${source_dir}/cmake/make-package-win32.cmake)
function(read_win32_settings)
    include(${TELM_WIN32_DIR}/package-settings.cmake)
    get_filename_component(uninstall_name ${TELM_UNINSTALL_EXE} NAME)
    set(x86_folder ${TELM_SHIP_DIR}/${TELM_PACKAGE_NAME} PARENT_SCOPE)
    set(x86_front ${TELM_SHIP_DIR}/${uninstall_name} PARENT_SCOPE)
endfunction()
read_win32_settings()

run("CPack" ${CMAKE_CPACK_COMMAND} --config ${BINARY_DIR}/CPackConfig.cmake
    -D CPACK_TELM_X86_FOLDER=${x86_folder} -D CPACK_TELM_X86_FRONT=${x86_front})
set(setup ${TELM_PACKAGE_DIR}/${TELM_SETUP_NAME})
run("signing the installer" ${sign} ${setup})

set(msi ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.msi)
run("making the MSI" ${CMAKE_COMMAND} -DBINARY_DIR=${BINARY_DIR} -DMSI=${msi} -DARCH=x64
    -DEXE=TelmMedTool.exe -DEPOCH=${epoch} -P ${source_dir}/cmake/make-msi.cmake)

# The debug information of the shipped exe, which names it by its debug link.
set(symbols_dir ${BINARY_DIR}/symbols/${TELM_PACKAGE_NAME}-symbols)
file(REMOVE_RECURSE ${BINARY_DIR}/symbols)
file(MAKE_DIRECTORY ${symbols_dir})
file(COPY_FILE ${TELM_DEBUG_FILE} ${symbols_dir}/TelmMedTool.debug)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf
                        ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}-symbols.zip --format=zip
                        --mtime=1980-01-01 ${TELM_PACKAGE_NAME}-symbols
                WORKING_DIRECTORY ${BINARY_DIR}/symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the symbols archive could not be made")
endif()

# What reaches a ward computer, as signed, what is linked into each exe (read
# from the maps of their links) and what NSIS put into the setup and the
# uninstaller it writes (kept in ship/ while makensis ran). The icon is the
# one the MSI leaves in Windows Installer's folder for its Add/Remove entry.
set(core ${TELM_SHIP_DIR}/${TELM_UNINSTALL_CORE_NAME}.exe)
if(NOT EXISTS ${core})
    message(FATAL_ERROR "makensis kept no copy of the uninstaller (${core})")
endif()
run("writing the bill of materials" /usr/bin/python3 ${source_dir}/cmake/make_sbom.py
    --out ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.spdx.json --name ${TELM_PACKAGE_NAME}
    --version ${TELM_VERSION}
    --help-link ${TELM_HELP_LINK} --build-dir ${BINARY_DIR}
    --header fast_float=${TELM_FAST_FLOAT_HEADER}
    --linked ${TELM_SHIP_DIR}/TelmMedTool.exe=${TELM_EXE_MAP}
    --linked ${TELM_SHIP_DIR}/${uninstall_name}=${TELM_UNINSTALL_MAP}
    --nsis ${core} --nsis-stub ${TELM_NSIS_STUB} --setup ${setup}
    ${TELM_SHIP_DIR}/TelmMedTool.exe ${TELM_SHIP_DIR}/${uninstall_name} ${core}
    ${TELM_SHIP_DIR}/user-guide.zh-CN.html ${TELM_SHIP_DIR}/THIRD-PARTY-NOTICES.txt
    ${TELM_SHIP_DIR}/TelmMedTool.ico)

file(GLOB packages LIST_DIRECTORIES false RELATIVE ${TELM_PACKAGE_DIR} ${TELM_PACKAGE_DIR}/*)
list(SORT packages)
set(sums "")
foreach(package ${packages})
    file(SHA256 ${TELM_PACKAGE_DIR}/${package} hash)
    string(APPEND sums "${hash}  ${package}\n")
    file(SIZE ${TELM_PACKAGE_DIR}/${package} size)
    message(STATUS "${package}: ${size} bytes")
endforeach()
file(WRITE ${TELM_PACKAGE_DIR}/SHA256SUMS "${sums}")
