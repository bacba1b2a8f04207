# Read by CPack once per generator: the installer is told apart from the
# portable ZIP by its file name.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
    # The message's lines as one NSIS string.
    list(JOIN CPACK_TELM_UNINSTALL_WHILE_RUNNING "$\\r$\\n" CPACK_TELM_NSIS_UNINSTALL_WHILE_RUNNING)
    # The uninstaller is written inside the installer, so it is signed while
    # makensis builds it; the setup exe itself is signed afterwards
    # (cmake/make-package.cmake).
    set(CPACK_TELM_NSIS_SIGN_UNINSTALLER "")
    if(NOT "$ENV{TELM_SIGN_PFX}" STREQUAL "")
        set(CPACK_TELM_NSIS_SIGN_UNINSTALLER
            "!uninstfinalize '\"${CPACK_TELM_SIGN_SCRIPT}\" \"%1\"' = 0")
    endif()
endif()
