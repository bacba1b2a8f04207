# Makes the per-machine MSI from the files staged in the ship folder (wixl,
# cmake/TelmMedTool.wxs), and signs it when a certificate is given.
#   cmake -DBINARY_DIR=<build tree> -DMSI=<file> [-DARCH=x64|x86] [-DFOLDER=<folder>]
#         [-DEXE=TelmMedTool.exe] -DEPOCH=<seconds> -P cmake/make-msi.cmake
# ARCH x64 packs the 64-bit build, x86 the 32-bit one for 32-bit Windows (the
# tree BINARY_DIR is then the 32-bit build's, with its own product identity).
# FOLDER, relative to the ship folder, holds the exe, the guide and the
# notices (the ship folder itself unless given); the icon is the ship
# folder's.
# Two packagings of one commit give the same bytes, so that a second copy of
# a release is the same package to Windows Installer (a repair, not error
# 1638): the staged files carry the commit's time (cmake/make-package.cmake),
# the summary's times are set to EPOCH (cmake/msi_fixed_times.py), and the
# PackageCode is a name-based UUID of the hash of everything else.
if(NOT BINARY_DIR OR NOT MSI OR NOT EPOCH)
    message(FATAL_ERROR "usage: cmake -DBINARY_DIR=<build tree> -DMSI=<file> -DEPOCH=<seconds>"
                        " [-DARCH=x64] [-DEXE=TelmMedTool.exe] -P make-msi.cmake")
endif()
include(${BINARY_DIR}/package-settings.cmake)
if(NOT ARCH)
    set(ARCH x64)
endif()
if(NOT EXE)
    set(EXE TelmMedTool.exe)
endif()
if(FOLDER)
    set(files ${FOLDER}/)
else()
    set(files "")
endif()
# The summary's title and platform, as Windows Installer names the platform.
if(ARCH STREQUAL x86)
    set(title "TelmMedTool ${TELM_VERSION} (32-bit)")
    set(platform Intel)
    # On 64-bit Windows the 32-bit MSI refuses and names the 64-bit one.
    string(REPLACE "-win32" "-win64" win64_msi ${TELM_PACKAGE_NAME}.msi)
    set(arch_defines -D Win64Msi=${win64_msi})
elseif(ARCH STREQUAL x64)
    set(title "TelmMedTool ${TELM_VERSION}")
    set(platform x64)
    set(arch_defines "")
else()
    message(FATAL_ERROR "ARCH must be x64 or x86, not ${ARCH}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/run-step.cmake)

# wixl takes the source files relative to the folder it runs in.
execute_process(COMMAND wixl -a ${ARCH} -o ${MSI} -D Arch=${ARCH} ${arch_defines}
                        -D Version=${TELM_VERSION} -D "Title=${title}" -D UpgradeCode=${TELM_UPGRADE_CODE}
                        -D ProductCode=${TELM_PRODUCT_CODE} -D Exe=${files}${EXE}
                        -D HelpLink=${TELM_HELP_LINK} -D Contact=${TELM_CONTACT}
                        -D Guide=${files}user-guide.zh-CN.html
                        -D Notices=${files}THIRD-PARTY-NOTICES.txt
                        -D Icon=TelmMedTool.ico ${TELM_SOURCE_DIR}/cmake/TelmMedTool.wxs
                WORKING_DIRECTORY ${TELM_SHIP_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wixl failed (${status})")
endif()
# wixl leaves the File table's version empty (it knows no DefaultVersion):
# the exe gets its version there, as Windows Installer expects of a
# versioned file, and so no file hash.
run("setting the exe's version in the MSI" msibuild ${MSI} -q
    "UPDATE `File` SET `Version` = '${TELM_VERSION}.0', `Language` = '2052' WHERE `File` = 'TelmMedTool.exe'")
run("removing the exe's file hash from the MSI" msibuild ${MSI} -q
    "DELETE FROM `MsiFileHash` WHERE `File_` = 'TelmMedTool.exe'")
# wixl marks the action that sets ARPINSTALLLOCATION NoImpersonate (2048),
# which only a deferred action may carry: a plain type 51, as validation wants.
run("typing the MSI's custom action" msibuild ${MSI} -q
    "UPDATE `CustomAction` SET `Type` = 51 WHERE `Action` = 'SetInstallLocation'")

# The summary as wixl writes it, less its random PackageCode and its times.
# Its template, "x64;1033", holds a semicolon: passed quoted, not through run().
function(set_summary package_code)
    execute_process(COMMAND msibuild ${MSI} -s "${title}" TelmMedSuite
                            "${platform};1033" "{${package_code}}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "setting the MSI's summary failed (${status})")
    endif()
    run("fixing the MSI's times" /usr/bin/python3 ${TELM_SOURCE_DIR}/cmake/msi_fixed_times.py
        ${MSI} ${EPOCH})
endfunction()
set_summary(00000000-0000-0000-0000-000000000000)
file(SHA256 ${MSI} content)
string(UUID package_code NAMESPACE ${TELM_UPGRADE_CODE} NAME "TelmMedTool package ${content}"
       TYPE SHA1 UPPER)
set_summary(${package_code})
run("signing the MSI" ${TELM_SOURCE_DIR}/cmake/sign-file.sh ${MSI})
