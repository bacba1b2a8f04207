# A reproducible, stripped exe. Two clean builds of one commit in any two
# folders give the same bytes: the linker writes no time stamp, and build
# paths, which reach the file through debug information and __FILE__, are
# written relative to the source and build trees. The exe is built with
# debug information for crash analysis; the copy that ships (stripped/) has
# none and names its separate debug file through a debug link.

# Compile and link options of the targets that make up the shipped exe.
function(telm_reproducible exe)
    foreach(target IN LISTS ARGN ITEMS ${exe})
        # The later map wins where both match (the build tree may lie inside
        # the source tree); no trailing slash, so that the compiler's working
        # directory, the build tree itself, is mapped too.
        target_compile_options(${target} PRIVATE -g -ffile-prefix-map=${CMAKE_SOURCE_DIR}=src
                                                 -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
    endforeach()
    target_link_options(${exe} PRIVATE -Wl,--no-insert-timestamp)
endfunction()

# After each link: <name>.debug beside the exe holds the debug sections, and
# stripped/<name>.exe is the exe without symbols or debug sections, linked to
# <name>.debug by name and checksum. objcopy stamps the files it writes with
# the time unless SOURCE_DATE_EPOCH says otherwise; 0 is what the linker
# writes without its time stamp.
function(telm_strip target)
    get_target_property(exe ${target} OUTPUT_NAME)
    if(NOT exe)
        set(exe ${target})
    endif()
    set(dir ${CMAKE_BINARY_DIR})
    set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${objcopy} --only-keep-debug ${exe}.exe ${exe}.debug
        COMMAND ${CMAKE_COMMAND} -E make_directory stripped
        COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${exe}.debug ${exe}.exe
                stripped/${exe}.exe
        WORKING_DIRECTORY ${dir}
        COMMENT "Stripping ${exe}.exe into stripped/, its debug information into ${exe}.debug"
        VERBATIM)
endfunction()
