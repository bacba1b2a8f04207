# The link of a shipped exe writes a map beside it (<name>.map): which member
# of which library the linker pulled, and why. The bill of materials declares
# a library as linked only when the map shows members of it
# (cmake/make_sbom.py), so the document follows what the build really took.
function(telm_link_map target)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    target_link_options(${target} PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/${name}.map)
endfunction()
