# The 32-bit build's part of a release whose per-user setup and 64-bit
# packages cmake/make-package.cmake makes in the 64-bit tree.
#   cmake -DBINARY_DIR=<32-bit tree> -DSTEP=stage -DSHOTS_DIR=<folder> -P make-package-win32.cmake
#     stages the 32-bit files, signed, in the 32-bit tree's ship folder: the
#     portable folder (exe, guide, notices, as the ZIP and the MSI hold them),
#     Uninstall.exe and the icon. make-package.cmake runs it before makensis,
#     since the one setup holds both builds.
#   cmake -DBINARY_DIR=<32-bit tree> -DSTEP=package -DRELEASE_TREE=<64-bit tree> -P ...
#     from the staged files: the portable ZIP, the per-machine MSI for 32-bit
#     Windows (cmake/make-msi.cmake, ARCH x86), the symbols archive and the
#     bill of materials, each named ...-win32, into the 64-bit tree's packages,
#     and SHA256SUMS made again over the whole release.
# The exe and Uninstall.exe are signed like the 64-bit ones when
# TELM_SIGN_PFX names a certificate (cmake/sign-file.sh), and so is the MSI.
if(NOT BINARY_DIR OR NOT (STEP STREQUAL "stage" OR STEP STREQUAL "package"))
    message(FATAL_ERROR "usage: cmake -DBINARY_DIR=<32-bit tree> -DSTEP=stage|package "
                        "[-DSHOTS_DIR=<folder>] [-DRELEASE_TREE=<64-bit tree>] "
                        "-P make-package-win32.cmake")
endif()
include(${BINARY_DIR}/package-settings.cmake)
set(source_dir ${TELM_SOURCE_DIR})
set(sign ${source_dir}/cmake/sign-file.sh)
include(${source_dir}/cmake/release-epoch.cmake)
# The portable folder, under the name it has in the ZIP.
set(folder ${TELM_SHIP_DIR}/${TELM_PACKAGE_NAME})
get_filename_component(uninstall_name ${TELM_UNINSTALL_EXE} NAME)

include(${CMAKE_CURRENT_LIST_DIR}/run-step.cmake)

if(STEP STREQUAL "stage")
    if(NOT SHOTS_DIR)
        message(FATAL_ERROR "STEP stage needs SHOTS_DIR, the screenshots of the guide")
    endif()
    # The guide, with this package's file names in its commands.
    run("rendering the user guide" /usr/bin/python3 ${source_dir}/cmake/render_guide.py
        ${source_dir}/docs/user-guide.zh-CN.md ${SHOTS_DIR} ${TELM_GUIDE_HTML}
        VERSION=${TELM_VERSION} FILE_VERSION=${TELM_FILE_VERSION} PACKAGE=${TELM_PACKAGE_NAME}
        HELP_LINK=${TELM_HELP_LINK} CONTACT=${TELM_CONTACT})
    file(REMOVE_RECURSE ${TELM_SHIP_DIR} ${TELM_PACKAGE_DIR})
    file(MAKE_DIRECTORY ${folder} ${TELM_PACKAGE_DIR})
    file(COPY_FILE ${TELM_STRIPPED_EXE} ${folder}/TelmMedTool.exe)
    file(COPY_FILE ${TELM_GUIDE_HTML} ${folder}/user-guide.zh-CN.html)
    file(COPY_FILE ${source_dir}/THIRD-PARTY-NOTICES.txt ${folder}/THIRD-PARTY-NOTICES.txt)
    file(COPY_FILE ${TELM_ICON} ${TELM_SHIP_DIR}/TelmMedTool.ico)
    # Uninstall.exe goes into the setup only.
    file(COPY_FILE ${TELM_UNINSTALL_EXE} ${TELM_SHIP_DIR}/${uninstall_name})
    run("signing the 32-bit exe" ${sign} ${folder}/TelmMedTool.exe)
    run("signing the 32-bit ${uninstall_name}" ${sign} ${TELM_SHIP_DIR}/${uninstall_name})
    file(GLOB_RECURSE staged ${TELM_SHIP_DIR}/*)
    run("dating the staged 32-bit files" touch -d @${TELM_EPOCH} ${staged})
    return()
endif()

# STEP package: the setup and its uninstaller are the 64-bit tree's.
if(NOT RELEASE_TREE)
    message(FATAL_ERROR "STEP package needs RELEASE_TREE, the 64-bit tree that made the setup")
endif()
function(read_release_settings)
    include(${RELEASE_TREE}/package-settings.cmake)
    set(release_dir ${TELM_PACKAGE_DIR} PARENT_SCOPE)
    set(setup ${TELM_PACKAGE_DIR}/${TELM_SETUP_NAME} PARENT_SCOPE)
    set(core ${TELM_SHIP_DIR}/${TELM_UNINSTALL_CORE_NAME}.exe PARENT_SCOPE)
endfunction()
read_release_settings()
foreach(staged ${folder}/TelmMedTool.exe ${TELM_SHIP_DIR}/${uninstall_name} ${setup} ${core})
    if(NOT EXISTS ${staged})
        message(FATAL_ERROR "${staged} is missing: cmake/make-package.cmake of the 64-bit tree "
                            "stages the 32-bit files and makes the setup first")
    endif()
endforeach()
file(REMOVE_RECURSE ${TELM_PACKAGE_DIR})
file(MAKE_DIRECTORY ${TELM_PACKAGE_DIR})

run("packing the 32-bit ZIP" ${CMAKE_COMMAND} -E chdir ${TELM_SHIP_DIR}
    ${CMAKE_COMMAND} -E tar cf ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.zip --format=zip
    --mtime=1980-01-01 ${TELM_PACKAGE_NAME})

run("making the 32-bit MSI" ${CMAKE_COMMAND} -DBINARY_DIR=${BINARY_DIR}
    -DMSI=${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.msi -DARCH=x86 -DFOLDER=${TELM_PACKAGE_NAME}
    -DEPOCH=${TELM_EPOCH} -P ${source_dir}/cmake/make-msi.cmake)

set(symbols_dir ${BINARY_DIR}/symbols/${TELM_PACKAGE_NAME}-symbols)
file(REMOVE_RECURSE ${BINARY_DIR}/symbols)
file(MAKE_DIRECTORY ${symbols_dir})
file(COPY_FILE ${TELM_DEBUG_FILE} ${symbols_dir}/TelmMedTool.debug)
run("packing the 32-bit symbols" ${CMAKE_COMMAND} -E chdir ${BINARY_DIR}/symbols
    ${CMAKE_COMMAND} -E tar cf ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}-symbols.zip --format=zip
    --mtime=1980-01-01 ${TELM_PACKAGE_NAME}-symbols)

# What of the 32-bit build reaches a ward computer, as signed, with what is
# linked into each exe (read from the maps of their links in this tree), and
# the setup that holds it, with the uninstaller NSIS writes there.
run("writing the 32-bit bill of materials" /usr/bin/python3 ${source_dir}/cmake/make_sbom.py
    --out ${TELM_PACKAGE_DIR}/${TELM_PACKAGE_NAME}.spdx.json --name ${TELM_PACKAGE_NAME}
    --version ${TELM_VERSION} --help-link ${TELM_HELP_LINK} --build-dir ${BINARY_DIR}
    --header fast_float=${TELM_FAST_FLOAT_HEADER}
    --linked ${folder}/TelmMedTool.exe=${TELM_EXE_MAP}
    --linked ${TELM_SHIP_DIR}/${uninstall_name}=${TELM_UNINSTALL_MAP}
    --nsis ${core} --nsis-stub ${TELM_NSIS_STUB} --setup ${setup}
    ${folder}/TelmMedTool.exe ${TELM_SHIP_DIR}/${uninstall_name} ${core}
    ${folder}/user-guide.zh-CN.html ${folder}/THIRD-PARTY-NOTICES.txt
    ${TELM_SHIP_DIR}/TelmMedTool.ico)

# Into the release, and its sums over every artefact again.
file(GLOB made LIST_DIRECTORIES false ${TELM_PACKAGE_DIR}/*)
file(COPY ${made} DESTINATION ${release_dir})
file(GLOB packages LIST_DIRECTORIES false RELATIVE ${release_dir} ${release_dir}/*)
list(REMOVE_ITEM packages SHA256SUMS)
list(SORT packages)
set(sums "")
foreach(package ${packages})
    file(SHA256 ${release_dir}/${package} hash)
    string(APPEND sums "${hash}  ${package}\n")
endforeach()
file(WRITE ${release_dir}/SHA256SUMS "${sums}")
foreach(package ${made})
    file(SIZE ${package} size)
    get_filename_component(name ${package} NAME)
    message(STATUS "${name}: ${size} bytes")
endforeach()
