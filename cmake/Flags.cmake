# The compiler's warnings for every target of the project's own sources, and
# for the program's own code its optimisation too, each said once here.

set(HALFBOTTLE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(HALFBOTTLE_WERROR)
    list(APPEND HALFBOTTLE_WARNINGS -Werror)
endif()
set(HALFBOTTLE_OWN_CODE)
if(HALFBOTTLE_OPTIMIZE)
    set(HALFBOTTLE_OWN_CODE $<$<NOT:$<CONFIG:Debug>>:-Os>)
endif()

# A test, tool or reference program: the warnings.
function(halfbottle_warnings target)
    target_compile_options(${target} PRIVATE ${HALFBOTTLE_WARNINGS})
endfunction()

# The program's own code, which it ships: the warnings and its optimisation.
function(halfbottle_own_code target)
    target_compile_options(${target} PRIVATE ${HALFBOTTLE_WARNINGS} ${HALFBOTTLE_OWN_CODE})
endfunction()
