# Read by CPack once per generator: the installer is told apart from the
# portable ZIP by its file name.
if(CPACK_GENERATOR STREQUAL "NSIS")
    # One setup for both builds (cmake/packaging.cmake).
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_TELM_SETUP_FILE_NAME}")
    # The message's lines as one NSIS string.
    list(JOIN CPACK_TELM_UNINSTALL_WHILE_RUNNING "$\\r$\\n" CPACK_TELM_NSIS_UNINSTALL_WHILE_RUNNING)
    # The uninstaller is written inside the installer, so it is signed while
    # makensis builds it, and its bytes are kept in ship/ then (the bill of
    # materials lists them); the setup exe itself is signed afterwards
    # (cmake/make-package.cmake).
    set(CPACK_TELM_NSIS_FINALIZE_UNINSTALLER
        "!uninstfinalize '\"${CPACK_TELM_FINALIZE_SCRIPT}\" \"%1\" \"${CPACK_TELM_UNINSTALL_CORE_COPY}\"' = 0")
endif()
