# Delay-loaded system DLLs. Windows and Wine map every DLL of the import
# table before the program starts, and USER32 and GDI32 bring up the whole
# window system with them: under Wine that costs the headless self-test more
# than all its own work. Their functions are bound on the first call instead,
# by __delayLoadHelper2 (in libmingwex, which every link takes), so that only
# KERNEL32 and msvcrt load at start and the window mode loads the rest when
# it first calls them.
#
# cmake/delay-load/<dll>.def lists the functions the program calls from that
# DLL; dlltool makes a delay-import library of it, which is linked ahead of
# the normal import libraries. A function missing from the list still links,
# but through the normal import library, so the DLL would load at start
# again: the exe_imports test (tests/e2e/check_imports.sh) catches that.

if(NOT CMAKE_DLLTOOL)
    message(FATAL_ERROR "dlltool was not found; it makes the delay-import libraries")
endif()

# Sets out_var to a copy of the .def file def made in the build tree with
# each function's stdcall decoration, which cmake/decorate_def.py reads from
# the toolchain's import library of dll.
function(telm_decorated_def dll def out_var)
    find_library(TELM_${dll}_IMPORT_LIBRARY ${dll})
    if(NOT TELM_${dll}_IMPORT_LIBRARY)
        message(FATAL_ERROR "the import library of ${dll}.dll was not found")
    endif()
    if(NOT CMAKE_NM)
        message(FATAL_ERROR "nm was not found; it reads the stdcall names of ${dll}.dll")
    endif()
    set(decorated ${CMAKE_BINARY_DIR}/delay-load/${dll}.def)
    add_custom_command(OUTPUT ${decorated}
                       COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/decorate_def.py
                               ${CMAKE_NM} ${TELM_${dll}_IMPORT_LIBRARY} ${def} ${decorated}
                       DEPENDS ${def} ${CMAKE_SOURCE_DIR}/cmake/decorate_def.py
                       COMMENT "Decorating the 32-bit names of ${dll}.dll"
                       VERBATIM)
    set(${out_var} ${decorated} PARENT_SCOPE)
endfunction()

# Delay-loads each DLL named after TARGET, e.g. telm_delay_load(app user32).
# Each DLL's library is made once, for every exe that delay-loads it.
function(telm_delay_load target)
    set(dir ${CMAKE_BINARY_DIR}/delay-load)
    file(MAKE_DIRECTORY ${dir})
    foreach(dll IN LISTS ARGN)
        set(def ${CMAKE_SOURCE_DIR}/cmake/delay-load/${dll}.def)
        # dlltool names the library's symbols and its temporary objects after
        # the output as given: a bare name keeps build paths out of the exe
        # and parallel runs apart.
        set(name lib${dll}-delay.a)
        set(lib ${dir}/${name})
        if(NOT TARGET telm_${dll}_delay_load)
            set(kill_at "")
            if(CMAKE_SIZEOF_VOID_P EQUAL 4)
                # 32-bit: the program links to the stdcall names (Name@N),
                # the DLL exports the plain ones (--kill-at).
                telm_decorated_def(${dll} ${def} def)
                set(kill_at --kill-at)
            endif()
            add_custom_command(OUTPUT ${lib}
                               COMMAND ${CMAKE_DLLTOOL} ${kill_at} --input-def ${def}
                                       --output-delaylib ${name}
                               WORKING_DIRECTORY ${dir}
                               DEPENDS ${def}
                               COMMENT "Making the delay-import library of ${dll}.dll"
                               VERBATIM)
            add_custom_target(telm_${dll}_delay_load DEPENDS ${lib})
        endif()
        add_dependencies(${target} telm_${dll}_delay_load)
        target_link_libraries(${target} PRIVATE ${lib})
    endforeach()
endfunction()
