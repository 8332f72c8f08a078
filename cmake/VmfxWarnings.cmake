# Warnings on for our own targets; third-party headers come in as system includes.
function(vmfx_target_defaults target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)
endfunction()
