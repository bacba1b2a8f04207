# Adds the 32-bit build's artefacts to a release that cmake/make-package.cmake
# made of the 64-bit build: the portable ZIP, the per-machine MSI for 32-bit
# Windows (cmake/TelmMedTool-win32.wxs), the symbols archive and the bill of
# materials, each named ...-win32, and SHA256SUMS made again over the whole
# release. The per-user setup stays the 64-bit build's.
#   cmake -DBINARY_DIR=<32-bit build tree> -DRELEASE_DIR=<the 64-bit tree's packages>
#         -DSHOTS_DIR=<the screenshots the 64-bit packages took> -P cmake/make-package-win32.cmake
# The exe is signed like the 64-bit one when TELM_SIGN_PFX names a
# certificate (cmake/sign-file.sh), and so is the MSI.
foreach(variable BINARY_DIR RELEASE_DIR SHOTS_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "usage: cmake -DBINARY_DIR=<32-bit tree> -DRELEASE_DIR=<folder> "
                            "-DSHOTS_DIR=<folder> -P make-package-win32.cmake")
    endif()
endforeach()
include(${BINARY_DIR}/package-settings.cmake)
set(source_dir ${TELM_SOURCE_DIR})
set(sign ${source_dir}/cmake/sign-file.sh)
# The 64-bit MSI, which the 32-bit one names on 64-bit Windows.
string(REPLACE "-win32" "-win64" win64_msi ${TELM_PACKAGE_NAME}.msi)

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status})")
    endif()
endfunction()

# The guide, with this package's file names in its commands.
run("rendering the user guide" /usr/bin/python3 ${source_dir}/cmake/render_guide.py
    ${source_dir}/docs/user-guide.zh-CN.md ${SHOTS_DIR} ${TELM_GUIDE_HTML}
    VERSION=${TELM_VERSION} FILE_VERSION=${TELM_FILE_VERSION} PACKAGE=${TELM_PACKAGE_NAME}
    HELP_LINK=${TELM_HELP_LINK} CONTACT=${TELM_CONTACT})

# The portable folder, staged under the name it has in the ZIP.
set(folder ${TELM_SHIP_DIR}/${TELM_PACKAGE_NAME})
file(REMOVE_RECURSE ${TELM_SHIP_DIR} ${TELM_PACKAGE_DIR})
file(MAKE_DIRECTORY ${folder} ${TELM_PACKAGE_DIR})
file(COPY_FILE ${TELM_STRIPPED_EXE} ${folder}/TelmMedTool.exe)
file(COPY_FILE ${TELM_GUIDE_HTML} ${folder}/user-guide.zh-CN.html)
file(COPY_FILE ${source_dir}/THIRD-PARTY-NOTICES.txt ${folder}/THIRD-PARTY-NOTICES.txt)
file(COPY_FILE ${TELM_ICON} ${TELM_SHIP_DIR}/TelmMedTool.ico)
run("signing the 32-bit exe" ${sign} ${folder}/TelmMedTool.exe)
run("packing the 32-bit ZIP" ${CMAKE_COMMAND} -E chdir ${TELM_SHIP_DIR}
    ${CMAKE_COMMAND} -E tar cf ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.zip --format=zip
    --mtime=1980-01-01 ${TELM_PACKAGE_NAME})

# wixl takes the source files relative to the folder it runs in.
set(msi ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.msi)
execute_process(COMMAND wixl -a x86 -o ${msi}
                        -D Version=${TELM_VERSION} -D UpgradeCode=${TELM_UPGRADE_CODE}
                        -D ProductCode=${TELM_PRODUCT_CODE} -D Win64Msi=${win64_msi}
                        -D Exe=${TELM_PACKAGE_NAME}/TelmMedTool.exe
                        -D HelpLink=${TELM_HELP_LINK} -D Contact=${TELM_CONTACT}
                        -D Guide=${TELM_PACKAGE_NAME}/user-guide.zh-CN.html
                        -D Notices=${TELM_PACKAGE_NAME}/THIRD-PARTY-NOTICES.txt
                        -D Icon=TelmMedTool.ico ${source_dir}/cmake/TelmMedTool-win32.wxs
                WORKING_DIRECTORY ${TELM_SHIP_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wixl failed on the 32-bit MSI (${status})")
endif()
# As for the 64-bit MSI: the exe is a versioned file, without a file hash.
run("setting the exe's version in the 32-bit MSI" msibuild ${msi} -q
    "UPDATE `File` SET `Version` = '${TELM_VERSION}.0', `Language` = '2052' WHERE `File` = 'TelmMedTool.exe'")
run("removing the exe's file hash from the 32-bit MSI" msibuild ${msi} -q
    "DELETE FROM `MsiFileHash` WHERE `File_` = 'TelmMedTool.exe'")
run("signing the 32-bit MSI" ${sign} ${msi})

set(symbols_dir ${BINARY_DIR}/symbols/${TELM_PACKAGE_NAME}-symbols)
file(REMOVE_RECURSE ${BINARY_DIR}/symbols)
file(MAKE_DIRECTORY ${symbols_dir})
file(COPY_FILE ${TELM_DEBUG_FILE} ${symbols_dir}/TelmMedTool.debug)
run("packing the 32-bit symbols" ${CMAKE_COMMAND} -E chdir ${BINARY_DIR}/symbols
    ${CMAKE_COMMAND} -E tar cf ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}-symbols.zip --format=zip
    --mtime=1980-01-01 ${TELM_PACKAGE_NAME}-symbols)

run("writing the 32-bit bill of materials" /usr/bin/python3 ${source_dir}/cmake/make_sbom.py
    ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.spdx.json ${TELM_VERSION} ${TELM_HELP_LINK}
    ${TELM_CXX_COMPILER} ${TELM_FAST_FLOAT_HEADER}
    ${folder}/TelmMedTool.exe ${folder}/user-guide.zh-CN.html ${folder}/THIRD-PARTY-NOTICES.txt)

# Into the release, and its sums over every artefact again.
file(GLOB made LIST_DIRECTORIES false ${TELM_PACKAGE_DIR}/*)
file(COPY ${made} DESTINATION ${RELEASE_DIR})
file(GLOB packages LIST_DIRECTORIES false RELATIVE ${RELEASE_DIR} ${RELEASE_DIR}/*)
list(REMOVE_ITEM packages SHA256SUMS)
list(SORT packages)
set(sums "")
foreach(package ${packages})
    file(SHA256 ${RELEASE_DIR}/${package} hash)
    string(APPEND sums "${hash}  ${package}\n")
endforeach()
file(WRITE ${RELEASE_DIR}/SHA256SUMS "${sums}")
foreach(package ${made})
    file(SIZE ${package} size)
    get_filename_component(name ${package} NAME)
    message(STATUS "${name}: ${size} bytes")
endforeach()
