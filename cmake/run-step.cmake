# run(WHAT COMMAND...): runs one step of a packaging script and stops the
# script, naming the step and its exit status, when the step fails.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status})")
    endif()
endfunction()
