# Makes every artefact of a release in BINARY_DIR/packages: the portable ZIP
# and the per-user installer (CPack), the per-machine MSI (wixl), the symbols
# archive for crash analysis, the bill of materials (SPDX, cmake/make_sbom.py)
# and SHA256SUMS over them all.
#   cmake -DBINARY_DIR=<cross build tree> [-DSHOTS_DIR=<folder>] -P cmake/make-package.cmake
# The user guide is rendered with the screenshots that the end-to-end tests
# took of the current program (BINARY_DIR/guide/shots unless SHOTS_DIR says
# otherwise). Old packages are removed first, so what is there always comes
# from this build. When TELM_SIGN_PFX names a code-signing certificate, the
# exe, Uninstall.exe, the uninstaller, the setup exe and the MSI are signed
# (cmake/sign-file.sh).
if(NOT BINARY_DIR)
    message(FATAL_ERROR "usage: cmake -DBINARY_DIR=<build tree> -P make-package.cmake")
endif()
include(${BINARY_DIR}/package-settings.cmake)
set(source_dir ${TELM_SOURCE_DIR})
set(sign ${source_dir}/cmake/sign-file.sh)
if(NOT SHOTS_DIR)
    set(SHOTS_DIR ${BINARY_DIR}/guide/shots)
endif()

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status})")
    endif()
endfunction()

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

if("$ENV{TELM_SIGN_PFX}" STREQUAL "")
    message(STATUS "TELM_SIGN_PFX is not set: the packages are not signed")
else()
    message(STATUS "Signing with $ENV{TELM_SIGN_PFX}")
endif()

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

run("CPack" ${CMAKE_CPACK_COMMAND} --config ${BINARY_DIR}/CPackConfig.cmake)
set(setup ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}-setup.exe)
run("signing the installer" ${sign} ${setup})

# wixl takes the source files relative to the folder it runs in.
set(msi ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.msi)
execute_process(COMMAND wixl -a x64 -o ${msi}
                        -D Version=${TELM_VERSION} -D UpgradeCode=${TELM_UPGRADE_CODE}
                        -D ProductCode=${TELM_PRODUCT_CODE} -D Exe=TelmMedTool.exe
                        -D HelpLink=${TELM_HELP_LINK} -D Contact=${TELM_CONTACT}
                        -D Guide=user-guide.zh-CN.html -D Notices=THIRD-PARTY-NOTICES.txt
                        -D Icon=TelmMedTool.ico ${source_dir}/cmake/TelmMedTool.wxs
                WORKING_DIRECTORY ${TELM_SHIP_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wixl failed (${status})")
endif()
# wixl leaves the File table's version empty (it knows no DefaultVersion):
# the exe gets its version there, as Windows Installer expects of a
# versioned file, and so no file hash.
run("setting the exe's version in the MSI" msibuild ${msi} -q
    "UPDATE `File` SET `Version` = '${TELM_VERSION}.0', `Language` = '2052' WHERE `File` = 'TelmMedTool.exe'")
run("removing the exe's file hash from the MSI" msibuild ${msi} -q
    "DELETE FROM `MsiFileHash` WHERE `File_` = 'TelmMedTool.exe'")
run("signing the MSI" ${sign} ${msi})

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

# What reaches a ward computer, as signed, and what is linked into it.
run("writing the bill of materials" /usr/bin/python3 ${source_dir}/cmake/make_sbom.py
    ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.spdx.json ${TELM_VERSION} ${TELM_HELP_LINK}
    ${TELM_CXX_COMPILER} ${TELM_FAST_FLOAT_HEADER}
    ${TELM_SHIP_DIR}/TelmMedTool.exe ${TELM_SHIP_DIR}/${uninstall_name}
    ${TELM_SHIP_DIR}/user-guide.zh-CN.html ${TELM_SHIP_DIR}/THIRD-PARTY-NOTICES.txt)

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
